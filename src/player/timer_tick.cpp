#include "player/timer_tick.h"

#include <mikmod.h>

#include "app/main_dlg.h"
#include "player/player_state.h"

namespace {

void FollowSong() {
  platform::TrackBar& slider = *PlayerState.slider;
  const int position = slider.GetPos();
  if (position != PlayerState.lastPosition) {
    Player_SetPosition(static_cast<UWORD>(position));
    // The song goes on from where the user put it: moving back is no loop.
    PlayerState.run.start(PlayerState.module);
  }
  MikMod_Update();
  slider.SetPos(PlayerState.module->sngpos);
  PlayerState.lastPosition = PlayerState.module->sngpos;
}

void AdvanceBySelection() {
  CMainDlg& window = *PlayerState.mainDlg;
  const int next = window.m_list.GetCurSel() + 1;
  if (next >= window.m_list.GetCount()) return;
  window.m_list.SetCurSel(next);
  window.PlaySelected();
}

}  // namespace

void TimerTick(platform::Dialog*, unsigned, std::uintptr_t, std::uint32_t) {
  if (Player_Active()) {
    FollowSong();
  } else {
    AdvanceBySelection();
  }
}
