#pragma once

#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <cstdint>

#include "driver/winwave_driver.h"
#include "returning_wave_output.h"
#include "support/library_session.h"

// A real four-channel ProTracker song, looped so that the load stays even.
inline constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/tecnoballz.mod";
inline constexpr std::int32_t defaultBufferLengthMs = 800 / 4;

// The program's setup: its driver, then the no-sound driver; buffers of 200 ms.
class PlayingSong {
 public:
  PlayingSong(benchmark::State& state, ReturningWaveOutput& device) {
    test_support::registerDriversAndLoaders();
    test_support::restoreLibrarySettings();
    platform::installWaveOutput(&device);
    WinWave_SetBufferLength(defaultBufferLengthMs);
    if (MikMod_Init("") != 0 || md_driver != &WinWave_Driver) {
      state.SkipWithError("the driver did not start");
      return;
    }
    module_ = Player_Load(songPath, 64, 0);
    if (module_ == nullptr) {
      state.SkipWithError("no song to play: install tecnoballz-data");
      return;
    }
    module_->wrap = 1;
    module_->loop = 1;
    Player_Start(module_);
  }
  ~PlayingSong() {
    if (module_ != nullptr) {
      Player_Stop();
      Player_Free(module_);
    }
    MikMod_Exit();
  }
  PlayingSong(const PlayingSong&) = delete;
  PlayingSong& operator=(const PlayingSong&) = delete;

  bool ready() const { return module_ != nullptr; }

 private:
  MODULE* module_ = nullptr;
};
