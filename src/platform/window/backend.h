#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/accelerators.h"
#include "platform/window/dialog_template.h"
#include "platform/window/file_chooser_request.h"
#include "platform/window/geometry.h"
#include "platform/window/handed_files.h"
#include "platform/window/resources.h"
#include "platform/window/worker.h"

// The interface that each window backend (Qt widgets, headless objects) implements.
// The program never sees it: it uses Dialog and the controls, which hold the
// semantics both backends share and call the peers below for the raw operations.
namespace platform {

// Track bar notification codes, as the handheld's track bar sends them.
inline constexpr unsigned TB_LINEUP = 0;
inline constexpr unsigned TB_LINEDOWN = 1;
inline constexpr unsigned TB_PAGEUP = 2;
inline constexpr unsigned TB_PAGEDOWN = 3;
inline constexpr unsigned TB_THUMBPOSITION = 4;
inline constexpr unsigned TB_THUMBTRACK = 5;
inline constexpr unsigned TB_TOP = 6;
inline constexpr unsigned TB_BOTTOM = 7;
inline constexpr unsigned TB_ENDTRACK = 8;

enum class IconSize { Big, Small };

// One line of a popup menu: a command the user can pick, ticked when it is on.
// An item with id 0 is a separator line.
struct MenuItem {
  int id = 0;  // answered when picked
  std::u16string text = {};
  bool checkable = false;
  bool checked = false;
  std::u16string shortcut = {};  // the keys that run the same command, shown beside the text
};

// A button drawn in a picture, which the dialog hit-tests itself. The backend
// shows its tooltip to the pointer, and the cell to assistive technology as a
// push button, whose press reports DialogEvents::cellPressed with its command.
struct PictureCell {
  int command = 0;
  Rect area;  // in the dialog's client pixels
  std::u16string name;
  std::u16string toolTip;
  std::vector<std::u16string> keys;  // each as the user types it, "Ctrl+Q"
};

class ControlPeer {
 public:
  virtual ~ControlPeer() = default;
  virtual int id() const = 0;
  virtual ControlKind kind() const = 0;
  virtual void setText(const std::u16string& text) = 0;
  virtual std::u16string text() const = 0;
  virtual Rect rect() const = 0;  // in the dialog's client pixels
  virtual void setFocus() = 0;
  virtual bool hasFocus() const = 0;
  virtual bool isEnabled() const = 0;
  // What assistive technology calls the control, when its text does not say.
  virtual void setAccessibleName(const std::u16string& name) = 0;
  // The buttons drawn in a picture; other controls have none and ignore them.
  virtual void setCells(std::vector<PictureCell> cells) = 0;
};

// Callers check every index: the peers are only handed valid ones.
class ListBoxPeer : public ControlPeer {
 public:
  virtual int count() const = 0;
  virtual int selectedIndex() const = 0;  // -1 when nothing is selected
  virtual void select(int index) = 0;     // current row and selection together
  virtual void clearSelection() = 0;
  virtual void insert(int index, const std::u16string& text) = 0;  // 0 <= index <= count
  virtual void remove(int index) = 0;                              // never selects a neighbour in its place
  virtual std::u16string textAt(int index) const = 0;
  virtual void clear() = 0;
  // Files dropped on the list are reported through DialogEvents::filesDropped.
  virtual void acceptDroppedFiles(bool accept) = 0;
};

// The program's own range and position calls never notify; every user movement
// notifies through DialogEvents::horizontalScroll after the value changed.
class TrackBarPeer : public ControlPeer {
 public:
  virtual void setRange(int minimum, int maximum) = 0;
  virtual int minimum() const = 0;
  virtual int maximum() const = 0;
  virtual int position() const = 0;
  virtual void setPosition(int position) = 0;  // within the range; shown at once
  virtual void setPageSize(int size) = 0;
  virtual int pageSize() const = 0;
  // What the tooltip shows, asked each time it is about to show; empty: none.
  virtual void setToolTipSource(std::function<std::u16string()> source) = 0;
};

// What a backend reports to the dialog it shows. Dialog implements it.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  virtual bool initialise() = 0;  // true: the focus goes to the first tab stop
  virtual void okRequested() = 0;
  virtual void cancelRequested() = 0;
  virtual void buttonClicked(int controlId) = 0;
  virtual void mousePressed(unsigned flags, Point client) = 0;
  virtual void mouseReleased(unsigned flags, Point client) = 0;
  virtual void horizontalScroll(int controlId, unsigned code, int position) = 0;
  virtual void filesDropped(int controlId, const HandedFiles& files) = 0;
  // The tooltip of a list box's entry, asked when the pointer rests on it; empty for none.
  virtual std::u16string entryTip(int controlId, int index) = 0;
  virtual void acceleratorPressed(int command) = 0;
  // A picture's cell was pressed other than by the pointer (assistive technology).
  virtual void cellPressed(int controlId, int command) = 0;
  // Whether a picture's cell can do anything now; asked each time it is shown.
  virtual bool cellUsable(int controlId, int command) = 0;
  // The right button or the keyboard's menu key asked for the window's menu.
  virtual void contextMenuRequested(Point client) { static_cast<void>(client); }
};

