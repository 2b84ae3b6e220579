#pragma once

#include <cstdint>

#include <mikmod.h>

#include "platform/window/controls.h"

class CMainDlg;

// The playback controller's record, read and written directly.
struct PlayerStateRecord {
  std::int32_t lastPosition;     // the song position the tick last put on the slider
  CMainDlg* mainDlg;             // not owned
  platform::TrackBar* slider;    // not owned
  MODULE* module;                // owned; null when the last load gave none
  char fileName[260];            // host file name of the entry played last, zero-ended
};

extern PlayerStateRecord PlayerState;
