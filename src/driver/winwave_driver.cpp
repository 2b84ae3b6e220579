#include "driver/winwave_driver.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/song_end.h"
#include "driver/winwave_state.h"

static_assert(std::atomic<std::uint16_t>::is_always_lock_free);

constinit WinWaveStateRecord WinWaveState;

MDRIVER WinWave_Driver{
    .next = nullptr,
    .Name = "Windows waveform-audio",
    .Version = "Windows waveform-audio driver v0.1",
    .HardVoiceLimit = 0,
    .SoftVoiceLimit = 255,
    .Alias = "winmm",
    .CmdLineHelp = nullptr,
    .CommandLine = nullptr,
    .IsPresent = WinWave_IsPresent,
    .SampleLoad = VC_SampleLoad,
    .SampleUnload = VC_SampleUnload,
    .FreeSampleSpace = VC_SampleSpace,
    .RealSampleLength = VC_SampleLength,
    .Init = WinWave_Init,
    .Exit = WinWave_Exit,
    .Reset = nullptr,
    .SetNumVoices = VC_SetNumVoices,
    .PlayStart = VC_PlayStart,
    .PlayStop = WinWave_PlayStop,
    .Update = WinWave_Update,
    .Pause = nullptr,
    .VoiceSetVolume = VC_VoiceSetVolume,
    .VoiceGetVolume = VC_VoiceGetVolume,
    .VoiceSetFrequency = VC_VoiceSetFrequency,
    .VoiceGetFrequency = VC_VoiceGetFrequency,
    .VoiceSetPanning = VC_VoiceSetPanning,
    .VoiceGetPanning = VC_VoiceGetPanning,
    .VoicePlay = VC_VoicePlay,
    .VoiceStop = VC_VoiceStop,
    .VoiceStopped = VC_VoiceStopped,
    .VoiceGetPosition = VC_VoiceGetPosition,
    .VoiceRealVolume = VC_VoiceRealVolume,
};

namespace {

WinWaveMemory memory = WinWave_LibraryMemory;

std::uint16_t blockAlign() noexcept {
  std::uint16_t align = 1;
  if (md_mode & DMODE_STEREO) align *= 2;
  if (md_mode & DMODE_16BITS) align *= 2;
  return align;
}

platform::WaveFormat waveFormat(std::uint16_t align) noexcept {
  return {
      .formatTag = platform::WAVE_FORMAT_PCM,
      .channels = static_cast<std::uint16_t>(md_mode & DMODE_STEREO ? 2 : 1),
      .samplesPerSecond = md_mixfreq,
      .averageBytesPerSecond = static_cast<std::uint32_t>(md_mixfreq) * align,
      .blockAlign = align,
      .bitsPerSample = static_cast<std::uint16_t>(md_mode & DMODE_16BITS ? 16 : 8),
      .extraSize = 0,
  };
}

// Signed 32-bit arithmetic as the handheld's compiler did it, wrapping instead of overflowing.
std::uint32_t bufferBytesFor(std::uint16_t align) noexcept {
  const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(md_mixfreq) * align *
                                                 static_cast<std::uint32_t>(WinWaveState.bufferLengthMs));
  return static_cast<std::uint32_t>(product / 1000);
}

// The song's end is looked for this often while a buffer is mixed: what comes
// after it is at most this much of the mixer's ringing on. The steps are
// counted from the song's start, not the buffer's, so that a song cut where
// its end is found sounds the same wherever it starts in a buffer: alone, or
// behind the song before it in the list.
constexpr ULONG songEndFrames = 256;

bool songOver() noexcept {
  const MODULE* song = WinWaveState.song;
  return song != nullptr && songHasEnded(*song);
}

ULONG mixUntilSongEnds(SBYTE* buffer, ULONG bytes) noexcept {
  if (WinWaveState.song == nullptr) return VC_WriteBytes(buffer, bytes);
  const ULONG align = blockAlign();
  ULONG mixed = 0;
  while (mixed < bytes && !songOver()) {
    const ULONG step = (songEndFrames - static_cast<ULONG>(WinWaveState.songFrames % songEndFrames)) * align;
    const ULONG written = VC_WriteBytes(buffer + mixed, std::min(step, bytes - mixed));
    if (written == 0) break;
    mixed += written;
    WinWaveState.songFrames += written / align;
  }
  return mixed;
}

void queue(std::uint16_t n, ULONG bytes) noexcept {
  WinWaveState.headers[n].bufferLength = static_cast<std::uint32_t>(bytes);
  platform::waveOutput()->write(WinWaveState.device, &WinWaveState.headers[n], sizeof(platform::WaveHeader));
  WinWaveState.writtenBytes += bytes;
  WinWaveState.nextBuffer = static_cast<std::uint16_t>((n + 1) % WINWAVE_BUFFERS);
}

