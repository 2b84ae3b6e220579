#pragma once

#include <QFileIconProvider>

namespace platform {

// Icons and type names for the file dialogs from a file's name and status
// alone. Qt's own provider reads a file's first bytes to tell its type, and on
// the window thread a read of /proc/kmsg, or of another file that never
// answers, stops the whole player.
class StatOnlyIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

}  // namespace platform
