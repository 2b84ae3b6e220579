// The program put together for the desktop: reads the command line, then runs
// the player on Qt's widgets with SDL's sound.
#include <QApplication>
#include <cstdio>

#include "app/program_resources.h"
#include "desktop/command_line.h"
#include "desktop/player_run.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // After QApplication, which takes Qt's own options out of the arguments.
  const desktop::CommandLineResult commandLine = desktop::parseCommandLine(QApplication::arguments());
  if (!commandLine.run) {
    std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
    return commandLine.exitStatus;
  }
  platform::QtWindowSystem windows(programResources());
  return desktop::runPlayer(*commandLine.run, windows);
}
