#pragma once
// Runs a piece of a test as an ordinary user. The tests run as root, for whom permission bits
// mean nothing, so "may not read" can only be seen from a child that has given root up.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace mbtest {

// The user the child becomes ("nobody" on Debian).
inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

// Forks, drops to kOtherUser in the child and returns the exit status of `body` there (its
// result), or -1 when the child could not run it. The child never returns into the test.
inline int runAsOtherUser(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace mbtest
