// The program's entry: reads the command line, installs the Qt window backend and the SDL audio output, then runs
// the application.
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
  platform::installWindowSystem(&windows);
  platform::SdlWaveOutput audio;
  platform::installWaveOutput(&audio);

  CMainApp app;
  app.InitInstance();

  // Before static destruction, so SDL's audio thread never meets freed state.
  audio.shutdown();
  platform::installWaveOutput(nullptr);
  platform::installWindowSystem(nullptr);
  return 0;
}
