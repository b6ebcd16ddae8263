#include "platform/PathResolver.h"

#include <limits.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/FolderListing.h"
#include "platform/FolderListingCache.h"
#include "platform/PathWalk.h"
#include "platform/TextCodec.h"

namespace plat {
namespace fs = std::filesystem;
namespace {

thread_local sFolderSearches t_FolderSearches;
thread_local sFolderSearches t_HeldFolderSearches;
thread_local sFolderSearches t_UnheldFolderSearches;

constexpr std::uint64_t kMaxListedComponents = 1 << 16;

// Never destroyed: destructors of other globals may still open files at exit.
cFolderListingCache& KeptListings() {
  static cFolderListingCache* const listings = new cFolderListingCache();
  return *listings;
}

thread_local int t_HeldScopes = 0;
thread_local std::map<std::string, std::shared_ptr<const cFolderListing>> t_HeldListings;
// What the held listings hold, bounded: a piece of work can search many
// spellings of one big folder, each held apart.
thread_local std::uint64_t t_HeldEntries = 0, t_HeldNameBytes = 0;
constexpr std::size_t kMaxHeldFolders = 1024;

thread_local cLookUpAllowance* t_Allowance = nullptr;

// Holds `listing` for the rest of the held scope while there is room, and
// says whether it did.
bool Hold(const std::string& key, const std::shared_ptr<const cFolderListing>& listing) {
  const std::uint64_t entries = listing != nullptr ? listing->Size() : 0;
  const std::uint64_t nameBytes = listing != nullptr ? listing->NameBytes() : 0;
  if (t_HeldListings.size() >= kMaxHeldFolders || t_HeldEntries + entries > cFolderListingsHeld::kMaxEntries ||
      t_HeldNameBytes + nameBytes > cFolderListingsHeld::kMaxNameBytes) {
    return false;
  }
  t_HeldListings.emplace(key, listing);
  t_HeldEntries += entries;
  t_HeldNameBytes += nameBytes;
  return true;
}

void Count(sFolderSearches& searches, const cFolderListing* listing, std::uint64_t folderComponents) {
  ++searches.folders;
  searches.componentsListed += 2 * folderComponents;
  if (listing != nullptr) {
    searches.entries += listing->Size();
    searches.nameBytes += listing->NameBytes();
  }
}

sFolderSearches Sum(const sFolderSearches& a, const sFolderSearches& b) {
  return {a.folders + b.folders,
          a.entries + b.entries,
          a.nameBytes + b.nameBytes,
          a.componentsChecked + b.componentsChecked,
          a.componentsWalked + b.componentsWalked,
          a.linksFollowed + b.linksFollowed,
          a.componentsListed + b.componentsListed};
}

// The listing of a folder a name was missing from, or null; `stopped` when
// the allowance standing refused to read it.
struct sSearch {
  std::shared_ptr<const cFolderListing> listing;
  bool stopped = false;
};

// The folder read under the allowance standing: asked of it with what was
// searched since it stood, what the look-up has walked and not yet counted
// (`walking`), and this folder as far as it is read.
sBoundReading ReadAllowed(const std::string& key, std::uint64_t folderComponents, const sFolderSearches& walking) {
  cLookUpAllowance& allowance = *t_Allowance;
  sFolderSearches searched = Sum(allowance.Searched(), walking);
  Count(searched, nullptr, folderComponents);
  const sBoundReading reading = KeptListings().ListingWhile(key, [&](std::size_t entries, std::size_t nameBytes) {
    sFolderSearches read = searched;
    read.entries += entries;
    read.nameBytes += nameBytes;
    return allowance.Affords(read);
  });
  if (reading.stopped) allowance.Stop();
  return reading;
}

// The folder's listing for a name missing under its own letter case, the
// search counted unless a held listing answers it. Reading a listing looks
// its folder up twice, for its stamp and to list it: `folderComponents` is
// what the system walks for each. A search the allowance stopped counts its
// folder and no entries: how far its reading went depends on the order the
// folder gives its names in.
sSearch SearchedListing(const fs::path& folder, std::uint64_t folderComponents, const sFolderSearches& walking) {
  const std::string key = folder.string();
  if (t_HeldScopes > 0) {
    const auto held = t_HeldListings.find(key);
    if (held != t_HeldListings.end()) {
      Count(t_HeldFolderSearches, held->second.get(), folderComponents);
      return {held->second, false};
    }
  }
  if (t_Allowance != nullptr && t_Allowance->Stopped()) return {nullptr, true};
  const sBoundReading reading = t_Allowance != nullptr ? ReadAllowed(key, folderComponents, walking)
                                                       : sBoundReading{KeptListings().Listing(key), false};
  Count(t_FolderSearches, reading.listing.get(), folderComponents);
  if (reading.stopped) return {nullptr, true};
  if (t_HeldScopes > 0 && !Hold(key, reading.listing)) {
    Count(t_UnheldFolderSearches, reading.listing.get(), folderComponents);
  }
  return {reading.listing, false};
}

// The entry of the folder walked to that `name` resolves to (see
// cFolderListing::Resolve); the components of the paths of the folders a
// look-up listed added to `listed`.
std::optional<std::string> FindEntry(const fs::path& folder, const cPathWalk& walk, std::string_view name,
                                     std::uint64_t& listed) {
  listed += 2 * walk.Components();
  sFolderSearches walking;
  walking.componentsWalked = walk.Components();
  walking.linksFollowed = walk.Links();
  const sSearch search = SearchedListing(folder, walk.Components(), walking);
  if (search.listing == nullptr) return std::nullopt;
  const std::string* entry = search.listing->Resolve(name);
  if (entry == nullptr) return std::nullopt;
  return *entry;
}

// A path not there as written, or through a link, walked component by
// component: a component missing under its letter case takes the name of
// its folder's entry that matches it, and below a missing one nothing can
// exist. A folder is listed by its path, which the system walks again for
// each listing, and a link can make one folder many paths, each listed:
// past kMaxListedComponents of those paths' components a missing name is
// taken as missing, which only a path of hundreds of folders in another
// case reaches. Each folder is listed whole, unless an allowance stands
// (cLookUpAllowance). The last component is walked too, for a link there.
// The walk is counted unless it met no link and found every name as
// written: only a system that cannot check a path without links leaves
// such a path to it, and the count must be the same on every system.
std::string WalkedPath(const std::vector<std::string_view>& components, bool absolute) {
  std::string result = absolute ? "/" : "";
  fs::path folder = absolute ? fs::path("/") : fs::path(".");
  cPathWalk walk(absolute);
  bool resolving = true, asWritten = true;
  std::uint64_t listed = 0;
  for (std::string_view component : components) {
    std::string name(component);
    if (resolving && !walk.Has(name)) {
      std::optional<std::string> match;
      if (!walk.Ended() && listed < kMaxListedComponents) match = FindEntry(folder, walk, name, listed);
      if (match) {
        name = std::move(*match);
        asWritten = false;
      } else {
        resolving = false;
      }
    }
    if (resolving && !walk.Enter(name)) resolving = false;
    if (!result.empty() && result.back() != '/') result += '/';
    result += name;
    folder /= name;
  }
  if (walk.Links() > 0 || !resolving || !asWritten) {
    t_FolderSearches.componentsWalked += walk.Components();
    t_FolderSearches.linksFollowed += walk.Links();
  }
  return result;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The components with "." left out and each ".." taking away the name
// before it, as the game's own platform reads a path before it looks at a
// folder: a ".." of a link goes back to where the path came from, and a
// path of a thousand "dir\.." costs no more than the name behind it.
// Leading ".." of a relative path stay; the root's parent is the root.
std::vector<std::string_view> FoldedComponents(std::string_view path, bool absolute) {
  std::vector<std::string_view> folded;
  for (std::string_view component : SplitComponents(path)) {
    if (component == ".") continue;
    if (component != "..") {
      folded.push_back(component);
    } else if (!folded.empty() && folded.back() != "..") {
      folded.pop_back();
    } else if (!absolute) {
      folded.push_back(component);
    }
  }
  return folded;
}

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

std::string NativePath(std::string_view programPath) {
  // Convert before touching separators: a CP932 trail byte can be 0x5C.
  std::string path = Cp932ToUtf8(programPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string_view rest = path;
  if (HasDrivePrefix(rest)) rest.remove_prefix(2);

  const bool absolute = !rest.empty() && rest.front() == '/';
  const bool trailingSeparator = !rest.empty() && rest.back() == '/';

  const std::vector<std::string_view> components = FoldedComponents(rest, absolute);
  // A relative path that folds away names the working folder.
  if (components.empty() && !absolute && !SplitComponents(rest).empty()) return trailingSeparator ? "./" : ".";
  if (components.empty()) return absolute ? "/" : "";
  // A path there as written, the common case, is checked once whole. One
  // longer than the system takes names nothing it can open: it stays as
  // written.
  std::string written = absolute ? "/" : "";
  for (std::string_view component : components) {
    if (!written.empty() && written.back() != '/') written += '/';
    written += component;
  }
  t_FolderSearches.componentsChecked += components.size();
  std::string result = written.size() >= PATH_MAX || ThereWithoutLinks(written) ? std::move(written)
                                                                                 : WalkedPath(components, absolute);
  if (trailingSeparator && result.back() != '/') result += '/';
  return result;
}

std::string ProgramPath(std::string_view nativePath) {
  // Slashes are swapped in UTF-8, where 0x2F and 0x5C never occur inside a character.
  std::string path(nativePath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return Utf8ToCp932(path);
}

std::string CurrentDirectory() {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) return {};
  return ProgramPath(cwd.string());
}

bool FileExists(std::string_view programPath) {
  if (programPath.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(NativePath(programPath), ec);
}

bool DirectoryExists(std::string_view programPath) {
  if (programPath.empty()) return false;
  std::error_code ec;
  return fs::is_directory(NativePath(programPath), ec);
}

bool NameExists(std::string_view programPath) {
  if (programPath.empty()) return false;
  std::error_code ec;
  return fs::exists(fs::symlink_status(NativePath(programPath), ec));
}

int FirstExistingFile(const std::vector<std::string>& candidates) {
  if (candidates.empty()) return -1;
  auto oneByOne = [&] {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (FileExists(candidates[i])) return static_cast<int>(i);
    }
    return -1;
  };
  // The last component in UTF-8, where a slash never lies inside a character.
  auto lastName = [](std::string_view programPath) {
    std::string path = Cp932ToUtf8(programPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  };
  if (candidates.front().empty()) return oneByOne();
  const fs::path folder = fs::path(NativePath(candidates.front())).parent_path();
  // Named as NativePath names the folders it walks, so that both find the same kept listing.
  const fs::path listed = folder.empty() ? fs::path(".") : fs::path(".") / folder;
  const sSearch search = SearchedListing(listed, 0, {});
  // Once an allowance has stopped, no look-up reads a folder, and a name
  // there as written is still found: each is asked as FileExists asks it.
  if (search.stopped || search.listing == nullptr) return oneByOne();
  const cFolderListing& listing = *search.listing;
  std::error_code ec;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const std::string name = lastName(candidates[i]);
    if (name.empty() || name == "." || name == ".." || HasDrivePrefix(candidates[i])) return oneByOne();
    const std::string* resolved = listing.Resolve(name);
    if (resolved != nullptr && fs::is_regular_file(folder / *resolved, ec)) return static_cast<int>(i);
  }
  return -1;
}

sFolderSearches FolderSearchesOfThisThread() { return t_FolderSearches; }

sFolderSearches HeldFolderSearchesOfThisThread() { return t_HeldFolderSearches; }

sFolderSearches UnheldFolderSearchesOfThisThread() { return t_UnheldFolderSearches; }

cLookUpAllowance::cLookUpAllowance(tAffordable affordable)
    : m_Affordable(std::move(affordable)), m_Start(t_FolderSearches), m_pOuter(t_Allowance) {
  t_Allowance = this;
}

cLookUpAllowance::~cLookUpAllowance() { t_Allowance = m_pOuter; }

sFolderSearches cLookUpAllowance::Searched() const {
  const sFolderSearches& now = t_FolderSearches;
  return {now.folders - m_Start.folders,
          now.entries - m_Start.entries,
          now.nameBytes - m_Start.nameBytes,
          now.componentsChecked - m_Start.componentsChecked,
          now.componentsWalked - m_Start.componentsWalked,
          now.linksFollowed - m_Start.linksFollowed,
          now.componentsListed - m_Start.componentsListed};
}

cFolderListingsHeld::cFolderListingsHeld() { ++t_HeldScopes; }

cFolderListingsHeld::~cFolderListingsHeld() {
  if (--t_HeldScopes > 0) return;
  t_HeldListings.clear();
  t_HeldEntries = 0;
  t_HeldNameBytes = 0;
}

}  // namespace plat
