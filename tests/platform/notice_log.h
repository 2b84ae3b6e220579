#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/wave_output.h"

namespace audio_test {

// Completion notices as an output delivered them, from whichever thread.
class NoticeLog {
 public:
  struct Notice {
    std::uint32_t message;
    platform::WaveHeader* header;
    std::thread::id thread;
  };

  // The callback to open with; the instance value is the log.
  static void callback(platform::WaveOutHandle, std::uint32_t message, std::uintptr_t instance,
                       std::uintptr_t parameter1, std::uintptr_t) noexcept {
    auto* log = reinterpret_cast<NoticeLog*>(instance);
    std::lock_guard lock(log->mutex_);
    log->notices_.push_back({message, reinterpret_cast<platform::WaveHeader*>(parameter1), std::this_thread::get_id()});
    log->changed_.notify_all();
  }

  std::uintptr_t instance() { return reinterpret_cast<std::uintptr_t>(this); }

  // Waits until `count` notices of `message` have come; false if they have not within ten seconds.
  bool waitFor(std::uint32_t message, std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return countLocked(message) >= count; });
  }

  void clear() {
    std::lock_guard lock(mutex_);
    notices_.clear();
  }

  std::vector<Notice> of(std::uint32_t message) const {
    std::lock_guard lock(mutex_);
    std::vector<Notice> found;
    for (const Notice& notice : notices_)
      if (notice.message == message) found.push_back(notice);
    return found;
  }

 private:
  std::size_t countLocked(std::uint32_t message) const {
    std::size_t count = 0;
    for (const Notice& notice : notices_) count += notice.message == message ? 1 : 0;
    return count;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Notice> notices_;
};

}  // namespace audio_test
