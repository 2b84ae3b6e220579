#include "platform/audio/wave_output_front.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint32_t callbackTypeMask = 0x00070000;

bool isPlayablePcm(const WaveFormat& format) noexcept {
  return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.blockAlign == format.channels * format.bitsPerSample / 8 && format.samplesPerSecond > 0 &&
         format.samplesPerSecond <= 384000;
}

WaveResult openRefusal(WaveOutHandle* device, const WaveFormat* format, std::uint32_t flags) noexcept {
  const std::uint32_t callbackType = flags & callbackTypeMask;
  if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if (format == nullptr || device == nullptr) return MMSYSERR_INVALPARAM;
  if (!isPlayablePcm(*format)) return WAVERR_BADFORMAT;
  return MMSYSERR_NOERROR;
}

void markDone(WaveHeader& header) noexcept { header.flags = (header.flags & ~WHDR_INQUEUE) | WHDR_DONE; }

}  // namespace

std::uint32_t WaveOutputFront::deviceCount() noexcept {
  const std::uint32_t count = countDevices();
  std::lock_guard lock(lock_);
  answered(callOf(WaveCall::DeviceCount, count));
  return count;
}

WaveResult WaveOutputFront::open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format,
                                 WaveOutCallback callback, std::uintptr_t instance, std::uint32_t flags) noexcept {
  WaveResult result = openRefusal(device, format, flags);
  {
    std::lock_guard lock(lock_);
    if (result == MMSYSERR_NOERROR && open_) result = MMSYSERR_ALLOCATED;
    if (result == MMSYSERR_NOERROR) {
      // Before the device starts: its audio thread may pull at once.
      silence_ = format->bitsPerSample == 8 ? 0x80 : 0x00;
      headOffset_ = 0;
      wroteSinceDry_ = false;
      paused_ = false;
    }
  }
  if (result == MMSYSERR_NOERROR) result = openDevice(deviceId, *format);

  Notice opened{};
  {
    std::lock_guard lock(lock_);
    if (result == MMSYSERR_NOERROR) {
      open_ = true;
      callback_ = (flags & callbackTypeMask) == CALLBACK_FUNCTION ? callback : nullptr;
      instance_ = instance;
      *device = handle();
      opened = {callback_, instance_, nullptr};
    }
    RecordedWaveCall call = callOf(WaveCall::Open, result);
    call.device = result == MMSYSERR_NOERROR ? handle() : nullptr;
    call.deviceId = deviceId;
    if (format != nullptr) call.format = *format;
    if (result == MMSYSERR_NOERROR) call.pullFrames = pullFrames(format->samplesPerSecond);
    call.callback = callback;
    call.instance = instance;
    call.flags = flags;
    answered(call);
  }
  if (result == MMSYSERR_NOERROR) deliver(opened, WOM_OPEN);
  return result;
}

WaveResult WaveOutputFront::prepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept {
  std::lock_guard lock(lock_);
  WaveResult result = headerRefusal(device, header, headerSize);
  if (result == MMSYSERR_NOERROR) result = prepareBuffer(*header);
  if (result == MMSYSERR_NOERROR) header->flags |= WHDR_PREPARED;
  answered(callOf(WaveCall::PrepareHeader, result, device, header, headerSize));
  return result;
}

WaveResult WaveOutputFront::unprepareHeader(WaveOutHandle device, WaveHeader* header,
                                            std::uint32_t headerSize) noexcept {
  std::lock_guard lock(lock_);
  WaveResult result = headerRefusal(device, header, headerSize);
  if (result == MMSYSERR_NOERROR && (header->flags & WHDR_INQUEUE)) result = WAVERR_STILLPLAYING;
  if (result == MMSYSERR_NOERROR) header->flags &= ~WHDR_PREPARED;
  answered(callOf(WaveCall::UnprepareHeader, result, device, header, headerSize));
  return result;
}

WaveResult WaveOutputFront::write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept {
  {
    std::lock_guard lock(lock_);
    WaveResult result = headerRefusal(device, header, headerSize);
    if (result == MMSYSERR_NOERROR && !(header->flags & WHDR_PREPARED)) result = WAVERR_UNPREPARED;
    if (result == MMSYSERR_NOERROR && (header->flags & WHDR_INQUEUE)) result = WAVERR_STILLPLAYING;
    answered(callOf(WaveCall::Write, result, device, header, headerSize));
    if (result != MMSYSERR_NOERROR) return result;
    header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->next = nullptr;
    if (tail_ != nullptr)
      tail_->next = header;
    else
      head_ = header;
    tail_ = header;
    ++queued_;
    wroteSinceDry_ = true;
  }
  bufferWritten();
  return MMSYSERR_NOERROR;
}

