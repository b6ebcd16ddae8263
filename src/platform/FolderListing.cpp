#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>

namespace plat {
namespace {

// A-Z made a-z; every other byte kept, so that UTF-8 characters (accented,
// full width) keep their case and their bytes.
std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

// Read with readdir rather than std::filesystem::directory_iterator, which
// makes a path of each entry: for a folder of twenty names it took nearly
// twice as long.
std::shared_ptr<const cFolderListing> cFolderListing::Read(const std::string& nativeFolder) {
  return ReadWhile(nativeFolder, {}).listing;
}

sBoundReading cFolderListing::ReadWhile(const std::string& nativeFolder, const tReadingBound& bound) {
  if (bound && !bound(0, 0)) return {nullptr, true};
  DIR* folder = ::opendir(nativeFolder.c_str());
  if (folder == nullptr) return {};
  std::vector<std::string> names;
  std::size_t nameBytes = 0;
  bool failed = false, stopped = false;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      failed = errno != 0;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
    nameBytes += name.size();
    if (bound && !bound(names.size(), nameBytes)) {
      stopped = true;
      break;
    }
  }
  ::closedir(folder);
  if (failed || stopped) return {nullptr, stopped};
  return {std::make_shared<const cFolderListing>(std::move(names)), false};
}

cFolderListing::cFolderListing(std::vector<std::string> names) {
  m_ByFoldedName.reserve(names.size());
  for (std::string& name : names) {
    m_NameBytes += name.size();
    std::string folded = FoldedName(name);
    m_ByFoldedName.emplace_back(std::move(folded), std::move(name));
  }
  std::sort(m_ByFoldedName.begin(), m_ByFoldedName.end());
}

const std::string* cFolderListing::Resolve(std::string_view name) const {
  const std::string folded = FoldedName(name);
  const auto first = std::lower_bound(m_ByFoldedName.begin(), m_ByFoldedName.end(), folded,
                                      [](const auto& entry, const std::string& key) { return entry.first < key; });
  const std::string* smallest = nullptr;
  for (auto it = first; it != m_ByFoldedName.end() && it->first == folded; ++it) {
    if (it->second == name) return &it->second;
    if (smallest == nullptr) smallest = &it->second;
  }
  return smallest;
}

}  // namespace plat
