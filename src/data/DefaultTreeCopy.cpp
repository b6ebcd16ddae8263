#include "data/DefaultTreeCopy.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "platform/FileIdentity.h"

namespace fs = std::filesystem;

namespace {

// The reason comes first: a report line holds 1024 bytes, and a path that
// is too long to copy is longer than that.
void ReportCopyFailure(const fs::path& path, const std::string& reason) {
  ReportPrintfLog("CreateDefaultData : %s : %s", reason.c_str(), path.c_str());
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Saturating, so that a tree multiplied past 2^64 still compares as huge.
cTreeSize& operator+=(cTreeSize& size, const cTreeSize& more) {
  size.nEntries = SaturatingSum(size.nEntries, more.nEntries);
  size.nBytes = SaturatingSum(size.nBytes, more.nBytes);
  return size;
}

// How `size` passes `most` ("more than the 5 files and folders" + what `most`
// is), or nothing when it stays within.
std::optional<std::string> WhatPasses(const cTreeSize& size, const cTreeSize& most, const std::string& mostIs) {
  if (size.nEntries > most.nEntries) {
    return "more than the " + std::to_string(most.nEntries) + " files and folders" + mostIs;
  }
  if (size.nBytes > most.nBytes) return "more than the " + std::to_string(most.nBytes) + " bytes" + mostIs;
  return std::nullopt;
}

// True when `path` is `folder` or lies below it; both are canonical (absolute,
// no "." or ".." and no doubled or trailing separator, but "/" itself).
bool IsWithin(const fs::path& path, const fs::path& folder) {
  const std::string& inner = path.native();
  const std::string& outer = folder.native();
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || outer.back() == '/' || inner[outer.size()] == '/';
}

// Where a copy reads and writes, canonical.
struct cTreePlaces {
  fs::path gameFolder;  // the folder holding the source
  fs::path source;
  fs::path scratch;  // where the copy is made
};

fs::path ScratchOf(const fs::path& target) {
  fs::path scratch = target;
  scratch += ".copying";
  return scratch;
}

// Removes the scratch folder an interrupted run may have left (first, so that
// a link left in its place is removed and never followed), then finds the
// places.
std::optional<cTreePlaces> PrepareCopy(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  fs::remove_all(ScratchOf(target), ec);
  cTreePlaces places;
  places.gameFolder = fs::canonical(source.parent_path(), ec);
  if (!ec) places.source = fs::canonical(source, ec);
  if (!ec) places.scratch = fs::weakly_canonical(ScratchOf(target), ec);
  if (ec) {
    ReportCopyFailure(source, ec.message());
    return std::nullopt;
  }
  return places;
}

// The most links one path may lead through, as the system counts them.
constexpr int kMostLinksInAPath = 40;

// Queues the names of the link's text so that its first is taken next (the
// queue is taken from its back), before what was queued already. A text from
// the root starts again at the root; one that ends in "/" leads to a folder
// only, as one that ends in "/." does.
std::error_code QueueLinkText(const fs::path& link, fs::path& reached, std::vector<std::string>& queue, int& links,
                              std::uint64_t& lookups) {
  if (++links > kMostLinksInAPath) return std::make_error_code(std::errc::too_many_symbolic_link_levels);
  std::error_code ec;
  ++lookups;
  const std::string text = fs::read_symlink(link, ec).native();
  if (ec) return ec;
  if (text.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (text.front() == '/') reached = "/";
  if (text.back() == '/') queue.emplace_back(".");
  for (std::size_t end = text.size(); end > 0;) {
    const std::size_t slash = text.rfind('/', end - 1);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) queue.emplace_back(text, start, end - start);
    end = slash == std::string::npos ? 0 : slash;
  }
  return {};
}

// Where a link in a canonical folder leads (canonical, never a link), with
// its status, found as the system finds it: "." stays, ".." goes to the
// parent of the folder reached (of a link's target, not of the link itself),
// a link met on the way is replaced by its text, and a name after anything
// but a folder leads nowhere. Each name is looked up once below the folder
// reached so far. The system, given the link's whole path, would look up
// every folder above the link again, and again for each further link: this
// way following a link costs a look-up for each name of its text (and of the
// links it leads through), however deep the link lies.
std::error_code ResolveLink(const fs::path& link, fs::path& reached, fs::file_status& status, std::uint64_t& lookups) {
  reached = link.parent_path();
  status = fs::file_status(fs::file_type::directory);
  std::vector<std::string> queue;
  int links = 0;
  std::error_code ec = QueueLinkText(link, reached, queue, links, lookups);
  while (!ec && !queue.empty()) {
    const std::string name = std::move(queue.back());
    queue.pop_back();
    if (!fs::is_directory(status)) return std::make_error_code(std::errc::not_a_directory);
    if (name == ".") continue;
    if (name == "..") {
      reached = reached.parent_path();
      continue;
    }
    fs::path next = reached / name;
    ++lookups;
    status = fs::symlink_status(next, ec);
    if (ec) break;
    if (!fs::is_symlink(status)) {
      reached = std::move(next);
      continue;
    }
    status = fs::file_status(fs::file_type::directory);
    ec = QueueLinkText(next, reached, queue, links, lookups);
  }
  return ec;
}

// The rules both the measure and the copy walk by: which entries may be
// copied, and from where. Every refusal has a report line.
class cLinkedTreeWalk {
 protected:
  // A folder nested this deep below the copy has a path of at least twice as
  // many bytes, past the longest path the system takes (4096 bytes): it could
  // never be written. Plain folders cannot nest that deep, as their own paths
  // are as long; a chain of links can, each link leading to a folder with a
  // short path of its own, and the walk, one call deeper for each level, would
  // overflow the stack long before the copy failed.
  static constexpr std::size_t kDeepestNesting = 2048;

  cLinkedTreeWalk(cTreePlaces places, cTreeWalkCost& cost) : m_Places(std::move(places)), m_Cost(cost) {}

  // Calls `visit` with each entry of the canonical folder `folder` while it
  // returns true. Meanwhile the folder counts as open: a link back to it loops.
  // False when a visit failed or the folder could not be read.
  template <class tVisit>
  bool VisitFolder(const fs::path& folder, tVisit visit) {
    if (m_OpenInPrevious.size() >= kDeepestNesting) {
      ReportCopyFailure(folder, "folders nested more than " + std::to_string(kDeepestNesting) +
                                    " deep through links, deeper than a path can name");
      return false;
    }
    std::vector<fs::path> names;
    if (!ReadNames(folder, names)) return false;
    Open(folder);
    const bool visited =
        std::all_of(names.begin(), names.end(), [&](const fs::path& name) { return visit(folder / name); });
    Close();
    return visited;
  }

  // What the entry is copied from: itself, or what a link leads to (canonical,
  // never a link), with its status. False when it may not be copied.
  bool Resolve(const fs::path& entry, fs::path& from, fs::file_status& status) const {
    std::error_code ec;
    status = fs::symlink_status(entry, ec);
    from = entry;
    if (!ec && fs::is_symlink(status) && !FollowLink(entry, from, status)) return false;
    if (ec) {
      ReportCopyFailure(entry, ec.message());
      return false;
    }
    if (!fs::is_directory(status) && !fs::is_regular_file(status)) {
      ReportCopyFailure(from, "neither a file nor a folder");
      return false;
    }
    return true;
  }

  const cTreePlaces& Places() const { return m_Places; }
  cTreeWalkCost& Cost() const { return m_Cost; }

 private:
  // The names in the folder, read whole and the folder closed again before
  // any is visited: a walk nested thousands deep holds no folder open, where
  // one held open at each level would need more descriptors than a process
  // may usually have.
  static bool ReadNames(const fs::path& folder, std::vector<fs::path>& names) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      names.push_back(it->path().filename());
    }
    if (ec) ReportCopyFailure(folder, ec.message());
    return !ec;
  }

