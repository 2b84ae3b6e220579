#include "app/time_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(TimeText, ShowsMinutesAndSecondsAndHoursOnlyWhenThereAreAny) {
  struct Case {
    std::int64_t us;
    std::u16string shown;
  };
  for (const Case& time : {Case{0, u"0:00"}, Case{999'999, u"0:00"}, Case{5'000'000, u"0:05"},
                           Case{83'900'000, u"1:23"}, Case{600'000'000, u"10:00"}, Case{3'599'000'000, u"59:59"},
                           Case{3'723'000'000, u"1:02:03"}, Case{-4'000'000, u"0:00"}}) {
    EXPECT_EQ(TimeText(time.us), time.shown) << time.us;
  }
}

TEST(TimeText, TheSliderTipSaysWhenTheLengthIsNotKnown) {
  EXPECT_EQ(ElapsedAndLengthText(83'000'000, 245'000'000), u"1:23 / 4:05");
  EXPECT_EQ(ElapsedAndLengthText(83'000'000, std::nullopt), u"1:23 / ?");
}

}  // namespace
