#include "player/playback_controller.h"

#include <mikmod.h>

#include <algorithm>
#include <string>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "platform/system/text_format.h"
#include "platform/window/message_box.h"
#include "player/module_library.h"
#include "player/player_state.h"
#include "settings/buffer_settings.h"

PlayerStateRecord PlayerState{};

namespace {

constexpr int sliderPageSize = 10;

void ReportSoundOutputFailure() {
  platform::MessageBox(platform::formatText(u"Can't open the sound output:\n%S", MikMod_strerror(MikMod_errno)));
}

void FollowSong() {
  platform::TrackBar& slider = *PlayerState.slider;
  const int position = slider.GetPos();
  if (position != PlayerState.lastPosition) Player_SetPosition(static_cast<UWORD>(position));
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

// A failed start says nothing here: the user has asked for nothing yet, and
// the first play starts the library again and reports.
void CMainDlg::InitPlayer() {
  BufferSettings.bufferMs = defaultBufferMs;
  BufferSettings.refillPercent = defaultRefillPercent;
  PlayerState.slider = &m_positionSlider;
  PlayerState.mainDlg = this;
  StartLibrary();
}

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
  // With no module the next tick finds nothing playing and moves on.
  SetTimer(playbackTimerId, static_cast<unsigned>(PlaybackTimerPeriod()), TimerTick);
  ShowModule(*this, PlayerState.module);
}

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

void CMainDlg::PlayPrevious() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected == 0) return;
  m_list.SetCurSel(selected - 1);
  PlaySelected();
}

void CMainDlg::PlayNext() {
  const int selected = m_list.GetCurSel();
  if (selected == platform::LB_ERR || selected + 1 == m_list.GetCount()) return;
  m_list.SetCurSel(selected + 1);
  PlaySelected();
}

void TimerTick(platform::Dialog*, unsigned, std::uintptr_t, std::uint32_t) {
  if (Player_Active()) {
    FollowSong();
  } else {
    AdvanceBySelection();
  }
}

void ShowModule(CMainDlg& window, const MODULE* module) {
  platform::TrackBar& slider = window.m_positionSlider;
  if (!module) {
    slider.SetRange(0, 0, false);
    slider.SetPageSize(sliderPageSize);
    window.SetDlgItemText(resource::informationText, std::u16string());
    slider.SetPos(0);
    return;
  }
  slider.SetRange(0, module->numpos, false);
  slider.SetPageSize(sliderPageSize);
  window.SetDlgItemText(resource::informationText, platform::formatText(u"Module name: %S\nNumber of samples: %d",
                                                                        module->songname, int{module->numsmp}));
  slider.SetPos(module->sngpos);
}
