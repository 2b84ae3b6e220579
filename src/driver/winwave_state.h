#pragma once

#include <mikmod.h>

#include <atomic>
#include <cstdint>

#include "platform/audio/wave_output.h"

inline constexpr int WINWAVE_BUFFERS = 5;

// The driver's private state. queuedCount is the one datum the completion
// callback's thread shares with the window thread.
struct WinWaveStateRecord {
  platform::WaveOutHandle device = nullptr;  // null while closed
  platform::WaveHeader headers[WINWAVE_BUFFERS] = {};
  SBYTE* buffers[WINWAVE_BUFFERS] = {};        // null while not allocated
  std::atomic<std::uint16_t> queuedCount = 0;  // written and not yet given back: 0 to 5
  std::uint16_t nextBuffer = 0;                // the buffer Update fills next: 0 to 4
  std::uint32_t bufferBytes = 0;
  std::uint32_t pendingBytes = 0;     // mixed into buffers[nextBuffer] and not yet written: a song's end
  std::uint64_t writtenBytes = 0;     // written since the device opened, less what a reset gave back unplayed
  std::int32_t bufferLengthMs = 120;  // changed only by WinWave_SetBufferLength
  std::uint64_t underrunsTold = 0;    // the output's count of dry spells when last asked
  const MODULE* song = nullptr;       // the module whose end ends the mixing; null: mix on regardless
  std::uint64_t songFrames = 0;       // frames mixed of that module since it was followed
  bool holdQueue = false;             // PlayStop leaves the queued sound playing
};

extern WinWaveStateRecord WinWaveState;
