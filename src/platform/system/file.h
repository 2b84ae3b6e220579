#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A binary file opened by its program path. Reading takes regular files only.
// Creating or truncating never destroys the old file: the content goes to a
// temporary file beside it that replaces the target only when every write and
// the close succeeded (a regular file keeps its permissions, and its owner and
// group where allowed; a file the user may not write is refused; a symbolic
// link is followed; a target that is not a regular file is written in place).
// A save also removes the temporary files of this user's saves that were
// killed in the folder more than a minute ago.
class File {
 public:
  static constexpr std::uint32_t modeRead = 0x0000;
  static constexpr std::uint32_t modeWrite = 0x0001;
  static constexpr std::uint32_t modeCreate = 0x1000;

  File() = default;
  ~File();  // an unfinished save is discarded and the old file kept
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const std::u16string& path, std::uint32_t flags);  // false on failure, never throws
  std::uint32_t Read(void* buffer, std::uint32_t count);       // fewer at the end or on an error
  bool Write(const void* buffer, std::uint32_t count);         // false when not every byte was written
  bool Close();  // false when a write, the close or putting the file in place failed

  bool readFailed() const { return readFailed_; }  // a read error other than the end of the file

 private:
  void discard();

  int descriptor_ = -1;
  bool writing_ = false;
  bool writeFailed_ = false;
  bool readFailed_ = false;
  bool replacing_ = false;     // a temporary file is written, to replace the target
  std::string targetPath_;     // host path that a save replaces
  std::string temporaryPath_;  // the temporary file's name; empty while it has none
};

}  // namespace platform
