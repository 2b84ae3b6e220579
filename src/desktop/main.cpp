// The program put together for the desktop: Qt widgets for the window, SDL for the sound.
#include <QApplication>

#include "app/main_app.h"
#include "app/program_resources.h"
#include "platform/audio/sdl_wave_output.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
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
