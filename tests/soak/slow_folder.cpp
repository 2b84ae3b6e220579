// Shows a folder again, read-only, at a mount point through FUSE, answering
// every request only after a delay: a slow disk or a far network share, for
// the soak. Runs in the foreground until unmounted (fusermount3 -u).
// Usage: loomtune_slow_folder <delay ms> <folder> <mount point>
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct SlowFolder {
  std::string source;
  std::chrono::milliseconds delay;
};

// Waits the disk's delay, then gives the path in the shown folder.
std::string sourcePath(const char* path) {
  const auto* folder = static_cast<const SlowFolder*>(fuse_get_context()->private_data);
  std::this_thread::sleep_for(folder->delay);
  return folder->source + path;
}

int failure() { return -errno; }

int getAttributes(const char* path, struct stat* status, fuse_file_info*) {
  return lstat(sourcePath(path).c_str(), status) == 0 ? 0 : failure();
}

int readLink(const char* path, char* target, std::size_t size) {
  const ssize_t length = readlink(sourcePath(path).c_str(), target, size - 1);
  if (length < 0) return failure();
  target[length] = '\0';
  return 0;
}

int openFile(const char* path, fuse_file_info* file) {
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int descriptor = open(sourcePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return failure();
  file->fh = static_cast<std::uint64_t>(descriptor);
  return 0;
}

int readFile(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
  sourcePath(path);
  const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
  return got < 0 ? failure() : static_cast<int>(got);
}

int releaseFile(const char*, fuse_file_info* file) {
  close(static_cast<int>(file->fh));
  return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  DIR* folder = opendir(sourcePath(path).c_str());
  if (folder == nullptr) return failure();
  while (const dirent* entry = readdir(folder)) {
    struct stat status {};
    status.st_ino = entry->d_ino;
    status.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &status, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  closedir(folder);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: loomtune_slow_folder <delay ms> <folder> <mount point>\n");
    return 2;
  }
  char* end = nullptr;
  const long delay = std::strtol(argv[1], &end, 10);
  char* source = realpath(argv[2], nullptr);
  if (*end != '\0' || delay < 0 || source == nullptr) {
    std::fprintf(stderr, "loomtune_slow_folder: need a delay in ms and a folder that exists\n");
    return 2;
  }
  SlowFolder folder{source, std::chrono::milliseconds(delay)};
  std::free(source);

  fuse_operations operations{};
  operations.getattr = getAttributes;
  operations.readlink = readLink;
  operations.open = openFile;
  operations.read = readFile;
  operations.release = releaseFile;
  operations.readdir = readFolder;
  char program[] = "loomtune_slow_folder";
  char foreground[] = "-f";
  char options[] = "-o";
  char readOnly[] = "ro";
  char* fuseArguments[] = {program, foreground, options, readOnly, argv[3], nullptr};
  return fuse_main(5, fuseArguments, &operations, &folder);
}
