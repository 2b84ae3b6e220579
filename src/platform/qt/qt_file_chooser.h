#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/file_chooser_request.h"

class QWidget;

namespace platform {

class QtWindowSystem;

// Qt reads a filter's patterns from its bracketed tail, split on spaces:
// "*.mod;*.med" becomes "*.mod *.med", and "*.*" (every file on the handheld) "*".
QString qtPatterns(const std::u16string& patterns);
QStringList qtNameFilters(const std::vector<FileFilter>& filters);

// A path picked in Qt's file dialog, in the program's form, or the message
// that says why it cannot be handed out.
struct PickedPath {
  std::optional<std::u16string> programPath;
  std::u16string refusal;
};
PickedPath checkPickedPath(const QString& hostPath, std::size_t maxPathLength);

// Qt's own file dialog widgets, modal over owner. A refused path is explained
// in a message box and the dialog is shown again; cancel answers nothing.
std::optional<std::u16string> chooseFileWithQt(QtWindowSystem& system, const FileChooserRequest& request,
                                               QWidget* owner);

}  // namespace platform
