#include "platform/FileBytes.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <time.h>

#include "platform/PathResolver.h"

namespace plat {

eReadFile ReadFileBytes(std::string_view programPath, std::uintmax_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  const std::string native = NativePath(programPath);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(native, ec)) return eReadFile::Missing;
  const std::uintmax_t size = std::filesystem::file_size(native, ec);
  if (ec) return eReadFile::Failed;
  if (size > maxBytes) return eReadFile::TooLarge;
  std::ifstream in(native, std::ios::binary);
  if (!in) return eReadFile::Failed;
  std::vector<std::uint8_t> read(static_cast<std::size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(size))) {
    return eReadFile::Failed;
  }
  bytes = std::move(read);
  return eReadFile::Read;
}

namespace {

// How long a file must have been left alone before its stamp is trusted:
// far beyond any file system's timestamp tick.
constexpr std::int64_t kSettledNs = std::int64_t{2} * 1000 * 1000 * 1000;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000 * 1000 * 1000 + t.tv_nsec;
}

}  // namespace

bool StampFile(std::string_view programPath, sFileStamp& stamp) {
  const std::string native = NativePath(programPath);
  struct stat info {};
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modifiedNs = Nanoseconds(info.st_mtim);
  stamp.changedNs = Nanoseconds(info.st_ctim);
  stamp.settled = stamp.changedNs + kSettledNs < Nanoseconds(now) && stamp.modifiedNs + kSettledNs < Nanoseconds(now);
  return true;
}

}  // namespace plat
