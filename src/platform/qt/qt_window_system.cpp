#include "platform/qt/qt_window_system.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "platform/qt/cell_accessibility.h"
#include "platform/qt/qt_control_factory.h"
#include "platform/qt/qt_dialog_peer.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_text.h"

namespace platform {

QtWindowSystem::QtWindowSystem(ResourceTable resources)
    : WindowSystem(std::move(resources)), start_(std::chrono::steady_clock::now()) {
  installCellAccessibility();
}

QtWindowSystem::~QtWindowSystem() = default;

std::unique_ptr<DialogPeer> QtWindowSystem::createDialog(const DialogTemplate& dialogTemplate, DialogEvents& events,
                                                         DialogPeer* parent) {
  auto* parentPeer = dynamic_cast<QtDialogPeer*>(parent);
  // Without a parent the window open on top owns the dialog, as the handheld's framework did.
  QWidget* parentWidget = parentPeer ? &parentPeer->dialog() : QApplication::activeModalWidget();
  return std::make_unique<QtDialogPeer>(*this, dialogTemplate, events, parentWidget);
}

int QtWindowSystem::messageBox(const std::u16string& text, const std::u16string& caption) {
  QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(text), QMessageBox::Ok,
                  QApplication::activeModalWidget());
  box.setTextFormat(Qt::PlainText);
  announceWhenShown(box, ShownKind::MessageBox, 0, nullptr);
  box.exec();
  return IDOK;
}

std::optional<std::u16string> QtWindowSystem::chooseFile(const FileChooserRequest& request) {
  auto* owner = dynamic_cast<QtDialogPeer*>(request.owner);
  return chooseFileWithQt(*this, request, owner ? &owner->dialog() : QApplication::activeModalWidget());
}

int QtWindowSystem::popupMenu(const std::vector<MenuItem>& items) {
  QMenu menu(QApplication::activeModalWidget());
  for (const MenuItem& item : items) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    // Qt's menus show what follows a tab as the item's shortcut.
    QAction* action = menu.addAction(toQString(item.shortcut.empty() ? item.text : item.text + u'\t' + item.shortcut));
    action->setData(item.id);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
  }
  const QAction* picked = menu.exec(QCursor::pos());
  return picked ? picked->data().toInt() : 0;
}

std::uint32_t QtWindowSystem::milliseconds() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  return static_cast<std::uint32_t>(elapsed.count());
}

// A queued call to the application object runs in whichever event loop the
// window thread runs next, the nested loops of dialogs included.
void QtWindowSystem::post(std::function<void()> task) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void QtWindowSystem::setShownHook(ShownHook hook) { shownHook_ = std::move(hook); }

void QtWindowSystem::onNextShown(ShownHook action) { queuedActions_.push_back(std::move(action)); }

QWidget* QtWindowSystem::controlWidget(QDialog& dialog, int controlId) {
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QVariant id = child->property(controlIdProperty);
    if (id.isValid() && id.toInt() == controlId) return child;
  }
  return nullptr;
}

void QtWindowSystem::announceWhenShown(QDialog& dialog, ShownKind kind, int templateId, DialogPeer* peer) {
  if (!shownHook_ && queuedActions_.empty()) return;
  // A zero timer runs once the dialog's own loop is running.
  QTimer::singleShot(0, &dialog, [this, &dialog, kind, templateId, peer] {
    if (!dialog.isVisible()) return;
    ShownHook action = shownHook_;
    if (!queuedActions_.empty()) {
      action = std::move(queuedActions_.front());
      queuedActions_.pop_front();
    }
    if (action) action(ShownDialog{kind, dialog, templateId, peer});
  });
}

void QtWindowSystem::setIconPictures(int iconId, QIcon pictures) { iconPictures_[iconId] = std::move(pictures); }

const QIcon* QtWindowSystem::iconPictures(int iconId) const {
  const auto found = iconPictures_.find(iconId);
  return found == iconPictures_.end() ? nullptr : &found->second;
}

}  // namespace platform
