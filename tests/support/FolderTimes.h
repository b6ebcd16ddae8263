#pragma once
// The times a test reads from a file or folder and sets back, to show that a
// stamp or a kept listing does not rest on the modification time alone.

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace testsupport {

inline struct stat StatOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

inline bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Sets the modification time only; the status-change time becomes now, as
// for any change.
inline void SetModifiedTime(const std::filesystem::path& path, const timespec& time) {
  const timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace testsupport
