#include "platform/system/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace platform {
namespace {

struct Utf8Case {
  const char* name;
  std::u16string text;
  std::string bytes;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8RoundTrip : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8RoundTrip, EncodesAndDecodesBothWays) {
  EXPECT_EQ(encodeUtf8(GetParam().text), GetParam().bytes);
  EXPECT_EQ(decodeUtf8(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Text, Utf8RoundTrip,
                         testing::Values(Utf8Case{"Empty", u"", ""}, Utf8Case{"Ascii", u"tune.xm", "tune.xm"},
                                         Utf8Case{"TwoBytes", u"caf\u00e9 \u0141\u00f3d\u017a",
                                                  "caf\xc3\xa9 \xc5\x81\xc3\xb3\x64\xc5\xba"},
                                         Utf8Case{"ThreeBytes", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
                                         Utf8Case{"SurrogatePair", u"\U0001F3B5", "\xf0\x9f\x8e\xb5"},
                                         Utf8Case{"LargestCodePoint", u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
                                         Utf8Case{"Euro", u"\u20ac", "\xe2\x82\xac"}),
                         [](const auto& testParam) { return std::string(testParam.param.name); });

struct InvalidUtf8Case {
  const char* name;
  std::string bytes;
};

void PrintTo(const InvalidUtf8Case& c, std::ostream* out) { *out << c.name; }

class InvalidUtf8 : public testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(InvalidUtf8, DecodesToNothing) { EXPECT_EQ(decodeUtf8(GetParam().bytes), std::nullopt); }

INSTANTIATE_TEST_SUITE_P(
    Text, InvalidUtf8,
    testing::Values(InvalidUtf8Case{"LoneContinuation", "a\x80z"}, InvalidUtf8Case{"Latin1Byte", "caf\xe9"},
                    InvalidUtf8Case{"TruncatedAtEnd", "\xe6\x97"},
                    InvalidUtf8Case{"ContinuationMissing", "\xe6\x41\xa5"},
                    InvalidUtf8Case{"OverlongSlash", "\xc0\xaf"}, InvalidUtf8Case{"OverlongThreeBytes", "\xe0\x80\xaf"},
                    InvalidUtf8Case{"OverlongFourBytes", "\xf0\x80\x80\xaf"},
                    InvalidUtf8Case{"EncodedSurrogate", "\xed\xa0\x80"},
                    InvalidUtf8Case{"AboveUnicode", "\xf4\x90\x80\x80"},
                    InvalidUtf8Case{"FiveByteLead", "\xf8\x88\x80\x80\x80"}, InvalidUtf8Case{"ByteFF", "\xff"}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST(Text, UnpairedSurrogatesEncodeAsReplacementCharacter) {
  EXPECT_EQ(encodeUtf8(std::u16string{u'a', char16_t(0xD83C), u'b'}),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(encodeUtf8(std::u16string{char16_t(0xDFB5)}), "\xef\xbf\xbd");
  EXPECT_EQ(encodeUtf8(std::u16string{char16_t(0xD83C)}), "\xef\xbf\xbd");
}

struct Windows1252Case {
  unsigned char byte;
  char16_t expected;
};

void PrintTo(const Windows1252Case& c, std::ostream* out) { *out << "byte " << static_cast<int>(c.byte); }

class Windows1252 : public testing::TestWithParam<Windows1252Case> {};

TEST_P(Windows1252, DecodesByte) {
  const std::string bytes(1, static_cast<char>(GetParam().byte));
  EXPECT_EQ(decodeWindows1252(bytes), std::u16string(1, GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Text, Windows1252,
                         testing::Values(Windows1252Case{0x41, u'A'}, Windows1252Case{0x80, u'\u20ac'},
                                         Windows1252Case{0x81, u'\u0081'}, Windows1252Case{0x8A, u'\u0160'},
                                         Windows1252Case{0x8D, u'\u008d'}, Windows1252Case{0x8F, u'\u008f'},
                                         Windows1252Case{0x90, u'\u0090'}, Windows1252Case{0x92, u'\u2019'},
                                         Windows1252Case{0x99, u'\u2122'}, Windows1252Case{0x9D, u'\u009d'},
                                         Windows1252Case{0x9F, u'\u0178'}, Windows1252Case{0xA0, u'\u00a0'},
                                         Windows1252Case{0xE9, u'\u00e9'}, Windows1252Case{0xFF, u'\u00ff'}),
                         [](const auto& testParam) {
                           char name[8];
                           std::snprintf(name, sizeof name, "Byte%02X", testParam.param.byte);
                           return std::string(name);
                         });

TEST(Text, Windows1252KeepsEveryByteIncludingZero) {
  EXPECT_EQ(decodeWindows1252(std::string("a\0\x80", 3)), (std::u16string{u'a', u'\0', u'\u20ac'}));
}

TEST(Text, ShownNamesAreUtf8WhenValidAndWindows1252Otherwise) {
  EXPECT_EQ(decodeShownName("caf\xc3\xa9.mod"), u"caf\u00e9.mod");
  EXPECT_EQ(decodeShownName("caf\xe9.mod"), u"caf\u00e9.mod") << "a lone Latin-1 byte is no UTF-8";
  EXPECT_EQ(decodeShownName("\x80\xc3\xa9"), u"\u20ac\u00c3\u00a9") << "one bad byte makes the whole name Windows-1252";
}

TEST(Text, FromAsciiWidensEachCharacter) { EXPECT_EQ(fromAscii("Loomtune 1.2"), u"Loomtune 1.2"); }

// "@" and "[" stand just before "A" and after "Z".
TEST(Text, LowerAsciiLowersOnlyTheCapitalsAToZ) {
  EXPECT_EQ(lowerAscii(u"Tune.MOD"), u"tune.mod");
  EXPECT_EQ(lowerAscii(u"\u00c4RGER @Z[.XM"), u"\u00c4rger @z[.xm");
  EXPECT_EQ(lowerAscii(std::string_view("AMIGA \xc4 @Z[.Mod")), "amiga \xc4 @z[.mod");
}

}  // namespace
}  // namespace platform
