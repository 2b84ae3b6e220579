#pragma once

#include <QShortcut>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/qt/template_dialog.h"
#include "platform/window/backend.h"

namespace platform {

class QtWindowSystem;

// A template dialog with all its controls, built at once: the controls work
// before and without the modal loop.
class QtDialogPeer : public DialogPeer {
 public:
  QtDialogPeer(QtWindowSystem& system, const DialogTemplate& dialogTemplate, DialogEvents& events, QWidget* parent);
  ~QtDialogPeer() override;

  int runModal() override;
  void end(int result) override;
  void setCaption(const std::u16string& caption) override;
  std::u16string caption() const override;
  ControlPeer* control(int id) override;
  void centre() override;
  void setIcon(int iconId, IconSize size) override;
  void setTimer(std::uintptr_t id, unsigned periodMs, std::function<void()> tick) override;
  void killTimer(std::uintptr_t id) override;
  void setAccelerators(const std::vector<Accelerator>& table) override;

  TemplateDialog& dialog() { return *dialog_; }
  bool isTimerRunning(std::uintptr_t id) const;

 private:
  struct Timer {
    std::unique_ptr<QTimer> timer;
    // Shared so that a tick that sets its own timer again never destroys the running callback.
    std::shared_ptr<std::function<void()>> tick;
  };
  void buildControls(const DialogTemplate& dialogTemplate);
  QWidget* firstTabStop() const;
  void stopTimers();

  QtWindowSystem& system_;
  int templateId_;
  DialogEvents& events_;
  // Declared before the dialog so that the widgets go first and no signal reaches a peer that is gone.
  std::vector<std::unique_ptr<ControlPeer>> controls_;
  std::map<int, ControlPeer*> controlsById_;
  std::vector<QWidget*> tabStops_;
  std::map<std::uintptr_t, Timer> timers_;
  std::unique_ptr<TemplateDialog> dialog_;
  std::vector<QShortcut*> shortcuts_;  // the dialog's children
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace platform
