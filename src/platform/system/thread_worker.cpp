#include "platform/system/thread_worker.h"

namespace platform {

ThreadWorker::ThreadWorker(std::function<void()> task) : task_(std::move(task)), thread_([this] { run(); }) {}

ThreadWorker::~ThreadWorker() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void ThreadWorker::setPeriod(unsigned periodMs) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    period_ = std::chrono::milliseconds(periodMs);
    due_ = std::chrono::steady_clock::now() + period_;
  }
  changed_.notify_one();
}

void ThreadWorker::wake() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    woken_ = true;
  }
  changed_.notify_one();
}

// The next run is due a period after the last one started, so that a run's
// own time does not stretch the period.
void ThreadWorker::run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    const bool periodic = period_.count() > 0;
    if (!woken_ && !(periodic && std::chrono::steady_clock::now() >= due_)) {
      if (periodic) {
        changed_.wait_until(hold, due_);
      } else {
        changed_.wait(hold);
      }
      continue;
    }
    woken_ = false;
    due_ = std::chrono::steady_clock::now() + period_;
    hold.unlock();
    task_();
    hold.lock();
  }
}

}  // namespace platform
