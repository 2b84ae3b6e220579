#include "platform/qt/qt_file_chooser.h"

#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

#include "platform/qt/qt_paths.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/stat_only_icon_provider.h"
#include "platform/system/paths.h"
#include "platform/window/path_refusal.h"

namespace platform {
namespace {

QString hostForm(const std::u16string& name) {
  if (name.find(u'\\') == std::u16string::npos) return toQString(name);
  return QString::fromStdString(hostPath(name));
}

void setUpDialog(QFileDialog& dialog, const FileChooserRequest& request) {
  // Qt's own widgets everywhere, and the description without Qt's pattern list.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (!request.title.empty()) dialog.setWindowTitle(toQString(request.title));
  const QStringList filters = qtNameFilters(request.filters);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(toQString(request.defaultExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (!request.initialName.empty()) dialog.selectFile(hostForm(request.initialName));
}

// Qt's file dialogs read their history from Qt's settings file when they are
// made and write it back when they end. Not kept, the file goes under a path
// that can be neither read nor made, and the history passes from one dialog
// to the next in memory.
void pointQtSettings(bool kept) {
  QSettings::setPath(
      QSettings::NativeFormat, QSettings::UserScope,
      kept ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) : QStringLiteral("/dev/null"));
}

}  // namespace

QString qtPatterns(const std::u16string& patterns) {
  QStringList result;
  for (const QString& pattern : toQString(patterns).split(u';', Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (trimmed.isEmpty()) continue;
    result << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
  }
  return result.join(u' ');
}

QStringList qtNameFilters(const std::vector<FileFilter>& filters) {
  QStringList result;
  for (const FileFilter& filter : filters) {
    result << QStringLiteral("%1 (%2)").arg(toQString(filter.description), qtPatterns(filter.patterns));
  }
  return result;
}

PickedPath checkPickedPath(const QString& hostPath, std::size_t maxPathLength) {
  std::optional<std::u16string> path = programPathOf(hostPath);
  if (auto refusal = refusalFor(path, maxPathLength)) return {std::nullopt, std::move(*refusal)};
  return {std::move(path), {}};
}

std::optional<std::u16string> chooseFileWithQt(QtWindowSystem& system, const FileChooserRequest& request,
                                               QWidget* owner) {
  // Declared first, as the dialog keeps using it to its end. The dialog asks for
  // icons only once its loop runs, so the provider is in place before the first.
  StatOnlyIconProvider icons;
  pointQtSettings(system.fileDialogHistoryKept());
  QFileDialog dialog(owner);
  dialog.setIconProvider(&icons);
  if (!system.fileDialogState().isEmpty()) dialog.restoreState(system.fileDialogState());
  setUpDialog(dialog, request);
  for (;;) {
    system.announceWhenShown(dialog, ShownKind::FileDialog, 0, nullptr);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    system.fileDialogState() = dialog.saveState();
    const QStringList picked = dialog.selectedFiles();
    if (!accepted || picked.isEmpty()) return std::nullopt;
    const PickedPath checked = checkPickedPath(picked.first(), request.maxPathLength);
    if (checked.programPath) return checked.programPath;
    system.messageBox(checked.refusal, u"Loomtune");
  }
}

}  // namespace platform
