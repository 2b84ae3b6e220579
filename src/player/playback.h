#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window/worker.h"
#include "player/module_clearance.h"
#include "player/module_library.h"
#include "player/playback_observer.h"
#include "player/player_state.h"
#include "player/seek_target.h"
#include "player/song_end_watch.h"

// Owns playback: the module library's session (started here, restarted for
// each song the user asks for, shut down when this ends), the module, the
// song's run and the mixing, which happens on a playback thread of its own so
// that nothing the window thread does makes the sound wait. The library is
// called from that thread and from the window thread only under one lock.
//
// The window asks for what it wants from the window thread; what happens is
// told to the observers on the window thread, the window's first. The
// settings come with each start as values: the playback thread reads only the
// copy taken by the start it mixes for.
class Playback {
 public:
  // Registers the drivers and loaders and starts the library with the
  // settings; a failed start says nothing, as the user has asked for nothing
  // yet: the first play tries again and tells. With repeat, songs that loop
  // play on for ever, as the module library plays them.
  Playback(PlaybackObserver& window, const LibrarySettings& settings, bool repeat);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void addObserver(PlaybackObserver& observer);
  void removeObserver(PlaybackObserver& observer);
  // From then on a file's bytes reach the library only when the clearance
  // knows them as read cleanly; other bytes play as a file with no module.
  void setClearance(ModuleClearance* clearance) { clearance_ = clearance; }

  // A song the user asked for: what plays stops at once, the library starts
  // again with the settings, and the file's module plays from its start, its
  // first buffers mixed at once.
  // The shown name is the entry's as the list shows it, the title of a song without a name.
  void play(const char* fileName, std::u16string shownName, const LibrarySettings& settings);
  // The song after one that has been mixed to its end: it is queued behind
  // what is still to be heard of that one, with no restart and no gap, mixed
  // with the settings' sound. When the buffer settings differ from those the
  // library started with, the tail plays out first and the library starts
  // again with them.
  void follow(const char* fileName, std::u16string shownName, const LibrarySettings& settings);
  // Stops at once; the file played last is loaded again, not started, at its
  // first position, the library started again with the settings of the last
  // start. A library that fails to start here rests with no module.
  void stopAndRewind();
  // The user moved the position: the song goes on from there when next mixed.
  // With the time at which that position starts, the played time counts on
  // from it; without, it runs on as it was. Told as seeked while a song plays.
  void seek(int position, std::optional<std::int64_t> startUs = std::nullopt);
  // A seek to a target: the song goes on from the start of its position,
  // played on without sound up to its time, and the played time counts on
  // from that time; the song ends where it would have ended by itself.
  void seek(const SeekTarget& target);
  // Holds the sound where it is while a song plays: nothing more is mixed and
  // the device keeps what it has queued, silent. A start or a stop lets go.
  void pause();
  // Goes on from where pause held the sound.
  void resume();
  bool paused() const;
  // The library's volume, 0 to 128 (clamped), kept for the session: every
  // song and restart plays at it.
  void setVolume(int volume);
  int volume() const;
  // The time of the sound heard since the song started (not what has been
  // mixed), in microseconds; 0 while no song plays.
  std::int64_t playedUs() const;

  // From a start with a module until its end reaches the window thread (the
  // song is heard until about then), a stop or another start.
  bool playing() const { return playing_; }
  PlaybackSummary summary() const;
  const char* fileName() const { return state_.fileName; }  // the file played last; only the window thread sets it
  // The file name extensions and the add dialog's patterns of the formats the library reads.
  std::set<std::string> moduleFileExtensions() const;
  std::u16string moduleFilePatterns() const;

  // For tests: the module loaded last, read on the window thread between mixes.
  MODULE* module() const { return state_.module; }
  unsigned mixingPeriod() const { return period_; }  // 0 while nothing is mixed

 private:
  // What the playback thread has to tell the window, gathered until the
  // window thread takes it.
  struct News {
    std::uint64_t song = 0;  // the start it is of: news of an earlier one is dropped
    std::optional<int> position;
    bool ended = false;
    int fault = 0;
    std::uint64_t drySpells = 0;
  };

  enum class Tail { Cut, PlayOut };

  // Where the next mix goes: a position, and how much of it to play without sound first.
  struct PendingSeek {
    int position = 0;
    std::int64_t silentUs = 0;
    std::optional<std::vector<int>> playedBefore;  // as the song's timing knows them
  };

  // With a time, the played time counts on from it.
  void requestSeek(const PendingSeek& pending, std::optional<std::int64_t> timeUs);

  // The file's bytes as ReadModuleFile gives them, when cleared; none otherwise.
  ModuleBytes clearedBytes(const char* fileName, RefusalReport report) const;

  // Under library_.
  void playSilently(std::int64_t us);
  std::uint64_t finishTickSilently(std::uint64_t frameBytes);
  void startLibrary(Tail tail, const LibrarySettings& settings);
  void startSong(MODULE* module, const char* fileName, std::u16string shownName);
  SongShown shown() const;
  std::int64_t playedUsLocked() const;
  News mixPeriod();

  void run();  // the playback thread's period
  void setPeriod(unsigned periodMs);
  void publish(const News& news);
  void deliver();
  void announce(const SongShown& song, int error);

  template <typename Tell>
  void tell(Tell told) {
    told(window_);
    for (PlaybackObserver* observer : std::vector<PlaybackObserver*>(observers_)) told(*observer);
  }

  PlaybackObserver& window_;
  std::vector<PlaybackObserver*> observers_;
  ModuleClearance* clearance_ = nullptr;  // not owned; window thread only

  mutable std::mutex library_;  // every call of the module library, and what follows
  PlayerStateRecord state_{};
  std::u16string shownName_;  // the entry played last, as the list showed it
  const WatchedSong watched_{state_.module, state_.run};
  bool running_ = false;  // the library has started
  bool mixing_ = false;   // a song was started and neither stopped nor replaced
  bool endPublished_ = false;
  bool silenceTold_ = false;  // the user knows there is no sound device
  bool playing_ = false;      // the window thread's own
  bool paused_ = false;       // the device holds the sound and nothing is mixed
  int lastPosition_ = -1;     // the position published last
  std::optional<PendingSeek> seekTo_;
  std::uint64_t song_ = 0;  // counts the starts; changed on the window thread only
  // The played time is songBaseUs_ at the byte songMark_ of the driver's stream.
  std::uint64_t songMark_ = 0;
  std::int64_t songBaseUs_ = 0;
  LibrarySettings startedWith_;  // the playback thread's copy, taken by the library's last start

  std::mutex newsLock_;
  News news_;
  bool newsPosted_ = false;

  unsigned period_ = 0;
  std::shared_ptr<Playback*> self_ = std::make_shared<Playback*>(this);  // what the posted news find
  std::unique_ptr<platform::Worker> worker_;                             // last: it ends first
};
