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
  for (int k = 0; k < WINWAVE_BUFFERS; ++k) {
    platform::WaveHeader& header = WinWaveState.headers[k];
    if (header.flags & platform::WHDR_PREPARED)
      output->unprepareHeader(WinWaveState.device, &header, sizeof(platform::WaveHeader));
    if (WinWaveState.buffers[k] != nullptr) WinWave_Release(WinWaveState.buffers[k]);
    WinWaveState.buffers[k] = nullptr;
  }
  while (output->close(WinWaveState.device) == platform::WAVERR_STILLPLAYING) output->sleep(10);
  WinWaveState.device = nullptr;
}
