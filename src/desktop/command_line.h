#pragma once

#include <QDir>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace desktop {

// What the user chose on the command line for this run.
struct CommandLine {
  bool repeat = false;                   // songs play as the library plays them, looping for ever where they loop
  std::optional<int> separationPercent;  // the stereo separation for this run, 0 to 100
  bool interpolate = false;              // interpolated mixing for this run
  bool noRestore = false;                // start afresh, whatever list and settings are kept
  bool verbose = false;                  // tell on standard error which sound backend plays
  QStringList files;                     // the FILE arguments in their order, as given
};

// The outcome of reading the arguments: either a run with the user's choices,
// or the program ends at once with a status, after printing the text meant for
// standard output (the help, the version) or for standard error (what was
// wrong, then the usage).
struct CommandLineResult {
  std::optional<CommandLine> run;
  int exitStatus = 0;
  QString standardOutput;
  QString standardError;
};

// The status of a program called with options it does not know, as command-line tools use it.
inline constexpr int usageErrorStatus = 2;

// Reads the program's arguments, the program's name first, as QCoreApplication::arguments() gives them.
// Qt's own options (-platform NAME, -display NAME, -style NAME, ...) are left to Qt.
CommandLineResult parseCommandLine(const QStringList& arguments);

// Whether Qt has a window system to start: a display to reach (DISPLAY,
// WAYLAND_DISPLAY, -display) or a platform the user names (QT_QPA_PLATFORM,
// -platform), which Qt then answers for. Without one Qt would abort.
bool windowSystemAtHand(const QStringList& arguments, const QProcessEnvironment& environment);

// Said on standard error when there is none, before ending with status 1.
inline constexpr char noDisplayMessage[] =
    "loomtune: no display found: neither X11 (DISPLAY) nor Wayland (WAYLAND_DISPLAY).\n";

// The files with relative names taken from the working directory. Names are
// only joined, never tidied: "a/../b" stays as the system will follow it.
QStringList absoluteFiles(const QStringList& files, const QDir& workingDirectory);

}  // namespace desktop
