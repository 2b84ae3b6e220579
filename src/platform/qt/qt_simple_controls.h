#pragma once

#include <string>

#include "platform/qt/qt_control_peer.h"
#include "platform/window/resources.h"

class QLineEdit;
class QPushButton;

namespace platform {

class CellPicture;
class StaticTextLabel;

// Plain text, never rich text; see StaticTextLabel for wrapping and cut lines.
class QtStaticText : public QtControlPeer<ControlPeer> {
 public:
  QtStaticText(const ControlTemplate& control, QWidget* dialog);

 private:
  void showText(const std::u16string& text) override;
  StaticTextLabel* label_;
};

// A bitmap or icon at the size of its image; presses go through to the dialog.
class QtPicture : public QtControlPeer<ControlPeer> {
 public:
  QtPicture(const ControlTemplate& control, XpmImage image, QWidget* dialog, DialogEvents& events);
  void setCells(std::vector<PictureCell> cells) override;

 private:
  CellPicture* picture_;
};

class QtEditBox : public QtControlPeer<ControlPeer> {
 public:
  QtEditBox(const ControlTemplate& control, QWidget* dialog);
  std::u16string text() const override;

 private:
  void showText(const std::u16string& text) override;
  QLineEdit* edit_;
};

class QtPushButton : public QtControlPeer<ControlPeer> {
 public:
  QtPushButton(const ControlTemplate& control, QWidget* dialog, DialogEvents& events);
  QPushButton* button() const { return button_; }

 private:
  void showText(const std::u16string& text) override;
  QPushButton* button_;
};

}  // namespace platform
