#include "platform/qt/template_dialog.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace platform {
namespace {

constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;

unsigned mouseFlags(const QMouseEvent& event) {
  unsigned flags = 0;
  if (event.buttons() & Qt::LeftButton) flags |= MK_LBUTTON;
  if (event.modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (event.modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
  return flags;
}

Point clientPoint(const QMouseEvent& event) {
  const QPoint point = event.position().toPoint();
  return {point.x(), point.y()};
}

}  // namespace

TemplateDialog::TemplateDialog(DialogEvents& events, bool closeIsOk, QWidget* parent)
    : QDialog(parent), events_(events), closeIsOk_(closeIsOk) {}

void TemplateDialog::watchKeys(QWidget* control) { control->installEventFilter(this); }

void TemplateDialog::accept() { events_.okRequested(); }
void TemplateDialog::reject() { events_.cancelRequested(); }

bool TemplateDialog::handleDialogKey(int key) {
  // The keyboard's menu key, whichever control has the focus, as a right click on the dialog.
  if (key == Qt::Key_Menu) {
    const QWidget* focused = focusWidget();
    const QPoint at = focused ? focused->geometry().center() : QPoint();
    events_.contextMenuRequested({at.x(), at.y()});
    return true;
  }
  if (key == Qt::Key_Escape) {
    events_.cancelRequested();
    return true;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
    focused->click();
  } else if (defaultButton_ && defaultButton_->isEnabled()) {
    defaultButton_->click();
  } else {
    events_.okRequested();
  }
  return true;
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
  if (handleDialogKey(event->key())) {
    event->accept();
  } else {
    QDialog::keyPressEvent(event);
  }
}

bool TemplateDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && handleDialogKey(static_cast<QKeyEvent*>(event)->key())) return true;
  return QDialog::eventFilter(watched, event);
}

void TemplateDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  events_.mousePressed(mouseFlags(*event), clientPoint(*event));
}

void TemplateDialog::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TemplateDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  events_.mouseReleased(mouseFlags(*event), clientPoint(*event));
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
  // Closing never ends the dialog by itself; the handler may end it, which hides it.
  event->ignore();
  if (closeIsOk_) {
    events_.okRequested();
  } else {
    events_.cancelRequested();
  }
}

// The right button and the menu key, on the dialog or on a control that has no menu of its own.
void TemplateDialog::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  events_.contextMenuRequested({event->pos().x(), event->pos().y()});
}

}  // namespace platform
