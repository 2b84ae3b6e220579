#include "platform/system/file.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/held_open_fifo.h"
#include "support/temporary_folder.h"
#include "support/unprivileged_user.h"

namespace {

using platform::File;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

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

struct Owner {
  uid_t uid;
  gid_t gid;
  bool operator==(const Owner&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Owner& owner) {
    return out << owner.uid << ":" << owner.gid;
  }
};

Owner ownerOf(const std::string& hostPath) {
  struct stat status {};
  stat(hostPath.c_str(), &status);
  return {status.st_uid, status.st_gid};
}

// The user a save runs as and a folder of theirs holding an old list.
class FileSaveAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = unprivilegedUser();
    if (!found) GTEST_SKIP() << "there is no user nobody to save as";
    user = *found;
    ASSERT_TRUE(giveTo(folder.path(), user));
    writeFileBytes(target, "old");
  }

  // Saves "new" over the list as the user; true when the save succeeded.
  bool saveAsUser(const std::vector<gid_t>& groups = {}) {
    const int code =
        exitCodeAs(user, groups, [this] { return saveBytes(folder.programPath("list.mpl"), "new") ? 0 : 1; });
    EXPECT_NE(code, couldNotBecomeUser);
    return code == 0;
  }

  TemporaryFolder folder;
  const std::string target = folder.hostPath("list.mpl");
  TestUser user{};
};