int failWith(int error) noexcept {
  MikMod_errno = error;
  return 1;
}

}  // namespace

void WinWave_SetMemory(WinWaveMemory replacement) noexcept { memory = replacement; }

void WinWave_SetBufferLength(std::int32_t milliseconds) noexcept { WinWaveState.bufferLengthMs = milliseconds; }

void WinWave_FollowSong(const MODULE* module) noexcept {
  WinWaveState.song = module;
  WinWaveState.songFrames = 0;
}

void WinWave_HoldQueue(bool hold) noexcept { WinWaveState.holdQueue = hold; }

void WinWave_Pause(bool pause) noexcept {
  if (WinWaveState.device == nullptr) return;
  platform::WaveOutput* output = platform::waveOutput();
  if (pause) {
    output->pause(WinWaveState.device);
  } else {
    output->restart(WinWaveState.device);
  }
}

std::uint64_t WinWave_StreamBytes() noexcept { return WinWaveState.writtenBytes + WinWaveState.pendingBytes; }

std::uint64_t WinWave_PlayedBytes() noexcept {
  if (WinWaveState.device == nullptr) return 0;
  const std::uint64_t unplayed = platform::waveOutput()->unplayedBytes(WinWaveState.device);
  return WinWaveState.writtenBytes - std::min(unplayed, WinWaveState.writtenBytes);
}

std::uint32_t WinWave_BytesPerSecond() noexcept {
  return WinWaveState.device == nullptr ? 0 : static_cast<std::uint32_t>(md_mixfreq) * blockAlign();
}

void WinWave_PadWithSilence(int count) noexcept {
  if (WinWaveState.device == nullptr) return;
  const int silence = md_mode & DMODE_16BITS ? 0 : 0x80;
  while (WinWaveState.queuedCount.load() < std::min(count, WINWAVE_BUFFERS)) {
    const std::uint16_t n = WinWaveState.nextBuffer;
    const std::uint32_t pending = std::exchange(WinWaveState.pendingBytes, 0);
    std::memset(WinWaveState.buffers[n] + pending, silence, WinWaveState.bufferBytes - pending);
    queue(n, WinWaveState.bufferBytes);
    WinWaveState.queuedCount.fetch_add(1);
  }
}

BOOL WinWave_IsPresent() noexcept {
  platform::WaveOutput* output = platform::waveOutput();
  return output != nullptr && output->deviceCount() != 0 ? 1 : 0;
}

int WinWave_Init() noexcept {
  platform::WaveOutput* output = platform::waveOutput();
  const std::uint16_t align = blockAlign();
  const platform::WaveFormat format = waveFormat(align);
  const platform::WaveResult opened = output->open(&WinWaveState.device, platform::WAVE_MAPPER, &format,
                                                   WinWave_DoneCallback, 0, platform::CALLBACK_FUNCTION);
  if (opened != platform::MMSYSERR_NOERROR) {
    WinWaveState.device = nullptr;
    return failWith(WinWave_MapError(opened));
  }

  WinWaveState.bufferBytes = bufferBytesFor(align);
  for (int k = 0; k < WINWAVE_BUFFERS; ++k) {
    WinWaveState.buffers[k] = static_cast<SBYTE*>(memory.allocate(1, WinWaveState.bufferBytes));
    if (WinWaveState.buffers[k] == nullptr) return failWith(MMERR_OUT_OF_MEMORY);
    platform::WaveHeader& header = WinWaveState.headers[k];
    header.data = reinterpret_cast<char*>(WinWaveState.buffers[k]);
    header.bufferLength = WinWaveState.bufferBytes;
    const platform::WaveResult prepared =
        output->prepareHeader(WinWaveState.device, &header, sizeof(platform::WaveHeader));
    if (prepared != platform::MMSYSERR_NOERROR) return failWith(WinWave_MapError(prepared));
  }

  md_mode |= DMODE_SOFT_SNDFX | DMODE_SOFT_MUSIC;
  WinWaveState.nextBuffer = 0;
  WinWaveState.pendingBytes = 0;
  WinWaveState.writtenBytes = 0;
  WinWaveState.queuedCount.store(0);
  WinWaveState.underrunsTold = output->underrunCount();
  return VC_Init();
}

