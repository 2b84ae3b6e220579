#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/audio/wave_output_front.h"

namespace platform {

// The waveform output over SDL2 audio: one device at a time, opened for exactly
// the requested PCM format (SDL converts when the hardware differs). SDL's audio
// thread plays the written buffers in order and gives each finished one back
// with WOM_DONE. SDL starts at the first count or open; SDL_AUDIODRIVER and its
// companions choose the backend. After an open that failed, SDL's audio starts
// afresh at the next count: a sound server that has gone away and come back is
// only reached by a new start. (Not after every lost device: SDL 2.26 starting
// on a PulseAudio server without a sink crashes, and while the server runs its
// own list of devices follows it.)
//
// A closed device stays open, playing silence, and the next open of the same
// device, format and pull takes it up again: opening a device of a sound
// server takes 50 to 200 ms, and the program closes and opens it at every
// song the user starts. Only a different open, a lost device and shutdown
// close it for SDL.
//
// The first pull after an open waits, a little, for the first buffer: SDL's
// first pull of a device comes at once, and a pull of silence taken then
// would go out before the song (up to 93 ms of it).
class SdlWaveOutput final : public WaveOutputFront {
 public:
  // firstBufferWait: how long the first pull after an open waits for the first buffer.
  explicit SdlWaveOutput(std::chrono::milliseconds firstBufferWait = std::chrono::milliseconds(50)) noexcept
      : firstBufferWait_(firstBufferWait) {}
  ~SdlWaveOutput() override;  // shuts down
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  // Closes an open device, giving back its queued buffers first, and stops SDL.
  void shutdown() noexcept;

  // From now on, every start of SDL's audio calls `told` with the backend SDL took.
  void tellStartsTo(void (*told)(const char* backend)) noexcept { told_ = told; }

  // The pulls SDL's audio thread has begun, each counted as it comes in:
  // how a caller follows the audio thread.
  std::uint64_t pullsBegun() const noexcept { return pullsBegun_; }

 private:
  std::uint32_t countDevices() noexcept override;
  WaveResult openDevice(std::uint32_t deviceId, const WaveFormat& format) noexcept override;
  WaveResult closeDevice() noexcept override;
  // SDL never pauses the device, so a stopped one is a lost one.
  bool deviceLost() noexcept override;
  void bufferWritten() noexcept override;
  void sleepFor(std::uint32_t milliseconds) noexcept override;

  static void fill(void* output, std::uint8_t* stream, int length) noexcept;  // on SDL's audio thread
  bool startAudio() noexcept;
  bool takeUpKept(std::uint32_t deviceId, const WaveFormat& format, std::uint32_t frames) noexcept;
  void setAttached(bool attached) noexcept;
  void closeForSdl() noexcept;
  void awaitFirstBuffer(std::unique_lock<std::mutex>& lock) noexcept;  // with fillLock_ held

  // What the open SDL device was opened for.
  struct Opening {
    std::uint32_t deviceId = 0;
    WaveFormat format{};
    std::uint32_t frames = 0;
  };

  void (*told_)(const char* backend) = nullptr;
  bool started_ = false;
  bool startAfresh_ = false;
  std::uint32_t device_ = 0;  // SDL's device id; 0 while SDL has none open
  Opening opening_;

  const std::chrono::milliseconds firstBufferWait_;
  std::atomic<std::uint64_t> pullsBegun_ = 0;

  // Held by the callback while it pulls; let go while it waits.
  std::mutex fillLock_;
  std::condition_variable firstBuffer_;
  bool attached_ = false;  // under fillLock_: the callback pulls the queue, else plays silence
  bool awaiting_ = false;  // under fillLock_: the next pull waits for a first buffer
};

// Whether SDL2's interface runs over SDL3 (sdl2-compat, numbered 2.32.50 on).
bool sdl3Underneath() noexcept;

}  // namespace platform
