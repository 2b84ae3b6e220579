// The driver's overhead over the bare software mixer, both measured in one
// run taking turns at every iteration, so that whatever slows the machine down
// slows both alike; on every benchmark module.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include "driver/winwave_driver.h"
#include "driver/winwave_state.h"
#include "per_module_benchmarks.h"
#include "playing_song.h"
#include "returning_wave_output.h"

namespace {

ReturningWaveOutput device;

// Five buffers through the driver, then five straight into the driver's
// memory. The time reported is the driver's; the counter "overhead" is the
// driver's time over the bare mixer's.
void driverOverheadPaired(benchmark::State& state, const std::filesystem::path& module) {
  PlayingSong song(state, device, module);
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
    state.SetIterationTime(between - start);
  }
  state.counters["overhead"] = bare > 0 ? driver / bare : 0;
}

// Each iteration mixes two seconds of the song: ten minutes per run, as in
// the other driver benchmarks.
constexpr benchmark::IterationCount pairsPerRun = 300;

}  // namespace

// A binary of its own: the counter must be in every run of a binary's report.
int main(int argc, char** argv) {
  return runPerModuleBenchmarks(argc, argv, [](PerModuleBenchmarks& modules) {
    modules.add("BM_DriverOverheadPaired", pairsPerRun, driverOverheadPaired, PerModuleBenchmarks::Timing::ByTheBody);
  });
}
