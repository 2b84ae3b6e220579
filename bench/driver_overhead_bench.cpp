// The driver's overhead over the bare software mixer, both measured in one
// run taking turns at every iteration, so that whatever slows the machine down
// slows both alike.
#include <benchmark/benchmark.h>
#include <mikmod.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "playing_song.h"
#include "returning_wave_output.h"

namespace {

ReturningWaveOutput device;

// Processor time of this thread: time spent waiting for a core on a loaded
// machine does not count.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Five buffers through the driver, then five straight into the driver's
// memory. The counter "overhead" is the driver's time over the bare mixer's.
void BM_DriverOverheadPaired(benchmark::State& state) {
  PlayingSong song(state, device);
  if (!song.ready()) return;
  double driver = 0;
  double bare = 0;
  for (auto _ : state) {
    device.giveBackAll();
    const double start = threadSeconds();
    WinWave_Update();
    const double between = threadSeconds();
    for (int k = 0; k < WINWAVE_BUFFERS; ++k)
      benchmark::DoNotOptimize(VC_WriteBytes(WinWaveState.buffers[k], WinWaveState.bufferBytes));
    benchmark::ClobberMemory();
    const double end = threadSeconds();
    driver += between - start;
    bare += end - between;
  }
  state.counters["overhead"] = bare > 0 ? driver / bare : 0;
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Each iteration mixes two seconds of the song: ten minutes per run, as in
// the other driver benchmarks.
BENCHMARK(BM_DriverOverheadPaired)->Unit(benchmark::kMicrosecond)->Iterations(300)->ComputeStatistics("min", fastest);

}  // namespace

BENCHMARK_MAIN();
