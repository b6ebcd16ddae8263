#pragma once
// A system call refused to this process, as a kernel without it refuses it
// (ENOSYS) or a sandbox whose filter refuses the calls it does not know
// (EPERM): for a child process made to see how the code copes.

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace testsupport {

// From here on this process gets `error` for every call `number`. False
// when the system has no such filters.
inline bool RefuseSystemCall(long number, int error) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(number), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// What `work` answers in a child process refused every call `number` with
// `error`, or a line saying the child failed; nothing when the system has
// no such filters. The child has only the calling thread.
inline std::optional<std::string> AnswerWithSystemCallRefused(long number, int error,
                                                              const std::function<std::string()>& work) {
  int toParent[2];
  if (::pipe(toParent) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(toParent[0]);
    if (!RefuseSystemCall(number, error)) ::_exit(2);
    const std::string answer = work();
    const bool written = ::write(toParent[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(toParent[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; child > 0 && (got = ::read(toParent[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
  ::close(toParent[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child failed\n";
  if (WEXITSTATUS(status) == 2) return std::nullopt;
  if (WEXITSTATUS(status) != 0) return "the child could not answer\n";
  return answer;
}

}  // namespace testsupport
