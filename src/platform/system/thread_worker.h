#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/window/worker.h"

namespace platform {

// A worker on a std::thread of its own, timed by the steady clock.
class ThreadWorker : public Worker {
 public:
  explicit ThreadWorker(std::function<void()> task);
  ~ThreadWorker() override;

  void setPeriod(unsigned periodMs) override;
  void wake() override;

 private:
  void run();

  std::function<void()> task_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::chrono::milliseconds period_{0};  // all under lock_
  std::chrono::steady_clock::time_point due_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is set
};

}  // namespace platform
