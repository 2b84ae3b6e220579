#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "platform/system/paths.h"

namespace platform {
namespace {

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save through `path` must replace: symbolic links are followed,
// also to a target that does not exist yet.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0 || length == static_cast<ssize_t>(sizeof target)) return path;
    std::string next(target, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : directoryOf(path) + "/" + next;
  }
  return path;
}

// Opening without waiting (a FIFO nobody reads or writes would block), then
// blocking again for the reads and writes.
int openWithoutWaiting(const std::string& path, int flags, mode_t mode = 0) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (descriptor >= 0) fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

// A new file beside the target, created with the permissions that `mode` and
// the umask give, under a name no other file has.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  std::random_device random;
  const auto slash = target.rfind('/');
  const std::string prefix = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".save-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = prefix + std::to_string(random());
    const int descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

bool writeAll(int descriptor, const unsigned char* bytes, std::uint32_t count) {
  while (count > 0) {
    const ssize_t written = ::write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    count -= static_cast<std::uint32_t>(written);
  }
  return true;
}

}  // namespace

File::~File() {
  if (descriptor_ < 0) return;
  if (writing_) {
    discard();
  } else {
    ::close(descriptor_);
  }
}

bool File::Open(const std::u16string& path, std::uint32_t flags) {
  if (descriptor_ >= 0) return false;
  writing_ = (flags & modeWrite) != 0;
  writeFailed_ = false;
  readFailed_ = false;
  temporaryPath_.clear();
  targetPath_ = hostPath(path);
  if (!writing_) {
    descriptor_ = openWithoutWaiting(targetPath_, O_RDONLY);
    struct stat status;
    if (descriptor_ >= 0 && (fstat(descriptor_, &status) != 0 || S_ISDIR(status.st_mode))) {
      ::close(descriptor_);
      descriptor_ = -1;
    }
    return descriptor_ >= 0;
  }
  if ((flags & modeCreate) == 0) {
    descriptor_ = openWithoutWaiting(targetPath_, O_WRONLY);
    return descriptor_ >= 0;
  }
  targetPath_ = followLinks(targetPath_);
  struct stat status;
  const bool exists = ::stat(targetPath_.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return false;
  if (exists && !S_ISREG(status.st_mode)) {
    descriptor_ = openWithoutWaiting(targetPath_, O_WRONLY | O_TRUNC);
    return descriptor_ >= 0;
  }
  if (!exists && errno != ENOENT) return false;
  descriptor_ = createTemporaryBeside(targetPath_, temporaryPath_);
  if (descriptor_ < 0) {
    temporaryPath_.clear();
    return false;
  }
  if (exists && fchmod(descriptor_, status.st_mode & 07777) != 0) {
    discard();
    return false;
  }
  return true;
}

std::uint32_t File::Read(void* buffer, std::uint32_t count) {
  if (descriptor_ < 0 || writing_) return 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(descriptor_, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readFailed_ = true;
    if (got <= 0) break;
    done += static_cast<std::uint32_t>(got);
  }
  return done;
}

bool File::Write(const void* buffer, std::uint32_t count) {
  if (descriptor_ < 0 || !writing_ || writeFailed_) return false;
  if (!writeAll(descriptor_, static_cast<const unsigned char*>(buffer), count)) writeFailed_ = true;
  return !writeFailed_;
}

bool File::Close() {
  if (descriptor_ < 0) return false;
  if (!writing_) {
    ::close(descriptor_);
    descriptor_ = -1;
    return true;
  }
  // A full disk or a lost device may only show when the data reaches it.
  bool complete = !writeFailed_;
  if (complete && !temporaryPath_.empty()) complete = fsync(descriptor_) == 0;
  complete = ::close(descriptor_) == 0 && complete;
  descriptor_ = -1;
  if (temporaryPath_.empty()) return complete;
  if (complete) complete = ::rename(temporaryPath_.c_str(), targetPath_.c_str()) == 0;
  if (!complete) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  return complete;
}

void File::discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

}  // namespace platform
