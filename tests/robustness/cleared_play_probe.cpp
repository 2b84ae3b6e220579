// Plays each module file as the window does with its clearance: the
// measuring helper named first reads the file, and only then is the playback
// asked for it; prints "loaded FILE" or "refused FILE" for each. Run under
// valgrind (the helper, a process of its own, runs outside it), which shows
// whether the player's process ever hands the file's bytes to the library.
// Usage: loomtune_cleared_play_probe HELPER FILE...
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <set>
#include <string>

#include "app/program_resources.h"
#include "desktop/song_lengths.h"
#include "platform/audio/scripted_wave_output.h"
#include "platform/headless/headless_window_system.h"
#include "player/playback.h"

namespace {

class Decisions : public ClearanceObserver {
 public:
  void clearanceDecided(const std::string& hostFileName) override { decided.insert(hostFileName); }
  std::set<std::string> decided;
};

class Unwatched : public PlaybackObserver {};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc < 2) {
    std::fputs("usage: loomtune_cleared_play_probe HELPER FILE...\n", stderr);
    return 2;
  }
  platform::HeadlessWindowSystem windows(programResources());
  const platform::ScopedWindowSystem installedWindows(windows);
  platform::ScriptedWaveOutput output;
  const platform::ScopedWaveOutput installedOutput(output);
  const QTemporaryDir cache;
  desktop::SongLengths lengths(
      {.helper = QString::fromLocal8Bit(argv[1]), .cacheFile = cache.filePath("lengths.json")});
  Decisions decisions;
  lengths.addObserver(decisions);
  Unwatched window;
  const LibrarySettings settings{.buffer = {defaultBufferMs, defaultRefillPercent}, .sound = defaultSoundSettings};
  Playback playback(window, settings, false);
  playback.setClearance(&lengths);
  for (int i = 2; i < argc; ++i) {
    const std::string file = argv[i];
    // Marks where valgrind's reports on this file begin.
    std::fprintf(stderr, "probe: %s\n", file.c_str());
    if (lengths.readyToPlay(file) == ModuleClearance::Readiness::Measuring) {
      while (decisions.decided.count(file) == 0) application.processEvents(QEventLoop::WaitForMoreEvents);
    }
    playback.play(file.c_str(), u"", settings);
    std::printf("%s %s\n", playback.module() ? "loaded" : "refused", file.c_str());
    playback.stopAndRewind();
  }
  return 0;
}
