#include "player/song_end_watch.h"

#include <algorithm>
#include <cstddef>

void SongRun::start(const MODULE* module) {
  *this = SongRun{};
  m_module = module;
  if (module != nullptr) m_playedPositions.assign(module->numpos, false);
}

// A position jump shows at once in sngpos, while the rest of the row that
// makes it still plays; the library names the row it goes to only once the
// jump is done, when posjmp is clear again. A pattern loop moves the row back
// without any jump pending.
bool SongRun::wouldStartOver(const MODULE& module) noexcept {
  if (&module != m_module || module.forbid || module.sngpos < 0) return false;
  const auto position = static_cast<std::size_t>(module.sngpos);
  if (position >= m_playedPositions.size()) return false;  // the song has ended by itself
  const bool jumpPending = module.posjmp != 0;
  if (module.sngpos != m_position) {
    if (m_playedPositions[position]) return true;
    m_playedPositions[position] = true;
    m_position = module.sngpos;
    m_furthestRow = -1;
  } else if (m_jumpPending && !jumpPending && module.patpos <= m_furthestRow) {
    return true;
  }
  if (!jumpPending) m_furthestRow = std::max<int>(m_furthestRow, module.patpos);
  m_jumpPending = jumpPending;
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
void EndSong(MODULE& module) noexcept {
  module.wrap = 0;
  module.sngpos = static_cast<SWORD>(module.numpos);
}

void WatchedPlayer() noexcept {
  libraryPlayer();
  MODULE* module = watched->module;
  if (module != nullptr && watched->run.wouldStartOver(*module)) EndSong(*module);
}

}  // namespace

void WatchForSongEnds(const WatchedSong* song) {
  watched = song;
  if (song) {
    const MikMod_player_t previous = MikMod_RegisterPlayer(WatchedPlayer);
    if (previous != WatchedPlayer) libraryPlayer = previous;
  } else if (libraryPlayer != nullptr) {
    MikMod_RegisterPlayer(libraryPlayer);
  }
}