class DialogPeer {
 public:
  virtual ~DialogPeer() = default;
  // Calls initialise(), shows the dialog and runs its message loop until end().
  virtual int runModal() = 0;
  virtual void end(int result) = 0;  // the loop returns result; the dialog's timers stop
  virtual void setCaption(const std::u16string& caption) = 0;
  virtual std::u16string caption() const = 0;
  virtual ControlPeer* control(int id) = 0;  // nullptr when the template has no such control
  virtual void centre() = 0;
  virtual void setIcon(int iconId, IconSize size) = 0;
  // One timer per id: setting it again restarts it with the new period.
  virtual void setTimer(std::uintptr_t id, unsigned periodMs, std::function<void()> tick) = 0;
  virtual void killTimer(std::uintptr_t id) = 0;  // harmless when not running
  // The keys that run commands while the dialog is the active window, whichever control has the focus.
  virtual void setAccelerators(const std::vector<Accelerator>& table) = 0;
};

class WindowSystem {
 public:
  explicit WindowSystem(ResourceTable resources) : resources_(std::move(resources)) {}
  virtual ~WindowSystem() = default;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  const ResourceTable& resources() const { return resources_; }

  virtual std::unique_ptr<DialogPeer> createDialog(const DialogTemplate& dialogTemplate, DialogEvents& events,
                                                   DialogPeer* parent) = 0;
  // A modal message with an OK button and the caption; answers IDOK.
  virtual int messageBox(const std::u16string& text, const std::u16string& caption) = 0;
  // A modal file dialog; the picked path in the program's backslash form, or nothing.
  virtual std::optional<std::u16string> chooseFile(const FileChooserRequest& request) = 0;
  // A popup menu under the pointer; the id of the item picked, or 0 when none
  // was. A system without menus picks none.
  virtual int popupMenu(const std::vector<MenuItem>& items);
  virtual std::uint32_t milliseconds() = 0;  // the time handed to timer callbacks
  // See worker.h. By default the task runs on a thread of its own, timed by the steady clock.
  virtual std::unique_ptr<Worker> startWorker(std::function<void()> task);
  virtual void post(std::function<void()> task) = 0;

 private:
  ResourceTable resources_;
};

// The backend in use; the program's main() or a test installs it.
void installWindowSystem(WindowSystem* system);
WindowSystem* windowSystem();

// Installs a backend for its own lifetime; the one installed before comes back after.
class ScopedWindowSystem {
 public:
  explicit ScopedWindowSystem(WindowSystem& system) : previous_(windowSystem()) { installWindowSystem(&system); }
  ~ScopedWindowSystem() { installWindowSystem(previous_); }
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

 private:
  WindowSystem* previous_;
};

}  // namespace platform
