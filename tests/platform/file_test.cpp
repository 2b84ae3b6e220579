#include "platform/system/file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temporary_folder.h"

namespace {

using platform::File;
using ::testing::ElementsAre;

constexpr std::uint32_t modeSave = File::modeCreate | File::modeWrite;

bool saveBytes(const std::u16string& path, const std::string& bytes) {
  File file;
  if (!file.Open(path, modeSave)) return false;
  file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return file.Close();
}

mode_t permissionsOf(const std::string& hostPath) {
  struct stat status {};
  stat(hostPath.c_str(), &status);
  return status.st_mode & 07777;
}

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Writes 1200 bytes under a file size limit of 1000; exits with 0 when the
// save reported its failure.
[[noreturn]] void saveOverTheLimitAndExit(const std::u16string& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1000, 1000};
  setrlimit(RLIMIT_FSIZE, &limit);
  File file;
  if (!file.Open(path, modeSave)) std::_Exit(2);
  const std::string block(600, 'n');
  const bool written = file.Write(block.data(), 600) && file.Write(block.data(), 600);
  std::_Exit(written || file.Close() ? 1 : 0);
}

TEST(FileSave, CreatesAMissingFileWithTheUsualPermissions) {
  TemporaryFolder folder;
  ASSERT_TRUE(saveBytes(folder.programPath("new.mpl"), "abc"));
  EXPECT_EQ(readFileBytes(folder.hostPath("new.mpl")), "abc");
  EXPECT_EQ(permissionsOf(folder.hostPath("new.mpl")), 0666 & ~currentUmask());
  EXPECT_THAT(folder.names(), ElementsAre("new.mpl"));
}

TEST(FileSave, ReplacesTheContentAndKeepsThePermissions) {
  TemporaryFolder folder;
  const auto target = folder.hostPath("list.mpl");
  writeFileBytes(target, "a much longer old content");
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(saveBytes(folder.programPath("list.mpl"), "new"));
  EXPECT_EQ(readFileBytes(target), "new");
  EXPECT_EQ(permissionsOf(target), 0640u);
  EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
}

TEST(FileSave, FollowsSymbolicLinks) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.hostPath("real"));
  writeFileBytes(folder.hostPath("real/list.mpl"), "old");
  std::filesystem::create_symlink("real/list.mpl", folder.hostPath("link.mpl"));
  std::filesystem::create_symlink("real/missing.mpl", folder.hostPath("dangling.mpl"));

  ASSERT_TRUE(saveBytes(folder.programPath("link.mpl"), "through the link"));
  ASSERT_TRUE(saveBytes(folder.programPath("dangling.mpl"), "created"));

  EXPECT_TRUE(std::filesystem::is_symlink(folder.hostPath("link.mpl")));
  EXPECT_EQ(readFileBytes(folder.hostPath("real/list.mpl")), "through the link");
  EXPECT_TRUE(std::filesystem::is_symlink(folder.hostPath("dangling.mpl")));
  EXPECT_EQ(readFileBytes(folder.hostPath("real/missing.mpl")), "created");
  EXPECT_THAT(folder.names(), ElementsAre("dangling.mpl", "link.mpl", "real"));
}

TEST(FileSave, WritesADeviceInPlace) {
  ASSERT_TRUE(saveBytes(u"\\dev\\null", "gone"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

TEST(FileSave, ReportsAWriteThatFails) {
  File file;
  ASSERT_TRUE(file.Open(u"\\dev\\full", modeSave));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Close());
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(FileSave, FailureMidwayKeepsTheOldFile) {
  TemporaryFolder folder;
  const auto target = folder.hostPath("list.mpl");
  const std::string old(3000, 'o');
  writeFileBytes(target, old);
  // In a child process, so that the file size limit does not outlive the test.
  EXPECT_EXIT(saveOverTheLimitAndExit(folder.programPath("list.mpl")), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFileBytes(target), old);
  EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
}

TEST(FileSave, UnfinishedSaveIsDiscarded) {
  TemporaryFolder folder;
  writeFileBytes(folder.hostPath("list.mpl"), "old");
  {
    File file;
    ASSERT_TRUE(file.Open(folder.programPath("list.mpl"), modeSave));
    ASSERT_TRUE(file.Write("new", 3));
  }
  EXPECT_EQ(readFileBytes(folder.hostPath("list.mpl")), "old");
  EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
}

TEST(FileSave, CannotOpenInAMissingFolderOrOverAFolder) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.hostPath("sub"));
  File intoMissing;
  EXPECT_FALSE(intoMissing.Open(folder.programPath("missing/list.mpl"), modeSave));
  File overFolder;
  EXPECT_FALSE(overFolder.Open(folder.programPath("sub"), modeSave));
  EXPECT_THAT(folder.names(), ElementsAre("sub"));
}

TEST(FileRead, ReadsUntilTheEnd) {
  TemporaryFolder folder;
  writeFileBytes(folder.hostPath("list.mpl"), "12345");
  File file;
  ASSERT_TRUE(file.Open(folder.programPath("list.mpl"), File::modeRead));
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 3), 3u);
  EXPECT_EQ(file.Read(buffer + 3, 5), 2u);
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  EXPECT_EQ(std::string(buffer), "12345");
  EXPECT_FALSE(file.readFailed());
  EXPECT_TRUE(file.Close());
}

TEST(FileRead, CannotOpenAMissingFileOrAFolder) {
  TemporaryFolder folder;
  File missing;
  EXPECT_FALSE(missing.Open(folder.programPath("missing.mpl"), File::modeRead));
  File directory;
  EXPECT_FALSE(directory.Open(folder.programPath(""), File::modeRead));
}

TEST(FileRead, TellsAReadErrorFromTheEnd) {
  // Reading a process's memory at address 0 fails with an I/O error.
  File file;
  ASSERT_TRUE(file.Open(u"\\proc\\self\\mem", File::modeRead));
  char byte;
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_TRUE(file.readFailed());
}

}  // namespace
