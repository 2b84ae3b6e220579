#pragma once

#include <QString>

#include "desktop/command_line.h"
#include "desktop/measuring_helper.h"

namespace platform {
class QtWindowSystem;
}

namespace desktop {

// One start of the player with the user's choices, on the Qt window system
// given, after the command line has been read. With a Loomtune already
// running in the session and files to open, the files go to it and this start
// ends; otherwise the main window runs, opens the files once it shows, and is
// reachable on the session bus. Answers the exit status. The measuring
// helper is the installed one unless another is named.
int runPlayer(const CommandLine& commandLine, platform::QtWindowSystem& windows,
              const QString& measuringHelper = measuringHelperFile());

}  // namespace desktop
