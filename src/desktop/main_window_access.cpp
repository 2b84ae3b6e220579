#include "desktop/main_window_access.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "platform/qt/qt_dialog_peer.h"

namespace desktop {
namespace {

QWidget* widgetOf(CMainDlg& window) {
  auto* peer = dynamic_cast<platform::QtDialogPeer*>(window.peer());
  return peer ? &peer->dialog() : nullptr;
}

void bringToFront(QWidget& widget) {
  widget.raise();
  widget.activateWindow();
}

}  // namespace

void runOnMainWindow(CMainApp& app, std::function<void(CMainDlg&)> action) {
  QTimer::singleShot(0, qApp, [&app, action = std::move(action)] {
    if (app.m_pMainWnd && app.m_pMainWnd->isOpen()) action(*app.m_pMainWnd);
  });
}

void raiseMainWindow(CMainDlg& window) {
  if (QWidget* main = widgetOf(window)) bringToFront(*main);
  QWidget* top = QApplication::activeModalWidget();
  if (top && top != widgetOf(window)) bringToFront(*top);
}

QDialog* dialogHoldingStarts(CMainDlg& window) {
  QWidget* top = QApplication::activeModalWidget();
  if (!window.StartsHeld() || top == widgetOf(window)) return nullptr;
  return qobject_cast<QDialog*>(top);
}

void cancelDialogsOver(CMainDlg& window) {
  const QWidget* main = widgetOf(window);
  QList<QPointer<QDialog>> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && dialog != main && dialog->isVisible() && dialog->isModal()) open << dialog;
  }
  // Cancelling one may end another with it.
  for (const QPointer<QDialog>& dialog : open) {
    if (dialog && dialog->isVisible()) dialog->reject();
  }
}

}  // namespace desktop
