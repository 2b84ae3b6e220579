#pragma once

#include <QStringList>

#include "platform/window/handed_files.h"

namespace platform {

// Absolute host paths as Qt gives them (from the command line, from another
// start of the program, from a drop) in the program's form; the names that
// have none are refused, as the file dialogs refuse them.
HandedFiles handedFilesOf(const QStringList& hostPaths);

}  // namespace platform