  // The open folders make runs: a folder opened directly inside the one
  // opened before it continues that one's run, any other starts a run.
  void Open(const fs::path& folder) {
    const bool inPrevious = !m_RunEnds.empty() && folder.parent_path().native() == m_RunEnds.back().native();
    if (inPrevious) {
      m_RunEnds.back() = folder;
    } else {
      m_RunEnds.push_back(folder);
    }
    m_OpenInPrevious.push_back(inPrevious);
  }

  void Close() {
    if (m_OpenInPrevious.back()) {
      m_RunEnds.back() = m_RunEnds.back().parent_path();
    } else {
      m_RunEnds.pop_back();
    }
    m_OpenInPrevious.pop_back();
  }

  bool FollowLink(const fs::path& link, fs::path& target, fs::file_status& status) const {
    const std::error_code ec = ResolveLink(link, target, status, m_Cost.nLinkLookups);
    if (ec) {
      ReportCopyFailure(link, ec.message());
      return false;
    }
    if (!IsWithin(target, m_Places.gameFolder) && !IsWithin(target, m_Places.source)) {
      ReportCopyFailure(link, "a link leading out of the game folder, to " + target.string());
      return false;
    }
    if (fs::is_directory(status) && LeadsIntoTheCopy(target)) {
      ReportCopyFailure(link, "a link back to a folder that holds it, or into the copy, loops");
      return false;
    }
    return true;
  }

