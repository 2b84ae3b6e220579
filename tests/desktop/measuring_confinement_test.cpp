// The measuring helper's confinement, seen from outside as a user's system
// sees it: the real helper while it measures, the test-only program that
// confines itself as the helper does and then tries what the helper never
// needs, a file far too large for a module, and a window killed under its
// helper.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "player/module_digest.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace {

const std::string realSong = "/usr/share/games/tecnoballz/musics/area1-game.mod";

struct Ended {
  int exitCode = -1;  // -1 when ended by a signal
  int signal = 0;
  long maxResidentKb = 0;
};

// Runs the program with the descriptors given as its standard input and
// output (and descriptor 3 when given), in an empty environment, as the
// window starts the helper.
pid_t spawn(const std::vector<std::string>& command, int input, int output, int third = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  if (third >= 0) posix_spawn_file_actions_adddup2(&actions, third, 3);
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  char* environment[] = {nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environment) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

Ended waitFor(pid_t child) {
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return {};
  return {.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          .signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0,
          .maxResidentKb = usage.ru_maxrss};
}

std::string readAll(int descriptor) {
  std::string text;
  char chunk[4096];
  for (ssize_t got; (got = read(descriptor, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  return text;
}

std::vector<char> fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The lines of /proc/PID/FILE that start with one of the names, by name.
std::map<std::string, std::string> procLines(pid_t process, const std::string& file,
                                             const std::vector<std::string>& names) {
  std::ifstream lines("/proc/" + std::to_string(process) + "/" + file);
  std::map<std::string, std::string> found;
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& name : names) {
      if (line.rfind(name, 0) == 0) found[name] = line;
    }
  }
  return found;
}

std::string squeezed(std::string text) {
  std::string out;
  for (const char c : text) {
    if (!(c == ' ' || c == '\t') || (!out.empty() && out.back() != ' ')) out += (c == '\t' ? ' ' : c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

class MeasuringConfinement : public ::testing::Test {
 protected:
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
  TemporaryFolder folder;
};

// The module comes through a pipe of one page: the write returns only once
// the helper has read most of it, and the helper confines itself before its
// first read; it then waits for the rest, alive, while its state is read.
TEST_F(MeasuringConfinement, TheHelperIsFilteredWithoutNewPrivilegesAndLimitedWhileItMeasures) {
  ASSERT_TRUE(std::filesystem::exists(realSong)) << "install tecnoballz-data";
  const std::vector<char> module = fileBytes(realSong);
  int input[2], output[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(input[1], F_SETPIPE_SZ, 4096), 4096);
  ASSERT_GT(module.size(), 3 * 4096u);
  const pid_t helper = spawn({LOOMTUNE_MEASURE_HELPER}, input[0], output[1]);
  ASSERT_GT(helper, 0);
  close(input[0]);
  close(output[1]);
  const std::size_t held = 4096;
  ASSERT_EQ(write(input[1], module.data(), module.size() - held), static_cast<ssize_t>(module.size() - held));

  const auto status = procLines(helper, "status", {"Seccomp:", "NoNewPrivs:"});
  EXPECT_EQ(squeezed(status.at("Seccomp:")), "Seccomp: 2");
  EXPECT_EQ(squeezed(status.at("NoNewPrivs:")), "NoNewPrivs: 1");
  const auto limits =
      procLines(helper, "limits", {"Max cpu time", "Max file size", "Max core file size", "Max address space"});
  EXPECT_EQ(squeezed(limits.at("Max cpu time")), "Max cpu time 60 61 seconds");
  EXPECT_EQ(squeezed(limits.at("Max file size")), "Max file size 0 0 bytes");
  EXPECT_EQ(squeezed(limits.at("Max core file size")), "Max core file size 0 0 bytes");
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(squeezed(limits.at("Max address space")), "Max address space 1073741824 1073741824 bytes");
#endif

  ASSERT_EQ(write(input[1], module.data() + module.size() - held, held), static_cast<ssize_t>(held));
  close(input[1]);
  const std::string report = readAll(output[0]);
  close(output[0]);
  const Ended ended = waitFor(helper);
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_EQ(report.substr(0, report.find('\n')), "digest " + moduleDigest(module));
  EXPECT_NE(report.find("\nlength 84"), std::string::npos) << report;
}

struct Forbidden {
  const char* attempt;
};

void PrintTo(const Forbidden& forbidden, std::ostream* out) { *out << forbidden.attempt; }

class ForbiddenCall : public MeasuringConfinement, public ::testing::WithParamInterface<Forbidden> {};

TEST_P(ForbiddenCall, IsKilledByTheFilter) {
  const std::string written = folder.hostPath("written");
  const int third = open(written.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t attempt = spawn({LOOMTUNE_CONFINED_ATTEMPT, GetParam().attempt}, input, output[1], third);
  ASSERT_GT(attempt, 0);
  close(output[1]);
  const Ended ended = waitFor(attempt);
  EXPECT_EQ(ended.signal, SIGSYS) << "exit code " << ended.exitCode;
  EXPECT_EQ(std::filesystem::file_size(written), 0u);
  for (const int descriptor : {third, input, output[0]}) close(descriptor);
}

INSTANTIATE_TEST_SUITE_P(Calls, ForbiddenCall,
                         ::testing::Values(Forbidden{"open"}, Forbidden{"write"}, Forbidden{"socket"},
                                           Forbidden{"exec"}),
                         [](const auto& testParam) { return std::string(testParam.param.attempt); });

// The control of the calls above: what the helper does goes through.
TEST_F(MeasuringConfinement, ReadingTheModuleAndWritingTheReportGoThrough) {
  const std::string module = folder.hostPath("module");
  ASSERT_TRUE(test_support::writeFile(module, std::vector<std::uint8_t>(100'000, 7)));
  const int input = open(module.c_str(), O_RDONLY | O_CLOEXEC);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t attempt = spawn({LOOMTUNE_CONFINED_ATTEMPT, "report"}, input, output[1]);
  ASSERT_GT(attempt, 0);
  close(output[1]);
  EXPECT_EQ(readAll(output[0]), std::string(100'000, 7));
  EXPECT_EQ(waitFor(attempt).exitCode, 0);
  close(input);
  close(output[0]);
}

// glibc 2.41 names the mappings of its heap as it grows: refused, as by a
// kernel without the names, and the helper goes on.
TEST_F(MeasuringConfinement, NamingAMappingIsRefusedWithoutAKill) {
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t attempt = spawn({LOOMTUNE_CONFINED_ATTEMPT, "name"}, input, output[1]);
  ASSERT_GT(attempt, 0);
  close(output[1]);
  const Ended ended = waitFor(attempt);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exitCode, 1);
  for (const int descriptor : {input, output[0]}) close(descriptor);
}

// A sparse file of 2 GB named .mod: refused by its size, never read.
TEST_F(MeasuringConfinement, AFileFarLargerThanAModuleIsRefusedUnread) {
  const std::string huge = folder.hostPath("huge.mod");
  const int file = open(huge.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(ftruncate(file, 2LL << 30), 0);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t helper = spawn({LOOMTUNE_MEASURE_HELPER}, file, output[1]);
  ASSERT_GT(helper, 0);
  close(output[1]);
  EXPECT_EQ(readAll(output[0]), "");
  const Ended ended = waitFor(helper);
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_LT(ended.maxResidentKb, 64 * 1024) << "the file was read";
  EXPECT_EQ(lseek(file, 0, SEEK_CUR), 0) << "the file was read";
  close(file);
  close(output[0]);
}

// The window is killed with -9 while its helper measures a long song; the
// helper is watched through a process descriptor until it has ended.
TEST_F(MeasuringConfinement, TheHelperEndsWithItsWindow) {
  const std::string song = folder.hostPath("long.mod");
  ASSERT_TRUE(test_support::writeFile(song, test_support::protrackerFile(test_support::shortSong(
                                                {.positionCount = 128, .rowsPerPosition = 64, .ticksPerRow = 31}))));
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t window =
      spawn({LOOMTUNE_WINDOW_STAND_IN, LOOMTUNE_MEASURE_HELPER, song, folder.hostPath("cache")}, input, output[1]);
  ASSERT_GT(window, 0);
  close(output[1]);
  std::string line;
  for (char c; read(output[0], &c, 1) == 1 && c != '\n';) line += c;
  ASSERT_FALSE(line.empty()) << "the stand-in started no helper";
  const pid_t helper = std::stoi(line);
  // Stopped, the helper cannot end by itself meanwhile; the kill of its parent's death still ends it.
  ASSERT_EQ(kill(helper, SIGSTOP), 0);
  const int helperDescriptor = static_cast<int>(syscall(SYS_pidfd_open, helper, 0));
  ASSERT_GE(helperDescriptor, 0);
  ASSERT_EQ(kill(window, SIGKILL), 0);
  EXPECT_EQ(waitFor(window).signal, SIGKILL);
  pollfd ended{.fd = helperDescriptor, .events = POLLIN, .revents = 0};
  EXPECT_EQ(poll(&ended, 1, 10'000), 1) << "the helper outlived its window";
  syscall(SYS_pidfd_send_signal, helperDescriptor, SIGKILL, nullptr, 0);  // a helper left over ends with the test
  for (const int descriptor : {helperDescriptor, input, output[0]}) close(descriptor);
}

}  // namespace
