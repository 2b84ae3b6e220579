#include "player/song_measurement.h"

#include <mikmod.h>

#include <cstdint>

#include "driver/winwave_driver.h"
#include "platform/audio/silent_wave_output.h"
#include "player/module_library.h"
#include "player/song_end_watch.h"

namespace {

// Mono 8-bit at half the player's rate (the library's 44.1 kHz), which takes
// under half its work. A tick lasts a whole number of frames at either rate,
// so the times differ by that rounding: 0.1 % at most on real songs.
constexpr UWORD measuringRate = 22050;
// Each buffer is this long; the song's position is looked at after each one
// is mixed, so a position's start is known to within one of them.
constexpr std::int32_t bufferMs = 4;

std::int64_t microseconds(std::uint64_t bytes) {
  return static_cast<std::int64_t>(bytes * 1'000'000 / measuringRate);  // one byte a frame
}

// The song's positions as first reached. A jump shows in the position while
// the row that makes it still plays: a position reached by a jump starts once
// the jump is done, unless the song moves on before.
class PositionStarts {
 public:
  explicit PositionStarts(std::size_t positions) : firstSeen_(positions, -1), settled_(positions, false) {}

  void look(const MODULE& module, std::int64_t nowUs) {
    if (module.sngpos < 0 || static_cast<std::size_t>(module.sngpos) >= firstSeen_.size()) return;
    const auto position = static_cast<std::size_t>(module.sngpos);
    if (settled_[position]) return;
    if (firstSeen_[position] < 0 || module.posjmp == 0) firstSeen_[position] = nowUs;
    settled_[position] = module.posjmp == 0;
  }

  std::vector<std::int64_t> starts() const { return firstSeen_; }

 private:
  std::vector<std::int64_t> firstSeen_;
  std::vector<bool> settled_;
};

struct LibrarySession {
  LibrarySession() : running(StartLibrary(defaultSoundSettings)) {}
  ~LibrarySession() {
    watchForSongEnds(nullptr);
    ShutDownLibrary(module);
  }
  LibrarySession(const LibrarySession&) = delete;
  LibrarySession& operator=(const LibrarySession&) = delete;

  bool running;
  MODULE* module = nullptr;
};

}  // namespace

std::optional<SongTiming> measureSong(const char* fileName) { return measureSong(ReadModuleFile(fileName)); }

std::optional<SongTiming> measureSong(const ModuleBytes& bytes) {
  platform::SilentWaveOutput output;
  const platform::ScopedWaveOutput installed(output);
  md_mixfreq = measuringRate;
  md_mode = DMODE_SOFT_MUSIC;
  md_reverb = 0;
  WinWave_SetBufferLength(bufferMs);
  LibrarySession library;
  if (!library.running || md_driver != &WinWave_Driver) return std::nullopt;
  library.module = LoadModule(bytes);
  if (library.module == nullptr) return std::nullopt;

  SongRun run;
  const WatchedSong watched{library.module, run};
  watchForSongEnds(&watched);
  Player_Start(library.module);
  run.start(library.module);
  WinWave_FollowSong(library.module);
  PositionStarts starts(library.module->numpos);
  starts.look(*library.module, 0);
  while (Player_Active()) {
    const std::uint64_t before = output.bytesWritten();
    output.giveBackOne();
    MikMod_Update();
    if (output.bytesWritten() == before) break;  // the song has ended inside the buffer
    starts.look(*library.module, microseconds(before));
  }
  return SongTiming{.lengthUs = microseconds(output.bytesWritten()), .positionStartUs = starts.starts()};
}
