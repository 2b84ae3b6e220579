#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "driver/winwave_state.h"
#include "platform/audio/wave_output.h"

// A device that plays nothing: the buffers written stay queued until
// giveBack() or giveBackAll(), which the benchmark calls before each update,
// never inside a write. Buffers come back in the order written, as played.
// Given a file, it appends every buffer written to it, as a renderer would.
class ReturningWaveOutput final : public platform::WaveOutput {
 public:
  explicit ReturningWaveOutput(std::FILE* copyTo = nullptr) noexcept : copyTo_(copyTo) {}

  std::uint32_t deviceCount() noexcept override { return 1; }
  platform::WaveResult open(platform::WaveOutHandle* device, std::uint32_t, const platform::WaveFormat*,
                            platform::WaveOutCallback callback, std::uintptr_t instance,
                            std::uint32_t) noexcept override {
    callback_ = callback;
    instance_ = instance;
    *device = handle();
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult prepareHeader(platform::WaveOutHandle, platform::WaveHeader* header,
                                     std::uint32_t) noexcept override {
    header->flags |= platform::WHDR_PREPARED;
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult unprepareHeader(platform::WaveOutHandle, platform::WaveHeader* header,
                                       std::uint32_t) noexcept override {
    header->flags &= ~platform::WHDR_PREPARED;
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult write(platform::WaveOutHandle, platform::WaveHeader* header, std::uint32_t) noexcept override {
    if (copyTo_ != nullptr && std::fwrite(header->data, 1, header->bufferLength, copyTo_) != header->bufferLength)
      copyFailed_ = true;
    bytesWritten_ += header->bufferLength;
    queued_[(first_ + count_++) % queued_.size()] = header;
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult reset(platform::WaveOutHandle) noexcept override {
    giveBackAll();
    return platform::MMSYSERR_NOERROR;
  }
  platform::WaveResult close(platform::WaveOutHandle) noexcept override { return platform::MMSYSERR_NOERROR; }
  void sleep(std::uint32_t) noexcept override {}

  // The oldest `count` buffers, or as many as are queued.
  void giveBack(std::size_t count) noexcept {
    for (; count > 0 && count_ > 0; --count, --count_) {
      platform::WaveHeader* header = queued_[first_];
      first_ = (first_ + 1) % queued_.size();
      callback_(handle(), platform::WOM_DONE, instance_, reinterpret_cast<std::uintptr_t>(header), 0);
    }
  }
  void giveBackAll() noexcept { giveBack(count_); }

  std::uint64_t bytesWritten() const noexcept { return bytesWritten_; }
  bool copyFailed() const noexcept { return copyFailed_; }

 private:
  platform::WaveOutHandle handle() noexcept { return reinterpret_cast<platform::WaveOutHandle>(this); }

  std::FILE* copyTo_;
  bool copyFailed_ = false;
  std::uint64_t bytesWritten_ = 0;
  platform::WaveOutCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;
  std::array<platform::WaveHeader*, WINWAVE_BUFFERS> queued_{};
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};
