#include "audio/winwave_memory.h"

namespace {

WinWaveMemory memory = WinWave_LibraryMemory;

}  // namespace

void WinWave_SetMemory(WinWaveMemory replacement) noexcept { memory = replacement; }

void* WinWave_Allocate(std::size_t bytes) noexcept { return memory.allocate(1, bytes); }

void WinWave_Release(void* block) noexcept { memory.release(block); }
