#include "platform/audio/sdl_wave_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {

// One open SDL device. The queue and the head offset belong to SDL's device
// lock: the audio thread holds it while it calls fill().
struct SdlWaveOutput::Device {
  SDL_AudioDeviceID id = 0;
  WaveOutCallback callback = nullptr;
  std::uintptr_t instance = 0;
  std::uint8_t silence = 0;
  WaveHeader* head = nullptr;
  WaveHeader* tail = nullptr;
  std::uint32_t headOffset = 0;
  bool wroteSinceDry = false;
  std::atomic<std::uint64_t> underruns{0};

  WaveOutHandle handle() noexcept { return reinterpret_cast<WaveOutHandle>(this); }
  void notify(std::uint32_t message, WaveHeader* header) noexcept {
    if (callback != nullptr) callback(handle(), message, instance, reinterpret_cast<std::uintptr_t>(header), 0);
  }
};

namespace {

constexpr std::uint32_t callbackTypeMask = 0x00070000;

class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID id) noexcept : id_(id) { SDL_LockAudioDevice(id_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(id_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID id_;
};

bool isPlayablePcm(const WaveFormat& format) noexcept {
  return format.formatTag == WAVE_FORMAT_PCM && (format.channels == 1 || format.channels == 2) &&
         (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
         format.blockAlign == format.channels * format.bitsPerSample / 8 && format.samplesPerSecond > 0 &&
         format.samplesPerSecond <= 384000;
}

void markDone(WaveHeader* header) noexcept { header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE; }

// SDL's audio thread, under the device lock: copies the queue in order and gives
// each buffer back once its last byte is out; pads a dry queue with silence.
void fill(void* userdata, Uint8* stream, int length) noexcept {
  auto* device = static_cast<SdlWaveOutput::Device*>(userdata);
  const auto wanted = static_cast<std::uint32_t>(length);
  std::uint32_t copied = 0;
  while (copied < wanted && device->head != nullptr) {
    WaveHeader* header = device->head;
    const std::uint32_t count = std::min(header->bufferLength - device->headOffset, wanted - copied);
    std::memcpy(stream + copied, header->data + device->headOffset, count);
    copied += count;
    device->headOffset += count;
    if (device->headOffset < header->bufferLength) break;
    device->head = header->next;
    if (device->head == nullptr) device->tail = nullptr;
    device->headOffset = 0;
    markDone(header);
    device->notify(WOM_DONE, header);
  }
  if (copied == wanted) return;
  std::memset(stream + copied, device->silence, wanted - copied);
  if (device->wroteSinceDry) {
    device->underruns.fetch_add(1);
    device->wroteSinceDry = false;
  }
}

}  // namespace

SdlWaveOutput::SdlWaveOutput() noexcept = default;

SdlWaveOutput::~SdlWaveOutput() { shutdown(); }

std::uint32_t SdlWaveOutput::deviceCount() noexcept {
  if (startAfresh_ && device_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
    startAfresh_ = false;
  }
  if (!startAudio()) return 0;
  const int listed = SDL_GetNumAudioDevices(0);
  if (listed > 0) return static_cast<std::uint32_t>(listed);
  if (device_ != nullptr) return 1;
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

WaveResult SdlWaveOutput::open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format,
                               WaveOutCallback callback, std::uintptr_t instance, std::uint32_t flags) noexcept {
  const std::uint32_t callbackType = flags & callbackTypeMask;
  if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
  if (format == nullptr || device == nullptr) return MMSYSERR_INVALPARAM;
  if (!isPlayablePcm(*format)) return WAVERR_BADFORMAT;
  if (!startAudio()) return MMSYSERR_NODRIVER;
  if (device_ != nullptr) return MMSYSERR_ALLOCATED;

  const char* name = nullptr;
  if (deviceId != WAVE_MAPPER) {
    if (deviceId >= static_cast<std::uint32_t>(std::max(SDL_GetNumAudioDevices(0), 0))) return MMSYSERR_BADDEVICEID;
    name = SDL_GetAudioDeviceName(static_cast<int>(deviceId), 0);
  }

  auto opened = std::make_unique<Device>();
  opened->callback = callbackType == CALLBACK_FUNCTION ? callback : nullptr;
  opened->instance = instance;
  opened->silence = format->bitsPerSample == 8 ? 0x80 : 0x00;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(format->samplesPerSecond);
  wanted.format = format->bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  wanted.channels = static_cast<Uint8>(format->channels);
  wanted.samples = format->samplesPerSecond >= 32000 ? 1024 : 512;
  wanted.callback = fill;
  wanted.userdata = opened.get();
  opened->id = SDL_OpenAudioDevice(name, 0, &wanted, nullptr, 0);
  if (opened->id == 0) {
    startAfresh_ = true;
    return MMSYSERR_NODRIVER;
  }

  device_ = std::move(opened);
  *device = device_->handle();
  SDL_PauseAudioDevice(device_->id, 0);
  device_->notify(WOM_OPEN, nullptr);
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::prepareHeader(WaveOutHandle handle, WaveHeader* header, std::uint32_t headerSize) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || headerSize != sizeof(WaveHeader)) return MMSYSERR_INVALPARAM;
  DeviceLock lock(device->id);
  header->flags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::unprepareHeader(WaveOutHandle handle, WaveHeader* header, std::uint32_t headerSize) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || headerSize != sizeof(WaveHeader)) return MMSYSERR_INVALPARAM;
  DeviceLock lock(device->id);
  if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->flags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::write(WaveOutHandle handle, WaveHeader* header, std::uint32_t headerSize) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || headerSize != sizeof(WaveHeader)) return MMSYSERR_INVALPARAM;
  DeviceLock lock(device->id);
  if (!(header->flags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->flags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
  header->next = nullptr;
  if (device->tail != nullptr)
    device->tail->next = header;
  else
    device->head = header;
  device->tail = header;
  device->wroteSinceDry = true;
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::reset(WaveOutHandle handle) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  WaveHeader* givenBack = nullptr;
  {
    DeviceLock lock(device->id);
    givenBack = device->head;
    device->head = device->tail = nullptr;
    device->headOffset = 0;
    device->wroteSinceDry = false;
    for (WaveHeader* header = givenBack; header != nullptr; header = header->next) markDone(header);
  }
  while (givenBack != nullptr) {
    WaveHeader* following = givenBack->next;
    device->notify(WOM_DONE, givenBack);
    givenBack = following;
  }
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::close(WaveOutHandle handle) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  bool playing = false;
  {
    DeviceLock lock(device->id);
    playing = device->head != nullptr;
  }
  if (playing) return WAVERR_STILLPLAYING;
  SDL_CloseAudioDevice(device->id);
  closedUnderruns_ += device->underruns.load();
  device->notify(WOM_CLOSE, nullptr);
  device_.reset();
  return MMSYSERR_NOERROR;
}

WaveResult SdlWaveOutput::deviceFault(WaveOutHandle handle) noexcept {
  Device* device = deviceFor(handle);
  if (device == nullptr) return MMSYSERR_INVALHANDLE;
  return SDL_GetAudioDeviceStatus(device->id) == SDL_AUDIO_STOPPED ? MMSYSERR_NODRIVER : MMSYSERR_NOERROR;
}

void SdlWaveOutput::sleep(std::uint32_t milliseconds) noexcept {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SdlWaveOutput::shutdown() noexcept {
  if (device_ != nullptr) {
    reset(device_->handle());
    close(device_->handle());
  }
  if (!started_) return;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  SDL_Quit();
  started_ = false;
}

std::uint64_t SdlWaveOutput::underrunCount() const noexcept {
  return closedUnderruns_ + (device_ != nullptr ? device_->underruns.load() : 0);
}

bool SdlWaveOutput::startAudio() noexcept {
  if (started_) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  return started_;
}

SdlWaveOutput::Device* SdlWaveOutput::deviceFor(WaveOutHandle handle) const noexcept {
  return device_ != nullptr && handle == device_->handle() ? device_.get() : nullptr;
}

}  // namespace platform