// Mixes one buffer for each free slot of the ring, at most five per call: a
// device that gives buffers back while this runs must not keep it mixing. A
// buffer that the song's end leaves part-filled waits for the next song.
void WinWave_Update() noexcept {
  if (WinWaveState.queuedCount.load() >= WINWAVE_BUFFERS) return;
  for (int mixed = 0; mixed < WINWAVE_BUFFERS; ++mixed) {
    const std::uint16_t n = WinWaveState.nextBuffer;
    const std::uint32_t pending = WinWaveState.pendingBytes;
    const ULONG written = mixUntilSongEnds(WinWaveState.buffers[n] + pending, WinWaveState.bufferBytes - pending);
    if (written == 0 && pending == 0) return;
    const std::uint32_t filled = pending + static_cast<std::uint32_t>(written);
    if (filled < WinWaveState.bufferBytes && songOver()) {
      WinWaveState.pendingBytes = filled;
      return;
    }
    WinWaveState.pendingBytes = 0;
    queue(n, filled);
    if (WinWaveState.queuedCount.fetch_add(1) + 1 >= WINWAVE_BUFFERS) return;
  }
}

void WinWave_DoneCallback(platform::WaveOutHandle, std::uint32_t message, std::uintptr_t, std::uintptr_t,
                          std::uintptr_t) noexcept {
  if (message == platform::WOM_DONE) WinWaveState.queuedCount.fetch_sub(1);
}

void WinWave_PlayStop() noexcept {
  if (WinWaveState.device != nullptr && !WinWaveState.holdQueue) {
    platform::WaveOutput* output = platform::waveOutput();
    WinWaveState.writtenBytes -= std::min(output->unplayedBytes(WinWaveState.device), WinWaveState.writtenBytes);
    output->reset(WinWaveState.device);
    WinWaveState.pendingBytes = 0;
  }
  VC_PlayStop();
}

// Silence padded in while no song played is cut as PlayStop cuts a song: the
// library calls PlayStop only when a song had started.
void WinWave_Exit() noexcept {
  VC_Exit();
  if (WinWaveState.device == nullptr) return;
  platform::WaveOutput* output = platform::waveOutput();
  if (!WinWaveState.holdQueue && WinWaveState.queuedCount.load() != 0) output->reset(WinWaveState.device);
  for (platform::WaveHeader& header : WinWaveState.headers)
    if (header.flags & platform::WHDR_PREPARED)
      output->unprepareHeader(WinWaveState.device, &header, sizeof(platform::WaveHeader));
  while (output->close(WinWaveState.device) == platform::WAVERR_STILLPLAYING) output->sleep(10);
  WinWaveState.device = nullptr;
  // The buffers go back only now: a device that answered "still playing" may have read them until it closed.
  for (SBYTE*& buffer : WinWaveState.buffers) {
    if (buffer != nullptr) memory.release(buffer);
    buffer = nullptr;
  }
}

int WinWave_DeviceFault() noexcept {
  if (WinWaveState.device == nullptr) return 0;
  const platform::WaveResult fault = platform::waveOutput()->deviceFault(WinWaveState.device);
  return fault == platform::MMSYSERR_NOERROR ? 0 : WinWave_MapError(fault);
}

std::uint64_t WinWave_NewUnderruns() noexcept {
  if (WinWaveState.device == nullptr) return 0;
  const std::uint64_t counted = platform::waveOutput()->underrunCount();
  const std::uint64_t news = counted - WinWaveState.underrunsTold;
  WinWaveState.underrunsTold = counted;
  return news;
}

int WinWave_MapError(platform::WaveResult result) noexcept {
  switch (result) {
    case platform::MMSYSERR_BADDEVICEID:
      return MMERR_WINMM_DEVICEID;
    case platform::MMSYSERR_ALLOCATED:
      return MMERR_WINMM_ALLOCATED;
    case platform::MMSYSERR_INVALHANDLE:
      return MMERR_WINMM_HANDLE;
    case platform::MMSYSERR_NODRIVER:
      return MMERR_OPENING_AUDIO;
    case platform::MMSYSERR_NOMEM:
      return MMERR_OUT_OF_MEMORY;
    case platform::WAVERR_BADFORMAT:
      return MMERR_WINMM_FORMAT;
    default:
      return MMERR_WINMM_UNKNOWN;
  }
}

// Debian's library has no text for the numbers of the Windows driver it does
// not build ("Invalid error code"), so the driver gives its own.
const char* WinWave_ErrorText(int error) noexcept {
  switch (error) {
    case MMERR_WINMM_HANDLE:
      return "Invalid device handle";
    case MMERR_WINMM_ALLOCATED:
      return "The resource is already allocated";
    case MMERR_WINMM_DEVICEID:
      return "Invalid device identifier";
    case MMERR_WINMM_FORMAT:
      return "Unsupported output format";
    case MMERR_WINMM_UNKNOWN:
      return "Unknown error";
    default:
      return MikMod_strerror(error);
  }
}
