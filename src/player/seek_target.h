#pragma once

#include <cstdint>
#include <optional>

#include "player/song_timing.h"

// Where a seek to a time goes: the song position whose start is nearest at or
// before it, when that position starts, and the time asked, from which the
// song goes on once it has played silently from the position's start.
struct SeekTarget {
  int position = 0;
  std::int64_t startUs = 0;
  std::int64_t timeUs = 0;  // at or after startUs
};

// None when no position of the timing starts at or before the time.
std::optional<SeekTarget> seekTargetAt(const SongTiming& timing, std::int64_t timeUs);

// When the song position starts; none when the timing never reaches it.
std::optional<std::int64_t> positionStartOf(const SongTiming& timing, int position);
