#include "platform/qt/qt_handed_files.h"

#include <limits>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_text.h"

namespace platform {

// The program keeps its own limit on a path's length, for every path it takes in.
HandedFiles handedFilesOf(const QStringList& hostPaths) {
  HandedFiles files;
  for (const QString& hostPath : hostPaths) {
    PickedPath checked = checkPickedPath(hostPath, std::numeric_limits<std::size_t>::max());
    if (checked.programPath) {
      files.paths.push_back(std::move(*checked.programPath));
    } else {
      files.refusedNames.push_back(toU16String(hostPath));
    }
  }
  return files;
}

}  // namespace platform
