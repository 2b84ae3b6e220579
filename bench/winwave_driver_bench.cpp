#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <algorithm>
#include <vector>

#include "audio/winwave_driver.h"
#include "audio/winwave_state.h"
#include "returning_wave_output.h"

namespace {

// A real four-channel ProTracker song, looped so that the load stays even.
constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/tecnoballz.mod";
constexpr std::int32_t defaultBufferLengthMs = 800 / 4;

ReturningWaveOutput device;

// The program's setup: its driver, then the no-sound driver; buffers of 200 ms.
class PlayingSong {
 public:
  explicit PlayingSong(benchmark::State& state) {
    static const bool registered = [] {
      MikMod_RegisterDriver(&WinWave_Driver);
      MikMod_RegisterDriver(&drv_nos);
      MikMod_RegisterAllLoaders();
      return true;
    }();
    (void)registered;
    platform::installWaveOutput(&device);
    md_device = 0;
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

void setSoundCounter(benchmark::State& state) {
  const double bytes = static_cast<double>(state.iterations()) * WINWAVE_BUFFERS * WinWaveState.bufferBytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Five buffers through the driver: the device has given every buffer back
// before each update, so every update mixes and writes all five.
void BM_WinWaveUpdateFiveBuffers(benchmark::State& state) {
  PlayingSong song(state);
  if (!song.ready()) return;
  for (auto _ : state) {
    device.giveBackAll();
    WinWave_Update();
  }
  setSoundCounter(state);
}

// The same five buffers mixed straight into the driver's memory.
void BM_VcWriteBytesFiveBuffers(benchmark::State& state) {
  PlayingSong song(state);
  if (!song.ready()) return;
  for (auto _ : state) {
    for (int k = 0; k < WINWAVE_BUFFERS; ++k)
      benchmark::DoNotOptimize(VC_WriteBytes(WinWaveState.buffers[k], WinWaveState.bufferBytes));
    benchmark::ClobberMemory();
  }
  setSoundCounter(state);
}

// One timer tick's update at the default settings, the give-back left out.
void BM_WinWaveUpdateAtTick(benchmark::State& state) {
  PlayingSong song(state);
  if (!song.ready()) return;
  for (auto _ : state) {
    state.PauseTiming();
    device.giveBackAll();
    state.ResumeTiming();
    WinWave_Update();
  }
  setSoundCounter(state);
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Every run mixes the same ten minutes of the song from its start, so that the
// runs of the three benchmarks do the same mixing work.
constexpr benchmark::IterationCount updatesPerRun = 600;

BENCHMARK(BM_WinWaveUpdateFiveBuffers)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(updatesPerRun)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_VcWriteBytesFiveBuffers)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(updatesPerRun)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_WinWaveUpdateAtTick)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(updatesPerRun)
    ->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
