#include "player/restart_library.h"

#include <mikmod.h>

#include "audio/winwave_driver.h"
#include "player/player_state.h"
#include "settings/buffer_settings.h"

bool RestartLibrary() {
  MikMod_DisableOutput();
  // Freeing a module needs the library still running.
  Player_Free(PlayerState.module);
  PlayerState.module = nullptr;
  MikMod_Exit();
  WinWave_SetBufferLength(BufferSettings.bufferMs / 4);
  return MikMod_Init("") == 0;
}
