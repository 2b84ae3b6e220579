#include "platform/audio/scripted_wave_output.h"

#include <algorithm>
#include <iterator>

namespace platform {

void ScriptedWaveOutput::setDeviceCount(std::uint32_t count) {
  std::lock_guard lock(mutex_);
  deviceCount_ = count;
}

void ScriptedWaveOutput::refuseOpen(WaveResult code) {
  std::lock_guard lock(mutex_);
  openAnswer_ = code;
}

void ScriptedWaveOutput::refusePrepare(WaveResult code, int atCall) {
  std::lock_guard lock(mutex_);
  prepareRefusal_ = code;
  preparesUntilRefusal_ = atCall;
}

void ScriptedWaveOutput::answerStillPlaying(int times) {
  std::lock_guard lock(mutex_);
  stillPlayingCloses_ = times;
}

void ScriptedWaveOutput::loseDevice() {
  std::lock_guard lock(mutex_);
  lost_ = true;
}

bool ScriptedWaveOutput::completeNext() { return giveBackOldest(); }

int ScriptedWaveOutput::completeAll() {
  int count = 0;
  while (completeNext()) ++count;
  return count;
}

void ScriptedWaveOutput::runDry() {
  completeAll();
  std::uint8_t silence[4];
  pull(silence, sizeof silence);
}

std::vector<RecordedWaveCall> ScriptedWaveOutput::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<RecordedWaveCall> ScriptedWaveOutput::callsOf(WaveCall call) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedWaveCall> found;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(found),
               [call](const RecordedWaveCall& recorded) { return recorded.call == call; });
  return found;
}

std::size_t ScriptedWaveOutput::countOf(WaveCall call) const {
  std::lock_guard lock(mutex_);
  return counts_[static_cast<std::size_t>(call)];
}

void ScriptedWaveOutput::clearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
  counts_.fill(0);
}

std::uint32_t ScriptedWaveOutput::countDevices() noexcept {
  std::lock_guard lock(mutex_);
  return deviceCount_;
}

WaveResult ScriptedWaveOutput::openDevice(std::uint32_t, const WaveFormat&) noexcept {
  std::lock_guard lock(mutex_);
  return openAnswer_;
}

WaveResult ScriptedWaveOutput::prepareBuffer(WaveHeader&) noexcept {
  std::lock_guard lock(mutex_);
  if (preparesUntilRefusal_ > 0 && --preparesUntilRefusal_ == 0) return prepareRefusal_;
  return MMSYSERR_NOERROR;
}

WaveResult ScriptedWaveOutput::closeDevice() noexcept {
  std::lock_guard lock(mutex_);
  if (stillPlayingCloses_ == 0) {
    lost_ = false;
    return MMSYSERR_NOERROR;
  }
  --stillPlayingCloses_;
  return WAVERR_STILLPLAYING;
}

bool ScriptedWaveOutput::deviceLost() noexcept {
  std::lock_guard lock(mutex_);
  return lost_;
}

void ScriptedWaveOutput::sleepFor(std::uint32_t) noexcept {}

void ScriptedWaveOutput::answered(const RecordedWaveCall& call) noexcept {
  std::lock_guard lock(mutex_);
  ++counts_[static_cast<std::size_t>(call.call)];
  calls_.push_back(call);
}

}  // namespace platform
