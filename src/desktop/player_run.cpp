#include "desktop/player_run.h"

#include <QDBusConnection>
#include <QDir>
#include <cstdio>
#include <memory>

#include "app/main_app.h"
#include "desktop/desktop_identity.h"
#include "desktop/hand_over_queue.h"
#include "desktop/kept_state_files.h"
#include "desktop/measuring_helper.h"
#include "desktop/mpris_service.h"
#include "desktop/one_window.h"
#include "desktop/song_lengths.h"
#include "platform/audio/sdl_backend_choice.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "settings/kept_state.h"
#include "settings/playback_settings.h"

namespace desktop {
namespace {

// What this start serves on the session bus while its window runs.
struct SessionPresence {
  std::unique_ptr<FileReceiver> fileReceiver;  // null when another Loomtune owns the one window
  std::unique_ptr<MprisService> mediaPlayer;
};

void tellBackend(const char* backend) { std::fprintf(stderr, "loomtune: sound through SDL's %s backend\n", backend); }

}  // namespace

int runPlayer(const CommandLine& commandLine, platform::QtWindowSystem& windows, const QString& measuringHelper) {
  PlaybackSettings.repeat = commandLine.repeat;
  PlaybackSettings.separationPercent = commandLine.separationPercent;
  PlaybackSettings.interpolate = commandLine.interpolate;
  const QStringList files = absoluteFiles(commandLine.files, QDir::current());
  KeptStateFiles keptState(commandLine.noRestore);
  CMainApp app;
  app.m_keptState = &keptState;
  HandOverQueue handOvers(app);

  // Without a session bus every start is a window of its own.
  const QDBusConnection bus = QDBusConnection::sessionBus();
  SessionPresence presence;
  if (bus.isConnected()) {
    presence.fileReceiver = std::make_unique<FileReceiver>(bus, handOvers);
    if (!presence.fileReceiver->claim()) {
      presence.fileReceiver.reset();
      if (!files.isEmpty()) {
        if (handToRunningPlayer(bus, files)) return 0;
        std::fputs("loomtune: the Loomtune already running does not answer; opening another window.\n", stderr);
      }
    }
    presence.mediaPlayer = std::make_unique<MprisService>(bus, app, handOvers);
    presence.mediaPlayer->publish();
  }

  introduceToDesktop(windows);
  windows.setFileDialogHistoryKept([] { return Keeping.listAndSettings; });
  const platform::ScopedWindowSystem installedWindows(windows);
  // Torn down before static destruction: closing the device and shutting SDL
  // down then means SDL's audio thread never meets freed state.
  platform::preferTheSessionsSoundServer();
  platform::SdlWaveOutput audio;
  if (commandLine.verbose) audio.tellStartsTo(tellBackend);
  const platform::ScopedWaveOutput installedAudio(audio);
  SongLengths songLengths({.helper = measuringHelper, .cacheFile = songLengthCacheFile()});
  app.m_songTimings = &songLengths;
  app.m_clearance = &songLengths;
  app.m_entryObserver = &songLengths;
  // Once the main window's loop runs, so that what the files have to tell
  // the user shows over the window.
  if (!files.isEmpty()) handOvers.open(files);
  app.InitInstance();
  return 0;
}

}  // namespace desktop
