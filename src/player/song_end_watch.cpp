#include "player/song_end_watch.h"

#include <algorithm>
#include <cstddef>

void SongRun::start(const MODULE* module) {
  *this = SongRun{};
  module_ = module;
  if (module == nullptr) return;
  playedPositions_.assign(module->numpos, false);
  reachOrder_.reserve(module->numpos);
}

void SongRun::moveTo(int position) {
  const auto reached = std::find(reachOrder_.begin(), reachOrder_.end(), position);
  if (reached != reachOrder_.end()) {
    for (auto later = reached; later != reachOrder_.end(); ++later) {
      playedPositions_[static_cast<std::size_t>(*later)] = false;
    }
    reachOrder_.erase(reached, reachOrder_.end());
  } else {
    const int before = std::min<int>(position, static_cast<int>(playedPositions_.size()));
    for (int earlier = 0; earlier < before; ++earlier) markPlayed(earlier);
  }
  restartVisit();
}

void SongRun::moveAfter(const std::vector<int>& playedBefore) {
  std::fill(playedPositions_.begin(), playedPositions_.end(), false);
  reachOrder_.clear();
  for (const int earlier : playedBefore) {
    if (earlier >= 0 && static_cast<std::size_t>(earlier) < playedPositions_.size()) markPlayed(earlier);
  }
  restartVisit();
}

void SongRun::restartVisit() noexcept {
  position_ = -1;
  furthestRow_ = -1;
  jumpPending_ = false;
}

void SongRun::markPlayed(int position) noexcept {
  const auto index = static_cast<std::size_t>(position);
  if (playedPositions_[index]) return;
  playedPositions_[index] = true;
  reachOrder_.push_back(position);
}

// A position jump shows at once in sngpos, while the rest of the row that
// makes it still plays; the library names the row it goes to only once the
// jump is done, when posjmp is clear again. A pattern loop moves the row back
// without any jump pending.
bool SongRun::wouldStartOver(const MODULE& module) noexcept {
  if (&module != module_ || module.forbid || module.sngpos < 0 || songHasEnded(module)) return false;
  const bool jumpPending = module.posjmp != 0;
  if (module.sngpos != position_) {
    if (playedPositions_[static_cast<std::size_t>(module.sngpos)]) return true;
    markPlayed(module.sngpos);
    position_ = module.sngpos;
    furthestRow_ = -1;
  } else if (jumpPending_ && !jumpPending && module.patpos <= furthestRow_) {
    return true;
  }
  if (!jumpPending) furthestRow_ = std::max<int>(furthestRow_, module.patpos);
  jumpPending_ = jumpPending;
  return false;
}

namespace {

// The library's own player routine. The library hands it out only when
// another routine takes its place, and it stays the same for the process.
MikMod_player_t libraryPlayer = nullptr;
const WatchedSong* watched = nullptr;

// The library holds its lock while it runs the player routine, so Player_Stop
// cannot be called here. The song ends as one that jumps past its last
// position ends in the library: it stands beyond its last position, and the
// library neither wraps it round nor plays on. The voices already sounding
// would ring on, but the output driver stops mixing where the song ends.
void endSong(MODULE& module) noexcept {
  module.wrap = 0;
  module.sngpos = static_cast<SWORD>(module.numpos);
}

// A damaged file may give a pattern no rows. The library would count rows in
// it for ever, never reaching its end; the song goes on at the next position
// instead, as after a pattern break to its first row.
void leaveRowlessPattern(MODULE& module) noexcept {
  constexpr SWORD breakToNextPosition = 3;  // what the library's own pattern break sets
  if (module.numrow != 0 || module.posjmp != 0 || songHasEnded(module)) return;
  module.patbrk = 0;
  module.posjmp = breakToNextPosition;
}

void WatchedPlayer() noexcept {
  libraryPlayer();
  MODULE* module = watched->module;
  if (module == nullptr) return;
  leaveRowlessPattern(*module);
  if (watched->run.wouldStartOver(*module)) endSong(*module);
}

}  // namespace

void watchForSongEnds(const WatchedSong* song) {
  watched = song;
  if (song) {
    const MikMod_player_t previous = MikMod_RegisterPlayer(WatchedPlayer);
    if (previous != WatchedPlayer) libraryPlayer = previous;
  } else if (libraryPlayer != nullptr) {
    MikMod_RegisterPlayer(libraryPlayer);
  }
}
