#include "audio/winwave_driver.h"
#include "audio/winwave_memory.h"
#include "audio/winwave_state.h"

namespace {

std::uint16_t blockAlign() noexcept {
  std::uint16_t align = 1;
  if (md_mode & DMODE_STEREO) align *= 2;
  if (md_mode & DMODE_16BITS) align *= 2;
  return align;
}

platform::WaveFormat waveFormat(std::uint16_t align) noexcept {
  return {
      .formatTag = platform::WAVE_FORMAT_PCM,
      .channels = static_cast<std::uint16_t>(md_mode & DMODE_STEREO ? 2 : 1),
      .samplesPerSecond = md_mixfreq,
      .averageBytesPerSecond = static_cast<std::uint32_t>(md_mixfreq) * align,
      .blockAlign = align,
      .bitsPerSample = static_cast<std::uint16_t>(md_mode & DMODE_16BITS ? 16 : 8),
      .extraSize = 0,
  };
}

// Signed 32-bit arithmetic as the handheld's compiler did it, wrapping instead of overflowing.
std::uint32_t bufferBytesFor(std::uint16_t align) noexcept {
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(md_mixfreq) * align *
                                                 static_cast<std::uint32_t>(WinWaveState.bufferLengthMs));
  return static_cast<std::uint32_t>(product / 1000);
}

int failWith(int error) noexcept {
  MikMod_errno = error;
  return 1;
}

}  // namespace

int WinWave_Init() noexcept {
  platform::WaveOutput* output = platform::waveOutput();
  const std::uint16_t align = blockAlign();
  const platform::WaveFormat format = waveFormat(align);
  const platform::WaveResult opened = output->open(&WinWaveState.device, platform::WAVE_MAPPER, &format,
                                                   WinWave_DoneCallback, 0, platform::CALLBACK_FUNCTION);
  if (opened != platform::MMSYSERR_NOERROR) {
    WinWaveState.device = nullptr;
    return failWith(WinWave_MapError(opened));
  }

  WinWaveState.bufferBytes = bufferBytesFor(align);
  for (int k = 0; k < WINWAVE_BUFFERS; ++k) {
    WinWaveState.buffers[k] = static_cast<SBYTE*>(WinWave_Allocate(WinWaveState.bufferBytes));
    if (WinWaveState.buffers[k] == nullptr) return failWith(MMERR_OUT_OF_MEMORY);
    platform::WaveHeader& header = WinWaveState.headers[k];
    header.data = reinterpret_cast<char*>(WinWaveState.buffers[k]);
    header.bufferLength = WinWaveState.bufferBytes;
    const platform::WaveResult prepared =
        output->prepareHeader(WinWaveState.device, &header, sizeof(platform::WaveHeader));
    if (prepared != platform::MMSYSERR_NOERROR) return failWith(WinWave_MapError(prepared));
  }

  md_mode |= DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC;
  WinWaveState.nextBuffer = 0;
  WinWaveState.queuedCount.store(0);
  return VC_Init();
}
