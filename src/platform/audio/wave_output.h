#pragma once

#include <cstdint>

// The waveform-audio output that the program's driver plays through: the
// handheld's waveOut service, with its result codes, messages and flags.
// Backends: SdlWaveOutput (the real program) and ScriptedWaveOutput (tests).
namespace platform {

using WaveResult = std::uint32_t;

inline constexpr WaveResult MMSYSERR_NOERROR = 0;
inline constexpr WaveResult MMSYSERR_ERROR = 1;
inline constexpr WaveResult MMSYSERR_BADDEVICEID = 2;
inline constexpr WaveResult MMSYSERR_ALLOCATED = 4;
inline constexpr WaveResult MMSYSERR_INVALHANDLE = 5;
inline constexpr WaveResult MMSYSERR_NODRIVER = 6;
inline constexpr WaveResult MMSYSERR_NOMEM = 7;
inline constexpr WaveResult MMSYSERR_INVALFLAG = 10;
inline constexpr WaveResult MMSYSERR_INVALPARAM = 11;
inline constexpr WaveResult WAVERR_BADFORMAT = 32;
inline constexpr WaveResult WAVERR_STILLPLAYING = 33;
inline constexpr WaveResult WAVERR_UNPREPARED = 34;

// Messages to the completion callback.
inline constexpr std::uint32_t WOM_OPEN = 0x3BB;
inline constexpr std::uint32_t WOM_CLOSE = 0x3BC;
inline constexpr std::uint32_t WOM_DONE = 0x3BD;  // first parameter: the WaveHeader given back

// WaveHeader::flags; they belong to the output from write to WOM_DONE.
inline constexpr std::uint32_t WHDR_DONE = 0x1;
inline constexpr std::uint32_t WHDR_PREPARED = 0x2;
inline constexpr std::uint32_t WHDR_INQUEUE = 0x10;

// Open flags.
inline constexpr std::uint32_t CALLBACK_NULL = 0x00000000;
inline constexpr std::uint32_t CALLBACK_FUNCTION = 0x00030000;

// Device identifier of the default output.
inline constexpr std::uint32_t WAVE_MAPPER = 0xFFFFFFFF;

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

struct WaveFormat {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSecond;
  std::uint32_t averageBytesPerSecond;
  std::uint16_t blockAlign;  // bytes per sample frame
  std::uint16_t bitsPerSample;
  std::uint16_t extraSize;  // no extra format bytes follow: 0
};

struct WaveHeader {
  char* data;
  std::uint32_t bufferLength;  // bytes of data to play
  std::uint32_t bytesRecorded;
  std::uintptr_t user;
  std::uint32_t flags;
  std::uint32_t loops;
  WaveHeader* next;  // the output's own link while queued
  std::uintptr_t reserved;
};

// An open output; null when none. Only the output that handed it out knows what it points at.
using WaveOutHandle = struct WaveOutDevice*;

// Called with WOM_OPEN and WOM_CLOSE on the thread that opens and closes, and
// with WOM_DONE, on any thread, for every written buffer finished or given back.
using WaveOutCallback = void (*)(WaveOutHandle device, std::uint32_t message, std::uintptr_t instance,
                                 std::uintptr_t parameter1, std::uintptr_t parameter2) noexcept;

class WaveOutput {
 public:
  virtual ~WaveOutput() = default;

  // Number of output devices; 0 when there is none.
  virtual std::uint32_t deviceCount() noexcept = 0;
  // Opens deviceId (or WAVE_MAPPER) for format; on success stores the handle in *device.
  virtual WaveResult open(WaveOutHandle* device, std::uint32_t deviceId, const WaveFormat* format,
                          WaveOutCallback callback, std::uintptr_t instance, std::uint32_t flags) noexcept = 0;
  // Sets WHDR_PREPARED.
  virtual WaveResult prepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept = 0;
  // Clears WHDR_PREPARED; WAVERR_STILLPLAYING while the header is queued.
  virtual WaveResult unprepareHeader(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept = 0;
  // Queues a prepared buffer behind those already queued; they play in the order written.
  virtual WaveResult write(WaveOutHandle device, WaveHeader* header, std::uint32_t headerSize) noexcept = 0;
  // Stops at once; every queued buffer is given back, each with its WOM_DONE, before it returns.
  virtual WaveResult reset(WaveOutHandle device) noexcept = 0;
  // WAVERR_STILLPLAYING while buffers are queued; otherwise closes the device.
  virtual WaveResult close(WaveOutHandle device) noexcept = 0;
  virtual void sleep(std::uint32_t milliseconds) noexcept = 0;

  // MMSYSERR_NOERROR while the open device plays; once it has stopped for good
  // (removed, or its output failed) the reason, MMSYSERR_NODRIVER. An output
  // that cannot tell answers that it plays.
  virtual WaveResult deviceFault(WaveOutHandle device) noexcept;
  // Times the output ran dry while playing, one for each dry spell after a
  // write, since it was made; 0 from an output that does not count them.
  virtual std::uint64_t underrunCount() const noexcept;
  // From the next open on, the device takes the queued sound in pulls of at
  // most this long, so that it never takes more than the program can spare;
  // an output with pulls of its own choosing ignores it.
  virtual void setPullLimit(std::uint32_t milliseconds) noexcept;
  // Holds the sound where it is: the device plays silence and gives nothing
  // back until restart, and what is queued stays queued. An output that
  // cannot hold plays on.
  virtual WaveResult pause(WaveOutHandle device) noexcept;
  virtual WaveResult restart(WaveOutHandle device) noexcept;
  // Bytes written and not yet played; 0 from an output that cannot tell.
  virtual std::uint64_t unplayedBytes(WaveOutHandle device) const noexcept;
};

// The output the program's driver plays through; null until one is installed.
void installWaveOutput(WaveOutput* output) noexcept;
WaveOutput* waveOutput() noexcept;

// Installs an output for its own lifetime; the one installed before comes back after.
class ScopedWaveOutput {
 public:
  explicit ScopedWaveOutput(WaveOutput& output) noexcept : previous_(waveOutput()) { installWaveOutput(&output); }
  ~ScopedWaveOutput() { installWaveOutput(previous_); }
  ScopedWaveOutput(const ScopedWaveOutput&) = delete;
  ScopedWaveOutput& operator=(const ScopedWaveOutput&) = delete;

 private:
  WaveOutput* previous_;
};

}  // namespace platform
