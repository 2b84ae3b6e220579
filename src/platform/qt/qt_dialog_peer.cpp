#include "platform/qt/qt_dialog_peer.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "platform/qt/qt_control_factory.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window_system.h"
#include "platform/window/window_styles.h"

namespace platform {
namespace {

// The handheld's shortest timer period.
constexpr unsigned shortestTimerPeriodMs = 10;
constexpr unsigned longestTimerPeriodMs = 0x7FFFFFFF;

Qt::WindowFlags windowFlags(const DialogTemplate& dialogTemplate) {
  const Qt::WindowFlags type = (dialogTemplate.extendedStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
  return type | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

}  // namespace

QtDialogPeer::QtDialogPeer(QtWindowSystem& system, const DialogTemplate& dialogTemplate, DialogEvents& events,
                           QWidget* parent)
    : system_(system),
      templateId_(dialogTemplate.id),
      events_(events),
      dialog_(
          std::make_unique<TemplateDialog>(events, (dialogTemplate.extendedStyle & WS_EX_CAPTIONOKBTN) != 0, parent)) {
  dialog_->setWindowFlags(windowFlags(dialogTemplate));
  dialog_->setWindowTitle(toQString(dialogTemplate.caption));
  dialog_->setFixedSize(dialogUnitsToPixelsX(dialogTemplate.width), dialogUnitsToPixelsY(dialogTemplate.height));
  if (dialogTemplate.fontPoints > 0) {
    QFont font = dialog_->font();
    font.setPointSize(dialogTemplate.fontPoints);
    dialog_->setFont(font);
  }
  buildControls(dialogTemplate);
}

QtDialogPeer::~QtDialogPeer() = default;

void QtDialogPeer::buildControls(const DialogTemplate& dialogTemplate) {
  for (const ControlTemplate& control : dialogTemplate.controls) {
    BuiltControl built = buildControl(control, system_.resources(), *dialog_, events_);
    controlsById_.emplace(control.id, built.peer.get());
    if (control.style & WS_TABSTOP) tabStops_.push_back(built.widget);
    controls_.push_back(std::move(built.peer));
  }
}

QWidget* QtDialogPeer::firstTabStop() const {
  const auto found = std::find_if(tabStops_.begin(), tabStops_.end(), [](QWidget* w) { return w->isEnabled(); });
  return found == tabStops_.end() ? nullptr : *found;
}

int QtDialogPeer::runModal() {
  const bool focusFirst = events_.initialise();
  if (ended_) return result_;
  if (QWidget* first = firstTabStop(); focusFirst && first) first->setFocus(Qt::TabFocusReason);
  system_.announceWhenShown(*dialog_, ShownKind::TemplateDialog, templateId_, this);
  const int result = dialog_->exec();
  stopTimers();
  return ended_ ? result_ : result;
}

void QtDialogPeer::end(int result) {
  ended_ = true;
  result_ = result;
  // A hidden dialog's timers would go on ticking.
  stopTimers();
  dialog_->finish(result);
}

void QtDialogPeer::setCaption(const std::u16string& caption) { dialog_->setWindowTitle(toQString(caption)); }

std::u16string QtDialogPeer::caption() const { return toU16String(dialog_->windowTitle()); }

ControlPeer* QtDialogPeer::control(int id) {
  const auto found = controlsById_.find(id);
  return found == controlsById_.end() ? nullptr : found->second;
}

void QtDialogPeer::centre() {
  QScreen* screen = dialog_->screen() ? dialog_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = dialog_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  dialog_->move(frame.topLeft());
}

void QtDialogPeer::setIcon(int iconId, IconSize) {
  // One icon carries every size; the window system picks the big and the small one from it.
  const std::vector<XpmImage>* images = system_.resources().icon(iconId);
  if (!images) return;
  QIcon icon;
  for (XpmImage image : *images) icon.addPixmap(QPixmap(image));
  dialog_->setWindowIcon(icon);
}

void QtDialogPeer::setTimer(std::uintptr_t id, unsigned periodMs, std::function<void()> tick) {
  if (ended_) return;
  Timer& entry = timers_[id];
  if (!entry.timer) {
    entry.timer = std::make_unique<QTimer>();
    entry.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(entry.timer.get(), &QTimer::timeout, entry.timer.get(), [this, id] {
      const auto running = timers_[id].tick;
      if (running) (*running)();
    });
  }
  entry.tick = std::make_shared<std::function<void()>>(std::move(tick));
  entry.timer->start(static_cast<int>(std::clamp(periodMs, shortestTimerPeriodMs, longestTimerPeriodMs)));
}

void QtDialogPeer::killTimer(std::uintptr_t id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  found->second.timer->stop();
  found->second.tick.reset();
}

bool QtDialogPeer::isTimerRunning(std::uintptr_t id) const {
  const auto found = timers_.find(id);
  return found != timers_.end() && found->second.timer->isActive();
}

void QtDialogPeer::stopTimers() {
  for (auto& [id, entry] : timers_) {
    entry.timer->stop();
    entry.tick.reset();
  }
}

}  // namespace platform
