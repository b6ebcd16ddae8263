#pragma once
// Processes that each see a pid namespace of their own, as players started in
// separate containers or sandboxes beside one shared folder do: each is the
// first process (pid 1) of its namespace and cannot see the others' ids.

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testsupport {

// The exit code of a process that could not get a namespace of its own.
constexpr int kNoPidNamespace = 125;

// Starts a child that makes a new pid namespace and runs `body` as that
// namespace's first process; the body's result is the child's exit code.
// Returns the child's id (as this process sees it), or -1.
inline pid_t StartInOwnPidNamespace(const std::function<int()>& body) {
  const pid_t outer = ::fork();
  if (outer != 0) return outer;
  if (::unshare(CLONE_NEWPID) != 0) ::_exit(kNoPidNamespace);
  const pid_t first = ::fork();
  if (first < 0) ::_exit(kNoPidNamespace);
  if (first == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(first, &status, 0) != first) ::_exit(kNoPidNamespace);
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The exit code of a child started above; -1 when it did not end normally.
inline int WaitExitCode(pid_t child) {
  int status = 0;
  if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// False on a machine (or in a sandbox) that refuses new pid namespaces.
inline bool PidNamespacesAvailable() {
  return WaitExitCode(StartInOwnPidNamespace([] { return ::getpid() == 1 ? 0 : 1; })) == 0;
}

}  // namespace testsupport
