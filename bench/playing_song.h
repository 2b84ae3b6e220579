#pragma once

#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <cstdint>
#include <filesystem>

#include "driver/winwave_driver.h"
#include "returning_wave_output.h"
#include "support/library_session.h"

inline constexpr std::int32_t defaultBufferLengthMs = 800 / 4;

// The program's setup: its driver, then the no-sound driver; buffers of 200 ms.
// The module plays looped from its start, so that the load stays even and every
// run of a benchmark mixes the same sound.
class PlayingSong {
 public:
  PlayingSong(benchmark::State& state, ReturningWaveOutput& device, const std::filesystem::path& module) {
    test_support::registerDriversAndLoaders();
    test_support::restoreLibrarySettings();
    platform::installWaveOutput(&device);
    WinWave_SetBufferLength(defaultBufferLengthMs);
    if (MikMod_Init("") != 0 || md_driver != &WinWave_Driver) {
      state.SkipWithError("the driver did not start");
      return;
    }
    module_ = Player_Load(module.c_str(), 64, 0);
    if (module_ == nullptr) {
      state.SkipWithError("the module does not load");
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
