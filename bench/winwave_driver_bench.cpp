#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <algorithm>
#include <vector>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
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
void BM_WinWaveUpdateFiveBuffers(benchmark::State& state) {
  PlayingSong song(state, device);
  if (!song.ready()) return;
  for (auto _ : state) {
    device.giveBackAll();
    WinWave_Update();
  }
  setSoundCounter(state);
}

// The same five buffers mixed straight into the driver's memory.
void BM_VcWriteBytesFiveBuffers(benchmark::State& state) {
  PlayingSong song(state, device);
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
  PlayingSong song(state, device);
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
