#include "platform/SingleInstance.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/Clock.h"
#include "platform/RegularFile.h"

namespace plat {
namespace {

constexpr std::uint32_t kLockPollMs = 5;

// Raised by the signal handler (a lock-free atomic is safe there) and taken
// with one exchange, so a signal arriving while it is taken is never lost.
std::atomic<int> g_CloseSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> g_CloseRequests{0};

void OnCloseSignal(int) { g_CloseSignal.store(1); }

void SleepRealMs(std::uint32_t ms) {
  timespec delay{};
  delay.tv_sec = ms / 1000;
  delay.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The whole file, as a record lock sees it.
struct flock WholeFileLock(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  return range;
}

// The holder's process, held through a process descriptor where the system
// has them, so that a signal never reaches another process that was given
// the same id after the holder ended.
class cHolderProcess {
 public:
  explicit cHolderProcess(int pid)
      : m_Pid(pid), m_Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), m_OpenError(m_Fd < 0 ? errno : 0) {}
  ~cHolderProcess() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  cHolderProcess(const cHolderProcess&) = delete;
  cHolderProcess& operator=(const cHolderProcess&) = delete;

  // False with errno set when it cannot be signalled (ESRCH: it has ended).
  bool Signal(int signal) const {
    if (m_Fd >= 0) return ::syscall(SYS_pidfd_send_signal, m_Fd, signal, nullptr, 0) == 0;
    // Only a system without process descriptors falls back to the bare id:
    // an old kernel lacks the call (ENOSYS), and a sandbox whose filter
    // refuses every call it does not know answers EPERM, which the call
    // never gives of itself.
    if (m_OpenError == ENOSYS || m_OpenError == EPERM) return ::kill(m_Pid, signal) == 0;
    errno = m_OpenError;
    return false;
  }

 private:
  int m_Pid;
  int m_Fd;
  int m_OpenError;
};

}  // namespace

std::string InstanceLockFileName() {
  // "ゲーム.lock" in UTF-8 (our narrow literals are CP932, so the bytes are spelt out).
  return "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.lock";
}

cInstanceLock::cInstanceLock(std::string nativePath) : m_Path(std::move(nativePath)) {}

cInstanceLock::~cInstanceLock() { Release(); }

bool cInstanceLock::TryAcquire() {
  if (m_Fd >= 0) return true;
  m_HeldByOther = false;
  m_OpenError.clear();
  const int fd = OpenRegularFile(m_Path, eOpenRegular::ReadWriteCreate, &m_OpenError);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    m_HeldByOther = errno == EWOULDBLOCK;
    ::close(fd);
    return false;
  }
  // A record lock on top of the exclusive one lets a second start ask the
  // system which process holds the file (as that start sees it) instead of
  // trusting the id written inside. Where the file system has no record
  // locks the exclusive one still guards the folder; a second start then
  // cannot name the holder and closes nothing. A record lock goes when its
  // process closes any descriptor of the file, so the holder never opens it
  // again.
  struct flock whole = WholeFileLock(F_WRLCK);
  if (::fcntl(fd, F_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES)) {
    // The last holder is letting go (it still has the record lock): taken
    // now, the folder would be held by a process no later start can name.
    // It is still the other's until it has let go of both.
    m_HeldByOther = true;
    ::close(fd);
    return false;
  }
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), static_cast<int>(::getpid())).ptr;
  // The id is a hint for a second start; the lock itself is what counts, so a
  // failed write does not give the lock up.
  if (::ftruncate(fd, 0) == 0) {
    WriteAll(fd, std::string_view(digits, static_cast<std::size_t>(end - digits)));
    WriteAll(fd, "\n");
  }
  m_Fd = fd;
  return true;
}

bool cInstanceLock::WaitAcquire(std::uint32_t timeoutMs) {
  const std::uint64_t deadline = MonotonicNs() + std::uint64_t{timeoutMs} * 1000000u;
  for (;;) {
    if (TryAcquire()) return true;
    if (MonotonicNs() >= deadline) return false;
    SleepRealMs(kLockPollMs);
  }
}

