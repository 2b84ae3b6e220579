// The program put together for the desktop: its command line, Qt widgets for the window, SDL for the sound.
#include <QApplication>
#include <cstdio>

#include "app/main_app.h"
#include "app/program_resources.h"
#include "desktop/command_line.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"
#include "settings/playback_settings.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // After QApplication, which takes Qt's own options out of the arguments.
  const desktop::CommandLineResult commandLine = desktop::parseCommandLine(QApplication::arguments());
  if (!commandLine.run) {
    std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
    return commandLine.exitStatus;
  }
  PlaybackSettings.repeat = commandLine.run->repeat;

  platform::QtWindowSystem windows(programResources());
  const platform::ScopedWindowSystem installedWindows(windows);
  // Torn down before static destruction: closing the device and shutting SDL
  // down then means SDL's audio thread never meets freed state.
  platform::SdlWaveOutput audio;
  const platform::ScopedWaveOutput installedAudio(audio);

  CMainApp app;
  app.InitInstance();
  return 0;
}
