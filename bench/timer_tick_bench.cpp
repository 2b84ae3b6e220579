// One whole playback period of the real program at the default settings,
// against the library's bare mixer mixing as many frames in the same run: a
// real main window on Qt's widgets (offscreen), a module started through the
// play command, and the playback owner's own period (MikMod_Update mixing
// through the driver, the song position gathered as news), with the news
// delivered to the window thread (the slider moved to the song position).
// At the defaults a period usually finds three of the five 200 ms buffers
// played; five after a stall. The "Interpolated" ones mix with interpolation
// on, the bare mixer too.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_dlg.h"
#include "app/program_resources.h"
#include "driver/winwave_state.h"
#include "per_module_benchmarks.h"
#include "platform/qt/qt_window_system.h"
#include "platform/system/paths.h"
#include "player/playback.h"
#include "returning_wave_output.h"
#include "settings/playback_settings.h"
#include "settings/sound_settings.h"

namespace {

ReturningWaveOutput device;

// A playback thread that runs its period only when the benchmark asks, on the
// benchmark's thread, so that the period's work is timed alone.
class HeldWorker : public platform::Worker {
 public:
  explicit HeldWorker(std::function<void()> task) : task_(std::move(task)) {}
  void setPeriod(unsigned) override {}
  void wake() override { task_(); }
  void runPeriod() { task_(); }

 private:
  std::function<void()> task_;
};

// Qt's window system whose workers are held.
class BenchWindowSystem : public platform::QtWindowSystem {
 public:
  using platform::QtWindowSystem::QtWindowSystem;
  std::unique_ptr<platform::Worker> startWorker(std::function<void()> task) override {
    auto worker = std::make_unique<HeldWorker>(std::move(task));
    playback = worker.get();
    return worker;
  }
  HeldWorker* playback = nullptr;  // the worker started last
};

// The module as the only entry of the list, played from its start; it starts
// again when it ends, so that every period mixes.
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

// The playback thread's period, then what it posted to the window thread.
void playbackPeriod(HeldWorker& worker) {
  worker.runPeriod();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

double timedPeriod(HeldWorker& worker) {
  const double start = threadSeconds();
  playbackPeriod(worker);
  return threadSeconds() - start;
}

double timedBareMixer(std::vector<SBYTE>& memory, std::size_t buffers) {
  const double start = threadSeconds();
  for (std::size_t k = 0; k < buffers; ++k)
    benchmark::DoNotOptimize(VC_WriteBytes(memory.data() + k * WinWaveState.bufferBytes, WinWaveState.bufferBytes));
  benchmark::ClobberMemory();
  return threadSeconds() - start;
}

// Each iteration: the device gives back `buffers`, then one period and the bare
// mixer for the same number of buffers, in turn which goes first. The time
// reported is the period's; the counter "overhead" is the period's over the mixer's.
void periodAgainstBareMixer(benchmark::State& state, CMainDlg& dialog, HeldWorker& worker,
                            const std::filesystem::path& module, std::size_t buffers, bool interpolate) {
  SoundSettings.interpolate = interpolate;  // the play restarts the library with it
  if (!playFromStart(dialog, module)) {
    state.SkipWithError("the module does not play");
    return;
  }
  playbackPeriod(worker);  // the play's own mix filled all five buffers; this delivers its news
  std::vector<SBYTE> memory(buffers * WinWaveState.bufferBytes);
  double period = 0;
  double bare = 0;
  bool periodFirst = true;
  for (auto _ : state) {
    device.giveBack(buffers);
    double periodTime = 0;
    if (periodFirst) {
      periodTime = timedPeriod(worker);
      bare += timedBareMixer(memory, buffers);
    } else {
      bare += timedBareMixer(memory, buffers);
      periodTime = timedPeriod(worker);
    }
    periodFirst = !periodFirst;
    period += periodTime;
    state.SetIterationTime(periodTime);
  }
  state.counters["overhead"] = bare > 0 ? period / bare : 0;
}

// Ten minutes of the song per run at five buffers, six at three.
constexpr benchmark::IterationCount periodsPerRun = 600;

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  BenchWindowSystem windows(programResources());
  platform::installWindowSystem(&windows);
  platform::installWaveOutput(&device);

  PlaybackSettings.repeat = true;
  {
    // Ends, with its playback, before the device and the window system go.
    CMainDlg dialog(nullptr);
    HeldWorker* worker = nullptr;
    PerModuleBenchmarks modules;
    for (const bool interpolate : {false, true}) {
      for (const std::size_t buffers : {3u, 5u}) {
        const std::string name = std::string(buffers == 3 ? "BM_TickThreeBuffers" : "BM_TickFiveBuffers") +
                                 (interpolate ? "InterpolatedAgainstMixer" : "AgainstMixer");
        modules.add(
            name, periodsPerRun,
            [&dialog, &worker, buffers, interpolate](benchmark::State& state, const std::filesystem::path& module) {
              periodAgainstBareMixer(state, dialog, *worker, module, buffers, interpolate);
            },
            PerModuleBenchmarks::Timing::ByTheBody);
      }
    }
    // The benchmarks run from inside the main window's modal loop, where the
    // real program's news of playback arrives.
    windows.onNextShown([&](const platform::ShownDialog&) {
      worker = windows.playback;
      benchmark::RunSpecifiedBenchmarks();
      dialog.EndDialog(platform::IDOK);
    });
    dialog.DoModal();
  }
  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
  benchmark::Shutdown();
  return 0;
}
