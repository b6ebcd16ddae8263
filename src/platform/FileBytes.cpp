#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/PathResolver.h"

namespace plat {

namespace {

// A file opened for reading, closed when it goes.
class cOpenFile {
 public:
  // Without O_NONBLOCK, opening a named pipe waits until a writer opens it;
  // for a regular file the flag changes nothing.
  explicit cOpenFile(const std::string& nativePath)
      : m_Fd(::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), m_OpenError(m_Fd < 0 ? errno : 0) {}
  ~cOpenFile() {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  cOpenFile(const cOpenFile&) = delete;
  cOpenFile& operator=(const cOpenFile&) = delete;

  // Read once a regular file is open, with its size; Missing for no file,
  // NotRegular for anything but a regular file; Failed when it cannot be
  // opened or asked.
  eReadFile Check(std::uintmax_t& size) const {
    if (m_Fd < 0) return m_OpenError == ENOENT || m_OpenError == ENOTDIR ? eReadFile::Missing : eReadFile::Failed;
    struct stat status {};
    if (::fstat(m_Fd, &status) != 0) return eReadFile::Failed;
    if (!S_ISREG(status.st_mode)) return eReadFile::NotRegular;
    size = static_cast<std::uintmax_t>(status.st_size);
    return eReadFile::Read;
  }

  // Reads up to `count` bytes from the start; the number read, or -1.
  long long ReadInto(std::uint8_t* out, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t got = ::read(m_Fd, out + done, count - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
  }

 private:
  int m_Fd;
  int m_OpenError;
};

}  // namespace

eReadFile ReadFileBytes(std::string_view programPath, std::uintmax_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const cOpenFile file(NativePath(programPath));
  std::uintmax_t size = 0;
  if (const eReadFile state = file.Check(size); state != eReadFile::Read) return state;
  if (size > maxBytes) return eReadFile::TooLarge;
  std::vector<std::uint8_t> read(static_cast<std::size_t>(size));
  if (file.ReadInto(read.data(), read.size()) != static_cast<long long>(read.size())) return eReadFile::Failed;
  bytes = std::move(read);
  return eReadFile::Read;
}

const char* ReadFailureReason(eReadFile result) {
  switch (result) {
    case eReadFile::NotRegular: return "a folder, a named pipe or a device is in the file's place";
    case eReadFile::TooLarge: return "the file is far too large to be read";
    case eReadFile::Failed: return "the file cannot be read";
    default: return "";
  }
}

eReadFile ReadFileStart(std::string_view programPath, std::size_t count, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const cOpenFile file(NativePath(programPath));
  std::uintmax_t size = 0;
  if (const eReadFile state = file.Check(size); state != eReadFile::Read) return state;
  std::vector<std::uint8_t> read(static_cast<std::size_t>(std::min<std::uintmax_t>(size, count)));
  const long long got = file.ReadInto(read.data(), read.size());
  if (got < 0) return eReadFile::Failed;
  read.resize(static_cast<std::size_t>(got));
  bytes = std::move(read);
  return eReadFile::Read;
}

std::uintmax_t RegularFileBytes(std::string_view programPath) {
  struct stat status {};
  if (::stat(NativePath(programPath).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uintmax_t>(status.st_size);
}

}  // namespace plat