TEST_F(FileSaveAsUser, AFileTheUserMayNotWriteIsRefusedAndKept) {
  struct Case {
    const char* name;
    bool ofTheUser;
    mode_t mode;
  };
  const Case cases[] = {
      {"the user's own file of mode 0444", true, 0444},
      {"root's file of mode 0644", false, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.ofTheUser && geteuid() != 0) continue;  // only root has files of root's beside the user's
    const Owner owner = c.ofTheUser ? Owner{user.uid, user.gid} : Owner{0, 0};
    ASSERT_EQ(chown(target.c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    EXPECT_FALSE(saveAsUser());
    EXPECT_EQ(readFileBytes(target), "old");
    EXPECT_EQ(permissionsOf(target), c.mode);
    EXPECT_EQ(ownerOf(target), owner);
    EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
  }
}

TEST_F(FileSaveAsUser, TheReplacementKeepsOwnerGroupAndModeWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files to other users and groups";
  const group* shared = getgrnam("users");
  if (shared == nullptr) GTEST_SKIP() << "there is no group users to share a list in";
  struct Case {
    const char* name;
    bool byRoot;
    Owner before;
    mode_t mode;
    Owner after;
  };
  const Case cases[] = {
      {"root saves over the user's list", true, {user.uid, user.gid}, 0640, {user.uid, user.gid}},
      {"the user saves over a list of theirs in a shared group",
       false,
       {user.uid, shared->gr_gid},
       0640,
       {user.uid, shared->gr_gid}},
      // The user may not give the file to root, but may keep it in the group.
      {"the user saves over root's list in a shared group",
       false,
       {0, shared->gr_gid},
       0664,
       {user.uid, shared->gr_gid}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFileBytes(target, "old");
    ASSERT_EQ(chown(target.c_str(), c.before.uid, c.before.gid), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    if (c.byRoot) {
      ASSERT_TRUE(saveBytes(folder.programPath("list.mpl"), "new"));
    } else {
      ASSERT_TRUE(saveAsUser({shared->gr_gid}));
    }
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_EQ(ownerOf(target), c.after);
    EXPECT_EQ(permissionsOf(target), c.mode);
    EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
  }
}

TEST(FileSave, SavesUnderTheLongestNames) {
  for (const std::size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    TemporaryFolder folder;
    const std::string name = std::string(length - 4, 'n') + ".mpl";
    ASSERT_TRUE(saveBytes(folder.programPath(name), "new"));
    EXPECT_EQ(readFileBytes(folder.hostPath(name)), "new");
    chmod(folder.hostPath(name).c_str(), 0600);
    ASSERT_TRUE(saveBytes(folder.programPath(name), "again"));
    EXPECT_EQ(readFileBytes(folder.hostPath(name)), "again");
    EXPECT_EQ(permissionsOf(folder.hostPath(name)), 0600u);
    EXPECT_THAT(folder.names(), ElementsAre(name));
  }
}

// Saves in a child process that stops in the middle of its writes and tells
// the test so, then is killed there.
void killSaveInTheMiddle(const std::u16string& path) {
  int reached[2];
  ASSERT_EQ(pipe(reached), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    File file;
    if (!file.Open(path, modeSave) || !file.Write("half of the", 11)) std::_Exit(1);
    const char byte = 'w';
    if (write(reached[1], &byte, 1) != 1) std::_Exit(1);
    for (;;) pause();
  }
  close(reached[1]);
  char byte = 0;
  const bool inTheMiddle = read(reached[0], &byte, 1) == 1;
  close(reached[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(inTheMiddle) << "the save did not reach its writes";
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(FileSave, AKilledSaveLeavesNothingBehind) {
  TemporaryFolder folder;
  killSaveInTheMiddle(folder.programPath("new.mpl"));
  EXPECT_THAT(folder.names(), IsEmpty());

  writeFileBytes(folder.hostPath("list.mpl"), "old");
  killSaveInTheMiddle(folder.programPath("list.mpl"));
  EXPECT_EQ(readFileBytes(folder.hostPath("list.mpl")), "old");
  EXPECT_THAT(folder.names(), ElementsAre("list.mpl"));
}

bool isRename(long number) {
#ifdef SYS_rename
  if (number == SYS_rename) return true;
#endif
  return number == SYS_renameat || number == SYS_renameat2;
}

enum class KilledSave { BeforeItsRename, Elsewhere, NotTraceable };

constexpr int cannotBeTraced = 3;

// Saves "new" in a child process that the test traces system call by system
// call, and kills it as it enters the rename that would put the complete file
// in place.
KilledSave killSaveBeforeItsRename(const std::u16string& path) {
  const pid_t child = fork();
  if (child < 0) return KilledSave::Elsewhere;
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) std::_Exit(cannotBeTraced);
    raise(SIGSTOP);
    std::_Exit(saveBytes(path, "new") ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // Without TRACESYSGOOD the stops are not told apart as system calls; the child dies with the test.
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  bool killedThere = false;
  while (WIFSTOPPED(status)) {
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 && info.op == PTRACE_SYSCALL_INFO_ENTRY &&
        isRename(static_cast<long>(info.entry.nr))) {
      kill(child, SIGKILL);
      killedThere = true;
    } else {
      ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    }
    waitpid(child, &status, 0);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == cannotBeTraced) return KilledSave::NotTraceable;
  return killedThere && WIFSIGNALED(status) ? KilledSave::BeforeItsRename : KilledSave::Elsewhere;
}

void makeOlder(const std::string& hostPath, std::time_t seconds) {
  struct stat status {};
  stat(hostPath.c_str(), &status);
  const timespec times[2] = {{status.st_mtime - seconds, 0}, {status.st_mtime - seconds, 0}};
  utimensat(AT_FDCWD, hostPath.c_str(), times, 0);
}

std::optional<std::string> leftoverTemporary(const TemporaryFolder& folder) {
  for (const std::string& name : folder.names()) {
    if (name.starts_with(".loomtune-")) return name;
  }
  return std::nullopt;
}

TEST(FileSave, ASaveRemovesWhatSavesKilledAMinuteAgoLeftBehind) {
  TemporaryFolder folder;
  writeFileBytes(folder.hostPath("list.mpl"), "old");
  const KilledSave killed = killSaveBeforeItsRename(folder.programPath("list.mpl"));
  if (killed == KilledSave::NotTraceable) GTEST_SKIP() << "this system lets no process trace its child";
  ASSERT_EQ(killed, KilledSave::BeforeItsRename) << "the save was not killed before its rename";
  const std::optional<std::string> leftover = leftoverTemporary(folder);
  ASSERT_TRUE(leftover) << "the killed save left no temporary file";
  EXPECT_EQ(readFileBytes(folder.hostPath(*leftover)), "new");
  makeOlder(folder.hostPath(*leftover), 61);

  // Another save may still be writing a recent temporary, and other files are
  // not the program's temporaries, however old.
  const std::string recent = ".loomtune-0123abcd";
  const std::vector<std::string> keptOld = {".loomtune-notes", ".loomtune-0123abcd.mpl", ".loomtune-0123ABCD"};
  writeFileBytes(folder.hostPath(recent), "a save running now");
  for (const std::string& name : keptOld) {
    writeFileBytes(folder.hostPath(name), "the user's");
    makeOlder(folder.hostPath(name), 3600);
  }
  std::filesystem::create_directory(folder.hostPath(".loomtune-00000000"));
  makeOlder(folder.hostPath(".loomtune-00000000"), 3600);

  ASSERT_TRUE(saveBytes(folder.programPath("other.mpl"), "later"));
  EXPECT_THAT(folder.names(), ElementsAre(".loomtune-00000000", ".loomtune-0123ABCD", ".loomtune-0123abcd",
                                          ".loomtune-0123abcd.mpl", ".loomtune-notes", "list.mpl", "other.mpl"));
  EXPECT_EQ(readFileBytes(folder.hostPath("list.mpl")), "old");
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

TEST(FileRead, OpensOnlyARegularFile) {
  TemporaryFolder folder;
  const HeldOpenFifo fifo(folder.hostPath("fifo.mpl"));
  ASSERT_TRUE(fifo.held());
  for (const std::string& path : {folder.hostPath("missing.mpl"), folder.hostPath(""), fifo.path(),
                                  std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    File file;
    EXPECT_FALSE(file.Open(platform::programPath(path).value(), File::modeRead));
  }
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
