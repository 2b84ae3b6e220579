#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct fuse_in_header;

namespace test_support {

// A regular file whose reads wait until it is released, like /proc/kmsg, which
// a test must not read: the one file of a small FUSE mount, served by a child
// process that answers every request but a read. Stat, open and close answer at
// once. Mounting needs the right to mount FUSE; without it no file is made and
// failure() says why.
class BlockingFile {
 public:
  // Given contents, reads answer at once instead, from contentsByOpen[n] for
  // the n-th open of the file (the last for every later one): a file that is
  // replaced between two reads of it. Its size is then that of the first.
  explicit BlockingFile(std::filesystem::path path, std::vector<std::vector<std::uint8_t>> contentsByOpen = {});
  ~BlockingFile();  // releases every waiting read, then the mount goes
  BlockingFile(const BlockingFile&) = delete;
  BlockingFile& operator=(const BlockingFile&) = delete;

  const std::string& failure() const { return failure_; }  // empty once mounted

  // How many reads of the file have been asked for so far.
  int readsAsked();
  // Waiting reads, and every later one, end at once with an I/O error. Safe from any thread.
  void release();

 private:
  void mountAndServe();
  [[noreturn]] void serve();
  bool answer(const fuse_in_header& header, const char* body);
  void answerRead(const fuse_in_header& header, const char* body);
  void hold(std::uint64_t unique);
  void answerHeld(int error);

  std::filesystem::path path_;
  std::string failure_;
  int device_ = -1;
  int control_[2] = {-1, -1};  // the test to the server: a byte releases, the end ends
  int reports_[2] = {-1, -1};  // the server to the test: a byte for each read asked for
  pid_t server_ = -1;
  int readsAsked_ = 0;
  // The server's own state; made before it starts, so that it allocates nothing.
  std::vector<char> request_;
  std::array<std::uint64_t, 64> held_{};
  std::size_t heldCount_ = 0;
  bool released_ = false;
  std::vector<std::vector<std::uint8_t>> contentsByOpen_;
  std::uint64_t opens_ = 0;
};

}  // namespace test_support
