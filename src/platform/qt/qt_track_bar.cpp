#include "platform/qt/qt_track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "platform/qt/qt_text.h"

namespace platform {
namespace {

QAbstractSlider::SliderAction actionForKey(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down:
      return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp:
      return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
      return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
      return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
      return QAbstractSlider::SliderToMaximum;
    default:
      return QAbstractSlider::SliderNoAction;
  }
}

int defaultPageSize(int minimum, int maximum) { return std::max(1, (maximum - minimum) / 5); }

}  // namespace

TrackBarSlider::TrackBarSlider(QWidget* parent, Notify notify) : QSlider(Qt::Horizontal, parent), notify_(notify) {
  setTickPosition(QSlider::NoTicks);
  setTracking(true);
  setSingleStep(1);
  setAttribute(Qt::WA_NoMousePropagation);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { actionDone(action); });
  connect(this, &QAbstractSlider::sliderReleased, this, [this] {
    notify_(TB_THUMBPOSITION);
    notify_(TB_ENDTRACK);
  });
}

bool TrackBarSlider::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip || !toolTipSource_) return QSlider::event(event);
  const QString text = toQString(toolTipSource_());
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
  }
  return true;
}

// Styles draw focus only after keyboard navigation, but the keys move the track
// bar as soon as it has the focus, also when that came from the program or a tap.
void TrackBarSlider::initStyleOption(QStyleOptionSlider* option) const {
  QSlider::initStyleOption(option);
  if (option->state & QStyle::State_HasFocus) option->state |= QStyle::State_KeyboardFocusChange;
}

void TrackBarSlider::actionDone(int action) {
  // Qt triggers an action before it sets the value; the program reads the
  // position in its handler, so the value goes in first.
  setValue(sliderPosition());
  switch (action) {
    case SliderSingleStepAdd:
      notify_(TB_LINEDOWN);
      break;
    case SliderSingleStepSub:
      notify_(TB_LINEUP);
      break;
    case SliderPageStepAdd:
      notify_(TB_PAGEDOWN);
      break;
    case SliderPageStepSub:
      notify_(TB_PAGEUP);
      break;
    case SliderToMinimum:
      notify_(TB_TOP);
      break;
    case SliderToMaximum:
      notify_(TB_BOTTOM);
      break;
    case SliderMove:
      notify_(wheeling_ ? TB_THUMBPOSITION : TB_THUMBTRACK);
      break;
    default:
      break;
  }
}

void TrackBarSlider::keyPressEvent(QKeyEvent* event) {
  const SliderAction action = actionForKey(event->key());
  if (action == SliderNoAction) {
    QSlider::keyPressEvent(event);
    return;
  }
  triggerAction(action);
  event->accept();
}

void TrackBarSlider::keyReleaseEvent(QKeyEvent* event) {
  if (actionForKey(event->key()) == SliderNoAction) {
    QSlider::keyReleaseEvent(event);
    return;
  }
  if (!event->isAutoRepeat()) notify_(TB_ENDTRACK);
  event->accept();
}

void TrackBarSlider::mouseReleaseEvent(QMouseEvent* event) {
  const bool paging = repeatAction() != SliderNoAction;
  QSlider::mouseReleaseEvent(event);
  if (paging) notify_(TB_ENDTRACK);
  event->accept();
}

void TrackBarSlider::wheelEvent(QWheelEvent* event) {
  wheeling_ = true;
  QSlider::wheelEvent(event);
  wheeling_ = false;
}

QtTrackBar::QtTrackBar(const ControlTemplate& control, QWidget* dialog, DialogEvents& events)
    : QtControlPeer(control,
                    new TrackBarSlider(dialog, [this, &events, id = control.id](
                                                   unsigned code) { events.horizontalScroll(id, code, position()); })),
      slider_(static_cast<TrackBarSlider*>(widget())) {
  setRange(0, 100);
}

void QtTrackBar::setRange(int minimum, int maximum) {
  const QSignalBlocker quiet(slider_);
  slider_->setRange(minimum, maximum);
  if (!pageSizeSet_) slider_->setPageStep(defaultPageSize(minimum, maximum));
}

int QtTrackBar::minimum() const { return slider_->minimum(); }
int QtTrackBar::maximum() const { return slider_->maximum(); }
int QtTrackBar::position() const { return slider_->value(); }

void QtTrackBar::setPosition(int position) {
  const QSignalBlocker quiet(slider_);
  slider_->setValue(position);
}

void QtTrackBar::setPageSize(int size) {
  pageSizeSet_ = true;
  slider_->setPageStep(size);
}

int QtTrackBar::pageSize() const { return slider_->pageStep(); }

void QtTrackBar::setToolTipSource(std::function<std::u16string()> source) {
  slider_->setToolTipSource(std::move(source));
}

}  // namespace platform
