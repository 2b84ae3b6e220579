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

int qtKeyOf(std::uint16_t key) {
  switch (key) {
    case VK_UP:
      return Qt::Key_Up;
    case VK_DOWN:
      return Qt::Key_Down;
    case VK_INSERT:
      return Qt::Key_Insert;
    case VK_DELETE:
      return Qt::Key_Delete;
    default:
      return key;  // letters and digits: Qt's keys are their ASCII codes too
  }
}

QKeySequence keySequenceOf(const Accelerator& accelerator) {
  Qt::KeyboardModifiers modifiers;
  if (accelerator.modifiers & FSHIFT) modifiers |= Qt::ShiftModifier;
  if (accelerator.modifiers & FCONTROL) modifiers |= Qt::ControlModifier;
  if (accelerator.modifiers & FALT) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(qtKeyOf(accelerator.key))));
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
  if (const QIcon* pictures = system_.iconPictures(iconId)) {
    dialog_->setWindowIcon(*pictures);
    return;
  }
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

void QtDialogPeer::setAccelerators(const std::vector<Accelerator>& table) {
  for (QShortcut* shortcut : shortcuts_) delete shortcut;
  shortcuts_.clear();
  for (const Accelerator& accelerator : table) {
    auto* shortcut = new QShortcut(keySequenceOf(accelerator), dialog_.get());
    shortcut->setContext(Qt::WindowShortcut);
    const int command = accelerator.command;
    QObject::connect(shortcut, &QShortcut::activated, dialog_.get(), [this, command] {
      if (!ended_) events_.acceleratorPressed(command);
    });
    shortcuts_.push_back(shortcut);
  }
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
