#pragma once
// Paths inside the program keep the form of the game data: CP932 bytes,
// backslashes, relative to the working folder ("data\stg4\Stage1.stg4_781").
// The resolver turns them into Linux paths at the file-system boundary:
// CP932 to UTF-8 first (a trail byte can be 0x5C), then backslashes to slashes,
// and each component matched case-insensitively (ASCII letters only) when the
// exact name is missing, since data authored on Windows mixes cases. A folder
// searched that way is listed once and its listing kept while the folder is
// unchanged (platform/FolderListingCache.h), since the same missing names are
// looked up at every scene start.
//
// Full paths in program form start with a backslash: the working folder
// /home/a/game is "\home\a\game". A drive prefix such as "C:" is ignored.

#include <cstdint>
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
// share the outermost's listings, which go when it does. They hold as much
// as one folder's listing may (platform/FolderListing.h), in up to 1024
// folders; a folder searched past that is listed anew, as without them.
class cFolderListingsHeld {
 public:
  cFolderListingsHeld();
  ~cFolderListingsHeld();
  cFolderListingsHeld(const cFolderListingsHeld&) = delete;
  cFolderListingsHeld& operator=(const cFolderListingsHeld&) = delete;
};

}  // namespace plat
