#pragma once

// Told by the playback controller whenever the song or whether it plays may
// have changed: after every start and every stop, and at each tick that finds
// the song ended. It may be told of no change at all.
class PlaybackObserver {
 public:
  virtual ~PlaybackObserver() = default;
  virtual void playbackChanged() = 0;
};
