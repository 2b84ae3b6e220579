#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/audio/wave_output.h"

namespace platform {

enum class WaveCall { DeviceCount, Open, PrepareHeader, UnprepareHeader, Write, Reset, Close, Sleep };

// One call made to a ScriptedWaveOutput, with its arguments and its answer.
// Fields that the call does not take stay zero.
struct RecordedWaveCall {
  WaveCall call;
  WaveResult result;     // for DeviceCount: the count
  WaveOutHandle device;  // for Open: the handle given out, null when refused
  WaveHeader* header;
  std::uint32_t headerSize;
  std::uint32_t bufferLength;  // the header's bufferLength when called
  std::uint32_t deviceId;
  WaveFormat format;
  WaveOutCallback callback;
  std::uintptr_t instance;
  std::uint32_t flags;
  std::uint32_t milliseconds;
  std::uint32_t queuedBuffers;  // buffers written and not yet given back when called
};

// The waveform output for tests: it records every call, answers what the test
// sets, and gives written buffers back only when the test says so. As the real
// output does, open and close send WOM_OPEN and WOM_CLOSE, close answers
// WAVERR_STILLPLAYING while buffers are queued, and reset gives every one back.
// Buffers may be completed from another thread while the window thread writes;
// notices are delivered outside its lock, on the completing thread.
class ScriptedWaveOutput final : public WaveOutput {
 public:
  ScriptedWaveOutput() = default;
  ScriptedWaveOutput(const ScriptedWaveOutput&) = delete;
  ScriptedWaveOutput& operator=(const ScriptedWaveOutput&) = delete;

  std::uint32_t deviceCount() noexcept override;
  WaveResult open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format, WaveOutCallback callback,
                  std::uintptr_t instance, std::uint32_t flags) noexcept override;
  WaveResult prepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult unprepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult reset(WaveOutHandle device) noexcept override;
  WaveResult close(WaveOutHandle device) noexcept override;
  void sleep(std::uint32_t milliseconds) noexcept override;  // recorded, returns at once
  WaveResult deviceFault(WaveOutHandle device) noexcept override;
  std::uint64_t underrunCount() const noexcept override;

  // Answers. By default: one device, everything succeeds.
  void setDeviceCount(std::uint32_t count);         // 0: no waveform output
  void refuseOpen(WaveResult code);                 // every open answers code; MMSYSERR_NOERROR accepts again
  void refusePrepare(WaveResult code, int atCall);  // the atCall-th prepare from now (1 = next) answers code
  void answerStillPlaying(int times);               // the next `times` closes answer WAVERR_STILLPLAYING
  void loseDevice();  // the open device has stopped for good: MMSYSERR_NODRIVER until it is closed
  void runDry();      // the device ran dry while playing: one more underrun

  // Completions: the oldest queued buffer first, each with WOM_DONE.
  bool completeNext();  // false when nothing is queued
  int completeAll();    // how many were given back
  std::size_t queuedBuffers() const;

  // The record.
  std::vector<RecordedWaveCall> calls() const;
  std::vector<RecordedWaveCall> callsOf(WaveCall call) const;
  std::size_t countOf(WaveCall call) const;
  void clearCalls();
  WaveOutHandle handle() const noexcept;  // what a successful open hands out
  bool isOpen() const;

 private:
  struct Notice {
    WaveOutCallback callback;
    WaveOutHandle device;
    std::uintptr_t instance;
    WaveHeader* header;
  };

  RecordedWaveCall& record(WaveCall call, WaveResult result);  // under mutex_
  bool knows(WaveOutHandle device) const;                      // under mutex_
  Notice takeOldest();                                         // under mutex_, with a queued buffer
  void deliver(const Notice& notice, std::uint32_t message) const noexcept;

  mutable std::mutex mutex_;
  std::vector<RecordedWaveCall> calls_;
  std::array<std::size_t, static_cast<std::size_t>(WaveCall::Sleep) + 1> counts_{};
  std::deque<WaveHeader*> queue_;
  bool open_ = false;
  WaveOutCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;
  std::uint32_t deviceCount_ = 1;
  WaveResult openAnswer_ = MMSYSERR_NOERROR;
  WaveResult prepareRefusal_ = MMSYSERR_NOERROR;
  int preparesUntilRefusal_ = 0;
  int stillPlayingCloses_ = 0;
  bool lost_ = false;
  std::uint64_t underruns_ = 0;
};

}  // namespace platform
