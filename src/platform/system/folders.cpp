#include "platform/system/folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/system/paths.h"
#include "platform/system/text.h"

namespace platform {
namespace {

bool isRegularFile(const std::string& hostName) {
  struct stat status;
  return ::stat(hostName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

PathKind pathKind(std::u16string_view programPath) {
  const std::string hostName = hostPath(programPath);
  struct stat status;
  if (::stat(hostName.c_str(), &status) != 0) return PathKind::Missing;
  if (S_ISDIR(status.st_mode)) return PathKind::Folder;
  return S_ISREG(status.st_mode) && ::access(hostName.c_str(), R_OK) == 0 ? PathKind::File : PathKind::Unreadable;
}

FolderContent listFolder(std::u16string_view programPath) {
  const std::string folder = hostPath(programPath);
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), ::closedir);
  FolderContent content;
  if (!stream) return content;
  content.readable = true;
  while (const dirent* entry = ::readdir(stream.get())) {
    const std::string name = entry->d_name;
    if (!isRegularFile(folder + "/" + name)) continue;
    if (auto programName = platform::programPath(name)) {
      content.fileNames.push_back(std::move(*programName));
    } else {
      content.unusableNames.push_back(decodeShownName(name));
    }
  }
  return content;
}

}  // namespace platform
