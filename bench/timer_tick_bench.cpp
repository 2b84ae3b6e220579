// One whole timer tick of the real program at the default settings, against
// the library's bare mixer mixing as many frames in the same run: a real main
// window on Qt's widgets (offscreen), a module started through the play
// command, and TimerTick itself: the slider read, MikMod_Update mixing through
// the driver, the slider moved to the song position. At the defaults a tick
// usually finds three of the five 200 ms buffers played; five after a stall.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "driver/winwave_state.h"
#include "per_module_benchmarks.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "player/playback.h"
#include "player/player_state.h"
#include "returning_wave_output.h"
#include "settings/playback_settings.h"

namespace {

ReturningWaveOutput device;

// The module as the only entry of the list, played from its start; it starts
// again when it ends, so that every tick mixes.
bool playFromStart(CMainDlg& dialog, const std::filesystem::path& module) {
  const auto path = platform::programPath(module.string());
  if (!path) return false;
  dialog.m_list.ResetContent();
  dialog.m_list.AddString(u"benchmark module");
  dialog.m_paths[0] = *path;
  dialog.m_list.SetCurSel(0);
  dialog.PlaySelected();
  if (dialog.m_playback->module() == nullptr || !Player_Active()) return false;
  dialog.m_playback->module()->wrap = 1;
  return true;
}

double timedTick() {
  const double start = threadSeconds();
  TimerTick(nullptr, 0, 0, 0);
  return threadSeconds() - start;
}

double timedBareMixer(std::vector<SBYTE>& memory, std::size_t buffers) {
  const double start = threadSeconds();
  for (std::size_t k = 0; k < buffers; ++k)
    benchmark::DoNotOptimize(VC_WriteBytes(memory.data() + k * WinWaveState.bufferBytes, WinWaveState.bufferBytes));
  benchmark::ClobberMemory();
  return threadSeconds() - start;
}

// Each iteration: the device gives back `buffers`, then one tick and the bare
// mixer for the same number of buffers, in turn which goes first. The time
// reported is the tick's; the counter "overhead" is the tick's over the mixer's.
void tickAgainstBareMixer(benchmark::State& state, CMainDlg& dialog, const std::filesystem::path& module,
                          std::size_t buffers) {
  if (!playFromStart(dialog, module)) {
    state.SkipWithError("the module does not play");
    return;
  }
  TimerTick(nullptr, 0, 0, 0);  // the first tick of a song fills all five buffers
  std::vector<SBYTE> memory(buffers * WinWaveState.bufferBytes);
  double tick = 0;
  double bare = 0;
  bool tickFirst = true;
  for (auto _ : state) {
    device.giveBack(buffers);
    double tickTime = 0;
    if (tickFirst) {
      tickTime = timedTick();
      bare += timedBareMixer(memory, buffers);
    } else {
      bare += timedBareMixer(memory, buffers);
      tickTime = timedTick();
    }
    tickFirst = !tickFirst;
    tick += tickTime;
    state.SetIterationTime(tickTime);
  }
  state.counters["overhead"] = bare > 0 ? tick / bare : 0;
}

// Ten minutes of the song per run at five buffers, six at three.
constexpr benchmark::IterationCount ticksPerRun = 600;

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  platform::QtWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  platform::installWaveOutput(&device);

  PlaybackSettings.repeat = true;
  CMainDlg dialog(nullptr);
  PerModuleBenchmarks modules;
  for (const std::size_t buffers : {3u, 5u}) {
    const std::string name = buffers == 3 ? "BM_TickThreeBuffersAgainstMixer" : "BM_TickFiveBuffersAgainstMixer";
    modules.add(
        name, ticksPerRun,
        [&dialog, buffers](benchmark::State& state, const std::filesystem::path& module) {
          tickAgainstBareMixer(state, dialog, module, buffers);
        },
        PerModuleBenchmarks::Timing::ByTheBody);
  }
  // The benchmarks run from inside the main window's modal loop, where the
  // real program's ticks run.
  windows.onNextShown([&](const platform::ShownDialog&) {
    benchmark::RunSpecifiedBenchmarks();
    dialog.EndDialog(platform::IDOK);
  });
  dialog.DoModal();

  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
  benchmark::Shutdown();
  return 0;
}
