#pragma once
// What tells one state of a file or folder from another without reading it:
// its device, inode, size, and modification and status-change times. A write
// that keeps the size can fall within the same tick of the file system's
// clock as the one before it, so equal stamps prove nothing about a file
// changed just then: `settled` says that the file's last change (of its
// data or its status, which no program can set back) lies well before the
// moment the stamp was taken, when any later change must give another
// status-change time. A folder's times change whenever an entry is created,
// removed or renamed in it.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct sFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  bool settled = false;

  bool SameFileState(const sFileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modifiedNs == other.modifiedNs && changedNs == other.changedNs;
  }
};

// The stamp of the regular file at the program path; false when there is none.
bool StampFile(std::string_view programPath, sFileStamp& stamp);

// The stamp of the folder at the Linux path, judged settled against `nowNs`
// (the real-time clock, as RealTimeNs reads it); false when there is none.
// The path is native because the path resolver itself stamps the folders it
// lists.
bool StampNativeFolder(const std::string& nativeFolder, std::int64_t nowNs, sFileStamp& stamp);

// The clock the file system writes its times with, in nanoseconds.
std::int64_t RealTimeNs();

}  // namespace plat