WaveResult WaveOutputFront::reset(WaveOutHandle device) noexcept {
  WaveHeader* givenBack = nullptr;
  Notice notice{};
  {
    std::lock_guard lock(lock_);
    const WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
    RecordedWaveCall call = callOf(WaveCall::Reset, result);
    call.device = device;
    answered(call);
    if (result != MMSYSERR_NOERROR) return result;
    givenBack = head_;
    for (WaveHeader* header = head_; header != nullptr; header = header->next) markDone(*header);
    head_ = tail_ = nullptr;
    queued_ = 0;
    headOffset_ = 0;
    wroteSinceDry_ = false;
    paused_ = false;
    notice = {callback_, instance_, nullptr};
  }
  while (givenBack != nullptr) {
    notice.header = givenBack;
    givenBack = givenBack->next;  // the header is the caller's again once its notice is out
    deliver(notice, WOM_DONE);
  }
  return MMSYSERR_NOERROR;
}

WaveResult WaveOutputFront::pause(WaveOutHandle device) noexcept { return setPaused(WaveCall::Pause, device, true); }

WaveResult WaveOutputFront::restart(WaveOutHandle device) noexcept {
  return setPaused(WaveCall::Restart, device, false);
}

WaveResult WaveOutputFront::setPaused(WaveCall call, WaveOutHandle device, bool paused) noexcept {
  std::lock_guard lock(lock_);
  const WaveResult result = knows(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
  RecordedWaveCall recorded = callOf(call, result);
  recorded.device = device;
  answered(recorded);
  if (result != MMSYSERR_NOERROR) return result;
  paused_ = paused;
  return result;
}

WaveResult WaveOutputFront::close(WaveOutHandle device) noexcept {
  WaveResult result = MMSYSERR_NOERROR;
  {
    std::lock_guard lock(lock_);
    if (!knows(device)) result = MMSYSERR_INVALHANDLE;
    if (result == MMSYSERR_NOERROR && queued_ != 0) result = WAVERR_STILLPLAYING;
  }
  if (result == MMSYSERR_NOERROR) result = closeDevice();

  Notice closed{};
  {
    std::lock_guard lock(lock_);
    if (result == MMSYSERR_NOERROR) {
      closed = {callback_, instance_, nullptr};
      open_ = false;
      callback_ = nullptr;
    }
    RecordedWaveCall call = callOf(WaveCall::Close, result);
    call.device = device;
    answered(call);
  }
  if (result == MMSYSERR_NOERROR) deliver(closed, WOM_CLOSE);
  return result;
}

void WaveOutputFront::sleep(std::uint32_t milliseconds) noexcept {
  {
    std::lock_guard lock(lock_);
    RecordedWaveCall call = callOf(WaveCall::Sleep, MMSYSERR_NOERROR);
    call.milliseconds = milliseconds;
    answered(call);
  }
  sleepFor(milliseconds);
}

WaveOutHandle WaveOutputFront::handle() const noexcept {
  return reinterpret_cast<WaveOutHandle>(const_cast<WaveOutputFront*>(this));
}

bool WaveOutputFront::isOpen() const {
  std::lock_guard lock(lock_);
  return open_;
}

std::size_t WaveOutputFront::queuedBuffers() const {
  std::lock_guard lock(lock_);
  return queued_;
}

std::uint64_t WaveOutputFront::unplayedBytes() const {
  std::lock_guard lock(lock_);
  return unplayedLocked();
}

std::uint64_t WaveOutputFront::unplayedBytes(WaveOutHandle device) const noexcept {
  std::lock_guard lock(lock_);
  return knows(device) ? unplayedLocked() : 0;
}

std::uint64_t WaveOutputFront::unplayedLocked() const noexcept {
  std::uint64_t bytes = 0;
  for (const WaveHeader* header = head_; header != nullptr; header = header->next) bytes += header->bufferLength;
  return bytes - headOffset_;
}

bool WaveOutputFront::isPaused() const {
  std::lock_guard lock(lock_);
  return paused_;
}

WaveResult WaveOutputFront::deviceFault(WaveOutHandle device) noexcept {
  {
    std::lock_guard lock(lock_);
    if (!knows(device)) return MMSYSERR_INVALHANDLE;
  }
  // Opening and closing happen on the caller's thread, so the device stays.
  return deviceLost() ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

std::uint64_t WaveOutputFront::underrunCount() const noexcept {
  std::lock_guard lock(lock_);
  return underruns_;
}

WaveResult WaveOutputFront::prepareBuffer(WaveHeader&) noexcept { return MMSYSERR_NOERROR; }

void WaveOutputFront::bufferWritten() noexcept {}

bool WaveOutputFront::deviceLost() noexcept { return false; }

void WaveOutputFront::answered(const RecordedWaveCall&) noexcept {}

void WaveOutputFront::pull(std::uint8_t* stream, std::uint32_t length) noexcept {
  std::lock_guard lock(lock_);
  if (paused_) {
    std::memset(stream, silence_, length);
    return;
  }
  std::uint32_t copied = 0;
  while (copied < length && head_ != nullptr) {
    WaveHeader& header = *head_;
    const std::uint32_t count = std::min(header.bufferLength - headOffset_, length - copied);
    std::memcpy(stream + copied, header.data + headOffset_, count);
    copied += count;
    headOffset_ += count;
    if (headOffset_ < header.bufferLength) break;
    deliver({callback_, instance_, takeOldest()}, WOM_DONE);
  }
  if (copied == length) return;
  std::memset(stream + copied, silence_, length - copied);
  if (wroteSinceDry_) {
    ++underruns_;
    wroteSinceDry_ = false;
  }
}

bool WaveOutputFront::giveBackOldest() noexcept {
  Notice notice{};
  {
    std::lock_guard lock(lock_);
    if (head_ == nullptr || paused_) return false;
    notice = {callback_, instance_, takeOldest()};
  }
  deliver(notice, WOM_DONE);
  return true;
}

WaveResult WaveOutputFront::headerRefusal(WaveOutHandle device, const WaveHeader* header,
                                          std::uint32_t headerSize) const noexcept {
  if (!knows(device)) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || headerSize != sizeof(WaveHeader)) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

RecordedWaveCall WaveOutputFront::callOf(WaveCall call, WaveResult result) const noexcept {
  RecordedWaveCall recorded{};
  recorded.call = call;
  recorded.result = result;
  recorded.queuedBuffers = static_cast<std::uint32_t>(queued_);
  return recorded;
}

RecordedWaveCall WaveOutputFront::callOf(WaveCall call, WaveResult result, WaveOutHandle device, WaveHeader* header,
                                         std::uint32_t headerSize) const noexcept {
  RecordedWaveCall recorded = callOf(call, result);
  recorded.device = device;
  recorded.header = header;
  recorded.headerSize = headerSize;
  if (header != nullptr) recorded.bufferLength = header->bufferLength;
  return recorded;
}

bool WaveOutputFront::knows(WaveOutHandle device) const noexcept { return open_ && device == handle(); }

WaveHeader* WaveOutputFront::takeOldest() noexcept {
  WaveHeader* header = head_;
  head_ = header->next;
  if (head_ == nullptr) tail_ = nullptr;
  --queued_;
  headOffset_ = 0;
  markDone(*header);
  return header;
}

void WaveOutputFront::deliver(const Notice& notice, std::uint32_t message) const noexcept {
  if (notice.callback != nullptr)
    notice.callback(handle(), message, notice.instance, reinterpret_cast<std::uintptr_t>(notice.header), 0);
}

void WaveOutputFront::setPullLimit(std::uint32_t milliseconds) noexcept { pullLimitMs_ = milliseconds; }

std::uint32_t WaveOutputFront::pullFrames(std::uint32_t samplesPerSecond) const noexcept {
  return pullFramesWithin(pullLimitMs_, samplesPerSecond);
}

std::uint32_t pullFramesWithin(std::uint32_t limitMs, std::uint32_t samplesPerSecond) noexcept {
  if (limitMs == 0) return samplesPerSecond >= 32000 ? 1024 : 512;
  const std::uint64_t limit = std::uint64_t{samplesPerSecond} * limitMs / 1000;
  std::uint32_t frames = 4096;
  while (frames > 64 && frames > limit) frames /= 2;
  return frames;
}

}  // namespace platform
