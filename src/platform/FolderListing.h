#pragma once
// cFolderListing: the names in one folder, read once, answering which entry a
// name resolves to as the path resolver matches names: the exact name when it
// is there, else the smallest name that matches but for ASCII letter case (a
// folder on Linux can hold several), so that the answer does not depend on
// the order of the listing.
//
// A folder of more than kMaxEntries entries, or kMaxNameBytes bytes of
// names, answers no name: its reading stops there, so that a folder of a
// million files does not hold a look-up for most of a second, and no game's
// folder holds so many. Such a listing tells the most a reading of it takes,
// whatever order the folder gives its names in.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class cFolderListing {
 public:
  static constexpr std::size_t kMaxEntries = 32768;
  static constexpr std::size_t kMaxNameBytes = 1 << 20;

  // The names in the folder at the Linux path, or null when it cannot be listed.
  static std::shared_ptr<const cFolderListing> Read(const std::string& nativeFolder);

  // A listing of `names`; one of more than kMaxEntries or kMaxNameBytes
  // keeps none of them.
  explicit cFolderListing(std::vector<std::string> names);

  // The entry `name` resolves to, or null when none matches.
  const std::string* Resolve(std::string_view name) const;

  // The names and their bytes; for a folder too large, one past the most.
  std::size_t Size() const { return m_Size; }
  std::size_t NameBytes() const { return m_NameBytes; }
  bool TooLarge() const { return m_Size > kMaxEntries || m_NameBytes > kMaxNameBytes; }

 private:
  // Each name beside its ASCII lower-case form, ordered by that form and then
  // by name, so that the first entry of a form is its smallest name.
  std::vector<std::pair<std::string, std::string>> m_ByFoldedName;
  std::size_t m_Size = 0;
  std::size_t m_NameBytes = 0;
};

}  // namespace plat
