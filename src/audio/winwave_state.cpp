#include "audio/winwave_state.h"

#include "audio/winwave_driver.h"

static_assert(std::atomic<std::uint16_t>::is_always_lock_free);

constinit WinWaveStateRecord WinWaveState;

void WinWave_SetBufferLength(std::int32_t milliseconds) noexcept { WinWaveState.bufferLengthMs = milliseconds; }
