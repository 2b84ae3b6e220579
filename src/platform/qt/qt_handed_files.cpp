#include "platform/qt/qt_handed_files.h"

#include "platform/qt/qt_paths.h"
#include "platform/qt/qt_text.h"

namespace platform {

// No limit on a path's length here: the program keeps its own, for every path it takes in.
HandedFiles handedFilesOf(const QStringList& hostPaths) {
  HandedFiles files;
  for (const QString& hostPath : hostPaths) {
    if (std::optional<std::u16string> path = programPathOf(hostPath)) {
      files.paths.push_back(std::move(*path));
    } else {
      files.refusedNames.push_back(toU16String(hostPath));
    }
  }
  return files;
}

}  // namespace platform
