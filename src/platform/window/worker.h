#pragma once

#include <functional>
#include <memory>

namespace platform {

// A task that runs on a thread of its own, away from the window thread: every
// period, and at once when woken. It never runs twice at the same time.
class Worker {
 public:
  virtual ~Worker() = default;  // once it returns, the task is not running and never runs again
  // From now on the task runs each periodMs after its last run; 0 runs it only when woken.
  virtual void setPeriod(unsigned periodMs) = 0;
  // The task runs as soon as it can, and its period starts again from that run.
  virtual void wake() = 0;
};

// From the installed window backend, which decides what time the period is
// counted in: the real backend's clock, or the headless one's test clock.
std::unique_ptr<Worker> startWorker(std::function<void()> task);

// Runs the task on the window thread, from whichever of its message loops runs
// next (a dialog's or a message box's included), in the order posted. Safe from
// any thread.
void postToWindowThread(std::function<void()> task);

}  // namespace platform
