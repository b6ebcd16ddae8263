#pragma once
// The copy behind CreateDefaultData: default\ becomes data\, all or nothing.
// The tree is copied into a scratch folder beside the target (its name with
// ".copying") and renamed into place only when whole; on any failure the
// scratch folder is removed and no target appears.
//
// A link is followed, and what it leads to is copied, only when that lies in
// the game folder (the folder holding default\) or in default\ itself: a link
// out of it could pull in a whole disk. A link back to a folder being copied
// (or to one holding it, or into the copy being made) would copy for ever, and
// a link that leads nowhere cannot be copied; anything that is neither a file
// nor a folder cannot be copied faithfully. Each of these fails the copy with
// a report line naming it.
//
// Links that never loop can still multiply what is copied: a folder holding
// two links to a second folder holding two links to a third, and so on forty
// deep, copies the last folder 2^40 times. Many links to one shared folder
// are fine, though, however many. So the copy first measures what it would
// write, links followed, and refuses before writing anything when that passes
// a bound; only then does it copy, writing no more than it measured.

#include <cstdint>
#include <filesystem>

// What a copy writes below its target folder: the files and folders (each
// folder reached through a link counts again with all it holds), and the bytes
// of the files.
struct cTreeSize {
  std::uint64_t nEntries = 0;
  std::uint64_t nBytes = 0;
};

// The most files and folders a default-data copy may write. A game's data is
// stages (each kept in numbered versions), ten databases, bitmaps, sounds and
// music: thousands of files, tens of thousands in a very large game. A million
// is far past any of that, so no default\ a person writes is refused; yet links
// that multiply a folder pass it long before the copy could fill a disk or run
// for long (the measure that finds it costs only the distinct folders and
// links, never the multiplied tree).
inline constexpr std::uint64_t kMostDefaultEntries = 1'000'000;

// What a copy's walks did, counted so that a test can check what they cost
// without timing them: the names looked up and the open folders compared
// while links were followed, and the bytes the measure keeps its folders'
// measures under.
struct cTreeWalkCost {
  std::uint64_t nLinkLookups = 0;
  std::uint64_t nLoopComparisons = 0;
  std::uint64_t nMeasureKeyBytes = 0;
};

// Copies the folder `source` to `target` (which must not exist yet), links
// followed as above. When the copy would write more than `most` (entries or
// bytes) it is refused, with a report line, before anything is written.
bool CopyDefaultTree(const std::filesystem::path& source, const std::filesystem::path& target,
                     const cTreeSize& most);
// The same, adding what its walks did to `cost`.
bool CopyDefaultTree(const std::filesystem::path& source, const std::filesystem::path& target,
                     const cTreeSize& most, cTreeWalkCost& cost);

// The copy alone, without measuring first: it writes at most `budget` and fails
// as a whole as soon as the tree needs more. CopyDefaultTree gives it what it
// measured, so a tree that grew between the measure and the copy (a link
// changed in between) fails the copy instead of writing without bound.
bool CopyTreeWithin(const std::filesystem::path& source, const std::filesystem::path& target,
                    const cTreeSize& budget);
