#include "audio/winwave_driver.h"
#include "audio/winwave_memory.h"
#include "audio/winwave_state.h"

void WinWave_PlayStop() noexcept {
  if (WinWaveState.device != nullptr) platform::waveOutput()->reset(WinWaveState.device);
  VC_PlayStop();
}

void WinWave_Exit() noexcept {
  VC_Exit();
  if (WinWaveState.device == nullptr) return;
  platform::WaveOutput* output = platform::waveOutput();
  for (platform::WaveHeader& header : WinWaveState.headers)
    if (header.flags & platform::WHDR_PREPARED)
      output->unprepareHeader(WinWaveState.device, &header, sizeof(platform::WaveHeader));
  while (output->close(WinWaveState.device) == platform::WAVERR_STILLPLAYING) output->sleep(10);
  WinWaveState.device = nullptr;
  // The buffers go back only now: a device that answered "still playing" may have read them until it closed.
  for (SBYTE*& buffer : WinWaveState.buffers) {
    if (buffer != nullptr) WinWave_Release(buffer);
    buffer = nullptr;
  }
}
