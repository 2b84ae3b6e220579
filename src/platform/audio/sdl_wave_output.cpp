#include "platform/audio/sdl_wave_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA backend, looking for a sound card where there is none, has
// ALSA's library print its errors on the terminal, line after line; the
// player tells the user in its window instead. The library stays loaded, so
// that SDL's own loading of it finds the handler in place.
void quietAlsa() noexcept {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto* setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    setHandler(ignoreAlsaError);
  }
}

}  // namespace

bool sdl3Underneath() noexcept {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return linked.major == 2 && linked.minor == 32 && linked.patch >= 50;
}

SdlWaveOutput::~SdlWaveOutput() { shutdown(); }

void SdlWaveOutput::shutdown() noexcept {
  if (isOpen()) {
    reset(handle());
    close(handle());
  }
  closeForSdl();
  if (!started_) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_Quit();
  started_ = false;
}

std::uint32_t SdlWaveOutput::countDevices() noexcept {
  if (startAfresh_ && !isOpen()) {
    closeForSdl();  // a device kept from the last song, lost with it
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
    startAfresh_ = false;
  }
  if (!startAudio()) return 0;
  const int listed = SDL_GetNumAudioDevices(0);
  if (listed > 0) return static_cast<std::uint32_t>(listed);
  if (device_ != 0) return 1;
  SDL_AudioSpec probe{};
  probe.freq = 44100;
  probe.format = AUDIO_S16LSB;
  probe.channels = 2;
  probe.samples = 1024;
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (id == 0) return 0;
  SDL_CloseAudioDevice(id);
  return 1;
}

WaveResult SdlWaveOutput::openDevice(std::uint32_t deviceId, const WaveFormat& format) noexcept {
  if (!startAudio()) return MMSYSERR_NODRIVER;
  const std::uint32_t frames = pullFrames(format.samplesPerSecond);
  if (takeUpKept(deviceId, format, frames)) return MMSYSERR_NOERROR;
  closeForSdl();
  const char* name = nullptr;
  if (deviceId != WAVE_MAPPER) {
    if (deviceId >= static_cast<std::uint32_t>(std::max(SDL_GetNumAudioDevices(0), 0))) return MMSYSERR_BADDEVICEID;
    name = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
  }
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format.samplesPerSecond);
  wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(format.channels);
  wanted.samples = static_cast<Uint16>(frames);
  wanted.callback = fill;
  wanted.userdata = this;
  device_ = SDL_OpenAudioDevice(name, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    startAfresh_ = true;
    return MMSYSERR_NODRIVER;
  }
  opening_ = {.deviceId = deviceId, .format = format, .frames = frames};
  setAttached(true);
  // Devices open paused, and a paused device never calls back.
  SDL_PauseAudioDevice(device_, 0);
  return MMSYSERR_NOERROR;
}

bool SdlWaveOutput::takeUpKept(std::uint32_t deviceId, const WaveFormat& format, std::uint32_t frames) noexcept {
  const WaveFormat& kept = opening_.format;
  const bool same = device_ != 0 && opening_.deviceId == deviceId && opening_.frames == frames &&
                    kept.samplesPerSecond == format.samplesPerSecond && kept.channels == format.channels &&
                    kept.bitsPerSample == format.bitsPerSample;
  if (!same || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_PLAYING) return false;
  setAttached(true);
  return true;
}

// Once the lock is let go, the callback runs with the new value. A callback
// that waits for a first buffer lets the lock go, and goes on waiting while
// the device is closed and opened again.
void SdlWaveOutput::setAttached(bool attached) noexcept {
  const std::lock_guard lock(fillLock_);
  attached_ = attached;
  if (attached) awaiting_ = true;
}

void SdlWaveOutput::bufferWritten() noexcept {
  {
    const std::lock_guard lock(fillLock_);
    if (!awaiting_) return;
  }
  firstBuffer_.notify_all();
}

WaveResult SdlWaveOutput::closeDevice() noexcept {
  setAttached(false);
  return MMSYSERR_NOERROR;
}

void SdlWaveOutput::closeForSdl() noexcept {
  if (device_ == 0) return;
  {
    const std::lock_guard lock(fillLock_);
    awaiting_ = false;
  }
  firstBuffer_.notify_all();
  SDL_CloseAudioDevice(device_);  // waits for the audio thread
  device_ = 0;
}

// SDL2 stops a device whose server went away. SDL3 keeps the default device
// playing into nothing then and says nothing; that no output is listed any
// more is the loss there, and its backend, still on the server that went
// away, is started afresh at the next count.
bool SdlWaveOutput::deviceLost() noexcept {
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) return true;
  if (opening_.deviceId != WAVE_MAPPER || !sdl3Underneath() || SDL_GetNumAudioDevices(0) != 0) return false;
  startAfresh_ = true;
  return true;
}

void SdlWaveOutput::sleepFor(std::uint32_t milliseconds) noexcept {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SdlWaveOutput::fill(void* output, std::uint8_t* stream, int length) noexcept {
  auto* self = static_cast<SdlWaveOutput*>(output);
  ++self->pullsBegun_;
  std::unique_lock lock(self->fillLock_);
  if (self->awaiting_) self->awaitFirstBuffer(lock);
  if (self->attached_) {
    self->pull(stream, static_cast<std::uint32_t>(length));
  } else {
    std::memset(stream, self->opening_.format.bitsPerSample == 8 ? 0x80 : 0, static_cast<std::size_t>(length));
  }
}

void SdlWaveOutput::awaitFirstBuffer(std::unique_lock<std::mutex>& lock) noexcept {
  firstBuffer_.wait_for(lock, firstBufferWait_, [this] { return !awaiting_ || (attached_ && queuedBuffers() != 0); });
  awaiting_ = false;
}

bool SdlWaveOutput::startAudio() noexcept {
  if (started_) return true;
  // Otherwise SDL's event subsystem would catch SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  quietAlsa();
  started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (started_ && told_ != nullptr) told_(SDL_GetCurrentAudioDriver());
  return started_;
}

}  // namespace platform
