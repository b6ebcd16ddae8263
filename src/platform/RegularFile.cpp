#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat {

namespace {

constexpr const char* kNotRegular = "not a regular file";

int OpenFlags(eOpenRegular mode) {
  switch (mode) {
    case eOpenRegular::Read: return O_RDONLY;
    case eOpenRegular::ReadWriteCreate: return O_RDWR | O_CREAT;
    case eOpenRegular::WriteCreateTruncate: return O_WRONLY | O_CREAT;
    case eOpenRegular::AppendExisting: return O_WRONLY | O_APPEND;
  }
  return O_RDONLY;
}

// The permissions of a file the open creates, before the umask: those fopen
// gives a report it creates, and those the lock file was always made with.
mode_t CreationMode(eOpenRegular mode) { return mode == eOpenRegular::ReadWriteCreate ? 0644 : 0666; }

const char* StreamMode(eOpenRegular mode) {
  switch (mode) {
    case eOpenRegular::Read: return "rb";
    case eOpenRegular::ReadWriteCreate: return "r+b";
    case eOpenRegular::WriteCreateTruncate: return "wb";
    case eOpenRegular::AppendExisting: return "ab";
  }
  return "rb";
}

// Why an open with O_NOFOLLOW | O_NONBLOCK failed: ELOOP is the link that
// was not followed; ENXIO a pipe without a reader, opened for writing;
// EISDIR a folder, opened for writing.
std::string OpenFailure(int code) {
  if (code == ELOOP) return "a symbolic link";
  if (code == ENXIO || code == EISDIR) return kNotRegular;
  return std::strerror(code);
}

int Refuse(int fd, std::string reason, std::string* error) {
  if (fd >= 0) ::close(fd);
  if (error != nullptr) *error = std::move(reason);
  return -1;
}

}  // namespace

int OpenRegularFile(const std::string& nativePath, eOpenRegular mode, std::string* error) {
  // O_NONBLOCK keeps the open of a pipe from waiting; it is taken off again
  // once the file is known to be regular, where it changes nothing anyway.
  const int fd =
      ::open(nativePath.c_str(), OpenFlags(mode) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, CreationMode(mode));
  if (fd < 0) return Refuse(-1, OpenFailure(errno), error);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Refuse(fd, std::strerror(errno), error);
  if (!S_ISREG(status.st_mode)) return Refuse(fd, kNotRegular, error);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd, std::strerror(errno), error);
  if (mode == eOpenRegular::WriteCreateTruncate && ::ftruncate(fd, 0) != 0) {
    return Refuse(fd, std::strerror(errno), error);
  }
  return fd;
}

bool RegularFileCouldBeWritten(const std::string& nativePath, std::string* error) {
  struct stat status {};
  if (::lstat(nativePath.c_str(), &status) == 0) {
    const int fd = OpenRegularFile(nativePath, eOpenRegular::AppendExisting, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  if (errno != ENOENT) {
    Refuse(-1, std::strerror(errno), error);
    return false;
  }
  const std::size_t slash = nativePath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  Refuse(-1, std::strerror(errno), error);
  return false;
}

std::FILE* OpenRegularFileStream(const std::string& nativePath, eOpenRegular mode, std::string* error) {
  const int fd = OpenRegularFile(nativePath, mode, error);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, StreamMode(mode));
  if (file == nullptr) Refuse(fd, std::strerror(errno), error);
  return file;
}

}  // namespace plat
