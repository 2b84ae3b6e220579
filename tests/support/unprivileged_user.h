#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Parts of a test that must run without privileges: the tests run as root in
// CI, and root may write any file.
struct TestUser {
  uid_t uid;
  gid_t gid;
};

// nobody when the tests run as root, else the user running them, who has no
// privileges either; nothing when there is no user nobody.
inline std::optional<TestUser> unprivilegedUser() {
  if (geteuid() != 0) return TestUser{geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return std::nullopt;
  return TestUser{nobody->pw_uid, nobody->pw_gid};
}

// Gives a file or folder to `user`; for a user without privileges it is theirs already.
inline bool giveTo(const std::string& path, const TestUser& user) {
  return chown(path.c_str(), user.uid, user.gid) == 0;
}

// Exit code of a child that could not become the user it was to run as.
inline constexpr int couldNotBecomeUser = 125;

// Runs `body` in a child process as `user`, with `groups` as its supplementary
// groups when the tests run as root; answers the exit code that `body`
// answered (or couldNotBecomeUser), -1 when the child did not exit.
inline int exitCodeAs(const TestUser& user, const std::vector<gid_t>& groups, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const bool became = geteuid() != 0 ||
                        (setgroups(groups.size(), groups.data()) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
                         setresuid(user.uid, user.uid, user.uid) == 0);
    std::_Exit(became && geteuid() == user.uid ? body() : couldNotBecomeUser);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
