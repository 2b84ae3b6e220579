#pragma once

#include <cstdint>

#include "settings/buffer_settings.h"

// The main window's timer that runs TimerTick while a song is on.
inline constexpr std::uintptr_t playbackTimerId = 99;

// The tick comes each time refillPercent of the buffer has played:
// multiplied first, then divided, truncating (800 ms and 75 % give 600 ms).
inline std::int32_t PlaybackTimerPeriod() { return BufferSettings.bufferMs * BufferSettings.refillPercent / 100; }
