#include "soak/paced_wave_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace soak {

PacedWaveOutput::PacedWaveOutput(std::filesystem::path file) : file_(std::move(file)) {}

PacedWaveOutput::~PacedWaveOutput() { stop(); }

double PacedWaveOutput::takenBy(Clock::time_point when) const noexcept {
  const std::chrono::duration<double, std::milli> since = when - Clock::time_point(Clock::duration(origin_.load()));
  return std::max(0.0, since.count() * bytesPerMs_.load());
}

void PacedWaveOutput::setTaken(double bytes, Clock::time_point when) noexcept {
  const std::chrono::duration<double, std::milli> ahead(bytes / bytesPerMs_.load());
  origin_ = (when - std::chrono::duration_cast<Clock::duration>(ahead)).time_since_epoch().count();
}

void PacedWaveOutput::endOldestSoon(std::uint64_t bytesAfter, std::chrono::microseconds left) noexcept {
  bytesAfterOldest_ = bytesAfter;
  leftInOldest_ = left.count();
  endOldestAsked_ = true;
}

// On the device's thread, between two pulls, so that what is queued and what
// was taken are seen at one moment.
void PacedWaveOutput::endOldest(std::uint64_t taken) noexcept {
  const Clock::time_point ends = Clock::now() + std::chrono::microseconds(leftInOldest_.load());
  const std::uint64_t unplayed = unplayedBytes();
  const std::uint64_t after = std::min(unplayed, bytesAfterOldest_.load());
  setTaken(static_cast<double>(taken + unplayed - after), ends);
  oldestEndsAt_ = ends.time_since_epoch().count();
}

platform::WaveResult PacedWaveOutput::openDevice(std::uint32_t, const platform::WaveFormat& format) noexcept {
  fd_ = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return platform::MMSYSERR_ERROR;
  blockAlign_ = format.blockAlign;
  bytesPerMs_ = format.averageBytesPerSecond / 1000.0;
  origin_ = Clock::now().time_since_epoch().count();
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  return platform::MMSYSERR_NOERROR;
}

platform::WaveResult PacedWaveOutput::closeDevice() noexcept {
  stop();
  return platform::MMSYSERR_NOERROR;
}

void PacedWaveOutput::sleepFor(std::uint32_t milliseconds) noexcept {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void PacedWaveOutput::stop() noexcept {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Takes what the clock owes, whole frames, every quarter of a millisecond; a late
// wake takes more at once, so the rate stays the real-time one.
void PacedWaveOutput::run() noexcept {
  std::uint64_t taken = 0;
  Clock::time_point wake = Clock::now();
  while (!stopping_) {
    wake += pullEvery;
    std::this_thread::sleep_until(wake);
    if (endOldestAsked_.exchange(false)) endOldest(taken);
    const auto owed = static_cast<std::uint64_t>(std::floor(takenBy(Clock::now()) / blockAlign_)) * blockAlign_;
    if (owed <= taken) continue;
    chunk_.resize(owed - taken);
    pull(chunk_.data(), static_cast<std::uint32_t>(chunk_.size()));
    taken = owed;
    for (std::size_t done = 0; done < chunk_.size();) {
      const ssize_t wrote = ::write(fd_, chunk_.data() + done, chunk_.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
  }
}

}  // namespace soak
