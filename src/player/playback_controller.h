#pragma once

#include <mikmod.h>

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"
#include "settings/buffer_settings.h"

class CMainDlg;

// The main window's timer that runs TimerTick while a song is on.
inline constexpr std::uintptr_t playbackTimerId = 99;

// The tick comes each time refillPercent of the buffer has played:
// multiplied first, then divided, truncating (800 ms and 75 % give 600 ms).
inline std::int32_t PlaybackTimerPeriod() { return BufferSettings.bufferMs * BufferSettings.refillPercent / 100; }

// One tick of playback, from timer 99 of the main window. It works from
// PlayerState alone: seeks where the user moved the slider, lets the library
// mix, follows the song position, and plays the entry after the selected one
// once the song has ended.
void TimerTick(platform::Dialog* window, unsigned message, std::uintptr_t id, std::uint32_t time);

// True while a song plays.
bool SongPlaying();

// What plays, as the desktop's media controls show it.
struct PlaybackSummary {
  bool playing = false;
  std::string fileName;  // host file name of the entry played last; empty before the first play
  // The song's name, or the file's display name when the song has none or
  // the file held no module.
  std::u16string title;
};

PlaybackSummary SummarizePlayback();

// Puts the module's positions on the position slider and its name and sample
// count in the information text. With no module the slider goes to 0 and the
// text is emptied.
void ShowModule(CMainDlg& window, const MODULE* module);
