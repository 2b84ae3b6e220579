#include "platform/qt/qt_paths.h"

#include <QFile>
#include <QFileInfo>

#include "platform/system/paths.h"

namespace platform {
namespace {

// Qt decodes a name that is not valid UTF-8 with replacement characters, so
// the decoded path names no file; a real U+FFFD in a name still finds its file.
bool lostInDecoding(const QString& hostPath) {
  return hostPath.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(hostPath);
}

}  // namespace

std::optional<std::u16string> programPathOf(const QString& hostPath) {
  if (lostInDecoding(hostPath)) return std::nullopt;
  return programPath(QFile::encodeName(hostPath).toStdString());
}

}  // namespace platform
