#include "player/playback_controller.h"

#include <mikmod.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/main_dlg.h"
#include "app/resource_ids.h"
#include "driver/winwave_driver.h"
#include "platform/system/text.h"
#include "platform/system/text_format.h"
#include "platform/window/message_box.h"
#include "player/module_library.h"
#include "player/playback_observer.h"
#include "player/player_state.h"
#include "player/song_end_watch.h"
#include "settings/buffer_settings.h"
#include "settings/playback_settings.h"

PlayerStateRecord PlayerState{};

namespace {

constexpr int sliderPageSize = 10;

void ReportSoundOutputFailure(int error) {
  platform::MessageBox(platform::formatText(u"Can't open the sound output:\n%S", WinWave_ErrorText(error)));
}

// The device stopped for good in the middle of a song: the player stops as
// pause does, its timer first, so that no tick comes inside the message box,
// and says so once. The next play tries the device again.
void StopForLostDevice(int error) {
  PlayerState.mainDlg->StopAndRewind();
  ReportSoundOutputFailure(error);
}

// One line for each dry spell inside a song, with the settings that ran dry,
// so that a user who hears a gap can see why.
void ReportUnderruns() {
  for (std::uint64_t spells = WinWave_NewUnderruns(); spells > 0; --spells) {
    std::fprintf(stderr, "loomtune: the sound ran dry (buffer size %d ms, refill rate %d %%)\n",
                 static_cast<int>(BufferSettings.bufferMs), static_cast<int>(BufferSettings.refillPercent));
  }
}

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

void TellObserver() {
  if (PlayerState.observer) PlayerState.observer->playbackChanged();
}

std::u16string trimmed(const std::u16string& text) {
  const auto first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

// The host file name's last name, as the list box shows it for the entry.
std::u16string displayNameOf(std::string_view fileName) {
  return platform::decodeShownName(fileName.substr(fileName.rfind('/') + 1));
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
  WatchForSongEnds(!PlaybackSettings.repeat);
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
    TellObserver();
    ReportSoundOutputFailure(MikMod_errno);
    return;
  }
  PlayerState.module = LoadModule(PlayerState.fileName);
  Player_Start(PlayerState.module);
  PlayerState.run.start(PlayerState.module);
  // With no module the next tick finds nothing playing and moves on.
  SetTimer(playbackTimerId, static_cast<unsigned>(PlaybackTimerPeriod()), TimerTick);
  ShowModule(*this, PlayerState.module);
  TellObserver();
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
  TellObserver();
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
  if (const int fault = WinWave_DeviceFault(); fault != 0) {
    StopForLostDevice(fault);
  } else if (Player_Active()) {
    FollowSong();
    ReportUnderruns();
  } else {
    AdvanceBySelection();
    TellObserver();  // the song has ended: the next one plays, or none
  }
}

bool SongPlaying() { return PlayerState.module != nullptr && Player_Active(); }

PlaybackSummary SummarizePlayback() {
  PlaybackSummary summary;
  summary.playing = SongPlaying();
  summary.fileName = PlayerState.fileName;
  if (PlayerState.module && PlayerState.module->songname) {
    summary.title = trimmed(platform::decodeWindows1252(PlayerState.module->songname));
  }
  if (summary.title.empty() && !summary.fileName.empty()) summary.title = displayNameOf(summary.fileName);
  return summary;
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
