#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/audio/wave_output.h"
#include "support/forwarding_wave_output.h"

namespace soak {

// Passes everything on to the output it watches, and keeps the times that a
// soak needs to know without touching the player: when it last wrote, and
// the longest time between two updates (a playback period's run writes one).
// The playback thread writes; the times are read from any thread.
class WatchedWaveOutput final : public test_support::ForwardingWaveOutput {
 public:
  using Clock = std::chrono::steady_clock;
  using AfterWrite = std::function<void(const platform::WaveHeader&)>;

  using ForwardingWaveOutput::ForwardingWaveOutput;

  platform::WaveResult open(platform::WaveOutHandle* device, std::uint32_t deviceId, const platform::WaveFormat* format,
                            platform::WaveOutCallback callback, std::uintptr_t instance,
                            std::uint32_t flags) noexcept override {
    {
      const std::lock_guard<std::mutex> hold(timesLock_);
      lastUpdateStart_ = {};
    }
    return ForwardingWaveOutput::open(device, deviceId, format, callback, instance, flags);
  }
  platform::WaveResult write(platform::WaveOutHandle device, platform::WaveHeader* header,
                             std::uint32_t size) noexcept override {
    noteWrite(Clock::now());
    const platform::WaveResult result = ForwardingWaveOutput::write(device, header, size);
    const std::lock_guard<std::mutex> hold(hookLock_);
    if (afterWrite_ && header != nullptr && result == platform::MMSYSERR_NOERROR) afterWrite_(*header);
    return result;
  }

  // Called on the writing thread after each write that the output took. Once
  // this returns, the hook set before is not running and never runs again.
  void setAfterWrite(AfterWrite hook) {
    const std::lock_guard<std::mutex> hold(hookLock_);
    afterWrite_ = std::move(hook);
  }

  // When the latest update last wrote.
  Clock::time_point lastWriteTime() const {
    const std::lock_guard<std::mutex> hold(timesLock_);
    return lastWrite_;
  }
  // The longest time from one update's start to the next (of one opening of
  // the device) since the last call.
  std::chrono::duration<double, std::milli> takeLongestUpdateInterval() {
    const std::lock_guard<std::mutex> hold(timesLock_);
    return std::exchange(longestUpdateInterval_, std::chrono::duration<double, std::milli>(0));
  }

 private:
  void noteWrite(Clock::time_point now) {
    const std::lock_guard<std::mutex> hold(timesLock_);
    // Writes closer together than this belong to one update.
    if (now - lastWrite_ > std::chrono::milliseconds(20)) {
      if (lastUpdateStart_ != Clock::time_point{})
        longestUpdateInterval_ =
            std::max<std::chrono::duration<double, std::milli>>(longestUpdateInterval_, now - lastUpdateStart_);
      lastUpdateStart_ = now;
    }
    lastWrite_ = now;
  }

  mutable std::mutex timesLock_;
  Clock::time_point lastWrite_{};
  Clock::time_point lastUpdateStart_{};
  std::chrono::duration<double, std::milli> longestUpdateInterval_{0};
  std::mutex hookLock_;  // held while the hook runs
  AfterWrite afterWrite_;
};

}  // namespace soak
