/*
 * Builds stamps from stat: StampFile stamps regular files by program path against the current
 * real-time clock, while StampNativeFolder stamps folders against a caller-given reading. Both
 * share StampOf for fields and settledness.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

#include "platform/PathResolver.h"

namespace plat {
namespace {

// How long a file must have been left alone before its stamp is trusted:
// far beyond any file system's timestamp tick.
constexpr std::int64_t kSettledNs = std::int64_t{2} * 1000 * 1000 * 1000;

std::int64_t Nanoseconds(const timespec& t) {
  // Seconds scaled to nanoseconds plus the fraction, e.g. 1 s and 500,000,000 ns gives
  // 1,500,000,000.
  return static_cast<std::int64_t>(t.tv_sec) * 1000 * 1000 * 1000 + t.tv_nsec;
}

sFileStamp StampOf(const struct stat& info, std::int64_t nowNs) {
  sFileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.modifiedNs = Nanoseconds(info.st_mtim);
  stamp.changedNs = Nanoseconds(info.st_ctim);
  // Settled only when both times are over two seconds old; e.g. changed at 10 s, now 11.5 s gives
  // false.
  stamp.settled = stamp.changedNs + kSettledNs < nowNs && stamp.modifiedNs + kSettledNs < nowNs;
  return stamp;
}

}  // namespace

bool StampFile(std::string_view programPath, sFileStamp& stamp) {
  const std::string native = NativePath(programPath);
  struct stat info {};
  // A folder, pipe or device counts as no file.
  if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  stamp = StampOf(info, RealTimeNs());
  return true;
}

bool StampNativeFolder(const std::string& nativeFolder, std::int64_t nowNs, sFileStamp& stamp) {
  struct stat info {};
  if (::stat(nativeFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  stamp = StampOf(info, nowNs);
  return true;
}

std::int64_t RealTimeNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

}  // namespace plat
