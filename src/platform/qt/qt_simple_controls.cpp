#include "platform/qt/qt_simple_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <utility>

#include "platform/qt/cell_picture.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/static_text_label.h"
#include "platform/window/window_styles.h"

namespace platform {
namespace {

QString shownText(const std::u16string& text) {
  QString shown = toQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// A label ignores presses, so that they go on to the dialog; it still takes
// the pointer, so that its tooltip can show.
template <typename Label, typename... Arguments>
Label* makeLabel(const ControlTemplate& control, QWidget* dialog, Arguments&&... arguments) {
  auto* label = new Label(dialog, std::forward<Arguments>(arguments)...);
  if (control.extendedStyle & WS_EX_STATICEDGE) label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  return label;
}

}  // namespace

QtStaticText::QtStaticText(const ControlTemplate& control, QWidget* dialog)
    : QtControlPeer(control, makeLabel<StaticTextLabel>(control, dialog)),
      label_(static_cast<StaticTextLabel*>(widget())) {
  const bool centred = (control.style & 0x1F) == SS_CENTER;
  label_->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  showText(control.text);
}

void QtStaticText::showText(const std::u16string& text) { label_->showText(shownText(text)); }

QtPicture::QtPicture(const ControlTemplate& control, XpmImage image, QWidget* dialog, DialogEvents& events)
    : QtControlPeer(control, makeLabel<CellPicture>(control, dialog, events, control.id)),
      picture_(static_cast<CellPicture*>(widget())) {
  if (image) picture_->setPixmap(QPixmap(image));
}

void QtPicture::setCells(std::vector<PictureCell> cells) { picture_->setCells(std::move(cells)); }

QtEditBox::QtEditBox(const ControlTemplate& control, QWidget* dialog)
    : QtControlPeer(control, new QLineEdit(dialog)), edit_(static_cast<QLineEdit*>(widget())) {
  edit_->setFrame((control.style & WS_BORDER) || (control.extendedStyle & WS_EX_CLIENTEDGE));
  showText(control.text);
}

std::u16string QtEditBox::text() const { return toU16String(edit_->text()); }

void QtEditBox::showText(const std::u16string& text) { edit_->setText(toQString(text)); }

QtPushButton::QtPushButton(const ControlTemplate& control, QWidget* dialog, DialogEvents& events)
    : QtControlPeer(control, new QPushButton(dialog)), button_(static_cast<QPushButton*>(widget())) {
  // Qt would make every button default in turn; only the template's default button is.
  button_->setAutoDefault(false);
  button_->setDefault((control.style & 0xF) == BS_DEFPUSHBUTTON);
  QObject::connect(button_, &QPushButton::clicked, button_, [&events, id = control.id] { events.buttonClicked(id); });
  showText(control.text);
}

void QtPushButton::showText(const std::u16string& text) { button_->setText(toQString(text)); }

}  // namespace platform
