#pragma once
// cFolderListing: the names in one folder, read once, answering which entry a
// name resolves to as the path resolver matches names: the exact name when it
// is there, else the smallest name that matches but for ASCII letter case (a
// folder on Linux can hold several), so that the answer does not depend on
// the order of the listing.
//
// A folder is read whole, however many names it holds, as a program on the
// game's own platform finds a name in another case in any folder. A reading
// may be given a bound instead (ReadWhile): it then stops as soon as the
// bound refuses what it has read, and answers nothing, so that work that
// must know what a look-up costs before it is made (a pickup's item lists)
// reads no more of a folder of a million files than it can pay for.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class cFolderListing;

// Whether a reading may go on, `entries` names of `nameBytes` bytes read. A
// bound must not allow more once it refused less: a reading asks after each
// name, a kept listing once for all of them, and both must stop alike.
using tReadingBound = std::function<bool(std::size_t entries, std::size_t nameBytes)>;

// A listing read under a bound: the listing (null when the folder cannot be
// listed, or the reading stopped), and whether the bound stopped it.
struct sBoundReading {
  std::shared_ptr<const cFolderListing> listing;
  bool stopped = false;
};

class cFolderListing {
 public:
  // The names in the folder at the Linux path, or null when it cannot be listed.
  static std::shared_ptr<const cFolderListing> Read(const std::string& nativeFolder);
  // The same, the bound asked before the first name and after each one.
  static sBoundReading ReadWhile(const std::string& nativeFolder, const tReadingBound& bound);

  explicit cFolderListing(std::vector<std::string> names);

  // The entry `name` resolves to, or null when none matches.
  const std::string* Resolve(std::string_view name) const;

  // The names and their bytes.
  std::size_t Size() const { return m_ByFoldedName.size(); }
  std::size_t NameBytes() const { return m_NameBytes; }

 private:
  // Each name beside its ASCII lower-case form, ordered by that form and then
  // by name, so that the first entry of a form is its smallest name.
  std::vector<std::pair<std::string, std::string>> m_ByFoldedName;
  std::size_t m_NameBytes = 0;
};

}  // namespace plat
