#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How long a song plays, as the library plays it with the player's end rule,
// and when each of its song positions is first reached.
struct SongTiming {
  std::int64_t lengthUs = 0;
  std::vector<std::int64_t> positionStartUs;  // by song position; -1 for a position never reached
};

// Told on the window thread each time a file's timing becomes known.
class SongTimingObserver {
 public:
  virtual ~SongTimingObserver() = default;
  virtual void timingKnown(const std::string& hostFileName) = 0;
};

// The songs' timings as far as they are known; asked on the window thread.
class SongTimings {
 public:
  virtual ~SongTimings() = default;
  virtual std::optional<SongTiming> timingOf(const std::string& hostFileName) const = 0;
  virtual void addObserver(SongTimingObserver& observer) = 0;
  virtual void removeObserver(SongTimingObserver& observer) = 0;
};
