#include "player/song_end_watch.h"

#include <mikmod.h>

#include "player/player_state.h"

namespace {

// The library's own player routine. The library hands it out only when
// another routine takes its place, and it stays the same for the process.
MikMod_player_t libraryPlayer = nullptr;

// The library holds its lock while it runs the player routine, so Player_Stop
// cannot be called here. The song ends as one that jumps past its last
// position ends in the library: it stands beyond its last position, and the
// library neither wraps it round nor plays on. The voices already sounding
// ring on in the sound mixed after it, as at any end.
void EndSong(MODULE& module) noexcept {
  module.wrap = 0;
  module.sngpos = static_cast<SWORD>(module.numpos);
}

void WatchedPlayer() noexcept {
  libraryPlayer();
  MODULE* module = PlayerState.module;
  if (module != nullptr && PlayerState.run.wouldStartOver(*module)) EndSong(*module);
}

}  // namespace

void WatchForSongEnds(bool watch) {
  if (watch) {
    const MikMod_player_t previous = MikMod_RegisterPlayer(WatchedPlayer);
    if (previous != WatchedPlayer) libraryPlayer = previous;
  } else if (libraryPlayer != nullptr) {
    MikMod_RegisterPlayer(libraryPlayer);
  }
}
