/*
 * Wraps one waveform output in another of the same interface, so a derived class can intercept a
 * single call while the rest reach the wrapped object with their arguments and results unchanged.
 * Calls travel one way: what the wrapped object calls on itself does not come back through a
 * derived override.
 */
#pragma once

#include <cstdint>

#include "platform/audio/wave_output.h"

namespace test_support {

// A waveform output that passes every call on to another; a test overrides
// the calls it wants to see or change.
class ForwardingWaveOutput : public platform::WaveOutput {
 public:
  // Keeps only a reference, so the wrapped output must outlive this object and is not destroyed
  // with it.
  explicit ForwardingWaveOutput(platform::WaveOutput& to) noexcept : to_(to) {}

  std::uint32_t deviceCount() noexcept override { return to_.deviceCount(); }
  platform::WaveResult open(platform::WaveOutHandle* device, std::uint32_t deviceId, const platform::WaveFormat* format,
                            platform::WaveOutCallback callback, std::uintptr_t instance,
                            std::uint32_t flags) noexcept override {
    // The callback and its instance value go on as given, so notifications do not pass through
    // this class. A test that wants to see them has to override open and hand on a callback of its
    // own.
    return to_.open(device, deviceId, format, callback, instance, flags);
  }
  platform::WaveResult prepareHeader(platform::WaveOutHandle device, platform::WaveHeader* header,
                                     std::uint32_t size) noexcept override {
    return to_.prepareHeader(device, header, size);
  }
  platform::WaveResult unprepareHeader(platform::WaveOutHandle device, platform::WaveHeader* header,
                                       std::uint32_t size) noexcept override {
    return to_.unprepareHeader(device, header, size);
  }
  platform::WaveResult write(platform::WaveOutHandle device, platform::WaveHeader* header,
                             std::uint32_t size) noexcept override {
    return to_.write(device, header, size);
  }
  platform::WaveResult reset(platform::WaveOutHandle device) noexcept override { return to_.reset(device); }
  platform::WaveResult close(platform::WaveOutHandle device) noexcept override { return to_.close(device); }
  // How long this really waits is up to the wrapped output; an override that does not forward
  // removes that wait.
  void sleep(std::uint32_t milliseconds) noexcept override { to_.sleep(milliseconds); }
  platform::WaveResult deviceFault(platform::WaveOutHandle device) noexcept override { return to_.deviceFault(device); }
  std::uint64_t underrunCount() const noexcept override { return to_.underrunCount(); }
  platform::WaveResult pause(platform::WaveOutHandle device) noexcept override { return to_.pause(device); }
  platform::WaveResult restart(platform::WaveOutHandle device) noexcept override { return to_.restart(device); }
  std::uint64_t unplayedBytes(platform::WaveOutHandle device) const noexcept override {
    return to_.unplayedBytes(device);
  }

 private:
  platform::WaveOutput& to_;
};

}  // namespace test_support
