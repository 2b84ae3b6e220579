/*
 * Simulates the window system on a clock that moves only through advance. Modal calls record what
 * was shown, take a queued answer or script and advance the clock by the modal duration, so timers
 * and workers run while they are open. advance picks the earliest due dialog timer or worker, runs
 * it, then drains the posted tasks, and repeats up to its target. Dialogs and workers register
 * themselves as raw pointers, so the system must outlive them.
 */
#include "platform/headless/headless_window_system.h"

#include "platform/system/paths.h"
#include "platform/window/path_refusal.h"

namespace platform {

HeadlessWindowSystem::HeadlessWindowSystem(ResourceTable resources) : WindowSystem(std::move(resources)) {}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

std::unique_ptr<DialogPeer> HeadlessWindowSystem::createDialog(const DialogTemplate& dialogTemplate,
                                                               DialogEvents& events, DialogPeer* parent) {
  return std::make_unique<HeadlessDialog>(*this, dialogTemplate, events, parent);
}

int HeadlessWindowSystem::messageBox(const std::u16string& text, const std::u16string& caption) {
  messages.push_back(text);
  messageCaptions.push_back(caption);
  advance(modalDurationMs_);
  return IDOK;
}

std::optional<std::u16string> HeadlessWindowSystem::chooseFile(const FileChooserRequest& request) {
  fileRequests.push_back(request);
  std::optional<std::string> answer;
  // The answer is taken before the clock moves, so a file dialog opened by a timer meanwhile takes
  // the next one. An empty queue and a queued nullopt both mean cancel.
  if (!fileAnswers_.empty()) {
    answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
  }
  advance(modalDurationMs_);
  if (!answer) return std::nullopt;
  std::optional<std::u16string> path = programPath(*answer);
  if (const auto refusal = refusalFor(path, request.maxPathLength)) {
    // The refusal is a message box like others: it is recorded and lets the modal duration pass a
    // second time.
    messageBox(*refusal, u"Loomtune");
    return std::nullopt;
  }
  return path;
}

int HeadlessWindowSystem::popupMenu(const std::vector<MenuItem>& items) {
  menus.push_back(items);
  advance(modalDurationMs_);
  if (menuAnswers_.empty()) return 0;
  const int answer = menuAnswers_.front();
  menuAnswers_.pop_front();
  return answer;
}

void HeadlessWindowSystem::answerNextMenu(int itemId) { menuAnswers_.push_back(itemId); }

// The cast wraps to 0 after 2^32 ms, about 49.7 days of test time.
std::uint32_t HeadlessWindowSystem::milliseconds() { return static_cast<std::uint32_t>(now_); }

std::unique_ptr<Worker> HeadlessWindowSystem::startWorker(std::function<void()> task) {
  return std::make_unique<HeadlessWorker>(*this, std::move(task));
}

void HeadlessWindowSystem::post(std::function<void()> task) { posted_.push_back(std::move(task)); }

// A task may post more, or open a message box whose loop runs the rest.
void HeadlessWindowSystem::runPosted() {
  while (!posted_.empty()) {
    std::function<void()> task = std::move(posted_.front());
    // Off the queue before it runs, so a nested runPosted goes on with the next task and does not
    // repeat this one.
    posted_.pop_front();
    task();
  }
}

void HeadlessWindowSystem::onNextDialog(DialogScript script) { dialogScripts_.push_back(std::move(script)); }

void HeadlessWindowSystem::answerNextFileDialog(std::optional<std::string> hostPath) {
  fileAnswers_.push_back(std::move(hostPath));
}

// The script is taken before the dialog's open time passes, so a dialog that
// a timer opens meanwhile takes the one after it.
void HeadlessWindowSystem::runDialogScript(HeadlessDialog& dialog) {
  DialogScript script;
  if (!dialogScripts_.empty()) {
    script = std::move(dialogScripts_.front());
    dialogScripts_.pop_front();
  }
  advance(modalDurationMs_);
  // A timer may have ended the dialog while the clock moved; its script is then used up without
  // running.
  if (script && !dialog.isEnded()) script(dialog);
  if (!dialog.isEnded()) {
    ++unscriptedDialogs;
    dialog.end(IDCANCEL);
  }
}

// A tick may open a modal dialog or a message box, whose own open time moves
// the clock further: time never goes back, and every due tick still fires in order.
void HeadlessWindowSystem::advance(unsigned milliseconds) {
  const std::uint64_t target = now_ + milliseconds;
  runPosted();
  for (;;) {
    HeadlessDialog* owner = nullptr;
    HeadlessWorker* worker = nullptr;
    std::optional<std::uint64_t> next;
    const auto earlier = [&](std::optional<std::uint64_t> due) {
      // Strictly earlier, so on a tie the dialog opened first goes first, and dialogs go before
      // workers.
      return due && *due <= target && (!next || *due < *next);
    };
    for (HeadlessDialog* dialog : openDialogs_) {
      if (const auto due = dialog->nextDue(); earlier(due)) {
        next = due;
        owner = dialog;
      }
    }
    for (HeadlessWorker* candidate : workers_) {
      if (const auto due = candidate->nextDue(); earlier(due)) {
        next = due;
        owner = nullptr;
        worker = candidate;
      }
    }
    if (!next) break;
    // A nested advance may have passed this due time already. From clock 0, advance(100) with a
    // tick at 20 that opens a box lasting 200 ends at 220, not 100.
    now_ = std::max(now_, *next);
    if (worker) {
      worker->run();
    } else {
      owner->fireDueTimers(now_);
    }
    runPosted();
  }
  now_ = std::max(now_, target);
}

HeadlessWorker::HeadlessWorker(HeadlessWindowSystem& system, std::function<void()> task)
    : system_(system), task_(std::move(task)) {
  system_.workers_.push_back(this);
}

HeadlessWorker::~HeadlessWorker() { std::erase(system_.workers_, this); }

void HeadlessWorker::setPeriod(unsigned periodMs) {
  periodMs_ = periodMs;
  dueAt_ = system_.now_ + periodMs;
}

void HeadlessWorker::wake() { run(); }

std::optional<std::uint64_t> HeadlessWorker::nextDue() const {
  // Period 0 means no timed runs; wake still works.
  if (periodMs_ == 0) return std::nullopt;
  return dueAt_;
}

// A wake from inside the task runs it again once it is done, as a thread would.
void HeadlessWorker::run() {
  if (running_) {
    wokenWhileRunning_ = true;
    return;
  }
  running_ = true;
  do {
    wokenWhileRunning_ = false;
    // Set before the task, so a setPeriod inside it has the last word. A wake restarts the period
    // too: woken at 130 with period 50, the next run is due at 180.
    dueAt_ = system_.now_ + periodMs_;
    task_();
  } while (wokenWhileRunning_);
  running_ = false;
}

HeadlessDialog* HeadlessWindowSystem::topDialog() const {
  for (auto open = openDialogs_.rbegin(); open != openDialogs_.rend(); ++open) {
    // An ended dialog stays registered until its runModal returns, so it is skipped here.
    if (!(*open)->isEnded()) return *open;
  }
  return nullptr;
}

}  // namespace platform
