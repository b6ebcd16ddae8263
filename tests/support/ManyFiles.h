#pragma once
// Folders of many empty files, for the look-ups that list them: plain runs
// of numbered names, and the two crowded folders a game can have that hold
// more than 32768 names or more than 1 MB of them.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/Utf8Text.h"

namespace testsupport {

// Empty files `prefix` and a number in `folder` (made if need be), `count`
// of them, their names padded with "x" to `length` bytes.
inline void MakeEmptyFiles(const std::filesystem::path& folder, const std::string& prefix, std::size_t count,
                           std::size_t length = 0) {
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = prefix + std::to_string(i);
    name.resize(std::max(length, name.size()), 'x');
    const int file = ::open((folder / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (file < 0) throw std::runtime_error("cannot make " + (folder / name).string());
    ::close(file);
  }
}

// A folder of a picture folder's plain names, 33000 of them, and one of 17000
// long Japanese names (20 characters, 60 bytes in UTF-8, and a number), 1.1
// MB of names in fewer than 32768.
struct sCrowdedFolder {
  const char* name;
  std::size_t files;
  bool japanese;
};
inline constexpr sCrowdedFolder kCrowdedFolders[] = {
    {"33000 names", 33000, false},
    {"17000 long Japanese names", 17000, true},
};

inline void MakeCrowdedFolder(const std::filesystem::path& folder, const sCrowdedFolder& crowd) {
  MakeEmptyFiles(folder, crowd.japanese ? Utf8(u8"第二ステージの背景に使う大きな一枚の画像") : "Piece", crowd.files);
}

}  // namespace testsupport
