#pragma once

#include <cstdint>
#include <string>

#include "platform/window/file_chooser_request.h"

namespace platform {

class Dialog;

inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_EXPLORER = 0x00080000;

// The open-file dialog's record: every field the program does not fill stays zero.
struct OpenFileName {
  Dialog* owner = nullptr;
  const char16_t* filter = nullptr;  // pairs of zero-ended texts, ended by one more zero
  char16_t* file = nullptr;          // receives the picked path, zero-ended
  std::uint32_t maxFile = 0;         // units in file, the terminating zero included
  const char16_t* title = nullptr;
  std::uint32_t flags = 0;
};

// Shows the open-file dialog; zero when the user cancelled or nothing fits the buffer.
int GetOpenFileName(OpenFileName& record);

// The framework's file dialog: filter text as "description|pattern|...||".
class FileDialog {
 public:
  FileDialog(bool openFile, const char16_t* defaultExtension, const char16_t* fileName, std::uint32_t flags,
             const char16_t* filter, Dialog* parent);

  int DoModal();  // IDOK when a file was picked, IDCANCEL otherwise
  std::u16string GetPathName() const { return pathName_; }

 private:
  FileChooserRequest request_;
  std::u16string pathName_;
};

// Parsing of the two filter forms, shared with the tests.
std::vector<FileFilter> filtersFromZeroSeparated(const char16_t* filter);
std::vector<FileFilter> filtersFromBarSeparated(const char16_t* filter);

}  // namespace platform
