#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

// One tick of playback, from timer 99 of the main window. It works from
// PlayerState alone: seeks where the user moved the slider, lets the library
// mix, follows the song position, and plays the entry after the selected one
// once the song has ended.
void TimerTick(platform::Dialog* window, unsigned message, std::uintptr_t id, std::uint32_t time);
