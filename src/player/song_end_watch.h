#pragma once

#include <mikmod.h>

#include <vector>

#include "driver/song_end.h"

// Songs end when they would start over, so that a play list moves on. A watch
// sits in front of the library's player routine, follows the run of the
// playing song after every tick, and ends the song before it plays again what
// it has played.

// One run of a song: the positions it has played since it started, in the
// order it first reached them. A song would start over when the library turns
// back to a position already played in this run, or jumps back within the
// position it plays to a row already played there. Rows that a pattern loop
// repeats inside one position, forward jumps, and a first jump forward within
// the same position are part of the song.
class SongRun {
 public:
  // A new run of the module from the position the library is about to play.
  void start(const MODULE* module);

  // The user moved the song to the start of `position`: it ends where it
  // would have ended had it played there by itself. A position it had reached
  // before keeps what came before it in the run; one it has not reached yet
  // counts as reached after all that has played and every position before it.
  void moveTo(int position);
  // The user moved the song to a position whose run the song's timing knows:
  // the positions the song plays before it, in the order it first reaches them.
  void moveAfter(const std::vector<int>& playedBefore);

  // Looks at the module after each tick of the library's player: true when
  // the row it has just reached would play the song again.
  bool wouldStartOver(const MODULE& module) noexcept;

 private:
  void markPlayed(int position) noexcept;
  void restartVisit() noexcept;  // the next tick's position is a new visit

  const MODULE* module_ = nullptr;  // only compared, never read: the run knows no other module
  std::vector<bool> playedPositions_;
  std::vector<int> reachOrder_;  // the played positions as first reached; its room is reserved at the start
  int position_ = -1;            // the position played last; -1 before the first tick
  int furthestRow_ = -1;         // the furthest row reached in this visit of position_
  bool jumpPending_ = false;     // the library had a jump pending at the tick before
};

// What the watch follows: the module that plays (null when none) and its run.
// Both are read and written only inside the library's player routine and under
// the lock of whoever calls the library.
struct WatchedSong {
  MODULE* const& module;
  SongRun& run;
};

// Puts the watch in front of the library's player routine, following `song`;
// with null the library's own routine plays alone, and songs that loop play
// on for ever.
void watchForSongEnds(const WatchedSong* song);
