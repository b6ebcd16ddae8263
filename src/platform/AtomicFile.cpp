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
#include <string_view>

namespace plat {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTemporaryMark = ".tmp";

// Unique within the process; the process id makes it unique beside other players.
std::string TemporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  return target + kTemporaryMark + std::to_string(static_cast<long>(::getpid())) + "_" + std::to_string(counter++);
}

// The process id in a temporary name of `targetName` ("<target>.tmp<pid>_<n>"),
// or 0 when `name` is not one.
pid_t TemporaryOwner(std::string_view name, std::string_view targetName) {
  const std::string prefix = std::string(targetName) + kTemporaryMark;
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
// the temporary behind. Those of processes that no longer run are removed;
// those of a running process (this one's included) may still be renamed.
void RemoveLeftTemporaries(const std::string& target) {
  const fs::path targetPath(target);
  const std::string targetName = targetPath.filename().string();
  const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string(), targetName);
    if (owner > 0 && owner != ::getpid() && ProcessIsGone(owner)) ::unlink(it->path().c_str());
  }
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
  const std::string temporary = TemporaryNameFor(nativePath);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
  if (failed != nullptr) {
    ::unlink(temporary.c_str());
    return fail(failed, code);
  }
  SyncFolderOf(nativePath);
  return true;
}

}  // namespace plat
