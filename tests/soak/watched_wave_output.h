#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/audio/wave_output.h"
#include "support/forwarding_wave_output.h"

namespace soak {

// Passes everything on to the output it watches, and keeps the times that a
// soak needs to know without touching the player: when the driver last
// started writing (a timer tick), and when it last wrote. All on the window
// thread, which writes.
class WatchedWaveOutput final : public test_support::ForwardingWaveOutput {
 public:
  using Clock = std::chrono::steady_clock;

  using ForwardingWaveOutput::ForwardingWaveOutput;

  platform::WaveResult open(platform::WaveOutHandle* device, std::uint32_t deviceId, const platform::WaveFormat* format,
                            platform::WaveOutCallback callback, std::uintptr_t instance,
                            std::uint32_t flags) noexcept override {
    lastUpdateStart_ = {};
    return ForwardingWaveOutput::open(device, deviceId, format, callback, instance, flags);
  }
  platform::WaveResult write(platform::WaveOutHandle device, platform::WaveHeader* header,
                             std::uint32_t size) noexcept override {
    const auto now = Clock::now();
    // Writes closer together than this belong to one update.
    if (now - lastWrite_ > std::chrono::milliseconds(20)) {
      if (lastUpdateStart_ != Clock::time_point{})
        longestUpdateInterval_ =
            std::max<std::chrono::duration<double, std::milli>>(longestUpdateInterval_, now - lastUpdateStart_);
      lastUpdateStart_ = now;
    }
    lastWrite_ = now;
    const platform::WaveResult result = ForwardingWaveOutput::write(device, header, size);
    if (afterWrite && header != nullptr && result == platform::MMSYSERR_NOERROR) afterWrite(*header);
    return result;
  }

  // Called after each write that the output took.
  std::function<void(const platform::WaveHeader&)> afterWrite;

  // When the latest update began writing, and when it last wrote.
  Clock::time_point lastUpdateStart() const noexcept { return lastUpdateStart_; }
  Clock::time_point lastWriteTime() const noexcept { return lastWrite_; }
  // The longest time from one update's start to the next (of one opening of
  // the device) since the last call.
  std::chrono::duration<double, std::milli> takeLongestUpdateInterval() noexcept {
    return std::exchange(longestUpdateInterval_, std::chrono::duration<double, std::milli>(0));
  }

 private:
  Clock::time_point lastWrite_{};
  Clock::time_point lastUpdateStart_{};
  std::chrono::duration<double, std::milli> longestUpdateInterval_{0};
};

}  // namespace soak
