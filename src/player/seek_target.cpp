#include "player/seek_target.h"

#include <cstddef>

std::optional<SeekTarget> seekTargetAt(const SongTiming& timing, std::int64_t timeUs) {
  std::optional<SeekTarget> best;
  for (std::size_t position = 0; position < timing.positionStartUs.size(); ++position) {
    const std::int64_t start = timing.positionStartUs[position];
    if (start < 0 || start > timeUs || (best && start <= best->startUs)) continue;
    best = SeekTarget{.position = static_cast<int>(position), .startUs = start, .timeUs = timeUs};
  }
  return best;
}

std::optional<std::int64_t> positionStartOf(const SongTiming& timing, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= timing.positionStartUs.size()) return std::nullopt;
  const std::int64_t start = timing.positionStartUs[static_cast<std::size_t>(position)];
  return start < 0 ? std::nullopt : std::optional<std::int64_t>(start);
}
