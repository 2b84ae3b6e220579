#pragma once

#include <string>
#include <string_view>
#include <vector>

// What is at a program path, and what a folder holds.
namespace platform {

enum class PathKind {
  Missing,  // nothing there, or it cannot be looked at
  Folder,
  File,        // a regular file the user can read
  Unreadable,  // anything else: a device, a FIFO, a regular file the user cannot read
};

// Symbolic links are followed.
PathKind pathKind(std::u16string_view programPath);

struct FolderContent {
  bool readable = false;
  std::vector<std::u16string> fileNames;  // regular files directly inside (links to them too), in no order
  // Names of such files that cannot be put in the program's form, as they are
  // shown: valid UTF-8 as it stands, anything else byte by byte as Windows-1252.
  std::vector<std::u16string> unusableNames;
};

FolderContent listFolder(std::u16string_view programPath);

}  // namespace platform
