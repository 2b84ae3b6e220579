#pragma once

#include <cstdint>

#include "platform/audio/wave_output_front.h"

namespace platform {

// The waveform output over SDL2 audio: one device at a time, opened for exactly
// the requested PCM format (SDL converts when the hardware differs). SDL's audio
// thread plays the written buffers in order and gives each finished one back
// with WOM_DONE. SDL starts at the first count or open; SDL_AUDIODRIVER and its
// companions choose the backend.
class SdlWaveOutput final : public WaveOutputFront {
 public:
  SdlWaveOutput() noexcept = default;
  ~SdlWaveOutput() override;  // shuts down
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  // Closes an open device, giving back its queued buffers first, and stops SDL.
  void shutdown() noexcept;

 private:
  std::uint32_t countDevices() noexcept override;
  WaveResult openDevice(std::uint32_t deviceId, const WaveFormat& format) noexcept override;
  WaveResult closeDevice() noexcept override;
  void sleepFor(std::uint32_t milliseconds) noexcept override;

  static void fill(void* output, std::uint8_t* stream, int length) noexcept;  // on SDL's audio thread
  bool startAudio() noexcept;

  bool started_ = false;
  std::uint32_t device_ = 0;  // SDL's device id; 0 while closed
};

}  // namespace platform
