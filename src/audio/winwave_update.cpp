#include "audio/winwave_driver.h"
#include "audio/winwave_state.h"

// Mixes one buffer for each free slot of the ring, at most five per call: a
// device that gives buffers back while this runs must not keep it mixing.
void WinWave_Update() noexcept {
  if (WinWaveState.queuedCount.load() >= WINWAVE_BUFFERS) return;
  platform::WaveOutput* output = platform::waveOutput();
  for (int mixed = 0; mixed < WINWAVE_BUFFERS; ++mixed) {
    const std::uint16_t n = WinWaveState.nextBuffer;
    const ULONG written = VC_WriteBytes(WinWaveState.buffers[n], WinWaveState.bufferBytes);
    if (written == 0) return;
    WinWaveState.headers[n].bufferLength = static_cast<std::uint32_t>(written);
    output->write(WinWaveState.device, &WinWaveState.headers[n], sizeof(platform::WaveHeader));
    WinWaveState.nextBuffer = static_cast<std::uint16_t>((n + 1) % WINWAVE_BUFFERS);
    if (WinWaveState.queuedCount.fetch_add(1) + 1 >= WINWAVE_BUFFERS) return;
  }
}

void WinWave_DoneCallback(platform::WaveOutHandle, std::uint32_t message, std::uintptr_t, std::uintptr_t,
                          std::uintptr_t) noexcept {
  if (message == platform::WOM_DONE) WinWaveState.queuedCount.fetch_sub(1);
}