void cInstanceLock::Release() {
  if (m_Fd < 0) return;
  // Our id leaves the file with us, so nobody takes it for a live holder.
  if (::ftruncate(m_Fd, 0) != 0) {
    // Nothing to do: the lock is released below either way.
  }
  // The exclusive lock goes first and the record lock with the file: until
  // both are gone the record lock still names this process, so a start that
  // asks to close it meanwhile finds it, and one that takes the exclusive
  // lock in between refuses it (TryAcquire). The other order would leave a
  // moment in which the folder is held by a process nobody can name.
  ::flock(m_Fd, LOCK_UN);
  ::close(m_Fd);
  m_Fd = -1;
}

int cInstanceLock::OwnerPid() const {
  const int fd = OpenRegularFile(m_Path, eOpenRegular::Read);
  if (fd < 0) return 0;
  char buffer[32] = {};
  ssize_t got;
  do {
    got = ::read(fd, buffer, sizeof(buffer) - 1);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return 0;
  int pid = 0;
  const char* end = buffer + got;
  const auto [next, error] = std::from_chars(buffer, end, pid);
  if (error != std::errc() || next == buffer) return 0;
  return pid;
}

int cInstanceLock::HolderPid() const {
  const int fd = OpenRegularFile(m_Path, eOpenRegular::Read);
  if (fd < 0) return 0;
  struct flock probe = WholeFileLock(F_WRLCK);
  const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
  ::close(fd);
  if (!asked || probe.l_type == F_UNLCK) return 0;
  // The system gives 0 for a holder in a pid namespace this process cannot see.
  return probe.l_pid > 0 ? static_cast<int>(probe.l_pid) : 0;
}

eCloseOther CloseOtherInstance(cInstanceLock& lock, std::uint32_t closeWaitMs, std::uint32_t killWaitMs) {
  // Only the process the lock itself names is signalled, never the id the
  // file holds: from another pid namespace that number is some other
  // process of ours, or our own.
  const int pid = lock.HolderPid();
  if (pid <= 0 || pid == static_cast<int>(::getpid())) {
    // Nobody we can see holds it: it came free, or its holder cannot be named.
    return lock.TryAcquire() ? eCloseOther::kNotRunning : eCloseOther::kFailed;
  }
  const cHolderProcess holder(pid);
  if (lock.HolderPid() != pid) return eCloseOther::kFailed;  // it changed hands meanwhile
  if (!holder.Signal(SIGTERM)) {
    if (errno != ESRCH) return eCloseOther::kFailed;
    return lock.WaitAcquire(killWaitMs) ? eCloseOther::kNotRunning : eCloseOther::kFailed;
  }
  if (lock.WaitAcquire(closeWaitMs)) return eCloseOther::kClosed;
  if (lock.HolderPid() != pid) return lock.TryAcquire() ? eCloseOther::kClosed : eCloseOther::kFailed;
  if (!holder.Signal(SIGKILL) && errno != ESRCH) return eCloseOther::kFailed;
  return lock.WaitAcquire(killWaitMs) ? eCloseOther::kKilled : eCloseOther::kStillHeld;
}

std::uint32_t InstanceCloseWaitMs() {
  constexpr std::uint32_t kDefaultMs = 5000;
  constexpr std::uint32_t kLongestMs = 3600000;
  const char* text = std::getenv("KESTROVA_CLOSE_WAIT_MS");
  if (text == nullptr) return kDefaultMs;
  const char* end = text + std::strlen(text);
  std::uint32_t ms = 0;
  const auto [next, error] = std::from_chars(text, end, ms);
  if (error != std::errc() || next != end || ms == 0 || ms > kLongestMs) return kDefaultMs;
  return ms;
}

void InstallCloseRequestHandler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

bool TakeCloseRequest() {
  if (g_CloseSignal.exchange(0) != 0) g_CloseRequests.fetch_add(1);
  int pending = g_CloseRequests.load();
  while (pending > 0) {
    if (g_CloseRequests.compare_exchange_weak(pending, 0)) return true;
  }
  return false;
}

void RaiseCloseRequest() { g_CloseRequests.fetch_add(1); }

}  // namespace plat
