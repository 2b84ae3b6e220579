#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <utility>

#include "platform/audio/wave_output.h"

namespace soak {

// Passes everything on to the output it watches, and keeps the times that a
// soak needs to know without touching the player: when the driver last
// started writing (a timer tick), and how much sound is queued, from the bytes
// written and the completion notices.
class WatchedWaveOutput final : public platform::WaveOutput {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WatchedWaveOutput(platform::WaveOutput& watched) noexcept : watched_(watched) {}

  std::uint32_t deviceCount() noexcept override { return watched_.deviceCount(); }
  platform::WaveResult open(platform::WaveOutHandle* device, std::uint32_t deviceId, const platform::WaveFormat* format,
                            platform::WaveOutCallback callback, std::uintptr_t instance,
                            std::uint32_t flags) noexcept override {
    callback_ = callback;
    instance_ = instance;
    written_ = 0;
    done_ = 0;
    lastUpdateStart_ = {};
    if (format != nullptr) bytesPerSecond_ = format->averageBytesPerSecond;
    return watched_.open(device, deviceId, format, callback != nullptr ? passOn : nullptr,
                         reinterpret_cast<std::uintptr_t>(this), flags);
  }
  platform::WaveResult prepareHeader(platform::WaveOutHandle device, platform::WaveHeader* header,
                                     std::uint32_t size) noexcept override {
    return watched_.prepareHeader(device, header, size);
  }
  platform::WaveResult unprepareHeader(platform::WaveOutHandle device, platform::WaveHeader* header,
                                       std::uint32_t size) noexcept override {
    return watched_.unprepareHeader(device, header, size);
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
    if (header != nullptr) written_ += header->bufferLength;
    return watched_.write(device, header, size);
  }
  platform::WaveResult reset(platform::WaveOutHandle device) noexcept override { return watched_.reset(device); }
  platform::WaveResult close(platform::WaveOutHandle device) noexcept override { return watched_.close(device); }
  void sleep(std::uint32_t milliseconds) noexcept override { watched_.sleep(milliseconds); }

  // When the latest update began writing; read it on the window thread, which writes.
  Clock::time_point lastUpdateStart() const noexcept { return lastUpdateStart_; }
  // The longest time from one update's start to the next (of one opening of
  // the device) since the last call; on the window thread too.
  std::chrono::duration<double, std::milli> takeLongestUpdateInterval() noexcept {
    return std::exchange(longestUpdateInterval_, std::chrono::duration<double, std::milli>(0));
  }

  // Sound queued at `when` if nothing is written before it: what is written
  // and not given back, less what the device has played of the oldest buffer
  // since the one before it came back (at the real-time rate).
  std::chrono::duration<double, std::milli> queuedAt(Clock::time_point when) const noexcept {
    const double bytes = static_cast<double>(written_.load() - done_.load());
    const double sinceDone =
        std::chrono::duration<double, std::milli>(when - Clock::time_point(Clock::duration(lastDone_.load()))).count();
    const double milliseconds = bytes * 1000.0 / bytesPerSecond_ - sinceDone;
    return std::chrono::duration<double, std::milli>(milliseconds > 0 ? milliseconds : 0);
  }

 private:
  static void passOn(platform::WaveOutHandle device, std::uint32_t message, std::uintptr_t instance,
                     std::uintptr_t parameter1, std::uintptr_t parameter2) noexcept {
    auto* self = reinterpret_cast<WatchedWaveOutput*>(instance);
    if (message == platform::WOM_DONE && parameter1 != 0) {
      self->done_ += reinterpret_cast<const platform::WaveHeader*>(parameter1)->bufferLength;
      self->lastDone_ = Clock::now().time_since_epoch().count();
    }
    self->callback_(device, message, self->instance_, parameter1, parameter2);
  }

  platform::WaveOutput& watched_;
  platform::WaveOutCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;
  double bytesPerSecond_ = 44100 * 4;
  Clock::time_point lastWrite_{};
  Clock::time_point lastUpdateStart_{};
  std::chrono::duration<double, std::milli> longestUpdateInterval_{0};
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> done_{0};
  std::atomic<Clock::rep> lastDone_{0};  // when the latest buffer came back, on the audio thread
};

}  // namespace soak
