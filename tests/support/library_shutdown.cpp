#include "support/library_shutdown.h"

#include <mikmod.h>

#include "player/player_state.h"

namespace test_support {

void shutDownLibrary() {
  MikMod_DisableOutput();
  Player_Free(PlayerState.module);
  MikMod_Exit();
  md_device = 0;
  PlayerState = PlayerStateRecord{};
}

}  // namespace test_support
