#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/qt/qt_window_system.h"

namespace soak {

// What a test does around each run of a gated worker, on the worker's thread.
class RunGate {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~RunGate() = default;
  // As a run comes, at `came`, before its task: the task waits until this returns.
  virtual void beforeRun(Clock::time_point came) = 0;
  // Once the task has returned.
  virtual void afterRun() = 0;
};

// Qt's window system whose workers (the playback thread) are real threads, as
// the program's, with each run passing a gate that a test may attach, so
// that the test can hold a period's run and see when it ends.
class GatedWindowSystem final : public platform::QtWindowSystem {
 public:
  // Ungated, its workers are the program's own.
  GatedWindowSystem(platform::ResourceTable resources, bool gated)
      : QtWindowSystem(std::move(resources)), gated_(gated) {}

  std::unique_ptr<platform::Worker> startWorker(std::function<void()> task) override;

  // Safe from any thread. Once this returns, the gate attached before is not
  // being called and never is again; none lets every run through at once.
  void attach(RunGate* gate);

 private:
  void run(const std::function<void()>& task);

  const bool gated_;
  std::mutex lock_;  // held while the gate is called
  RunGate* gate_ = nullptr;
};

}  // namespace soak
