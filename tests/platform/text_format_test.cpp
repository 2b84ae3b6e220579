#include "platform/system/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "support/german_numbers.h"

namespace platform {
namespace {

// A format takes exactly its arguments, by number and type, or does not compile.
static_assert(formatFits<const char*, int>(u"Module name: %S\nNumber of samples: %d"));
static_assert(formatFits<char*, unsigned short, float>(u"%S %d %.1f"));
static_assert(formatFits<const char (&)[3]>(u"%S"));
static_assert(formatFits<>(u"%% %x %s %5d %.2f %"), "unknown conversions take no argument");
static_assert(!formatFits<int>(u"%S"));
static_assert(!formatFits<const char*>(u"%d"));
static_assert(!formatFits<double>(u"%d"));
static_assert(!formatFits<int>(u"%.1f"));
static_assert(!formatFits<bool>(u"%d"));
static_assert(!formatFits<char>(u"%d"));
static_assert(!formatFits<std::string>(u"%S"));
static_assert(!formatFits<>(u"%d"), "too few arguments");
static_assert(!formatFits<int, int>(u"%d"), "too many arguments");
static_assert(!formatFits<int, const char*>(u"%S %d"), "out of order");

struct FormatCase {
  const char* name;
  std::u16string shown;
  std::u16string expected;
};

TEST(FormatText, ShowsEachConversionWhateverTheLocale) {
  const test_support::GermanNumbers german;
  ASSERT_TRUE(german.active()) << german.missing;
  const std::vector<FormatCase> cases = {
      {"ModuleInformation", formatText(u"Module name: %S\nNumber of samples: %d", "Caf\xe9 \x80 tune", 31),
       u"Module name: Caf\u00e9 \u20ac tune\nNumber of samples: 31"},
      {"NullNarrowTextShowsEmpty", formatText(u"Module name: %S|", static_cast<const char*>(nullptr)),
       u"Module name: |"},
      {"EmptyNarrowText", formatText(u"[%S]", ""), u"[]"},
      {"OneDecimal", formatText(u"%.1fs", 0.8), u"0.8s"},
      {"OneDecimalOfASinglePrecisionProduct", formatText(u"%.1fs", 850 * 0.001f), u"0.9s"},
      {"OneDecimalRoundsTheExactValueToEven", formatText(u"%.1f", 2.25), u"2.2"},
      {"OneDecimalOfAWholeNumber", formatText(u"%.1f", 3.0), u"3.0"},
      {"OneDecimalNegative", formatText(u"%.1f", -0.04), u"-0.0"},
      {"IntegerAndPercent", formatText(u"%d%%", 75), u"75%"},
      {"NegativeInteger", formatText(u"%d ms", -500), u"-500 ms"},
      {"LargeIntegersHaveNoGrouping", formatText(u"%d %d", 4000000000u, LLONG_MIN), u"4000000000 -9223372036854775808"},
      {"ArgumentsStayInStep", formatText(u"%S %d %S %.1f", "a", 1, "b", 1.5), u"a 1 b 1.5"},
      {"OtherConversionsAreShownAsWritten", formatText(u"%x %s %5d %.2f %ld 100%"), u"%x %s %5d %.2f %ld 100%"},
      {"PercentBeforeAConversionLetter", formatText(u"%%d%%S"), u"%d%S"},
      {"TextWithoutConversions", formatText(u"\u65e5\u672c \U0001F3B5"), u"\u65e5\u672c \U0001F3B5"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(c.shown, c.expected) << c.name;
}

TEST(FormatText, ArgumentsOfAnotherTypeShowTheirConversionAsWritten) {
  const FormatArgument text("x");
  EXPECT_EQ(formatArguments(u"%d|%.1f|%S|%S", {&text, 1}), u"%d|%.1f|x|%S");
}

}  // namespace
}  // namespace platform
