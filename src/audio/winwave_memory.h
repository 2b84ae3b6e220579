#pragma once

#include <mikmod.h>

#include <cstddef>

// Where the driver's buffers come from and go back to: the library's allocator,
// unless a test puts another in its place.
struct WinWaveMemory {
  void* (*allocate)(std::size_t count, std::size_t size);  // zero-filled; null when it fails
  void (*release)(void* block);
};

inline constexpr WinWaveMemory WinWave_LibraryMemory{MikMod_calloc, MikMod_free};

void WinWave_SetMemory(WinWaveMemory memory) noexcept;
void* WinWave_Allocate(std::size_t bytes) noexcept;
void WinWave_Release(void* block) noexcept;
