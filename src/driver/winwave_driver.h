#pragma once

#include <mikmod.h>

#include <cstddef>
#include <cstdint>

#include "platform/audio/wave_output.h"

// The program's output driver for the module library: a ring of five buffers
// queued on the platform's waveform output.
// Named WinWave on Linux too: it is the waveform driver of the program's design.
extern MDRIVER WinWave_Driver;

// Length of each of the five buffers, from the next MikMod_Init on.
void WinWave_SetBufferLength(std::int32_t milliseconds) noexcept;

// Mixing stops where the module's song ends (its position at or past its last),
// inside a buffer too, so that what follows is not the mixer's ringing on but
// the next song: that buffer is written once the next song has filled it, or
// once it is padded with silence. Null mixes on regardless.
void WinWave_FollowSong(const MODULE* module) noexcept;

// While held, PlayStop leaves the queued sound to play out: a song started
// behind one that has ended follows its tail instead of cutting it.
void WinWave_HoldQueue(bool hold) noexcept;

// Writes the buffer a song's end left part-filled, the rest silent, and
// silent buffers until `count` of the ring's five are queued, so that the
// device does not run dry while nothing is mixed.
void WinWave_PadWithSilence(int count) noexcept;

// Holds the sound where it is, or lets it go on: the device keeps what is
// queued and plays nothing of it while held. Mixing is the caller's to stop.
void WinWave_Pause(bool pause) noexcept;

// The sound as one stream of bytes since the device opened: where the next
// mixed byte goes, and how much of it has been heard.
std::uint64_t WinWave_StreamBytes() noexcept;
std::uint64_t WinWave_PlayedBytes() noexcept;
// Of the open device's format; 0 while none is open.
std::uint32_t WinWave_BytesPerSecond() noexcept;

// The driver's operations, called by the library through WinWave_Driver.
BOOL WinWave_IsPresent() noexcept;
int WinWave_Init() noexcept;
void WinWave_Update() noexcept;
void WinWave_PlayStop() noexcept;
void WinWave_Exit() noexcept;

// The completion callback given to the waveform output; runs on the output's thread.
void WinWave_DoneCallback(platform::WaveOutHandle device, std::uint32_t message, std::uintptr_t instance,
                          std::uintptr_t parameter1, std::uintptr_t parameter2) noexcept;

// The library's error number for a waveform output result.
int WinWave_MapError(platform::WaveResult result) noexcept;

// The text for a library error number, the driver's own numbers included.
const char* WinWave_ErrorText(int error) noexcept;

// The library's error number for an open device that has stopped for good
// (removed, or its output failed); 0 while it plays or when none is open.
int WinWave_DeviceFault() noexcept;

// Dry spells of the open device since it was opened or since the last call.
std::uint64_t WinWave_NewUnderruns() noexcept;

// Where the driver's buffers come from and go back to: the library's allocator,
// unless a test puts another in its place.
struct WinWaveMemory {
  void* (*allocate)(std::size_t count, std::size_t size);  // zero-filled; null when it fails
  void (*release)(void* block);
};

inline constexpr WinWaveMemory WinWave_LibraryMemory{MikMod_calloc, MikMod_free};

void WinWave_SetMemory(WinWaveMemory memory) noexcept;
