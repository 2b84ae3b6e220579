// The output driver against the bare software mixer, on every benchmark module.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "per_module_benchmarks.h"
#include "playing_song.h"
#include "returning_wave_output.h"

namespace {

ReturningWaveOutput device;

void setSoundCounter(benchmark::State& state) {
  const double bytes = static_cast<double>(state.iterations()) * WINWAVE_BUFFERS * WinWaveState.bufferBytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Five buffers through the driver: the device has given every buffer back
// before each update, so every update mixes and writes all five.
void winWaveUpdateFiveBuffers(benchmark::State& state, const std::filesystem::path& module) {
  PlayingSong song(state, device, module);
  if (!song.ready()) return;
  for (auto _ : state) {
    device.giveBackAll();
    WinWave_Update();
  }
  setSoundCounter(state);
}

// The same five buffers mixed straight into the driver's memory.
void vcWriteBytesFiveBuffers(benchmark::State& state, const std::filesystem::path& module) {
  PlayingSong song(state, device, module);
  if (!song.ready()) return;
  for (auto _ : state) {
    for (int k = 0; k < WINWAVE_BUFFERS; ++k)
      benchmark::DoNotOptimize(VC_WriteBytes(WinWaveState.buffers[k], WinWaveState.bufferBytes));
    benchmark::ClobberMemory();
  }
  setSoundCounter(state);
}

// One timer tick's update at the default settings, the give-back left out.
void winWaveUpdateAtTick(benchmark::State& state, const std::filesystem::path& module) {
  PlayingSong song(state, device, module);
  if (!song.ready()) return;
  for (auto _ : state) {
    state.PauseTiming();
    device.giveBackAll();
    state.ResumeTiming();
    WinWave_Update();
  }
  setSoundCounter(state);
}

// Every run mixes the same ten minutes of the song from its start, so that the
// runs of the three benchmarks do the same mixing work.
constexpr benchmark::IterationCount updatesPerRun = 600;

}  // namespace

int main(int argc, char** argv) {
  return runPerModuleBenchmarks(argc, argv, [](PerModuleBenchmarks& modules) {
    modules.add("BM_WinWaveUpdateFiveBuffers", updatesPerRun, winWaveUpdateFiveBuffers);
    modules.add("BM_VcWriteBytesFiveBuffers", updatesPerRun, vcWriteBytesFiveBuffers);
    modules.add("BM_WinWaveUpdateAtTick", updatesPerRun, winWaveUpdateAtTick);
  });
}
