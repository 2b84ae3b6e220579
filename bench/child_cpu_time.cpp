// Runs a command and prints the processor time that it used, user and system
// together, in seconds. The command's own output goes to standard error.
// Usage: child_cpu_time <command> [arguments...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: child_cpu_time <command> [arguments...]\n");
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    std::perror("child_cpu_time: fork");
    return 2;
  }
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    std::perror("child_cpu_time: exec");
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("child_cpu_time: wait");
    return 2;
  }
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  std::printf("%.6f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
