#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A FIFO whose write end a thread of the test holds open without writing, so
// that a blocking read of it waits. Should a read wait all the same, the
// thread lets the write end go after a minute: the read then ends and the
// test fails instead of hanging.
class HeldOpenFifo {
 public:
  explicit HeldOpenFifo(std::string path) : path_(std::move(path)) {
    // Opened for reading too, so that the open itself does not wait for a reader.
    if (mkfifo(path_.c_str(), 0600) == 0) writeEnd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    holder_ = std::thread([this] { holdUntilReleased(); });
  }
  ~HeldOpenFifo() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    release_.notify_one();
    holder_.join();
  }
  HeldOpenFifo(const HeldOpenFifo&) = delete;
  HeldOpenFifo& operator=(const HeldOpenFifo&) = delete;

  const std::string& path() const { return path_; }
  bool held() const { return writeEnd_ >= 0; }

 private:
  void holdUntilReleased() {
    std::unique_lock lock(mutex_);
    release_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
    if (writeEnd_ >= 0) ::close(writeEnd_);
  }

  std::string path_;
  int writeEnd_ = -1;
  std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  std::thread holder_;
};
