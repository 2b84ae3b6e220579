#include "support/blocking_file.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace test_support {
namespace {

constexpr std::uint64_t rootNode = 1;
constexpr std::uint64_t shownSize = 4096;
constexpr mode_t fileMode = S_IFREG | 0444;

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

void closeIfOpen(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// The server runs in a child of a threaded process: from here on only system calls.
void reply(int device, std::uint64_t unique, int error, const void* body = nullptr, std::size_t bodyLength = 0) {
  fuse_out_header header{};
  header.len = static_cast<std::uint32_t>(sizeof header + bodyLength);
  header.error = -error;
  header.unique = unique;
  iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(body), bodyLength}};
  // The answer to a request interrupted meanwhile fails; nothing waits for it any more.
  [[maybe_unused]] const ssize_t written = writev(device, parts, body ? 2 : 1);
}

fuse_attr fileAttributes(std::uint64_t size) {
  fuse_attr attributes{};
  attributes.ino = rootNode;
  attributes.size = size;
  attributes.blocks = (size + 511) / 512;
  attributes.mode = fileMode;
  attributes.nlink = 1;
  attributes.uid = getuid();
  attributes.gid = getgid();
  attributes.blksize = 4096;
  return attributes;
}

}  // namespace

BlockingFile::BlockingFile(std::filesystem::path path, std::vector<std::vector<std::uint8_t>> contentsByOpen)
    : path_(std::move(path)), request_(FUSE_MIN_READ_BUFFER + 128 * 1024), contentsByOpen_(std::move(contentsByOpen)) {
  // A FUSE mount on a file, not a folder, is that one file.
  if (!std::ofstream(path_)) {
    failure_ = "cannot create " + path_.string();
    return;
  }
  if (pipe2(control_, O_CLOEXEC) != 0 || pipe2(reports_, O_CLOEXEC | O_NONBLOCK) != 0) {
    failure_ = systemError("pipe");
    return;
  }
  mountAndServe();
}

void BlockingFile::mountAndServe() {
  device_ = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device_ < 0) {
    failure_ = systemError("/dev/fuse");
    return;
  }
  char rootMode[16];
  std::snprintf(rootMode, sizeof rootMode, "%o", static_cast<unsigned>(fileMode));
  const std::string options = "fd=" + std::to_string(device_) + ",rootmode=" + rootMode +
                              ",user_id=" + std::to_string(getuid()) + ",group_id=" + std::to_string(getgid());
  if (mount("loomtune-blocking", path_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    failure_ = systemError("mounting FUSE on " + path_.string());
    return;
  }
  // A separate process: a server thread would die with a test killed while
  // reading, and the read it held would then never end.
  server_ = fork();
  if (server_ == 0) serve();
  if (server_ < 0) {
    failure_ = systemError("fork");
    umount2(path_.c_str(), MNT_DETACH);
  }
  closeIfOpen(device_);
  closeIfOpen(control_[0]);
  closeIfOpen(reports_[1]);
}

