/*
 * Runs a dialog in memory from its template and turns simulated user actions into DialogEvents
 * calls. The constructor builds the control peers; runModal registers the dialog with the window
 * system, lets the events object initialise it, then hands it to the system's script, through
 * which the test presses, clicks and types. Hit tests and the default button search read the
 * template, while focus, selection and positions are kept in the peers and focusedId_. Once end
 * has run, user actions do nothing. The system drives timers through nextDue and fireDueTimers.
 */
#include <algorithm>

#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_window_system.h"
#include "platform/window/window_styles.h"

namespace platform {
namespace {

// As on the handheld, shorter periods are raised to the system's minimum.
constexpr unsigned minimumTimerPeriodMs = 10;

// Tells press and release whether the control keeps the mouse or the dialog gets the event.
bool takesMouse(ControlKind kind) {
  return kind == ControlKind::ListBox || kind == ControlKind::TrackBar || kind == ControlKind::EditBox ||
         kind == ControlKind::PushButton;
}

bool isEnabled(const ControlTemplate& control) { return (control.style & WS_DISABLED) == 0; }

bool isDefaultButton(const ControlTemplate& control) {
  // Only the low four bits hold the button type, so other style bits such as WS_TABSTOP must be
  // masked off before comparing.
  return control.kind == ControlKind::PushButton && (control.style & 0x0F) == BS_DEFPUSHBUTTON;
}

}  // namespace

HeadlessDialog::HeadlessDialog(HeadlessWindowSystem& system, const DialogTemplate& dialogTemplate, DialogEvents& events,
                               DialogPeer* parent)
    : system_(system), template_(dialogTemplate), events_(events), parent_(parent), caption_(dialogTemplate.caption) {
  // With two controls of the same id, emplace keeps the first: control() returns that one, while
  // the later one still counts in hit tests, which walk the template.
  for (const ControlTemplate& control : template_.controls) controls_.emplace(control.id, makeControl(control));
}

// runModal has normally removed the pointer already, and erasing again changes nothing; this
// covers a runModal left by an exception, so the system keeps no pointer to a destroyed dialog.
HeadlessDialog::~HeadlessDialog() { std::erase(system_.openDialogs_, this); }

std::unique_ptr<ControlPeer> HeadlessDialog::makeControl(const ControlTemplate& control) {
  const Rect rect = controlRect(control);
  int& focus = focusedId_;
  switch (control.kind) {
    case ControlKind::ListBox:
      return std::make_unique<HeadlessListBox>(control, rect, isEnabled(control), focus);
    case ControlKind::TrackBar:
      return std::make_unique<HeadlessTrackBar>(control, rect, isEnabled(control), focus);
    default:
      return std::make_unique<HeadlessControl>(control, rect, isEnabled(control), focus);
  }
}

Rect HeadlessDialog::controlRect(const ControlTemplate& control) const {
  const int left = dialogUnitsToPixelsX(control.x);
  const int top = dialogUnitsToPixelsY(control.y);
  XpmImage image = nullptr;
  if (control.kind == ControlKind::Picture) {
    image = system_.resources().bitmap(control.resourceId);
  } else if (control.kind == ControlKind::Icon) {
    const auto* sizes = system_.resources().icon(control.resourceId);
    if (sizes && !sizes->empty()) image = sizes->front();
  }
  const ImageSize size = xpmSize(image);
  // An image sets the size in pixels and the template's width and height are ignored; without a
  // positive size on both axes the dialog units below apply.
  if (size.width > 0 && size.height > 0) return {left, top, left + size.width, top + size.height};
  return {left, top, left + dialogUnitsToPixelsX(control.width), top + dialogUnitsToPixelsY(control.height)};
}

int HeadlessDialog::runModal() {
  // Registered before initialise, so timers set there can already fire if it opens a message box
  // that moves the clock.
  system_.openDialogs_.push_back(this);
  system_.dialogsShown.push_back(template_.id);
  // When initialise returns false the focus stays as it left it; true moves it to the first
  // enabled tab stop.
  if (events_.initialise() && !ended_) {
    if (const ControlTemplate* first = firstTabStop()) control(first->id)->setFocus();
  }
  // A dialog ended during initialise takes no script, which stays queued for the next dialog.
  if (!ended_) system_.runDialogScript(*this);
  std::erase(system_.openDialogs_, this);
  return result_;
}

void HeadlessDialog::end(int result) {
  ended_ = true;
  result_ = result;
  // This may happen inside a tick: fireDueTimers then runs a copy of the function and searches the
  // map again afterwards.
  timers_.clear();
}

void HeadlessDialog::setCaption(const std::u16string& caption) { caption_ = caption; }

std::u16string HeadlessDialog::caption() const { return caption_; }

ControlPeer* HeadlessDialog::control(int id) {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second.get();
}

void HeadlessDialog::centre() { centred_ = true; }

void HeadlessDialog::setIcon(int iconId, IconSize size) { (size == IconSize::Big ? bigIcon_ : smallIcon_) = iconId; }

std::optional<int> HeadlessDialog::icon(IconSize size) const { return size == IconSize::Big ? bigIcon_ : smallIcon_; }

void HeadlessDialog::setTimer(std::uintptr_t id, unsigned periodMs, std::function<void()> tick) {
  // An ended dialog's window is about to go, and its timers with it.
  if (ended_) return;
  const unsigned period = std::max(periodMs, minimumTimerPeriodMs);
  // Setting an id that is already running replaces its timer and restarts the count. Asking for 3
  // ms at clock 100 gives a period of 10 and a first tick at 110.
  timers_[id] = Timer{period, system_.now_ + period, std::move(tick)};
}

void HeadlessDialog::killTimer(std::uintptr_t id) { timers_.erase(id); }

bool HeadlessDialog::timerRunning(std::uintptr_t id) const { return timers_.contains(id); }

unsigned HeadlessDialog::timerPeriod(std::uintptr_t id) const {
  const auto found = timers_.find(id);
  return found == timers_.end() ? 0 : found->second.periodMs;
}

std::optional<std::uint64_t> HeadlessDialog::nextDue() const {
  std::optional<std::uint64_t> next;
  for (const auto& [id, timer] : timers_) {
    // The strict comparison leaves a tie with the lowest timer id, as min_element does in
    // fireDueTimers.
    if (!next || timer.dueAt < *next) next = timer.dueAt;
  }
  return next;
}

void HeadlessDialog::fireDueTimers(std::uint64_t now) {
  for (;;) {
    // Searched anew each round, because the last tick may have added, removed or cleared timers
    // and left an iterator dangling.
    auto due = std::min_element(timers_.begin(), timers_.end(),
                                [](const auto& a, const auto& b) { return a.second.dueAt < b.second.dueAt; });
    if (due == timers_.end() || due->second.dueAt > now) return;
    // Moved on before the tick runs, so a nested advance inside it does not fire the same due time
    // twice. Counting from dueAt rather than now avoids drift and makes up missed ticks: due at 10
    // with period 10 and now at 35, it fires three times and is next due at 40.
    due->second.dueAt += due->second.periodMs;
    // The tick may set, kill or end its own timer: it runs from a copy.
    const std::function<void()> tick = due->second.tick;
    tick();
  }
}

int HeadlessDialog::focusedControlId() const { return focusedId_; }

Rect HeadlessDialog::clientRect() const {
  return {0, 0, dialogUnitsToPixelsX(template_.width), dialogUnitsToPixelsY(template_.height)};
}

const ControlTemplate* HeadlessDialog::firstTabStop() const {
  for (const ControlTemplate& control : template_.controls) {
    if ((control.style & WS_TABSTOP) && isEnabled(control)) return &control;
  }
  return nullptr;
}

const ControlTemplate* HeadlessDialog::controlAt(Point client) const {
  for (const ControlTemplate& control : template_.controls) {
    // Where controls overlap, the first in template order wins. Disabled controls are found too,
    // so press can swallow the event for them.
    if (controlRect(control).contains(client)) return &control;
  }
  return nullptr;
}

const ControlTemplate* HeadlessDialog::defaultButton() const {
  for (const ControlTemplate& control : template_.controls) {
    if (isDefaultButton(control) && isEnabled(control)) return &control;
  }
  return nullptr;
}

// Presses on pictures and texts reach the dialog; the other controls keep
// theirs, and a push button is clicked when the release lands on it too.
void HeadlessDialog::press(Point client) {
  if (ended_) return;
  const ControlTemplate* hit = controlAt(client);
  if (!hit || !takesMouse(hit->kind)) {
    events_.mousePressed(MK_LBUTTON, client);
    return;
  }
  if (!isEnabled(*hit)) return;
  control(hit->id)->setFocus();
  // Nothing is clicked yet: release compares this id with the control under the pointer.
  if (hit->kind == ControlKind::PushButton) pressedButtonId_ = hit->id;
}

void HeadlessDialog::release(Point client) {
  if (ended_) return;
  const ControlTemplate* hit = controlAt(client);
  if (pressedButtonId_) {
    const int pressed = *pressedButtonId_;
    // Reset before the event goes out, so a handler that leads to further mouse actions starts
    // with no button held.
    pressedButtonId_.reset();
    if (hit && hit->id == pressed) events_.buttonClicked(pressed);
    // A release away from the pressed button is dropped, and the dialog gets no mouseReleased for
    // it.
    return;
  }
  if (!hit || !takesMouse(hit->kind)) events_.mouseReleased(MK_LBUTTON, client);
}

void HeadlessDialog::click(Point client) {
  press(client);
  release(client);
}

void HeadlessDialog::rightClick(Point client) {
  if (!ended_) events_.contextMenuRequested(client);
}

void HeadlessDialog::pressEnter() {
  if (ended_) return;
  const ControlPeer* focused = focusedId_ != 0 ? control(focusedId_) : nullptr;
  // A focused control of another kind, or a disabled button, falls through to the default button.
  if (focused && focused->kind() == ControlKind::PushButton && focused->isEnabled()) {
    events_.buttonClicked(focused->id());
  } else if (const ControlTemplate* button = defaultButton()) {
    events_.buttonClicked(button->id);
  } else {
    events_.okRequested();
  }
}

void HeadlessDialog::pressEscape() {
  if (!ended_) events_.cancelRequested();
}

bool HeadlessDialog::pressKey(std::uint8_t modifiers, std::uint16_t key) {
  if (ended_) return false;
  for (const Accelerator& accelerator : accelerators_) {
    if (accelerator.modifiers != modifiers || accelerator.key != key) continue;
    events_.acceleratorPressed(accelerator.command);
    // Returns at once, since the command may call setAccelerators and replace the vector being
    // walked. Of two equal entries the first wins.
    return true;
  }
  return false;
}

void HeadlessDialog::pressCloseButton() {
  if (ended_) return;
  if (template_.extendedStyle & WS_EX_CAPTIONOKBTN) {
    events_.okRequested();
  } else {
    events_.cancelRequested();
  }
}

void HeadlessDialog::clickButton(int id) {
  const ControlPeer* button = control(id);
  if (ended_ || !button || button->kind() != ControlKind::PushButton || !button->isEnabled()) return;
  events_.buttonClicked(id);
}

void HeadlessDialog::tapListEntry(int listId, int index) {
  ControlPeer* peer = control(listId);
  if (ended_ || !peer || peer->kind() != ControlKind::ListBox || !peer->isEnabled()) return;
  auto* list = static_cast<ListBoxPeer*>(peer);
  // The peer's select takes an index unchecked, so the bounds are checked here. Selecting sends no
  // event to the dialog.
  if (index < 0 || index >= list->count()) return;
  list->setFocus();
  list->select(index);
}

void HeadlessDialog::dropFiles(int listId, const HandedFiles& files) {
  // acceptsDroppedFiles belongs to the headless class and not to the peer interface, hence the
  // dynamic_cast; it gives null for an unknown id or another kind of control.
  auto* list = dynamic_cast<HeadlessListBox*>(control(listId));
  if (ended_ || !list || !list->acceptsDroppedFiles()) return;
  events_.filesDropped(listId, files);
}

std::u16string HeadlessDialog::entryTip(int listId, int index) {
  ControlPeer* peer = control(listId);
  if (ended_ || !peer || peer->kind() != ControlKind::ListBox) return {};
  if (index < 0 || index >= static_cast<ListBoxPeer*>(peer)->count()) return {};
  return events_.entryTip(listId, index);
}

void HeadlessDialog::moveTrackBar(int id, int position, unsigned code) {
  ControlPeer* peer = control(id);
  if (ended_ || !peer || peer->kind() != ControlKind::TrackBar || !peer->isEnabled()) return;
  auto* bar = static_cast<TrackBarPeer*>(peer);
  bar->setFocus();
  // setPosition does not clamp by itself. In a range of 0 to 100 a move to 130 stores 100, and the
  // event then reports 100.
  bar->setPosition(std::clamp(position, bar->minimum(), bar->maximum()));
  events_.horizontalScroll(id, code, bar->position());
}

}  // namespace platform
