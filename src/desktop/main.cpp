// The program put together for the desktop: reads the command line, then runs
// the player on Qt's widgets with SDL's sound.
#include <QApplication>
#include <QCoreApplication>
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
  // The help and the version need no display, so they are answered before
  // Qt's window system starts (unless Qt's own options come with them).
  {
    const QCoreApplication withoutWindows(argc, argv);
    const desktop::CommandLineResult answeredAtOnce = desktop::parseCommandLine(QCoreApplication::arguments());
    if (!answeredAtOnce.run && answeredAtOnce.exitStatus == 0) return printAndEnd(answeredAtOnce);
  }
  QApplication application(argc, argv);
  // After QApplication, which takes Qt's own options out of the arguments.
  const desktop::CommandLineResult commandLine = desktop::parseCommandLine(QApplication::arguments());
  if (!commandLine.run) return printAndEnd(commandLine);
  platform::QtWindowSystem windows(programResources());
  return desktop::runPlayer(*commandLine.run, windows);
}
