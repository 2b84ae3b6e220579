#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class DialogPeer;

// The handheld's longest path, its terminating zero included.
inline constexpr std::size_t MAX_PATH = 260;

struct FileFilter {
  std::u16string description;
  std::u16string patterns;  // as the program wrote them: "*.mod;*.med", "*.*"
  bool operator==(const FileFilter&) const = default;
};

// What both file dialogs (the open-file dialog and FileDialog) ask of a backend.
struct FileChooserRequest {
  bool save = false;
  DialogPeer* owner = nullptr;
  std::u16string title;  // empty: the backend's own
  std::vector<FileFilter> filters;
  std::u16string defaultExtension;  // added to a name typed without one
  std::u16string initialName;
  bool overwritePrompt = false;
  bool hideReadOnly = false;
  // Longest path handed out, in 16-bit units without the terminating zero.
  // Longer paths are refused with a message, never cut.
  std::size_t maxPathLength = MAX_PATH - 1;
};

}  // namespace platform
