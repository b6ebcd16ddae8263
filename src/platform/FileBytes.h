#pragma once
// Reading a whole file into memory, bounded: the loaders of sounds and music
// take a file at once and parse it from memory.

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

enum class eReadFile { Read, Missing, TooLarge, Failed };

// Reads the regular file at the program path (resolved by NativePath) into
// `bytes`. A file larger than `maxBytes` is not read (TooLarge). `bytes` is
// empty unless the result is Read.
eReadFile ReadFileBytes(std::string_view programPath, std::uintmax_t maxBytes, std::vector<std::uint8_t>& bytes);

// What tells one state of a file from another without reading it: its
// device, inode, size, and modification and status-change times. A write
// that keeps the size can fall within the same tick of the file system's
// clock as the one before it, so equal stamps prove nothing about a file
// changed just then: `settled` says that the file's last change (of its
// data or its status, which no program can set back) lies well before the
// moment the stamp was taken, when any later change must give another
// status-change time.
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

}  // namespace plat
