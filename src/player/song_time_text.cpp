#include "player/song_time_text.h"

#include <algorithm>
#include <string>

std::u16string songTimeText(std::int64_t microseconds) {
  const std::int64_t seconds = std::max<std::int64_t>(0, microseconds) / 1'000'000;
  const std::string text =
      std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
  return std::u16string(text.begin(), text.end());
}