  // Each open folder of a run holds the next, so a folder that holds any of
  // them holds the run's last: only the last of each run is compared, and a
  // link costs no more for lying deep in plain folders.
  bool LeadsIntoTheCopy(const fs::path& folder) const {
    if (IsWithin(m_Places.scratch, folder) || IsWithin(folder, m_Places.scratch)) return true;
    return std::any_of(m_RunEnds.begin(), m_RunEnds.end(), [&](const fs::path& runEnd) {
      ++m_Cost.nLoopComparisons;
      return IsWithin(runEnd, folder);
    });
  }

  cTreePlaces m_Places;
  cTreeWalkCost& m_Cost;
  std::vector<bool> m_OpenInPrevious;  // of each open folder, outermost first
  std::vector<fs::path> m_RunEnds;     // the last open folder of each run, canonical, outermost first
};

// What a copy would write. Each folder is measured once, and kept by its
// identity with a hash of its path (a few bytes, where its path would take as
// many as its depth); every further link to it adds the measure kept, so
// measuring costs the distinct folders and the links, not the tree they
// multiply into. The path's hash tells apart one folder mounted at two
// places, whose links lead from where each lies. Only whole measures are
// kept, and a loop is refused before its folder's measure is whole, so a kept
// measure never hides a loop.
class cTreeMeasure : cLinkedTreeWalk {
 public:
  cTreeMeasure(cTreePlaces places, const cTreeSize& most, cTreeWalkCost& cost)
      : cLinkedTreeWalk(std::move(places), cost), m_Most(most) {}

  std::optional<cTreeSize> Measure() { return MeasureFolder(Places().source); }

 private:
  std::optional<cTreeSize> MeasureFolder(const fs::path& folder) {
    plat::sFileIdentity identity;
    std::error_code ec;
    if (!plat::IdentifyNativeFile(folder.native(), identity, ec)) {
      ReportCopyFailure(folder, ec.message());
      return std::nullopt;
    }
    const tMeasureKey key{identity, std::hash<std::string>{}(folder.native())};
    const auto kept = m_Measured.find(key);
    if (kept != m_Measured.end()) return kept->second;
    cTreeSize size;
    const bool measured = VisitFolder(folder, [&](const fs::path& entry) {
      const std::optional<cTreeSize> more = MeasureEntry(entry);
      if (!more) return false;
      size += *more;
      const std::optional<std::string> passed = WhatPasses(size, m_Most, " a copy may write");
      if (passed) ReportCopyFailure(folder, "copying what this holds, links followed, would write " + *passed);
      return !passed;
    });
    if (!measured) return std::nullopt;
    m_Measured.emplace(key, size);
    Cost().nMeasureKeyBytes += sizeof key;
    return size;
  }

