#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/window/path_refusal.h"

namespace platform {
namespace {

struct PathCase {
  const char* name;
  std::u16string program;
  std::string host;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathForms : public testing::TestWithParam<PathCase> {};

TEST_P(PathForms, ConvertBothWays) {
  EXPECT_EQ(hostPath(GetParam().program), GetParam().host);
  EXPECT_EQ(programPath(GetParam().host), GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathForms,
                         testing::Values(PathCase{"Ascii", u"\\home\\ann\\mods\\tune.xm", "/home/ann/mods/tune.xm"},
                                         PathCase{"Relative", u"mods\\tune.xm", "mods/tune.xm"},
                                         PathCase{"Accents", u"\\m\\caf\u00e9\\\u0141\u00f3d\u017a.mod",
                                                  "/m/caf\xc3\xa9/\xc5\x81\xc3\xb3\x64\xc5\xba.mod"},
                                         PathCase{"Japanese", u"\\\u65e5\u672c\\\u66f2.xm",
                                                  "/\xe6\x97\xa5\xe6\x9c\xac/\xe6\x9b\xb2.xm"},
                                         PathCase{"Emoji", u"\\tunes\\\U0001F3B5.it", "/tunes/\xf0\x9f\x8e\xb5.it"},
                                         PathCase{"SpacesAndDots", u"\\a b\\..\\c.d.s3m", "/a b/../c.d.s3m"}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

struct UnusableHostPath {
  const char* name;
  std::string host;
};

void PrintTo(const UnusableHostPath& c, std::ostream* out) { *out << c.name; }

class UnusableHostPaths : public testing::TestWithParam<UnusableHostPath> {};

TEST_P(UnusableHostPaths, HaveNoProgramForm) {
  EXPECT_EQ(programPath(GetParam().host), std::nullopt);
  EXPECT_EQ(refusalFor(programPath(GetParam().host), 259), fileNameUnusableMessage());
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableHostPaths,
                         testing::Values(UnusableHostPath{"BackslashInName", "/home/ann/a\\b.mod"},
                                         UnusableHostPath{"Latin1Name", "/home/ann/caf\xe9.mod"},
                                         UnusableHostPath{"TruncatedSequence", "/home/\xe6\x97.xm"},
                                         UnusableHostPath{"EncodedSurrogate", "/x/\xed\xa0\x80.xm"},
                                         UnusableHostPath{"ZeroByte", std::string("/x/a\0b.xm", 9)}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

// U+FFFD in its place would name another file; the empty name opens none.
TEST(Paths, APathWithAnUnpairedSurrogateNamesNoHostFile) {
  EXPECT_EQ(hostPath(std::u16string{u'\\', u'a', char16_t(0xD800)}), "");
  EXPECT_EQ(hostPath(std::u16string{u'\\', u'a', char16_t(0xDC00), u'b'}), "");
  EXPECT_EQ(hostPath(std::u16string{u'\\', char16_t(0xD83D), char16_t(0xDE00)}), "/\xf0\x9f\x98\x80");
}

TEST(PathRefusal, LengthCountsProgramUnitsNotBytes) {
  const std::string base = "/" + std::string(250, 'a');
  // 251 ASCII units, then 4 units in 12 bytes: 255 units fit in 255 although the bytes exceed it.
  const std::string japanese = base + "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5";
  EXPECT_EQ(refusalFor(programPath(japanese), 255), std::nullopt);
  // An emoji takes two units.
  EXPECT_EQ(refusalFor(programPath(base + "abc\xf0\x9f\x8e\xb5"), 255), fileNameTooLongMessage(255));
  EXPECT_EQ(refusalFor(programPath(base + "ab\xf0\x9f\x8e\xb5"), 255), std::nullopt);
}

TEST(PathRefusal, MessagesSayWhy) {
  EXPECT_EQ(fileNameTooLongMessage(259), u"The file name is too long (more than 259 characters).");
  EXPECT_EQ(fileNameUnusableMessage(),
            u"This file name cannot be used: it contains a backslash or characters that are not valid UTF-8.");
  EXPECT_EQ(refusalFor(programPath("/" + std::string(258, 'x')), 259), std::nullopt);
  EXPECT_EQ(refusalFor(programPath("/" + std::string(259, 'x')), 259), fileNameTooLongMessage(259));
}

}  // namespace
}  // namespace platform
