#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "player/song_timing.h"

// Where a seek goes: a song position, when it starts, the time asked, from
// which the song goes on once it has played silently from the position's
// start, and the positions the song plays before that one, so that it still
// ends where it would have ended had it played there by itself.
struct SeekTarget {
  int position = 0;
  std::int64_t startUs = 0;
  std::int64_t timeUs = 0;        // at or after startUs
  std::vector<int> playedBefore;  // in the order the song first reaches them
};

// To the song position whose start is nearest at or before the time; none
// when no position of the timing starts at or before it.
std::optional<SeekTarget> seekTargetAt(const SongTiming& timing, std::int64_t timeUs);

// To the start of the song position; none when the timing never reaches it.
std::optional<SeekTarget> positionTargetOf(const SongTiming& timing, int position);
