#pragma once
// Paths inside the program keep the form of the game data: CP932 bytes,
// backslashes, relative to the working folder ("data\stg4\Stage1.stg4_781").
// The resolver turns them into Linux paths at the file-system boundary:
// CP932 to UTF-8 first (a trail byte can be 0x5C), then backslashes to slashes,
// and each component matched case-insensitively (ASCII letters only) when the
// exact name is missing, since data authored on Windows mixes cases. A folder
// searched that way is listed whole however many names it holds (under a look-up
// allowance only as far as it allows), and a listing within the cache's bounds is
// kept while the folder is unchanged (platform/FolderListingCache.h), since the
// same missing names are looked up at every scene start.
//
// Full paths in program form start with a backslash: the working folder
// /home/a/game is "\home\a\game". A drive prefix such as "C:" is ignored.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The Linux path (UTF-8) for a program path. Components that exist under some
// other letter case resolve to the existing name; missing ones stay as written,
// so the result can be used to create files too.
std::string NativePath(std::string_view programPath);

// The program form (CP932, backslashes) of a Linux path.
std::string ProgramPath(std::string_view nativePath);

// The working folder in program form ("\home\a\game"); empty when it cannot be read.
std::string CurrentDirectory();

// True when the program path names an existing regular file / folder.
bool FileExists(std::string_view programPath);
bool DirectoryExists(std::string_view programPath);
// True when anything has the name: a file, a folder, a named pipe, a device
// or a link, even one that leads nowhere.
bool NameExists(std::string_view programPath);

// The index of the first of `candidates` that names an existing regular file,
// as FileExists would answer for each in turn, or -1. The candidates must
// differ only in their last component: their folder is read once for all of
// them instead of once for each name that is missing.
int FirstExistingFile(const std::vector<std::string>& candidates);

// What this thread's look-ups did since the thread started: the folders
// they searched for a name missing under its own letter case, with the
// entries those held and the bytes of their names; the components of the
// paths they checked; for a path not there as written or through a link,
// which is walked component by component, the components the walk visited
// and the links it met, a link's target counted in full each time it was
// met (platform/PathWalk.h); and the components of the folders they listed
// (twice: each is looked up for its stamp and to be listed). A component
// listed costs the system a step of a path it resolves; one checked or
// walked, where the system can neither check a path without following
// links nor name what a path reached, one to a few calls of its own.
// A search lists its folder unless a listing is kept, and a system that
// cannot check a path without links walks more of them, so what look-ups
// cost depends on what ran before and where; the counts do not: they are
// the same in every run over the same files, which is what item work pays
// by.
struct sFolderSearches {
  std::uint64_t folders = 0;
  std::uint64_t entries = 0;
  std::uint64_t nameBytes = 0;
  std::uint64_t componentsChecked = 0;
  std::uint64_t componentsWalked = 0;
  std::uint64_t linksFollowed = 0;
  std::uint64_t componentsListed = 0;
};
// The searches that read a folder (one held, below, is read once while it
// is), with every check.
sFolderSearches FolderSearchesOfThisThread();
// The searches a held listing answered instead.
sFolderSearches HeldFolderSearchesOfThisThread();
// Of the searches that read a folder while listings were held, those whose
// listing there was no room to hold: the same search made again reads the
// folder again.
sFolderSearches UnheldFolderSearchesOfThisThread();

// While one stands, this thread's searches take the listing of a folder it
// already searched under it (named the same) instead of listing the folder
// again, even one changed in the last moments: a name looked for again in
// the same short piece of work finds what it found before. Nested ones
// share the outermost's listings, which go when it does. They hold up to
// kMaxEntries names and kMaxNameBytes of their bytes, in up to 1024
// folders; a folder searched past that is listed anew, as without them.
class cFolderListingsHeld {
 public:
  static constexpr std::size_t kMaxEntries = 32768;
  static constexpr std::size_t kMaxNameBytes = 1 << 20;

  cFolderListingsHeld();
  ~cFolderListingsHeld();
  cFolderListingsHeld(const cFolderListingsHeld&) = delete;
  cFolderListingsHeld& operator=(const cFolderListingsHeld&) = delete;
};

// Without one, a look-up reads each folder it searches whole, however many
// names it holds. While one stands, this thread's look-ups read a folder
// only as far as `affordable` allows: it is asked, before a folder is read
// and after each name read, whether the searches made since it stood are
// affordable, counted as FolderSearchesOfThisThread counts them, with the
// components walked and links met by the look-up under way and the folder
// being read, its entries and their bytes as far as they were read (a kept
// listing is asked before its names and once with all of them). Once it
// answers no, the reading stops, that look-up goes on as if the name were
// missing, no later search under the allowance reads a folder, and
// Stopped() says so. What is then counted is the stopped folder and its
// components listed, with no entries: how far a reading went depends on the
// order the folder gives its names in, and the counts must not. A held
// listing answers unasked. So work that pays for its look-ups before it
// runs (item work) reads no more of a big folder than it can pay for, and
// what it decides follows from the counts alone: a folder kept or read
// anew, a system that can check a path without links or not, stop alike.
// `affordable` must not allow more once it refused less. Nested ones: the
// innermost bounds.
class cLookUpAllowance {
 public:
  using tAffordable = std::function<bool(const sFolderSearches& searched)>;

  explicit cLookUpAllowance(tAffordable affordable);
  ~cLookUpAllowance();
  cLookUpAllowance(const cLookUpAllowance&) = delete;
  cLookUpAllowance& operator=(const cLookUpAllowance&) = delete;

  bool Stopped() const { return m_bStopped; }

  // For the look-ups: the searches counted on this thread since it stood,
  // whether `searched` is affordable, and the stop.
  sFolderSearches Searched() const;
  bool Affords(const sFolderSearches& searched) const { return m_Affordable(searched); }
  void Stop() { m_bStopped = true; }

 private:
  const tAffordable m_Affordable;
  const sFolderSearches m_Start;
  cLookUpAllowance* const m_pOuter;
  bool m_bStopped = false;
};

}  // namespace plat
