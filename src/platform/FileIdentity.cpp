/*
 * Takes a path's device and inode from stat, following links; on failure identity is left
 * unchanged.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

#include <cerrno>

namespace plat {

bool IdentifyNativeFile(const std::string& nativePath, sFileIdentity& identity, std::error_code& error) {
  struct stat info {};
  if (::stat(nativePath.c_str(), &info) != 0) {
    error.assign(errno, std::generic_category());
    return false;
  }
  // Cleared so a reused error code shows no earlier failure.
  error.clear();
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  return true;
}

}  // namespace plat
