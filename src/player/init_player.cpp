#include <mikmod.h>

#include "app/main_dlg.h"
#include "player/library_registration.h"
#include "player/player_state.h"
#include "player/song_end_watch.h"
#include "settings/buffer_settings.h"
#include "settings/playback_settings.h"

// A failed start says nothing here: the user has asked for nothing yet, and
// the first play starts the library again and reports.
void CMainDlg::InitPlayer() {
  BufferSettings.bufferMs = defaultBufferMs;
  BufferSettings.refillPercent = defaultRefillPercent;
  PlayerState.slider = &m_positionSlider;
  PlayerState.mainDlg = this;
  RegisterDriversAndLoaders();
  WatchForSongEnds(!PlaybackSettings.repeat);
  md_mode |= DMODE_SOFT_MUSIC;
  MikMod_Init("");
}
