#include "soak/gated_window_system.h"

#include "platform/system/thread_worker.h"

namespace soak {

std::unique_ptr<platform::Worker> GatedWindowSystem::startWorker(std::function<void()> task) {
  if (!gated_) return QtWindowSystem::startWorker(std::move(task));
  return std::make_unique<platform::ThreadWorker>([this, task = std::move(task)] { run(task); });
}

void GatedWindowSystem::attach(RunGate* gate) {
  const std::lock_guard<std::mutex> hold(lock_);
  gate_ = gate;
}

void GatedWindowSystem::run(const std::function<void()>& task) {
  const RunGate::Clock::time_point came = RunGate::Clock::now();
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (gate_ != nullptr) gate_->beforeRun(came);
  }
  task();
  const std::lock_guard<std::mutex> hold(lock_);
  if (gate_ != nullptr) gate_->afterRun();
}

}  // namespace soak
