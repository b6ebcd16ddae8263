#pragma once
// cFolderListingCache: the listings of the folders the path resolver had to
// search for a name in another letter case, kept with the folder's stamp.
//
// Every stage start looks again for the same missing files, and each look-up
// of a missing name lists its whole folder. A kept listing answers instead
// while its folder's stamp is unchanged and was settled when taken: creating,
// removing or renaming an entry gives the folder another status-change time,
// which no program can set back. A folder changed within the last moments
// before its stamp is listed every time, as is one that cannot be stamped.
//
// Bounded to a number of folders, to kMaxEntries names and to kMaxNameBytes
// of their bytes in all, the least recently used dropped first: links can
// make one big folder many paths, each kept apart. A folder of more is not
// kept at all, and is read again each time it is searched: whole, or under a
// bound (ListingWhile) only as far as the bound allows.
// Safe to use from several threads; a listing handed out never changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FileStamp.h"
#include "platform/FolderListing.h"

namespace plat {

class cFolderListingCache {
 public:
  static constexpr std::size_t kDefaultMaxFolders = 32;
  static constexpr std::size_t kMaxEntries = 65536;
  static constexpr std::size_t kMaxNameBytes = 2 << 20;

  // `nowNs` reads the real-time clock the stamps are judged settled against.
  explicit cFolderListingCache(std::size_t maxFolders = kDefaultMaxFolders,
                               std::function<std::int64_t()> nowNs = RealTimeNs);
  cFolderListingCache(const cFolderListingCache&) = delete;
  cFolderListingCache& operator=(const cFolderListingCache&) = delete;

  // The listing of the folder at the Linux path as it is now, or null when it
  // cannot be listed.
  std::shared_ptr<const cFolderListing> Listing(const std::string& nativeFolder);
  // The same under a bound (cFolderListing::ReadWhile): a kept listing is
  // asked of it before any name and then once for all its names, so that a
  // kept folder and one read anew stop alike.
  sBoundReading ListingWhile(const std::string& nativeFolder, const tReadingBound& bound);

  std::size_t Count() const;

 private:
  struct sEntry {
    sFileStamp stamp;  // taken before the folder was listed
    std::shared_ptr<const cFolderListing> listing;
    std::uint64_t lastUse = 0;
  };

  std::shared_ptr<const cFolderListing> Kept(const std::string& nativeFolder, const sFileStamp& stamp);
  void Keep(const std::string& nativeFolder, const sFileStamp& stamp, std::shared_ptr<const cFolderListing> listing);
  void Forget(const std::string& nativeFolder);
  void DropLeastRecentlyUsed();
  // Takes a listing dropped out of the totals; the lock held.
  void Uncount(const cFolderListing& listing);
  static bool FitsAlone(const cFolderListing& listing);

  const std::size_t m_MaxFolders;
  const std::function<std::int64_t()> m_NowNs;
  mutable std::mutex m_Mutex;
  std::map<std::string, sEntry> m_Entries;
  std::size_t m_Names = 0, m_NameBytes = 0;
  std::uint64_t m_UseClock = 0;
};

}  // namespace plat
