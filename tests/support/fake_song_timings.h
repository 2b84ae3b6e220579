#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/song_timing.h"

namespace test_support {

// Song timings that a test makes known when it wants, telling the observers as the real ones do.
class FakeSongTimings : public SongTimings {
 public:
  void makeKnown(const std::string& hostFileName, SongTiming timing) {
    timings_[hostFileName] = std::move(timing);
    for (SongTimingObserver* observer : std::vector<SongTimingObserver*>(observers_))
      observer->timingKnown(hostFileName);
  }

  std::optional<SongTiming> timingOf(const std::string& hostFileName) const override {
    const auto found = timings_.find(hostFileName);
    return found == timings_.end() ? std::nullopt : std::optional<SongTiming>(found->second);
  }
  void addObserver(SongTimingObserver& observer) override { observers_.push_back(&observer); }
  void removeObserver(SongTimingObserver& observer) override { std::erase(observers_, &observer); }

  std::size_t observerCount() const { return observers_.size(); }

 private:
  std::map<std::string, SongTiming> timings_;
  std::vector<SongTimingObserver*> observers_;
};

}  // namespace test_support
