#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "player/playback.h"
#include "player/playback_observer.h"

namespace test_support {

// What a playback owner tells, in order, heard beside the window for as long
// as this lives; `onTold` runs after each telling, e.g. to take the summary.
class PlaybackEvents : public PlaybackObserver {
 public:
  enum class Kind { SongStarted, PositionMoved, SongEnded, Stopped, StartFailed, DeviceLost, SoundRanDry };
  struct Event {
    Kind kind;
    SongShown song;          // for SongStarted
    std::int64_t value = 0;  // the position, error number or count of dry spells
  };

  explicit PlaybackEvents(Playback& playback, std::function<void()> onTold = {})
      : playback_(playback), onTold_(std::move(onTold)) {
    playback_.addObserver(*this);
  }
  ~PlaybackEvents() override { playback_.removeObserver(*this); }
  PlaybackEvents(const PlaybackEvents&) = delete;
  PlaybackEvents& operator=(const PlaybackEvents&) = delete;

  std::size_t count(Kind kind) const {
    std::size_t n = 0;
    for (const Event& event : events) n += event.kind == kind ? 1 : 0;
    return n;
  }

  void songStarted(const SongShown& song) override { note({Kind::SongStarted, song}); }
  void positionMoved(int position) override { note({Kind::PositionMoved, {}, position}); }
  void songEnded() override { note({Kind::SongEnded, {}, 0}); }
  void stopped() override { note({Kind::Stopped, {}, 0}); }
  void startFailed(int error) override { note({Kind::StartFailed, {}, error}); }
  void deviceLost(int error) override { note({Kind::DeviceLost, {}, error}); }
  void soundRanDry(std::uint64_t spells) override { note({Kind::SoundRanDry, {}, static_cast<std::int64_t>(spells)}); }

  std::vector<Event> events;

 private:
  void note(Event event) {
    events.push_back(std::move(event));
    if (onTold_) onTold_();
  }

  Playback& playback_;
  std::function<void()> onTold_;
};

}  // namespace test_support
