#include "measure/confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool limit(int resource, rlim_t soft, rlim_t hard) {
  const rlimit value{.rlim_cur = soft, .rlim_max = hard};
  return setrlimit(resource, &value) == 0;
}

bool setLimits(const ConfinementLimits& limits) {
  // The address sanitizer reserves terabytes of shadow memory: its builds keep their address space.
#if !defined(__SANITIZE_ADDRESS__)
  if (!limit(RLIMIT_AS, limits.addressSpaceBytes, limits.addressSpaceBytes)) return false;
#endif
  return limit(RLIMIT_CPU, limits.processorSeconds, limits.processorSeconds + 1) && limit(RLIMIT_CORE, 0, 0) &&
         limit(RLIMIT_FSIZE, 0, 0);
}

// Every file-system right the kernel's Landlock knows, handled and granted
// nowhere. True when the kernel has no Landlock: the filter alone holds then.
bool shutOutFileSystem() {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 0) {
    std::fputs("loomtune-measure: the kernel offers no Landlock; the system call filter confines alone\n", stderr);
    return true;
  }
  landlock_ruleset_attr rules{};
  rules.handled_access_fs = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
  if (abi >= 2) rules.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rules.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER << 1;  // truncating
  if (abi >= 5) rules.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER << 2;  // device ioctls
  const long ruleset = syscall(SYS_landlock_create_ruleset, &rules, sizeof rules, 0);
  if (ruleset < 0) return false;
  const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(static_cast<int>(ruleset));
  return restricted;
}

struct FilterRelease {
  void operator()(void* filter) const { seccomp_release(filter); }
};

bool allow(scmp_filter_ctx filter, int call) { return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0; }

bool allowOnDescriptor(scmp_filter_ctx filter, int call, int descriptor) {
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                          SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(descriptor))) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
bool allowFileStatusFlags(scmp_filter_ctx filter) {
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1, SCMP_A1(SCMP_CMP_EQ, F_GETFL)) == 0 &&
         seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(fcntl), 1, SCMP_A1(SCMP_CMP_EQ, F_SETFL)) == 0;
}
#endif

// The module's descriptor is read, the report and complaints written. The
// address sanitizer probes memory through a pipe of its own (newer ones make
// its ends non-blocking): its builds may make pipes, set their flags and read
// and write any descriptor.
bool allowReadingAndWriting(scmp_filter_ctx filter) {
#if defined(__SANITIZE_ADDRESS__)
  return allow(filter, SCMP_SYS(read)) && allow(filter, SCMP_SYS(write)) && allow(filter, SCMP_SYS(pipe2)) &&
         allow(filter, SCMP_SYS(close)) && allowFileStatusFlags(filter);
#else
  return allowOnDescriptor(filter, SCMP_SYS(read), STDIN_FILENO) &&
         allowOnDescriptor(filter, SCMP_SYS(write), STDOUT_FILENO) &&
         allowOnDescriptor(filter, SCMP_SYS(write), STDERR_FILENO);
#endif
}

// Memory may be mapped and protected, never made executable.
bool allowWithoutExecute(scmp_filter_ctx filter, int call) {
  return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)) == 0;
}

// glibc 2.41 names the mappings of its heap (prctl PR_SET_VMA) and goes on
// without the names where the kernel refuses: refused here likewise.
bool refuseNamingMappings(scmp_filter_ctx filter) {
  return seccomp_rule_add(filter, SCMP_ACT_ERRNO(EINVAL), SCMP_SYS(prctl), 1, SCMP_A0(SCMP_CMP_EQ, PR_SET_VMA)) == 0;
}

bool loadFilter() {
  const std::unique_ptr<void, FilterRelease> filter(seccomp_init(SCMP_ACT_KILL_PROCESS));
  if (!filter) return false;
  scmp_filter_ctx context = filter.get();
  // glibc's own complaint about a damaged heap goes out through writev, and
  // abort() then signals the process itself: it ends by SIGABRT, as anywhere.
  bool added = allowReadingAndWriting(context) && allowOnDescriptor(context, SCMP_SYS(writev), STDERR_FILENO) &&
               allowOnDescriptor(context, SCMP_SYS(tgkill), getpid()) && allowWithoutExecute(context, SCMP_SYS(mmap)) &&
               allowWithoutExecute(context, SCMP_SYS(mprotect)) && refuseNamingMappings(context);
  for (const int call : {SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise), SCMP_SYS(clock_gettime),
                         SCMP_SYS(gettimeofday), SCMP_SYS(futex), SCMP_SYS(getpid), SCMP_SYS(gettid),
                         SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(exit), SCMP_SYS(exit_group)}) {
    added = added && allow(context, call);
  }
  return added && seccomp_load(context) == 0;
}

}  // namespace

bool confineToMeasuring(const ConfinementLimits& limits) {
#if defined(__SANITIZE_ADDRESS__)
  // The leak checker stops the process with threads and ptrace, which the filter forbids: it runs now.
  __lsan_do_leak_check();
#endif
  const char* failed = nullptr;
  if (!setLimits(limits)) {
    failed = "resource limits";
  } else if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    failed = "no new privileges";
  } else if (!shutOutFileSystem()) {
    failed = "Landlock";
  } else if (!loadFilter()) {
    failed = "system call filter";
  }
  if (failed)
    std::fprintf(stderr, "loomtune-measure: cannot confine the reading (%s): %s\n", failed, std::strerror(errno));
  return failed == nullptr;
}

bool holdsMoreThan(int descriptor, std::size_t mostBytes) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
         static_cast<std::uint64_t>(status.st_size) > mostBytes;
}

std::optional<std::vector<char>> readBounded(int descriptor, std::size_t mostBytes) {
  std::vector<char> bytes;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const ssize_t got = read(descriptor, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(got) > mostBytes) return std::nullopt;
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + got);
  }
}

bool writeAll(int descriptor, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, text, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}
