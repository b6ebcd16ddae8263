#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace plat {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryMark = ".tmp";
// Names tried when a temporary name is taken by a file nobody can remove.
constexpr int kTemporaryNameTries = 1000;

// Unique within the process; the process id keeps it apart from other
// players' names in most cases, and where two players share an id (each in a
// pid namespace of its own) the exclusive create passes to the next number.
std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + kTemporaryMark + std::to_string(static_cast<long>(::getpid())) + "_" + std::to_string(counter++);
}

// True when `name` is a temporary name ("<target>.tmp<pid>_<n>") whose part
// before the pid is `prefix`.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == rest.size()) return false;
  const auto allDigits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return allDigits(rest.substr(0, underscore)) && allDigits(rest.substr(underscore + 1));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `fd` is still the file named `path`: nobody removed or replaced
// the name since it was opened.
bool StillNamedBy(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

// A writer holds an exclusive lock on its temporary from just after creating
// it until it is renamed or removed; the kernel drops the lock when the
// writer dies, however it dies. A temporary whose lock can be taken is
// therefore a leftover. The process id in the name says nothing here: a
// player in another pid namespace may run under the same id, and a live
// player's id may be one no process of ours can see.
void RemoveIfLeftOver(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // Once the lock is ours the name cannot change hands: a writer renames
  // only while it holds its lock, and one that created the file but did not
  // lock it yet gives the name up.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamedBy(fd, path)) ::unlink(path.c_str());
  ::close(fd);
}

// A player killed between writing a temporary file and renaming it leaves
// the temporary behind; the next save of the same target removes it.
void RemoveLeftTemporaries(const std::string& target) {
  const fs::path targetPath(target);
  const std::string prefix = targetPath.filename().string() + kTemporaryMark;
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsTemporaryName(it->path().filename().string(), prefix)) RemoveIfLeftOver(it->path().string());
  }
}

// Takes the lock on a new temporary without waiting. False when another
// holds it: a clean-up is looking at the file. Where the file system has no
// locks the write goes on without one; no clean-up can lock the file then
// either, so none removes it.
bool LockNewTemporary(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno != EWOULDBLOCK;
  }
  return true;
}

// Creates a new temporary file beside `target` and locks it. A name that is
// taken (a leftover that could not be removed, or another player's file)
// passes to the next, and so does one a clean-up is looking at before our
// lock is on it: the clean-up removes that file, or a later one does. The
// descriptor, or -1 with errno set.
int CreateTemporary(const std::string& target, std::string& temporary) {
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    temporary = TemporaryNameFor(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    if (LockNewTemporary(fd) && StillNamedBy(fd, temporary)) return fd;
    ::close(fd);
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
  // The lock lasts while any descriptor of the open file does: this second
  // one keeps it over the checked close until the rename is done, so no
  // clean-up takes the finished temporary for a leftover.
  const int lockHolder = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lockHolder < 0) {
    const int code = errno;
    ::unlink(temporary.c_str());
    ::close(fd);
    return fail("cannot create a temporary file for", code);
  }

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
  ::close(lockHolder);
  if (failed != nullptr) return fail(failed, code);
  SyncFolderOf(nativePath);
  return true;
}

}  // namespace plat