BlockingFile::~BlockingFile() {
  closeIfOpen(control_[1]);  // the server releases every read and unmounts
  if (server_ > 0) {
    waitpid(server_, nullptr, 0);
    umount2(path_.c_str(), MNT_DETACH);  // in case the server could not
  }
  closeIfOpen(device_);
  closeIfOpen(control_[0]);
  closeIfOpen(reports_[0]);
  closeIfOpen(reports_[1]);
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

int BlockingFile::readsAsked() {
  char reported[64];
  ssize_t count = 0;
  while (reports_[0] >= 0 && (count = read(reports_[0], reported, sizeof reported)) > 0) readsAsked_ += count;
  return readsAsked_;
}

void BlockingFile::release() {
  const char command = 'r';
  if (control_[1] >= 0) {
    [[maybe_unused]] const ssize_t written = write(control_[1], &command, 1);
  }
}

void BlockingFile::serve() {
  // A test stopped with a signal takes its process group along; the server
  // stays to let the reads go and unmount once the test is gone.
  for (const int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(stop, SIG_IGN);
  close(control_[1]);
  close(reports_[0]);
  pollfd watched[2] = {{device_, POLLIN, 0}, {control_[0], POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents) {
      char command;
      if (read(control_[0], &command, 1) != 1) break;  // the test has ended, or died
      released_ = true;
      answerHeld(EIO);
      continue;
    }
    if (watched[0].revents & (POLLERR | POLLHUP)) break;
    const ssize_t length = read(device_, request_.data(), request_.size());
    if (length < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT)) continue;
    if (length < static_cast<ssize_t>(sizeof(fuse_in_header))) break;
    fuse_in_header header;
    std::memcpy(&header, request_.data(), sizeof header);
    if (!answer(header, request_.data() + sizeof header)) break;
  }
  answerHeld(EIO);
  umount2(path_.c_str(), MNT_DETACH);
  _exit(0);
}

// Answers one request; false when the file system is going away.
bool BlockingFile::answer(const fuse_in_header& header, const char* body) {
  switch (header.opcode) {
    case FUSE_INIT: {
      fuse_init_out init{};
      init.major = FUSE_KERNEL_VERSION;
      init.minor = FUSE_KERNEL_MINOR_VERSION;
      init.max_write = 4096;
      init.time_gran = 1;
      reply(device_, header.unique, 0, &init, sizeof init);
      return true;
    }
    case FUSE_GETATTR: {
      fuse_attr_out attributes{};
      attributes.attr = fileAttributes(contentsByOpen_.empty() ? shownSize : contentsByOpen_.front().size());
      reply(device_, header.unique, 0, &attributes, sizeof attributes);
      return true;
    }
    case FUSE_OPEN: {
      fuse_open_out opened{};
      opened.fh = opens_++;
      opened.open_flags = FOPEN_DIRECT_IO;  // every read comes here, none is served from a cache
      reply(device_, header.unique, 0, &opened, sizeof opened);
      return true;
    }
    case FUSE_READ: {
      const char report = 'r';
      [[maybe_unused]] const ssize_t written = write(reports_[1], &report, 1);
      if (!contentsByOpen_.empty()) {
        answerRead(header, body);
      } else if (released_) {
        reply(device_, header.unique, EIO);
      } else {
        hold(header.unique);
      }
      return true;
    }
    case FUSE_INTERRUPT: {
      // A signal to the reader, a kill included: its read ends.
      fuse_interrupt_in interrupt;
      std::memcpy(&interrupt, body, sizeof interrupt);
      for (std::size_t i = 0; i < heldCount_; ++i) {
        if (held_[i] != interrupt.unique) continue;
        reply(device_, interrupt.unique, EINTR);
        held_[i] = held_[--heldCount_];
        break;
      }
      return true;
    }
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
      return true;  // no answer is expected
    case FUSE_FLUSH:
    case FUSE_RELEASE:
      reply(device_, header.unique, 0);
      return true;
    case FUSE_DESTROY:
      return false;
    default:
      reply(device_, header.unique, ENOSYS);
      return true;
  }
}

void BlockingFile::answerRead(const fuse_in_header& header, const char* body) {
  fuse_read_in read;
  std::memcpy(&read, body, sizeof read);
  const std::vector<std::uint8_t>& contents =
      contentsByOpen_[std::min<std::size_t>(read.fh, contentsByOpen_.size() - 1)];
  const std::size_t from = std::min<std::size_t>(read.offset, contents.size());
  const std::size_t count = std::min<std::size_t>(read.size, contents.size() - from);
  reply(device_, header.unique, 0, contents.data() + from, count);
}

void BlockingFile::hold(std::uint64_t unique) {
  if (heldCount_ == held_.size()) {
    reply(device_, unique, EIO);
  } else {
    held_[heldCount_++] = unique;
  }
}

void BlockingFile::answerHeld(int error) {
  for (std::size_t i = 0; i < heldCount_; ++i) reply(device_, held_[i], error);
  heldCount_ = 0;
}

}  // namespace test_support
