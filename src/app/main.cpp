// The program's entry: installs the Qt window backend and the SDL audio output, then runs the application.
#include <QApplication>

#include "app/main_app.h"
#include "app/program_resources.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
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
