#include <mikmod.h>

#include "app/main_dlg.h"
#include "player/load_module.h"
#include "player/playback_timer.h"
#include "player/player_state.h"
#include "player/restart_library.h"

// There is no resume: the next play loads the selected entry again from its
// start. A library that fails to start here rests stopped with no module; the
// next play tries again and tells the user.
void CMainDlg::StopAndRewind() {
  KillTimer(playbackTimerId);
  if (RestartLibrary()) PlayerState.module = LoadModule(PlayerState.fileName);
  Player_Stop();
  m_positionSlider.SetPos(0);
  Player_SetPosition(0);
}
