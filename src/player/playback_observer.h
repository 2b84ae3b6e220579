#pragma once

#include <cstdint>
#include <string>

// What the window shows of a song, copied from the module when it started.
struct SongShown {
  bool loaded = false;  // false when the file held no module
  std::string name;     // the song's name, 8-bit text as the module holds it
  int positions = 0;    // song positions
  int samples = 0;
  int position = 0;  // where the song starts
};

// What plays, as the desktop's media controls show it.
struct PlaybackSummary {
  bool playing = false;
  bool paused = false;   // while playing: the sound is held
  std::string fileName;  // host file name of the entry played last; empty before the first play
  // The song's name, or the file's display name when the song has none or
  // the file held no module.
  std::u16string title;
};

// Told by the playback owner what happened, always on the window thread: at
// once for what the window asked, and from the window thread's message loop
// (whichever runs, a dialog's included) for what happened while mixing.
class PlaybackObserver {
 public:
  virtual ~PlaybackObserver() = default;
  // A song was asked for and the library runs: it plays, or the file held none.
  virtual void songStarted(const SongShown&) {}
  virtual void positionMoved(int) {}
  // The song has been mixed to its end (or there was none): what follows it
  // should be handed over now, to be heard without a gap.
  virtual void songEnded() {}
  virtual void stopped() {}
  // The sound was held (true) or goes on from where it was held (false).
  virtual void pauseChanged(bool) {}
  // A seek was asked for while a song plays: the played time from now on, in microseconds.
  virtual void seeked(std::int64_t) {}
  // The library could not start on a play: the library's error number.
  virtual void startFailed(int) {}
  // A song started with no sound device to play on: the library plays it on
  // its no-sound driver, silently. Told once, until a device has been found.
  virtual void noSoundOutput() {}
  // The device stopped for good in the middle of a song: the library's error number.
  virtual void deviceLost(int) {}
  virtual void soundRanDry(std::uint64_t) {}
};
