#pragma once
// Runs a piece of a test as another user, in a child process: for what the
// kernel lets that user do, or how a command behaves for them.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace quenmire::testing {

// Forks; the child takes User, Group and the supplementary groups Others
// (exit 100 when it cannot) and exits with what Body returns. Returns that
// exit status, or -1 when the child could not be started or did not exit.
inline int RunAsUser(uid_t User, gid_t Group, const std::vector<gid_t>& Others,
                     const std::function<int()>& Body) {
  const pid_t Child = fork();
  if (Child == 0) {
    if (setgroups(Others.size(), Others.data()) != 0 || setresgid(Group, Group, Group) != 0 ||
        setresuid(User, User, User) != 0) {
      _exit(100);
    }
    _exit(Body());
  }
  int Status = 0;
  if (Child < 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status);
}

}  // namespace quenmire::testing
