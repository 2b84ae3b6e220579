#pragma once

#include <QDialog>

#include "platform/window/backend.h"

class QPushButton;

namespace platform {

// The QDialog of a template dialog. It routes what the user does to the
// program's handlers: Enter, Escape, the close button, accept()/reject() and
// left-button presses on the dialog itself (pictures and static texts let
// presses through). Only finish() ends it.
class TemplateDialog : public QDialog {
 public:
  // closeIsOk: the window manager's close button does OK handling (the
  // caption's OK button of the main window) instead of cancel handling.
  TemplateDialog(DialogEvents& events, bool closeIsOk, QWidget* parent);

  void setDefaultButton(QPushButton* button) { defaultButton_ = button; }
  // Return, Enter and Escape on the control reach the dialog's handling first.
  void watchKeys(QWidget* control);
  void finish(int result) { done(result); }

  void accept() override;
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool handleDialogKey(int key);

  DialogEvents& events_;
  bool closeIsOk_;
  QPushButton* defaultButton_ = nullptr;
};

}  // namespace platform
