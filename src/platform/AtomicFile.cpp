#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

namespace plat {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryMark = ".tmp";
// Names tried when a temporary name is taken by a file nobody can remove.
constexpr int kTemporaryNameTries = 1000;

// The temporaries this process is writing now. A process has the pid of
// an earlier one that was killed while saving whenever pids come round
// again (in a fresh pid namespace the player has the same pid at every
// start), so a temporary with our own pid is in flight only when it is named
// here; any other is a leftover. The names are file names without their
// folder: the counter alone keeps them apart.
class cTemporariesInFlight {
 public:
  void Add(const std::string& temporary) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Names.insert(fs::path(temporary).filename().string());
  }
  void Remove(const std::string& temporary) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Names.erase(fs::path(temporary).filename().string());
  }
  bool Has(const std::string& fileName) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Names.count(fileName) != 0;
  }

 private:
  mutable std::mutex m_Mutex;
  std::set<std::string> m_Names;
};

cTemporariesInFlight& TemporariesInFlight() {
  static cTemporariesInFlight inFlight;
  return inFlight;
}

// Unique within the process; the process id makes it unique beside other players.
std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + kTemporaryMark + std::to_string(static_cast<long>(::getpid())) + "_" + std::to_string(counter++);
}

// The process id in a temporary name ("<target>.tmp<pid>_<n>") whose part
// before the pid is `prefix`, or 0 when `name` is not one.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return 0;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == rest.size()) return 0;
  const auto allDigits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view pid = rest.substr(0, underscore);
  if (!allDigits(pid) || !allDigits(rest.substr(underscore + 1)) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A player killed between writing a temporary file and renaming it leaves
// the temporary behind. Those of processes that no longer run are removed,
// and so are those with this process's id that it is not writing; those of
// another running process may still be renamed.
void RemoveLeftTemporaries(const std::string& target) {
  const fs::path targetPath(target);
  const std::string prefix = targetPath.filename().string() + kTemporaryMark;
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  const pid_t self = ::getpid();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = TemporaryOwner(name, prefix);
    if (owner <= 0) continue;
    const bool left = owner == self ? !TemporariesInFlight().Has(name) : ProcessIsGone(owner);
    if (left) ::unlink(it->path().c_str());
  }
}

// Creates a new temporary file beside `target` and names it in flight;
// a name that is taken (a leftover that could not be removed) passes to the
// next. The descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, std::string& temporary) {
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    temporary = TemporaryNameFor(target);
    TemporariesInFlight().Add(temporary);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int code = errno;
    TemporariesInFlight().Remove(temporary);
    if (code != EEXIST) {
      errno = code;
      return -1;
    }
  }
  errno = EEXIST;
  return -1;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool FsyncRetrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Makes the rename itself durable; a folder that cannot be synced does not
// undo a write that already succeeded.
void SyncFolderOf(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::string& nativePath, std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [&](const char* what, int code) {
    if (error != nullptr) *error = std::string(what) + " " + nativePath + ": " + std::strerror(code);
    return false;
  };
  if (nativePath.empty()) return fail("no file name for", ENOENT);
  RemoveLeftTemporaries(nativePath);
  std::string temporary;
  const int fd = CreateTemporary(nativePath, temporary);
  if (fd < 0) return fail("cannot create a temporary file for", errno);

  const char* failed = nullptr;
  int code = 0;
  if (!WriteAll(fd, bytes.data(), bytes.size())) failed = "cannot write";
  else if (!FsyncRetrying(fd)) failed = "cannot sync";
  if (failed != nullptr) code = errno;
  if (::close(fd) != 0 && failed == nullptr) {
    failed = "cannot close";
    code = errno;
  }
  if (failed == nullptr && std::rename(temporary.c_str(), nativePath.c_str()) != 0) {
    failed = "cannot rename the temporary file over";
    code = errno;
  }
  if (failed != nullptr) ::unlink(temporary.c_str());
  TemporariesInFlight().Remove(temporary);
  if (failed != nullptr) return fail(failed, code);
  SyncFolderOf(nativePath);
  return true;
}

}  // namespace plat
