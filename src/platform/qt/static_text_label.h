#pragma once

#include <QLabel>
#include <QString>

namespace platform {

// A static text's plain text. One paragraph wraps at words; a text of several
// lines keeps each line on its own, cut at the box's width with "…", so that no
// line pushes the ones after it out of the box. When a line is cut, the whole
// text is the box's tooltip.
class StaticTextLabel : public QLabel {
 public:
  explicit StaticTextLabel(QWidget* parent);
  void showText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layOut();
  int lineWidth() const;

  QString text_;
};

}  // namespace platform
