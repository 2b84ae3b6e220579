#include "platform/qt/static_text_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>

namespace platform {

StaticTextLabel::StaticTextLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void StaticTextLabel::showText(const QString& text) {
  text_ = text;
  layOut();
}

void StaticTextLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  layOut();
}

void StaticTextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) layOut();
}

// QLabel's documented indent: half an "x" inside a frame unless one is set.
int StaticTextLabel::lineWidth() const {
  const int shownIndent = indent() >= 0 ? indent() : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 : 0);
  return contentsRect().width() - 2 * margin() - shownIndent;
}

void StaticTextLabel::layOut() {
  const QStringList lines = text_.split(u'\n');
  if (lines.size() < 2) {
    setWordWrap(true);
    setText(text_);
    setToolTip(QString());
    return;
  }
  setWordWrap(false);
  QStringList shown;
  for (const QString& line : lines) shown << fontMetrics().elidedText(line, Qt::ElideRight, lineWidth());
  setText(shown.join(u'\n'));
  setToolTip(shown == lines ? QString() : text_);
}

}  // namespace platform
