#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/audio/wave_output_front.h"

// A device that plays nothing: the buffers written stay queued until
// giveBack() or giveBackAll(), which the benchmark calls before each update,
// never inside a write. Buffers come back in the order written, as played.
// Given a file, it appends every buffer written to it, as a renderer would.
class ReturningWaveOutput final : public platform::WaveOutputFront {
 public:
  explicit ReturningWaveOutput(std::FILE* copyTo = nullptr) noexcept : copyTo_(copyTo) {}

  // The oldest `count` buffers, or as many as are queued.
  void giveBack(std::size_t count) noexcept {
    for (; count > 0 && giveBackOldest(); --count) {
    }
  }
  void giveBackAll() noexcept {
    while (giveBackOldest()) {
    }
  }

  std::uint64_t bytesWritten() const noexcept { return bytesWritten_; }
  bool copyFailed() const noexcept { return copyFailed_; }

 private:
  std::uint32_t countDevices() noexcept override { return 1; }
  platform::WaveResult openDevice(std::uint32_t, const platform::WaveFormat&) noexcept override {
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult closeDevice() noexcept override { return platform::MMSYSERR_NOERROR; }
  void sleepFor(std::uint32_t) noexcept override {}

  void answered(const platform::RecordedWaveCall& call) noexcept override {
    if (call.call != platform::WaveCall::Write || call.result != platform::MMSYSERR_NOERROR) return;
    if (copyTo_ != nullptr && std::fwrite(call.header->data, 1, call.bufferLength, copyTo_) != call.bufferLength)
      copyFailed_ = true;
    bytesWritten_ += call.bufferLength;
  }

  std::FILE* copyTo_;
  bool copyFailed_ = false;
  std::uint64_t bytesWritten_ = 0;
};