  std::optional<cTreeSize> MeasureEntry(const fs::path& entry) {
    fs::path from;
    fs::file_status status;
    if (!Resolve(entry, from, status)) return std::nullopt;
    cTreeSize size{1, 0};
    if (fs::is_directory(status)) {
      const std::optional<cTreeSize> inner = MeasureFolder(from);
      if (!inner) return std::nullopt;
      size += *inner;
      return size;
    }
    std::error_code ec;
    size.nBytes = fs::file_size(from, ec);
    if (ec) {
      ReportCopyFailure(from, ec.message());
      return std::nullopt;
    }
    return size;
  }

  cTreeSize m_Most;
  using tMeasureKey = std::pair<plat::sFileIdentity, std::size_t>;
  std::map<tMeasureKey, cTreeSize> m_Measured;
};

// Copies entry by entry, counting what it writes against its budget.
class cTreeCopy : cLinkedTreeWalk {
 public:
  cTreeCopy(cTreePlaces places, const cTreeSize& budget, cTreeWalkCost& cost)
      : cLinkedTreeWalk(std::move(places), cost), m_Budget(budget) {}

  bool Copy(const fs::path& scratch) { return CopyFolder(Places().source, scratch); }

 private:
  // `from` is canonical; `to` is made as a new folder.
  bool CopyFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec) {
      ReportCopyFailure(to, ec.message());
      return false;
    }
    return VisitFolder(from, [&](const fs::path& entry) { return CopyEntry(entry, to / entry.filename()); });
  }

  bool CopyEntry(const fs::path& entry, const fs::path& dest) {
    fs::path from;
    fs::file_status status;
    if (!Resolve(entry, from, status)) return false;
    if (fs::is_directory(status)) return Spend({1, 0}, from) && CopyFolder(from, dest);
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(from, ec);
    if (!ec) {
      if (!Spend({1, bytes}, from)) return false;
      fs::copy_file(from, dest, fs::copy_options::none, ec);
    }
    if (ec) ReportCopyFailure(from, ec.message());
    return !ec;
  }

  // Counts what is about to be written; false, with a report line, when it
  // would pass the budget.
  bool Spend(const cTreeSize& cost, const fs::path& path) {
    m_Written += cost;
    const std::optional<std::string> passed = WhatPasses(m_Written, m_Budget, " measured");
    if (passed) ReportCopyFailure(path, "default changed after it was measured: copying it would write " + *passed);
    return !passed;
  }

  cTreeSize m_Budget;
  cTreeSize m_Written;
};

// Copies into the scratch folder and renames it into place. Nothing is left
// behind on failure.
bool CopyThroughScratch(const cTreePlaces& places, const fs::path& target, const cTreeSize& budget,
                        cTreeWalkCost& cost) {
  const fs::path scratch = ScratchOf(target);
  bool copied = cTreeCopy(places, budget, cost).Copy(scratch);
  std::error_code ec;
  if (copied) {
    fs::rename(scratch, target, ec);
    if (ec) ReportCopyFailure(target, ec.message());
    copied = !ec;
  }
  if (!copied) fs::remove_all(scratch, ec);
  return copied;
}

}  // namespace

bool CopyDefaultTree(const fs::path& source, const fs::path& target, const cTreeSize& most) {
  cTreeWalkCost uncounted;
  return CopyDefaultTree(source, target, most, uncounted);
}

bool CopyDefaultTree(const fs::path& source, const fs::path& target, const cTreeSize& most, cTreeWalkCost& cost) {
  const std::optional<cTreePlaces> places = PrepareCopy(source, target);
  if (!places) return false;
  const std::optional<cTreeSize> measured = cTreeMeasure(*places, most, cost).Measure();
  return measured && CopyThroughScratch(*places, target, *measured, cost);
}

bool CopyTreeWithin(const fs::path& source, const fs::path& target, const cTreeSize& budget) {
  cTreeWalkCost uncounted;
  const std::optional<cTreePlaces> places = PrepareCopy(source, target);
  return places && CopyThroughScratch(*places, target, budget, uncounted);
}
