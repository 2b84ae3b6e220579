// One whole playback period of the real program at the default settings,
// against the library's bare mixer mixing as many frames in the same run: a
// real main window on Qt's widgets (offscreen), a module started through the
// play command, and the playback owner's own period (MikMod_Update mixing
// through the driver, the song position gathered as news), with the news
// delivered to the window thread (the slider moved to the song position).
// At the defaults a period usually finds three of the five 200 ms buffers
// played; five after a stall. The "Interpolated" ones mix with interpolation
// on, the bare mixer too. The period and the bare mixer take turns and mix the
// same stretch of the song, so that neither gets the song's lighter parts.
#include <benchmark/benchmark.h>
#include <mikmod.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>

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

// The song as a play leaves it, then at `position`, the device having given
// back `buffers`: the same state before the period and before the bare mixer.
bool replayAt(CMainDlg& dialog, HeldWorker& worker, const std::filesystem::path& module, int position,
              std::size_t buffers) {
  if (!playFromStart(dialog, module)) return false;
  playbackPeriod(worker);  // the play's own mix filled all five buffers; this delivers its news
  // The rest of what the window thread has been sent, as its event loop would
  // take it: left queued, it would lengthen every later period's look through the queue.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Player_SetPosition(static_cast<UWORD>(position));
  device.giveBack(buffers);
  return true;
}

// Never inlined: bench/tick-instructions.sh counts each one's instructions by name.
[[gnu::noinline]] double timedPeriod(HeldWorker& worker) {
  const double start = threadSeconds();
  playbackPeriod(worker);
  return threadSeconds() - start;
}

// Into the driver's own buffers, which the period would fill: where the sound
// goes weighs alike on both.
[[gnu::noinline]] double timedBareMixer(std::size_t buffers) {
  const double start = threadSeconds();
  for (std::size_t k = 0; k < buffers; ++k)
    benchmark::DoNotOptimize(VC_WriteBytes(WinWaveState.buffers[k], WinWaveState.bufferBytes));
  benchmark::ClobberMemory();
  return threadSeconds() - start;
}

// Each iteration: one period and the bare mixer for the same number of
// buffers, from the same song position, in turn which goes first; each
// position of the song's order twice, once in either turn. The time reported
// is the period's; the counter "overhead" is the period's over the mixer's.
void periodAgainstBareMixer(benchmark::State& state, CMainDlg& dialog, HeldWorker& worker,
                            const std::filesystem::path& module, std::size_t buffers, bool interpolate) {
  SoundSettings.interpolate = interpolate;  // the play restarts the library with it
  double period = 0;
  double bare = 0;
  bool periodFirst = true;
  int position = 0;
  for (auto _ : state) {
    double periodTime = 0;
    for (const bool timingPeriod : {periodFirst, !periodFirst}) {
      if (!replayAt(dialog, worker, module, position, buffers)) {
        state.SkipWithError("the module does not play");
        return;
      }
      if (timingPeriod)
        periodTime = timedPeriod(worker);
      else
        bare += timedBareMixer(buffers);
    }
    periodFirst = !periodFirst;
    if (periodFirst) position = (position + 1) % dialog.m_playback->module()->numpos;
    period += periodTime;
    state.SetIterationTime(periodTime);
  }
  state.counters["overhead"] = bare > 0 ? period / bare : 0;
}

// 200 pairs per run, each side from a play of its own: as the two mix the same
// sound, a run needs no minutes of song to even out.
constexpr benchmark::IterationCount periodsPerRun = 200;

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
