#pragma once
// What tells a file or folder from every other one the system holds at the
// same time, whatever path leads to it: its device and inode. Unlike a path,
// it takes the same few bytes however deep the file lies.

#include <compare>
#include <cstdint>
#include <string>
#include <system_error>

namespace plat {

struct sFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  auto operator<=>(const sFileIdentity&) const = default;
};

// The identity of what the Linux path leads to, links followed; false, with
// the system's reason in `error`, when it leads nowhere.
bool IdentifyNativeFile(const std::string& nativePath, sFileIdentity& identity, std::error_code& error);

}  // namespace plat
