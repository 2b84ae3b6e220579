#include "app/time_text.h"

#include <algorithm>
#include <string>

namespace {

std::u16string widened(const std::string& text) { return {text.begin(), text.end()}; }

std::string twoDigits(std::int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

std::u16string TimeText(std::int64_t us) {
  const std::int64_t seconds = std::max<std::int64_t>(0, us) / 1000000;
  const std::int64_t hours = seconds / 3600;
  const std::int64_t minutes = seconds / 60 % 60;
  const std::string rest = twoDigits(seconds % 60);
  if (hours == 0) return widened(std::to_string(minutes) + ":" + rest);
  return widened(std::to_string(hours) + ":" + twoDigits(minutes) + ":" + rest);
}

std::u16string ElapsedAndLengthText(std::int64_t elapsedUs, std::optional<std::int64_t> lengthUs) {
  return TimeText(elapsedUs) + u" / " + (lengthUs ? TimeText(*lengthUs) : std::u16string(u"?"));
}
