#pragma once

#include <cstdint>

#include <mikmod.h>

// The program's output driver for the module library: a ring of five buffers
// queued on the platform's waveform output.
extern MDRIVER WinWave_Driver;

// Length of each of the five buffers, from the next MikMod_Init on.
void WinWave_SetBufferLength(std::int32_t milliseconds) noexcept;
