#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/backend.h"

// The window backend for tests: controls are plain in-memory state, time is a
// clock the test advances, and every modal dialog, message box and file dialog
// is answered by a script the test sets. What was shown is recorded.
namespace platform {

inline constexpr unsigned MK_LBUTTON = 0x0001;

class HeadlessWindowSystem;

// An open dialog. The test acts on it as a user would.
class HeadlessDialog : public DialogPeer {
 public:
  HeadlessDialog(HeadlessWindowSystem& system, const DialogTemplate& dialogTemplate, DialogEvents& events,
                 DialogPeer* parent);
  ~HeadlessDialog() override;

  // DialogPeer.
  int runModal() override;
  void end(int result) override;
  void setCaption(const std::u16string& caption) override;
  std::u16string caption() const override;
  ControlPeer* control(int id) override;
  void centre() override;
  void setIcon(int iconId, IconSize size) override;
  void setTimer(std::uintptr_t id, unsigned periodMs, std::function<void()> tick) override;
  void killTimer(std::uintptr_t id) override;
  void setAccelerators(const std::vector<Accelerator>& table) override { accelerators_ = table; }

  // The user's actions.
  void press(Point client);       // left button down at a client point
  void release(Point client);     // left button up
  void click(Point client);       // press and release at the same point
  void rightClick(Point client);  // asks for the window's popup menu
  void pressEnter();              // focused push button, else the default button, else OK handling
  void pressEscape();             // cancel handling
  // The key with exactly these modifiers: its accelerator's command; false when it has none.
  bool pressKey(std::uint8_t modifiers, std::uint16_t key);
  void pressCloseButton();  // OK handling for a window with WS_EX_CAPTIONOKBTN, cancel handling otherwise
  void clickButton(int id);
  void tapListEntry(int listId, int index);              // selects the entry (a double tap does the same)
  void dropFiles(int listId, const HandedFiles& files);  // reaches the dialog when the list accepts drops
  // The tooltip the pointer resting on a list entry shows; empty for none or no such entry.
  std::u16string entryTip(int listId, int index);
  // The user moves a track bar to a position (clamped); notifies after the value changed.
  void moveTrackBar(int id, int position, unsigned code = TB_THUMBTRACK);

  // What the dialog shows.
  const DialogTemplate& dialogTemplate() const { return template_; }
  bool isEnded() const { return ended_; }
  int result() const { return result_; }
  bool isCentred() const { return centred_; }
  std::optional<int> icon(IconSize size) const;
  int focusedControlId() const;  // 0 when no control has the focus
  bool timerRunning(std::uintptr_t id) const;
  unsigned timerPeriod(std::uintptr_t id) const;  // 0 when not running
  Rect clientRect() const;                        // the client area in pixels

 private:
  friend class HeadlessWindowSystem;
  struct Timer {
    unsigned periodMs = 0;
    std::uint64_t dueAt = 0;
    std::function<void()> tick;
  };
  void fireDueTimers(std::uint64_t now);
  std::optional<std::uint64_t> nextDue() const;
  std::unique_ptr<ControlPeer> makeControl(const ControlTemplate& control);
  Rect controlRect(const ControlTemplate& control) const;
  const ControlTemplate* firstTabStop() const;
  const ControlTemplate* controlAt(Point client) const;
  const ControlTemplate* defaultButton() const;

  HeadlessWindowSystem& system_;
  DialogTemplate template_;
  DialogEvents& events_;
  DialogPeer* parent_;
  std::map<int, std::unique_ptr<ControlPeer>> controls_;
  std::map<std::uintptr_t, Timer> timers_;
  std::optional<int> bigIcon_;
  std::optional<int> smallIcon_;
  std::u16string caption_;
  int focusedId_ = 0;
  std::vector<Accelerator> accelerators_;
  std::optional<int> pressedButtonId_;  // a push button under a press, until the release
  bool centred_ = false;
  bool ended_ = false;
  int result_ = 0;
};

// A worker on the test clock: due runs come as the test advances the clock,
// and a wake runs the task at once on the caller's thread.
class HeadlessWorker : public Worker {
 public:
  HeadlessWorker(HeadlessWindowSystem& system, std::function<void()> task);
  ~HeadlessWorker() override;

