#include "platform/system/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string_view>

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

constexpr std::string_view temporaryPrefix = ".loomtune-";
constexpr std::size_t temporaryDigits = 8;
// A temporary this old belongs to no save still running.
constexpr std::time_t staleTemporarySeconds = 60;

// A name beside `target` that is short and fixed in length whatever the
// target's name, so that it stays within the file system's name limit.
std::string temporaryNameBeside(const std::string& target, std::random_device& random) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%08x", temporaryPrefix.data(), static_cast<unsigned>(random()));
  return target.substr(0, target.rfind('/') + 1) + name;
}

bool isTemporaryName(std::string_view name) {
  if (name.size() != temporaryPrefix.size() + temporaryDigits || !name.starts_with(temporaryPrefix)) return false;
  const std::string_view digits = name.substr(temporaryPrefix.size());
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); });
}

// A save killed after its temporary got a name and before the rename leaves
// that temporary behind; a later save in the folder removes such leftovers of
// this user's that are old enough to belong to no save still running.
void removeStaleTemporaries(const std::string& folder) {
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), ::closedir);
  if (!stream) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(stream.get())) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat status;
    if (fstatat(dirfd(stream.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid()) continue;
    if (now - status.st_mtime < staleTemporarySeconds) continue;
    unlinkat(dirfd(stream.get()), entry->d_name, 0);
  }
}

// Runs `make` on fresh temporary names beside `target` until one is not taken;
// answers what `make` answered last, `temporaryPath` holding the name used.
template <typename Make>
int withFreeNameBeside(const std::string& target, std::string& temporaryPath, Make make) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = temporaryNameBeside(target, random);
    const int result = make(temporaryPath);
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}

// A new file in the target's folder, created with the permissions that the
// umask gives. It has no name, so nothing is left behind if the process dies
// before the save is complete; where the file system cannot make such a file,
// it gets a temporary name. `temporaryPath` is empty for a file without a name.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  temporaryPath.clear();
  const int unnamed = ::open(directoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return unnamed;
  const int named = withFreeNameBeside(target, temporaryPath, [](const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
  if (named < 0) temporaryPath.clear();
  return named;
}

// Gives the complete file without a name a temporary name beside `target`.
bool nameTemporaryBeside(int descriptor, const std::string& target, std::string& temporaryPath) {
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(descriptor);
  const int linked = withFreeNameBeside(target, temporaryPath, [&](const std::string& path) {
    if (linkat(AT_FDCWD, byDescriptor.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    // Without /proc, linking by the descriptor itself may still be allowed.
    if (errno != ENOENT) return -1;
    return linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  });
  if (linked < 0) temporaryPath.clear();
  return linked == 0;
}

// The replacement takes the old file's owner and group as far as this process
// may give them, then its mode (a change of owner clears the set-ID bits).
bool takeOverOwnerAndMode(int descriptor, const struct stat& old) {
  // EINVAL: an owner that this user namespace cannot name.
  const auto notAllowed = [] { return errno == EPERM || errno == EINVAL; };
  if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
    if (!notAllowed()) return false;
    if (fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0 && !notAllowed()) return false;
  }
  return fchmod(descriptor, old.st_mode & 07777) == 0;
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
  replacing_ = false;
  temporaryPath_.clear();
  targetPath_ = hostPath(path);
  if (!writing_) {
    // Only a regular file is read: a FIFO or a device could keep a read waiting.
    descriptor_ = openWithoutWaiting(targetPath_, O_RDONLY);
    struct stat status;
    if (descriptor_ >= 0 && (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))) {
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
  // Replacing needs only the folder to be writable; the file itself must be too.
  if (exists && access(targetPath_.c_str(), W_OK) != 0) return false;
  removeStaleTemporaries(directoryOf(targetPath_));
  descriptor_ = createTemporaryBeside(targetPath_, temporaryPath_);
  if (descriptor_ < 0) return false;
  replacing_ = true;
  if (exists && !takeOverOwnerAndMode(descriptor_, status)) {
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
  if (complete && replacing_) complete = fsync(descriptor_) == 0;
  if (complete && replacing_ && temporaryPath_.empty()) {
    complete = nameTemporaryBeside(descriptor_, targetPath_, temporaryPath_);
  }
  complete = ::close(descriptor_) == 0 && complete;
  descriptor_ = -1;
  if (!replacing_) return complete;
  if (complete) complete = ::rename(temporaryPath_.c_str(), targetPath_.c_str()) == 0;
  if (!complete) discard();
  replacing_ = false;
  temporaryPath_.clear();
  return complete;
}

void File::discard() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
  replacing_ = false;
}

}  // namespace platform
