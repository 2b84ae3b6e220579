#pragma once

#include <cstddef>
#include <vector>

#include "driver/winwave_driver.h"

namespace audio_test {

// The library's allocator, counted, with one chosen allocation refused.
class CountingMemory {
 public:
  // Installs the counting allocator; the failAt-th allocation from now (1 = next) fails, 0: none.
  static void install(int failAt);
  static const std::vector<void*>& allocated() { return allocated_; }
  static const std::vector<void*>& released() { return released_; }

 private:
  static void* allocate(std::size_t count, std::size_t size);
  static void release(void* block);

  static inline int failAt_ = 0;
  static inline int calls_ = 0;
  static inline std::vector<void*> allocated_;
  static inline std::vector<void*> released_;
};

inline void CountingMemory::install(int failAt) {
  failAt_ = failAt;
  calls_ = 0;
  allocated_.clear();
  released_.clear();
  WinWave_SetMemory({allocate, release});
}

inline void* CountingMemory::allocate(std::size_t count, std::size_t size) {
  if (++calls_ == failAt_) return nullptr;
  void* block = MikMod_calloc(count, size);
  allocated_.push_back(block);
  return block;
}

inline void CountingMemory::release(void* block) {
  released_.push_back(block);
  MikMod_free(block);
}

}  // namespace audio_test
