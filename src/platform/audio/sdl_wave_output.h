#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/wave_output.h"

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
class SdlWaveOutput final : public WaveOutput {
 public:
  SdlWaveOutput() noexcept;
  ~SdlWaveOutput() override;  // shuts down
  SdlWaveOutput(const SdlWaveOutput&) = delete;
  SdlWaveOutput& operator=(const SdlWaveOutput&) = delete;

  std::uint32_t deviceCount() noexcept override;
  WaveResult open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format, WaveOutCallback callback,
                  std::uintptr_t instance, std::uint32_t flags) noexcept override;
  WaveResult prepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult unprepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept override;
  WaveResult reset(WaveOutHandle device) noexcept override;
  WaveResult close(WaveOutHandle device) noexcept override;
  void sleep(std::uint32_t milliseconds) noexcept override;
  // MMSYSERR_NODRIVER once SDL has lost the device (it never pauses it, so a
  // stopped device is a lost one).
  WaveResult deviceFault(WaveOutHandle device) noexcept override;

  // Closes an open device, giving back its queued buffers first, and stops SDL.
  // The program calls it once its main window has ended, before static destruction.
  void shutdown() noexcept;

  // Times the device ran dry while playing: one per dry spell after a write. Never shown.
  std::uint64_t underrunCount() const noexcept override;

  struct Device;

 private:
  bool startAudio() noexcept;
  Device* deviceFor(WaveOutHandle handle) const noexcept;

  bool started_ = false;
  bool startAfresh_ = false;
  std::unique_ptr<Device> device_;
  std::uint64_t closedUnderruns_ = 0;  // from devices closed before the current one
};

}  // namespace platform
