#pragma once

#include <mikmod.h>

#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "driver/winwave_driver.h"

namespace test_support {

// The driver's buffers from the library's allocator, counted, with one chosen
// allocation refused.
class CountingMemory {
 public:
  // Installs the counting allocator with nothing counted yet; refuse(refuseAt) follows.
  static void install(int refuseAt = 0) {
    refuseAt_ = refuseAt;
    allocated_.clear();
    released_.clear();
    held_.clear();
    observer_ = nullptr;
    WinWave_SetMemory({allocate, release});
  }
  static void uninstall() { WinWave_SetMemory(WinWave_LibraryMemory); }

  // The n-th allocation from now (1 = next) fails; 0: none.
  static void refuse(int n) { refuseAt_ = n; }

  static const std::vector<void*>& allocated() { return allocated_; }  // in the order given out
  static const std::vector<void*>& released() { return released_; }    // in the order given back
  static std::size_t held() { return held_.size(); }                   // given out and not back
  // Called before each release, to see what else holds at that moment; install() clears it.
  static void observeReleases(std::function<void()> observer) { observer_ = std::move(observer); }

 private:
  static void* allocate(std::size_t count, std::size_t size) {
    if (refuseAt_ > 0 && --refuseAt_ == 0) return nullptr;
    void* block = MikMod_calloc(count, size);
    allocated_.push_back(block);
    held_.insert(block);
    return block;
  }
  static void release(void* block) {
    if (observer_) observer_();
    released_.push_back(block);
    held_.erase(block);
    MikMod_free(block);
  }

  static inline int refuseAt_ = 0;
  static inline std::vector<void*> allocated_;
  static inline std::vector<void*> released_;
  static inline std::set<void*> held_;
  static inline std::function<void()> observer_;
};

}  // namespace test_support
