#pragma once

#include <QByteArray>
#include <QIcon>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/backend.h"

class QDialog;
class QWidget;

// The window backend of the real program: Qt 6 widgets. A QApplication must
// exist before a QtWindowSystem is made and as long as it is in use.
namespace platform {

enum class ShownKind {
  TemplateDialog,  // a dialog built from a template by createDialog
  MessageBox,      // messageBox(): a QMessageBox
  FileDialog,      // chooseFile(): a QFileDialog (each time it is shown again after a refused path, too)
};

// What the shown hook is told about a dialog whose modal loop has just started.
struct ShownDialog {
  ShownKind kind;
  QDialog& dialog;             // the QMessageBox or QFileDialog itself for those kinds
  int templateId = 0;          // the template's id; 0 for message boxes and file dialogs
  DialogPeer* peer = nullptr;  // the template dialog's peer; nullptr for the other kinds
};

class QtWindowSystem : public WindowSystem {
 public:
  using ShownHook = std::function<void(const ShownDialog&)>;

  explicit QtWindowSystem(ResourceTable resources);
  ~QtWindowSystem() override;

  std::unique_ptr<DialogPeer> createDialog(const DialogTemplate& dialogTemplate, DialogEvents& events,
                                           DialogPeer* parent) override;
  int messageBox(const std::u16string& text, const std::u16string& caption) override;
  std::optional<std::u16string> chooseFile(const FileChooserRequest& request) override;
  int popupMenu(const std::vector<MenuItem>& items) override;
  std::uint32_t milliseconds() override;
  void post(std::function<void()> task) override;

  // Test hooks for driving real dialogs. Each time a template dialog, message
  // box or file dialog has been shown and its modal loop runs, the hook is
  // called from inside that loop, so it can act as a user would (QTest mouse
  // and key events on the dialog or on controlWidget(), or QFileDialog calls)
  // and check what is shown. The hook returns to let the loop run on; the
  // dialog stays open until something in it ends it, so a hook that merely
  // looks must also end the dialog (for example a key click on Escape).
  //
  //   system.onNextShown([](const platform::ShownDialog& shown) {
  //     QTest::keyClick(&shown.dialog, Qt::Key_Escape);
  //   });
  //
  // onNextShown queues one-time actions: each shown dialog takes the next
  // queued action, in order; when none is queued the hook of setShownHook
  // runs, if any. Dialogs opened by a hook's actions are handled the same way
  // (the hook runs again for them, nested). Hooks may queue further actions.
  void setShownHook(ShownHook hook);
  void onNextShown(ShownHook action);
  std::size_t queuedShownActions() const { return queuedActions_.size(); }

  // The widget of a template dialog's control, nullptr when there is none
  // (for IDC_STATIC, the first such control).
  static QWidget* controlWidget(QDialog& dialog, int controlId);

  // Used by the backend's own dialogs: arranges for the hook to run once the
  // modal loop of dialog has started.
  void announceWhenShown(QDialog& dialog, ShownKind kind, int templateId, DialogPeer* peer);

  // Whether the file dialogs' history (the folders they showed last, their
  // view) is kept across runs, in Qt's own settings file; asked as each file
  // dialog opens. Unset or false, the history lives in memory for this run.
  void setFileDialogHistoryKept(std::function<bool()> kept) { fileDialogHistoryKept_ = std::move(kept); }
  bool fileDialogHistoryKept() const { return fileDialogHistoryKept_ && fileDialogHistoryKept_(); }
  // The last file dialog's state, for the next one of this run.
  QByteArray& fileDialogState() { return fileDialogState_; }

  // Pictures drawn for the desktop, at the sizes its docks and switchers ask
  // for, that a window's icon takes instead of the resource's own images.
  void setIconPictures(int iconId, QIcon pictures);
  const QIcon* iconPictures(int iconId) const;

 private:
  std::map<int, QIcon> iconPictures_;
  std::function<bool()> fileDialogHistoryKept_;
  QByteArray fileDialogState_;
  std::chrono::steady_clock::time_point start_;
  ShownHook shownHook_;
  std::deque<ShownHook> queuedActions_;
};

}  // namespace platform
