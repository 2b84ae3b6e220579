#include <mikmod.h>

#include <algorithm>
#include <string>

#include "app/main_dlg.h"
#include "player/load_module.h"
#include "player/narrow_copy.h"
#include "player/playback_timer.h"
#include "player/player_state.h"
#include "player/restart_library.h"
#include "player/show_module.h"
#include "player/sound_output_failure.h"
#include "player/timer_tick.h"

void CMainDlg::PlaySelected() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR) return;
  const std::u16string& entry = m_paths[selected];
  char16_t path[pathBufferUnits] = {};
  std::copy_n(entry.begin(), std::min<std::size_t>(entry.size(), pathBufferUnits - 1), path);

  const bool running = RestartLibrary();
  NarrowCopy(path, PlayerState.fileName, pathBufferUnits);
  if (!running) {
    // Loading into a library that is not running would crash it. The timer
    // goes first, or it would try again inside the message box's loop.
    KillTimer(playbackTimerId);
    ShowModule(*this, nullptr);
    ReportSoundOutputFailure();
    return;
  }
  PlayerState.module = LoadModule(PlayerState.fileName);
  Player_Start(PlayerState.module);
  PlayerState.run.start(PlayerState.module);
  // With no module the next tick finds nothing playing and moves on.
  SetTimer(playbackTimerId, static_cast<unsigned>(PlaybackTimerPeriod()), TimerTick);
  ShowModule(*this, PlayerState.module);
}
