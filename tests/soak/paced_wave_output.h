#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/audio/wave_output_front.h"

namespace soak {

// A sound device of the soak's own that takes the queued sound at exactly the
// real-time rate, a quarter of a millisecond at a time, and writes what it takes to a
// file, as SDL's disk backend does with its 23 ms pulls. A test may choose
// where the device stands in its oldest buffer.
class PacedWaveOutput final : public platform::WaveOutputFront {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds pullEvery{250};

  explicit PacedWaveOutput(std::filesystem::path file);
  ~PacedWaveOutput() override;

  double bytesPerMillisecond() const noexcept { return bytesPerMs_.load(); }

  // At its next pull, the device moves its clock on (or back) so that it
  // will have played all but the last `bytesAfter` queued bytes `left` from
  // then, unless more is written first.
  void endOldestSoon(std::uint64_t bytesAfter, std::chrono::microseconds left) noexcept;
  // When the device last did so; read it once the pull after the request is past.
  Clock::time_point oldestEndsAt() const noexcept { return Clock::time_point(Clock::duration(oldestEndsAt_.load())); }

 protected:
  std::uint32_t countDevices() noexcept override { return 1; }
  platform::WaveResult openDevice(std::uint32_t deviceId, const platform::WaveFormat& format) noexcept override;
  platform::WaveResult closeDevice() noexcept override;
  void sleepFor(std::uint32_t milliseconds) noexcept override;

 private:
  void run() noexcept;
  void stop() noexcept;
  // Bytes the clock says the device has taken since it opened by `when`.
  double takenBy(Clock::time_point when) const noexcept;
  // Sets the clock so that the device will have taken `bytes` at `when`: it
  // takes nothing until its clock has caught up with what it took.
  void setTaken(double bytes, Clock::time_point when) noexcept;
  void endOldest(std::uint64_t taken) noexcept;

  std::filesystem::path file_;
  int fd_ = -1;
  std::uint32_t blockAlign_ = 4;
  std::atomic<double> bytesPerMs_{44100 * 4 / 1000.0};
  std::atomic<Clock::rep> origin_{0};  // when the clock read no bytes taken
  std::atomic<bool> stopping_{false};
  std::atomic<bool> endOldestAsked_{false};
  std::atomic<std::uint64_t> bytesAfterOldest_{0};
  std::atomic<std::chrono::microseconds::rep> leftInOldest_{0};
  std::atomic<Clock::rep> oldestEndsAt_{0};
  std::thread thread_;
  std::vector<std::uint8_t> chunk_;
};

}  // namespace soak
