// Reading a module file for the library: once, only what can hold a module,
// never waiting, and saying why a file is refused.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/module_library.h"
#include "player/module_screening.h"
#include "support/blocking_file.h"
#include "support/crafted_modules.h"
#include "support/held_open_fifo.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of `size` bytes that takes no room: a module's first bytes, then a hole.
std::string sparseFile(const std::string& path, std::uintmax_t size) {
  EXPECT_TRUE(test_support::writeFile(path, test_support::protrackerFile(test_support::shortSong({}))));
  std::filesystem::resize_file(path, size);
  return path;
}

// What reading the file answers and says.
struct Read {
  ModuleBytes bytes;
  std::string said;
};

Read readFile(const std::string& path, RefusalReport report = RefusalReport::Tell) {
  ::testing::internal::CaptureStderr();
  Read read;
  read.bytes = ReadModuleFile(path.c_str(), report);
  read.said = ::testing::internal::GetCapturedStderr();
  return read;
}

class ModuleFileRead : public ::testing::Test {
 protected:
  TemporaryFolder folder;
};

TEST_F(ModuleFileRead, RefusesWhatCannotHoldAModuleAndSaysWhy) {
  const std::string empty = folder.hostPath("empty.mod");
  std::ofstream{empty};
  std::filesystem::create_directory(folder.path() / "folder.mod");
  const HeldOpenFifo fifo(folder.hostPath("fifo.mod"));
  ASSERT_TRUE(fifo.held());
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {folder.hostPath("missing.mod"), "No such file or directory"},
      {folder.hostPath("folder.mod"), "it is not a regular file"},
      {fifo.path(), "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {empty, "it is empty"},
      {sparseFile(folder.hostPath("large.mod"), std::uintmax_t{2} << 30),
       "it is larger than the 128 MiB a module file may have"},
      {sparseFile(folder.hostPath("past-the-limit.mod"), moduleFileLimit + 1),
       "it is larger than the 128 MiB a module file may have"},
  };
  for (const auto& refused : cases) {
    const Read read = readFile(refused.path);
    EXPECT_TRUE(read.bytes.empty()) << refused.path;
    EXPECT_EQ(read.said, "loomtune: not playing " + refused.path + ": " + refused.why + "\n");
  }
}

TEST_F(ModuleFileRead, TakesAFileOfTheLimitWhole) {
  const Read read = readFile(sparseFile(folder.hostPath("at-the-limit.mod"), moduleFileLimit));
  EXPECT_EQ(read.bytes.size(), moduleFileLimit);
  EXPECT_EQ(read.said, "");
}

TEST_F(ModuleFileRead, RefusesInSilenceWhenToldTo) {
  EXPECT_EQ(readFile(folder.hostPath("missing.mod"), RefusalReport::Quiet).said, "");
  const test_support::CraftedModule crafted = test_support::craftedModuleOfAnUnfixedFault();
  const std::string path = folder.hostPath(crafted.name + crafted.extension);
  ASSERT_TRUE(test_support::writeFile(path, crafted.crafted));
  const Read read = readFile(path, RefusalReport::Quiet);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_EQ(read.said, "");
}

// The file holds a well-formed song when it is first opened and, from the
// second open on, the same song with a position that the library plays from
// freed memory: what was screened must be what is handed on.
TEST_F(ModuleFileRead, HandsOnTheBytesItScreened) {
  const Bytes wellFormed = test_support::splitChannelOktalyzerFile();
  const Bytes crafted = test_support::withOrder(wellFormed, 1, 255);
  ASSERT_EQ(crafted.size(), wellFormed.size());
  test_support::BlockingFile file(folder.path() / "replaced.okt", {wellFormed, crafted});
  if (!file.failure().empty()) GTEST_SKIP() << "no FUSE mount for the replaced file: " << file.failure();
  const Read read = readFile((folder.path() / "replaced.okt").string());
  const Bytes handedOn(read.bytes.begin(), read.bytes.end());
  EXPECT_TRUE(handedOn == wellFormed) << "handed on, unscreened: " << moduleRefusal(handedOn);
  EXPECT_EQ(read.said, "");
}

// /proc/kmsg answers a read only when the kernel logs something. Should the
// read wait, the alarm ends the test instead of leaving it hanging.
TEST_F(ModuleFileRead, AnswersAtOnceForAKernelFileWhoseReadWouldWait) {
  const int probe = ::open("/proc/kmsg", O_RDONLY | O_NONBLOCK);
  if (probe < 0) GTEST_SKIP() << "/proc/kmsg cannot be opened here (it takes root): " << std::strerror(errno);
  ::close(probe);
  constexpr unsigned secondsAtMost = 60;
  alarm(secondsAtMost);
  const Read read = readFile("/proc/kmsg");
  alarm(0);
  EXPECT_TRUE(read.bytes.empty());
  EXPECT_THAT(read.said, ::testing::StartsWith("loomtune: not playing /proc/kmsg: "));
}

}  // namespace
