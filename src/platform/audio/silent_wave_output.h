#pragma once

#include <cstdint>

#include "platform/audio/wave_output_front.h"

namespace platform {

// A device that plays nothing and takes no time: what is written waits until
// giveBackOne(), as if it had been heard at once. It counts the bytes written,
// so that the sound a song makes can be timed without waiting for it.
class SilentWaveOutput final : public WaveOutputFront {
 public:
  SilentWaveOutput() = default;

  // Gives back the oldest buffer written; false when none waits.
  bool giveBackOne() noexcept { return giveBackOldest(); }
  std::uint64_t bytesWritten() const noexcept { return bytesWritten_; }

 private:
  std::uint32_t countDevices() noexcept override { return 1; }
  WaveResult openDevice(std::uint32_t, const WaveFormat&) noexcept override { return MMSYSERR_NOERROR; }
  WaveResult closeDevice() noexcept override { return MMSYSERR_NOERROR; }
  void sleepFor(std::uint32_t) noexcept override {}
  void answered(const RecordedWaveCall& call) noexcept override;

  std::uint64_t bytesWritten_ = 0;
};

}  // namespace platform
