// The program put together for the desktop: reads the command line, then runs
// the player on Qt's widgets with SDL's sound.
#include <QApplication>
#include <QCoreApplication>
#include <QProcessEnvironment>
#include <cstdio>

#include "app/program_resources.h"
#include "desktop/command_line.h"
#include "desktop/player_run.h"
#include "platform/qt/qt_window_system.h"

namespace {

int printAndEnd(const desktop::CommandLineResult& commandLine) {
  std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
  std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
  return commandLine.exitStatus;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The program's options are read before Qt's window system starts, so that
  // the help, the version and a wrong option need no display.
  desktop::CommandLineResult commandLine;
  bool windowSystem = false;
  {
    const QCoreApplication withoutWindows(argc, argv);
    commandLine = desktop::parseCommandLine(QCoreApplication::arguments());
    windowSystem = desktop::windowSystemAtHand(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
  }
  if (!commandLine.run) return printAndEnd(commandLine);
  if (!windowSystem) {
    std::fputs(desktop::noDisplayMessage, stderr);
    return 1;
  }
  QApplication application(argc, argv);
  platform::QtWindowSystem windows(programResources());
  return desktop::runPlayer(*commandLine.run, windows);
}
