#include "player/seek_target.h"

#include <algorithm>
#include <cstddef>

namespace {

std::vector<int> positionsStartingBefore(const SongTiming& timing, std::int64_t startUs) {
  std::vector<int> before;
  for (std::size_t position = 0; position < timing.positionStartUs.size(); ++position) {
    const std::int64_t start = timing.positionStartUs[position];
    if (start >= 0 && start < startUs) before.push_back(static_cast<int>(position));
  }
  std::sort(before.begin(), before.end(), [&timing](int a, int b) {
    return timing.positionStartUs[static_cast<std::size_t>(a)] < timing.positionStartUs[static_cast<std::size_t>(b)];
  });
  return before;
}

}  // namespace

std::optional<SeekTarget> seekTargetAt(const SongTiming& timing, std::int64_t timeUs) {
  std::optional<SeekTarget> best;
  for (std::size_t position = 0; position < timing.positionStartUs.size(); ++position) {
    const std::int64_t start = timing.positionStartUs[position];
    if (start < 0 || start > timeUs || (best && start <= best->startUs)) continue;
    best = SeekTarget{.position = static_cast<int>(position), .startUs = start, .timeUs = timeUs, .playedBefore = {}};
  }
  if (best) best->playedBefore = positionsStartingBefore(timing, best->startUs);
  return best;
}

std::optional<SeekTarget> positionTargetOf(const SongTiming& timing, int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= timing.positionStartUs.size()) return std::nullopt;
  const std::int64_t start = timing.positionStartUs[static_cast<std::size_t>(position)];
  if (start < 0) return std::nullopt;
  return SeekTarget{
      .position = position, .startUs = start, .timeUs = start, .playedBefore = positionsStartingBefore(timing, start)};
}
