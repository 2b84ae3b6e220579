#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace soak {

// Threads that keep their cores busy until the object goes, as other programs
// on a loaded machine would.
class BusyThreads {
 public:
  explicit BusyThreads(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { spin(); });
  }
  ~BusyThreads() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  BusyThreads(const BusyThreads&) = delete;
  BusyThreads& operator=(const BusyThreads&) = delete;

 private:
  void spin() {
    std::uint64_t work = 0;
    while (!stop_.load(std::memory_order_relaxed)) work = work * 6364136223846793005u + 1;
    sink_ += work;
  }

  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};  // keeps the loops' work from being optimised away
  std::vector<std::thread> threads_;
};

}  // namespace soak
