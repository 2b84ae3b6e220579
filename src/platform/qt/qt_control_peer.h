#pragma once

#include <QWidget>
#include <string>

#include "platform/qt/qt_text.h"
#include "platform/window/backend.h"

namespace platform {

// What every control peer shares: its id and kind, the text the program gave
// it, and the widget that shows it, a child of the dialog's client area.
template <typename Interface>
class QtControlPeer : public Interface {
 public:
  QtControlPeer(const ControlTemplate& control, QWidget* widget)
      : id_(control.id), kind_(control.kind), text_(control.text), widget_(widget) {}

  int id() const override { return id_; }
  ControlKind kind() const override { return kind_; }
  void setText(const std::u16string& text) override {
    text_ = text;
    showText(text);
  }
  std::u16string text() const override { return text_; }
  Rect rect() const override {
    const QRect area = widget_->geometry();
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  }
  void setFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
  // The dialog's focus control, also while the dialog is not the active window.
  bool hasFocus() const override { return widget_->window()->focusWidget() == widget_; }
  bool isEnabled() const override { return widget_->isEnabled(); }
  void setAccessibleName(const std::u16string& name) override { widget_->setAccessibleName(toQString(name)); }
  void setCells(std::vector<PictureCell>) override {}

  QWidget* widget() const { return widget_; }

 protected:
  virtual void showText(const std::u16string&) {}

 private:
  int id_;
  ControlKind kind_;
  std::u16string text_;
  QWidget* widget_;
};

}  // namespace platform
