#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/wave_output_front.h"

namespace platform {

// The waveform output for tests: it records every call, answers what the test
// sets, and gives written buffers back only when the test says so. Buffers may
// be completed from another thread while the window thread writes; notices are
// delivered on the completing thread.
class ScriptedWaveOutput final : public WaveOutputFront {
 public:
  ScriptedWaveOutput() = default;

  // Answers. By default: one device, everything succeeds.
  void setDeviceCount(std::uint32_t count);         // 0: no waveform output
  void refuseOpen(WaveResult code);                 // every open answers code; MMSYSERR_NOERROR accepts again
  void refusePrepare(WaveResult code, int atCall);  // the atCall-th prepare from now (1 = next) answers code
  void answerStillPlaying(int times);               // the next `times` closes answer WAVERR_STILLPLAYING
  void loseDevice();                                // the open device has stopped for good, until it is closed

  // Completions: the oldest queued buffer first, each with WOM_DONE.
  bool completeNext();  // false when nothing is queued
  int completeAll();    // how many were given back
  // The device plays past everything written: each queued buffer comes back
  // and it plays silence, one dry spell when something was written since the last.
  void runDry();

  // The record.
  std::vector<RecordedWaveCall> calls() const;
  std::vector<RecordedWaveCall> callsOf(WaveCall call) const;
  std::size_t countOf(WaveCall call) const;
  void clearCalls();

 private:
  std::uint32_t countDevices() noexcept override;
  WaveResult openDevice(std::uint32_t deviceId, const WaveFormat& format) noexcept override;
  WaveResult prepareBuffer(WaveHeader& header) noexcept override;
  WaveResult closeDevice() noexcept override;
  bool deviceLost() noexcept override;
  void sleepFor(std::uint32_t milliseconds) noexcept override;  // returns at once
  void answered(const RecordedWaveCall& call) noexcept override;

  mutable std::mutex mutex_;
  std::vector<RecordedWaveCall> calls_;
  std::array<std::size_t, static_cast<std::size_t>(WaveCall::Sleep) + 1> counts_{};
  std::uint32_t deviceCount_ = 1;
  WaveResult openAnswer_ = MMSYSERR_NOERROR;
  WaveResult prepareRefusal_ = MMSYSERR_NOERROR;
  int preparesUntilRefusal_ = 0;
  int stillPlayingCloses_ = 0;
  bool lost_ = false;
};

}  // namespace platform
