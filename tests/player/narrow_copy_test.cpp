#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "player/module_library.h"
#include "player/player_state.h"

namespace {

struct HostNameCase {
  const char* label;
  std::u16string path;
  std::string hostName;
};

void PrintTo(const HostNameCase& path, std::ostream* out) { *out << path.label; }

class NarrowCopyHostName : public ::testing::TestWithParam<HostNameCase> {};

TEST_P(NarrowCopyHostName, GivesTheFileTheLibraryMustOpen) {
  std::array<char16_t, pathBufferUnits> source{};
  std::copy(GetParam().path.begin(), GetParam().path.end(), source.begin());
  std::array<char, fileNameBytes> destination;
  destination.fill('#');

  NarrowCopy(source.data(), destination.data(), pathBufferUnits);

  EXPECT_EQ(std::string(destination.data()), GetParam().hostName);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NarrowCopyHostName,
    ::testing::Values(HostNameCase{"Ascii", u"\\home\\ann\\mods\\tune.xm", "/home/ann/mods/tune.xm"},
                      HostNameCase{"Latin1", u"\\mods\\caf\u00e9.mod", "/mods/caf\xc3\xa9.mod"},
                      // The low byte of U+0141 would name "A".
                      HostNameCase{"OutsideLatin1", u"\\mods\\\u0141\u00f3d\u017a.mod",
                                   "/mods/\xc5\x81\xc3\xb3\x64\xc5\xba.mod"},
                      // The low byte of U+0100 would end the name there.
                      HostNameCase{"LowByteZero", u"\\mods\\\u0100.mod", "/mods/\xc4\x80.mod"},
                      HostNameCase{"Cjk", u"\\\u65e5\u672c\\\u66f2.s3m", "/\xe6\x97\xa5\xe6\x9c\xac/\xe6\x9b\xb2.s3m"},
                      HostNameCase{"SurrogatePair", u"\\\U0001D11E.it", "/\xf0\x9d\x84\x9e.it"},
                      HostNameCase{"Relative", u"mods\\tune.mod", "mods/tune.mod"}, HostNameCase{"Empty", u"", ""}),
    [](const auto& testParam) { return std::string(testParam.param.label); });

TEST(NarrowCopy, TheLongestPathOfThreeByteCharactersFitsTheFileName) {
  std::array<char16_t, pathBufferUnits> source{};
  std::fill_n(source.begin(), pathBufferUnits - 1, u'\u65e5');
  std::array<char, fileNameBytes + 1> destination;
  destination.fill('#');

  NarrowCopy(source.data(), destination.data(), pathBufferUnits);

  EXPECT_EQ(destination[fileNameBytes - 1], '\0');
  EXPECT_EQ(destination[fileNameBytes], '#') << "written past the file name";
  EXPECT_EQ(std::string(destination.data()).size(), static_cast<std::size_t>(3 * (pathBufferUnits - 1)));
}

TEST(NarrowCopy, ConvertsNoMoreThanCountLessOneUnits) {
  const std::u16string source = u"\\abcdef";
  std::array<char, 16> destination;
  destination.fill('#');

  NarrowCopy(source.data(), destination.data(), 4);

  EXPECT_EQ(std::string(destination.data()), "/ab");
  EXPECT_EQ(destination[4], '#');
}

TEST(NarrowCopy, CountOfZeroOrLessWritesNothing) {
  const std::u16string source = u"\\abc";
  for (const std::int32_t count : {0, -1}) {
    std::array<char, 8> destination;
    destination.fill('#');
    NarrowCopy(source.data(), destination.data(), count);
    EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](char c) { return c == '#'; })) << count;
  }
}

}  // namespace