  void setPeriod(unsigned periodMs) override;
  void wake() override;

  unsigned period() const { return periodMs_; }

 private:
  friend class HeadlessWindowSystem;
  std::optional<std::uint64_t> nextDue() const;
  void run();

  HeadlessWindowSystem& system_;
  std::function<void()> task_;
  unsigned periodMs_ = 0;
  std::uint64_t dueAt_ = 0;
  bool running_ = false;
  bool wokenWhileRunning_ = false;
};

class HeadlessWindowSystem : public WindowSystem {
 public:
  using DialogScript = std::function<void(HeadlessDialog&)>;

  explicit HeadlessWindowSystem(ResourceTable resources);
  ~HeadlessWindowSystem() override;

  // WindowSystem.
  std::unique_ptr<DialogPeer> createDialog(const DialogTemplate& dialogTemplate, DialogEvents& events,
                                           DialogPeer* parent) override;
  int messageBox(const std::u16string& text, const std::u16string& caption) override;
  std::optional<std::u16string> chooseFile(const FileChooserRequest& request) override;
  // Answers the next queued pick; none queued: the menu is closed with nothing picked.
  int popupMenu(const std::vector<MenuItem>& items) override;
  std::uint32_t milliseconds() override;
  std::unique_ptr<Worker> startWorker(std::function<void()> task) override;
  // Queued until the window thread's loop runs: the next advance of the clock.
  void post(std::function<void()> task) override;

  // Each modal dialog that runs takes the next script and runs it while it is
  // open; the dialog must be ended by the script (a user action or EndDialog).
  // A dialog that runs with no script, or that the script leaves open, is
  // ended with IDCANCEL and counted in unscriptedDialogs.
  void onNextDialog(DialogScript script);

  // File dialogs take the next answer: a host path as the user would pick it
  // (UTF-8, slashes), or nothing for cancel. A path the program's form cannot
  // hold, or one longer than the request allows, is refused with a message
  // (recorded in messages) and answered as cancel. No answer queued: cancel.
  void answerNextFileDialog(std::optional<std::string> hostPath);

  // Popup menus take the next answer: the id of the item the user picks (0: none).
  void answerNextMenu(int itemId);

  // Every modal dialog, message box and file dialog "stays open" for this long
  // on the test clock, so timers tick inside their nested loops.
  void setModalDuration(unsigned milliseconds) { modalDurationMs_ = milliseconds; }

  // Advances the clock, firing every due timer of every open dialog and every
  // due worker in time order; after each, what was posted to the window thread runs.
  void advance(unsigned milliseconds);

  // The workers started and not yet ended, in the order started.
  const std::vector<HeadlessWorker*>& workers() const { return workers_; }

  HeadlessDialog* topDialog() const;  // the innermost open dialog, or nullptr

  std::vector<std::u16string> messages;          // texts of the message boxes shown, in order
  std::vector<std::u16string> messageCaptions;   // their captions
  std::vector<FileChooserRequest> fileRequests;  // every file dialog shown
  std::vector<std::vector<MenuItem>> menus;      // every popup menu shown
  std::vector<int> dialogsShown;                 // template ids of the modal dialogs run, in order
  int unscriptedDialogs = 0;

 private:
  friend class HeadlessDialog;
  friend class HeadlessWorker;
  void runDialogScript(HeadlessDialog& dialog);
  void runPosted();

  std::deque<DialogScript> dialogScripts_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::deque<int> menuAnswers_;
  std::vector<HeadlessDialog*> openDialogs_;
  std::vector<HeadlessWorker*> workers_;
  std::deque<std::function<void()>> posted_;
  std::uint64_t now_ = 0;
  unsigned modalDurationMs_ = 0;
};

}  // namespace platform
