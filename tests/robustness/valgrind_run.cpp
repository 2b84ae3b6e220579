#include "robustness/valgrind_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/temporary_folder.h"

namespace robustness {
namespace {

// Counts accesses outside the memory the program holds. Leaks are the
// sanitized build's to find; decisions on bytes the library never set (its
// format tests read a short file's missing header) are not accesses.
const std::vector<std::string> valgrindOptions = {"--tool=memcheck", "--leak-check=no", "--error-limit=no",
                                                  "--undef-value-errors=no"};

constexpr int timedOut = -2;

// Runs the command without a shell, its output and errors to files; ended
// after `seconds` (the alarm outlives exec), answering timedOut.
int runToFiles(const std::vector<std::string>& command, const std::string& output, const std::string& errors,
               unsigned seconds = 0) {
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(output.c_str(), "w", stdout) || !std::freopen(errors.c_str(), "w", stderr)) _exit(126);
    alarm(seconds);
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return timedOut;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool valgrindInstalled() { return runToFiles({"valgrind", "--version"}, "/dev/null", "/dev/null") == 0; }

ValgrindRun runProbeUnderValgrind(const std::string& mode, const std::vector<std::string>& files,
                                  unsigned secondsPerFile) {
  return runUnderValgrind(LOOMTUNE_MODULE_LOAD_PROBE, mode, files, secondsPerFile);
}

ValgrindRun runUnderValgrind(const std::string& probe, const std::string& first, const std::vector<std::string>& files,
                             unsigned secondsPerFile) {
  TemporaryFolder folder;
  std::vector<std::string> command = {"valgrind"};
  command.insert(command.end(), valgrindOptions.begin(), valgrindOptions.end());
  command.insert(command.end(), {probe, first});
  command.insert(command.end(), files.begin(), files.end());
  const std::string output = folder.hostPath("output"), errors = folder.hostPath("errors");
  ValgrindRun run;
  const int status = runToFiles(command, output, errors, secondsPerFile * static_cast<unsigned>(files.size() + 1));
  if (status != 0 && status != timedOut) return run;

  std::ifstream results(output);
  for (std::string verdict, file; results >> verdict && std::getline(results >> std::ws, file);) {
    (verdict == "loaded" ? run.loaded : run.refused).push_back(file);
  }
  run.report = readFileBytes(errors);
  std::istringstream lines(run.report);
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("probe: ")) current = line.substr(7);
    const bool invalid = line.find("== Invalid ") != std::string::npos;
    if (invalid && !current.empty() && (run.faulty.empty() || run.faulty.back() != current))
      run.faulty.push_back(current);
  }
  if (status == timedOut) run.hungOn = current.empty() ? "(before the first file)" : current;
  static const std::regex summary(R"(ERROR SUMMARY: (\d+) errors)");
  std::smatch match;
  if (std::regex_search(run.report, match, summary)) run.errors = std::stoi(match[1]);
  return run;
}

}  // namespace robustness
