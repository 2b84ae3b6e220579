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
  if (!fileAnswers_.empty()) {
    answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
  }
  advance(modalDurationMs_);
  if (!answer) return std::nullopt;
  std::optional<std::u16string> path = programPath(*answer);
  if (const auto refusal = refusalFor(path, request.maxPathLength)) {
    messageBox(*refusal, u"Loomtune");
    return std::nullopt;
  }
  return path;
}

std::uint32_t HeadlessWindowSystem::milliseconds() { return static_cast<std::uint32_t>(now_); }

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
  for (;;) {
    HeadlessDialog* owner = nullptr;
    std::optional<std::uint64_t> next;
    for (HeadlessDialog* dialog : openDialogs_) {
      const auto due = dialog->nextDue();
      if (due && *due <= target && (!next || *due < *next)) {
        next = due;
        owner = dialog;
      }
    }
    if (!owner) break;
    now_ = std::max(now_, *next);
    owner->fireDueTimers(now_);
  }
  now_ = std::max(now_, target);
}

HeadlessDialog* HeadlessWindowSystem::topDialog() const {
  for (auto open = openDialogs_.rbegin(); open != openDialogs_.rend(); ++open) {
    if (!(*open)->isEnded()) return *open;
  }
  return nullptr;
}

}  // namespace platform
