#include "platform/audio/scripted_wave_output.h"

#include <algorithm>

namespace platform {

std::uint32_t ScriptedWaveOutput::deviceCount() noexcept {
  std::lock_guard lock(mutex_);
  return record(WaveCall::DeviceCount, deviceCount_).result;
}

WaveResult ScriptedWaveOutput::open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format,
                                    WaveOutCallback callback, std::uintptr_t instance, std::uint32_t flags) noexcept {
  Notice opened{};
  {
    std::lock_guard lock(mutex_);
    WaveResult result = open_ ? MMSYSERR_ALLOCATED : openAnswer_;
    RecordedWaveCall& call = record(WaveCall::Open, result);
    call.deviceId = deviceId;
    call.format = *format;
    call.callback = callback;
    call.instance = instance;
    call.flags = flags;
    if (result != MMSYSERR_NOERROR) return result;
    open_ = true;
    callback_ = (flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION ? callback : nullptr;
    instance_ = instance;
    *device = handle();
    call.device = handle();
    opened = {callback_, handle(), instance_, nullptr};
  }
  deliver(opened, WOM_OPEN);
  return MMSYSERR_NOERROR;
}

WaveResult ScriptedWaveOutput::prepareHeader(WaveOutHandle device, WaveHeader* header,
                                             std::uint32_t headerSize) noexcept {
  std::lock_guard lock(mutex_);
  WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  if (result == MMSYSERR_NOERROR && preparesUntilRefusal_ > 0 && --preparesUntilRefusal_ == 0) result = prepareRefusal_;
  RecordedWaveCall& call = record(WaveCall::PrepareHeader, result);
  call.device = device;
  call.header = header;
  call.headerSize = headerSize;
  call.bufferLength = header->bufferLength;
  if (result == MMSYSERR_NOERROR) header->flags |= WHDR_PREPARED;
  return result;
}

WaveResult ScriptedWaveOutput::unprepareHeader(WaveOutHandle device, WaveHeader* header,
                                               std::uint32_t headerSize) noexcept {
  std::lock_guard lock(mutex_);
  WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  if (result == MMSYSERR_NOERROR && (header->flags & WHDR_INQUEUE)) result = WAVERR_STILLPLAYING;
  RecordedWaveCall& call = record(WaveCall::UnprepareHeader, result);
  call.device = device;
  call.header = header;
  call.headerSize = headerSize;
  call.bufferLength = header->bufferLength;
  if (result == MMSYSERR_NOERROR) header->flags &= ~WHDR_PREPARED;
  return result;
}

WaveResult ScriptedWaveOutput::write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept {
  std::lock_guard lock(mutex_);
  WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  if (result == MMSYSERR_NOERROR && !(header->flags & WHDR_PREPARED)) result = WAVERR_UNPREPARED;
  RecordedWaveCall& call = record(WaveCall::Write, result);
  call.device = device;
  call.header = header;
  call.headerSize = headerSize;
  call.bufferLength = header->bufferLength;
  if (result != MMSYSERR_NOERROR) return result;
  header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
  queue_.push_back(header);
  return result;
}

WaveResult ScriptedWaveOutput::reset(WaveOutHandle device) noexcept {
  std::vector<Notice> givenBack;
  {
    std::lock_guard lock(mutex_);
    WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    record(WaveCall::Reset, result).device = device;
    if (result != MMSYSERR_NOERROR) return result;
    while (!queue_.empty()) givenBack.push_back(takeOldest());
  }
  for (const Notice& notice : givenBack) deliver(notice, WOM_DONE);
  return MMSYSERR_NOERROR;
}

WaveResult ScriptedWaveOutput::close(WaveOutHandle device) noexcept {
  Notice closed{};
  {
    std::lock_guard lock(mutex_);
    WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    if (result == MMSYSERR_NOERROR && stillPlayingCloses_ > 0) {
      --stillPlayingCloses_;
      result = WAVERR_STILLPLAYING;
    }
    if (result == MMSYSERR_NOERROR && !queue_.empty()) result = WAVERR_STILLPLAYING;
    record(WaveCall::Close, result).device = device;
    if (result != MMSYSERR_NOERROR) return result;
    closed = {callback_, device, instance_, nullptr};
    open_ = false;
    lost_ = false;
    callback_ = nullptr;
  }
  deliver(closed, WOM_CLOSE);
  return MMSYSERR_NOERROR;
}

void ScriptedWaveOutput::sleep(std::uint32_t milliseconds) noexcept {
  std::lock_guard lock(mutex_);
  record(WaveCall::Sleep, MMSYSERR_NOERROR).milliseconds = milliseconds;
}

WaveResult ScriptedWaveOutput::deviceFault(WaveOutHandle device) noexcept {
  std::lock_guard lock(mutex_);
  if (!knows(device)) return MMSYSERR_INVALHANDLE;
  return lost_ ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

std::uint64_t ScriptedWaveOutput::underrunCount() const noexcept {
  std::lock_guard lock(mutex_);
  return underruns_;
}

void ScriptedWaveOutput::loseDevice() {
  std::lock_guard lock(mutex_);
  lost_ = open_;
}

void ScriptedWaveOutput::runDry() {
  std::lock_guard lock(mutex_);
  ++underruns_;
}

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

bool ScriptedWaveOutput::completeNext() {
  Notice notice{};
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    notice = takeOldest();
  }
  deliver(notice, WOM_DONE);
  return true;
}

int ScriptedWaveOutput::completeAll() {
  int count = 0;
  while (completeNext()) ++count;
  return count;
}

std::size_t ScriptedWaveOutput::queuedBuffers() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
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

WaveOutHandle ScriptedWaveOutput::handle() const noexcept {
  return reinterpret_cast<WaveOutHandle>(const_cast<ScriptedWaveOutput*>(this));
}

bool ScriptedWaveOutput::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

RecordedWaveCall& ScriptedWaveOutput::record(WaveCall call, WaveResult result) {
  ++counts_[static_cast<std::size_t>(call)];
  RecordedWaveCall& recorded = calls_.emplace_back();
  recorded.call = call;
  recorded.result = result;
  recorded.queuedBuffers = static_cast<std::uint32_t>(queue_.size());
  return recorded;
}

bool ScriptedWaveOutput::knows(WaveOutHandle device) const { return open_ && device == handle(); }

ScriptedWaveOutput::Notice ScriptedWaveOutput::takeOldest() {
  WaveHeader* header = queue_.front();
  queue_.pop_front();
  header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
  return {callback_, handle(), instance_, header};
}

void ScriptedWaveOutput::deliver(const Notice& notice, std::uint32_t message) const noexcept {
  if (notice.callback != nullptr)
    notice.callback(notice.device, message, notice.instance, reinterpret_cast<std::uintptr_t>(notice.header), 0);
}

}  // namespace platform
