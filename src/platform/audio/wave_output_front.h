#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/audio/wave_output.h"

namespace platform {

enum class WaveCall { DeviceCount, Open, PrepareHeader, UnprepareHeader, Write, Reset, Pause, Restart, Close, Sleep };

// One call made to a WaveOutputFront, with its arguments and its answer.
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
  std::uint32_t pullFrames;     // for Open: the most the device takes at one pull
  std::uint32_t queuedBuffers;  // buffers written and not yet given back when called
};

// The rules of the waveform output that every backend shares: argument and
// handle checks, one device at a time, the header flags, the queue of written
// buffers in the order written, reset giving every one back, close answering
// WAVERR_STILLPLAYING while buffers are queued, and the notices. A backend
// gives the raw operations below and plays what it takes with pull() or
// giveBackOldest().
//
// The queue has its own lock. pull() gives buffers back under it, so nothing
// is in flight while reset holds it; every other notice is delivered after
// the lock is let go. Device operations run without it, so a backend may wait
// there for its own audio thread.
// The frames a device should take at each pull at this rate: the largest power
// of two up to 4096 within the limit, since every pull wakes the player and a
// sound server; 1024 (512 below 32 kHz) with no limit (0).
std::uint32_t pullFramesWithin(std::uint32_t limitMs, std::uint32_t samplesPerSecond) noexcept;

class WaveOutputFront : public WaveOutput {
 public:
  std::uint32_t deviceCount() noexcept final;
  WaveResult open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format, WaveOutCallback callback,
                  std::uintptr_t instance, std::uint32_t flags) noexcept final;
  WaveResult prepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept final;
  WaveResult unprepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept final;
  WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept final;
  WaveResult reset(WaveOutHandle device) noexcept final;
  // A paused device pulls silence and gives nothing back; open and reset
  // leave it playing again.
  WaveResult pause(WaveOutHandle device) noexcept final;
  WaveResult restart(WaveOutHandle device) noexcept final;
  WaveResult close(WaveOutHandle device) noexcept final;
  void sleep(std::uint32_t milliseconds) noexcept final;

  WaveOutHandle handle() const noexcept;  // what a successful open hands out
  bool isOpen() const;
  std::size_t queuedBuffers() const;
  // Bytes written and not yet pulled: what the device has still to play.
  std::uint64_t unplayedBytes() const;
  std::uint64_t unplayedBytes(WaveOutHandle device) const noexcept final;
  bool isPaused() const;
  // MMSYSERR_NODRIVER while the backend has lost the open device.
  WaveResult deviceFault(WaveOutHandle device) noexcept final;
  // Times pull() ran dry while playing: one per dry spell after a write.
  std::uint64_t underrunCount() const noexcept final;
  void setPullLimit(std::uint32_t milliseconds) noexcept final;

 protected:
  WaveOutputFront() = default;
  WaveOutputFront(const WaveOutputFront&) = delete;
  WaveOutputFront& operator=(const WaveOutputFront&) = delete;

  // The raw operations of a backend.
  virtual std::uint32_t countDevices() noexcept = 0;
  // The format is playable PCM and no device is open.
  virtual WaveResult openDevice(std::uint32_t deviceId, const WaveFormat& format) noexcept = 0;
  // Called under the queue's lock for a valid header of the open device.
  virtual WaveResult prepareBuffer(WaveHeader& header) noexcept;
  // A buffer has been queued; called after the queue's lock is let go.
  virtual void bufferWritten() noexcept;
  // Nothing is queued; after it answers MMSYSERR_NOERROR no more pull() comes.
  virtual WaveResult closeDevice() noexcept = 0;
  // The open device has stopped for good. By default a device is never lost.
  virtual bool deviceLost() noexcept;
  virtual void sleepFor(std::uint32_t milliseconds) noexcept = 0;
  // Every call with its answer, under the queue's lock.
  virtual void answered(const RecordedWaveCall& call) noexcept;

  // pullFramesWithin the pull limit set last.
  std::uint32_t pullFrames(std::uint32_t samplesPerSecond) const noexcept;

  // For the backend's audio thread: copies `length` bytes of the queued sound
  // to `stream`, gives back each buffer whose last byte is out, and pads with
  // the format's silence when the queue runs dry.
  void pull(std::uint8_t* stream, std::uint32_t length) noexcept;
  // Gives the oldest queued buffer back whole; false when nothing is queued or the device is paused.
  bool giveBackOldest() noexcept;

 private:
  struct Notice {
    WaveOutCallback callback;
    std::uintptr_t instance;
    WaveHeader* header;
  };

  // All under lock_.
  WaveResult headerRefusal(WaveOutHandle device, const WaveHeader* header, std::uint32_t headerSize) const noexcept;
  RecordedWaveCall callOf(WaveCall call, WaveResult result) const noexcept;
  RecordedWaveCall callOf(WaveCall call, WaveResult result, WaveOutHandle device, WaveHeader* header,
                          std::uint32_t headerSize) const noexcept;
  bool knows(WaveOutHandle device) const noexcept;
  WaveHeader* takeOldest() noexcept;  // with a buffer queued
  WaveResult setPaused(WaveCall call, WaveOutHandle device, bool paused) noexcept;
  std::uint64_t unplayedLocked() const noexcept;
  void deliver(const Notice& notice, std::uint32_t message) const noexcept;

  mutable std::mutex lock_;
  bool open_ = false;
  WaveOutCallback callback_ = nullptr;
  std::uintptr_t instance_ = 0;
  std::uint8_t silence_ = 0;
  WaveHeader* head_ = nullptr;
  WaveHeader* tail_ = nullptr;
  std::size_t queued_ = 0;
  std::uint32_t headOffset_ = 0;  // bytes of the head buffer already pulled
  bool wroteSinceDry_ = false;
  bool paused_ = false;
  std::uint64_t underruns_ = 0;
  std::atomic<std::uint32_t> pullLimitMs_ = 0;
};

}  // namespace platform
