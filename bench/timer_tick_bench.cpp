// One whole timer tick of the real program at the default settings: a real
// main window on Qt's widgets (offscreen), a real module started through the
// play command, and TimerTick itself: the slider read, MikMod_Update mixing five
// 200 ms buffers through the driver, the slider moved to the song position.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "player/playback_controller.h"
#include "player/player_state.h"
#include "returning_wave_output.h"

namespace {

constexpr char songPath[] = "/usr/share/games/tecnoballz/musics/tecnoballz.mod";

ReturningWaveOutput device;

void BM_TimerTickAtDefaults(benchmark::State& state) {
  if (PlayerState.module == nullptr || !Player_Active()) {
    state.SkipWithError("no song plays: install tecnoballz-data");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    device.giveBackAll();
    state.ResumeTiming();
    TimerTick(nullptr, 0, 0, 0);
  }
}

double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Ten minutes of the song per run, as the driver benchmarks mix.
BENCHMARK(BM_TimerTickAtDefaults)->Unit(benchmark::kMicrosecond)->Iterations(600)->ComputeStatistics("min", fastest);

// Plays the song on the shown main window, then runs the benchmarks from
// inside its modal loop, where the real program's ticks run.
void playThenBenchmark(CMainDlg& dialog) {
  const auto path = platform::programPath(songPath);
  if (path) {
    dialog.m_list.AddString(u"tecnoballz.mod");
    dialog.m_paths[0] = *path;
    dialog.m_list.SetCurSel(0);
    dialog.PlaySelected();
  }
  // The song starts again when it ends, so every tick mixes.
  if (PlayerState.module != nullptr) PlayerState.module->wrap = 1;
  benchmark::RunSpecifiedBenchmarks();
  dialog.EndDialog(platform::IDOK);
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  platform::QtWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  platform::installWaveOutput(&device);

  CMainDlg dialog(nullptr);
  windows.onNextShown([&](const platform::ShownDialog&) { playThenBenchmark(dialog); });
  dialog.DoModal();

  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
  benchmark::Shutdown();
  return 0;
}
