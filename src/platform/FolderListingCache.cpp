#include "platform/FolderListingCache.h"

#include <utility>

namespace plat {

cFolderListingCache::cFolderListingCache(std::size_t maxFolders, std::function<std::int64_t()> nowNs)
    : m_MaxFolders(maxFolders), m_NowNs(std::move(nowNs)) {}

std::shared_ptr<const cFolderListing> cFolderListingCache::Listing(const std::string& nativeFolder) {
  return ListingWhile(nativeFolder, {}).listing;
}

sBoundReading cFolderListingCache::ListingWhile(const std::string& nativeFolder, const tReadingBound& bound) {
  sFileStamp stamp;
  if (!StampNativeFolder(nativeFolder, m_NowNs(), stamp)) {
    Forget(nativeFolder);
    return cFolderListing::ReadWhile(nativeFolder, bound);
  }
  if (std::shared_ptr<const cFolderListing> kept = Kept(nativeFolder, stamp)) {
    if (bound && !(bound(0, 0) && bound(kept->Size(), kept->NameBytes()))) return {nullptr, true};
    return {std::move(kept), false};
  }
  // Listed outside the lock: a folder read on one thread must not hold up
  // look-ups in other folders on the others.
  sBoundReading reading = cFolderListing::ReadWhile(nativeFolder, bound);
  if (reading.listing != nullptr && stamp.settled && FitsAlone(*reading.listing)) {
    Keep(nativeFolder, stamp, reading.listing);
  } else {
    Forget(nativeFolder);
  }
  return reading;
}

// Only listings whose stamp was settled are kept, so an equal stamp now
// means that no entry of the folder has changed since it was listed.
std::shared_ptr<const cFolderListing> cFolderListingCache::Kept(const std::string& nativeFolder,
                                                                const sFileStamp& stamp) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Entries.find(nativeFolder);
  if (found == m_Entries.end() || !found->second.stamp.SameFileState(stamp)) return nullptr;
  found->second.lastUse = ++m_UseClock;
  return found->second.listing;
}

void cFolderListingCache::Keep(const std::string& nativeFolder, const sFileStamp& stamp,
                               std::shared_ptr<const cFolderListing> listing) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  sEntry& entry = m_Entries[nativeFolder];
  if (entry.listing != nullptr) Uncount(*entry.listing);
  m_Names += listing->Size();
  m_NameBytes += listing->NameBytes();
  entry = sEntry{stamp, std::move(listing), ++m_UseClock};
  DropLeastRecentlyUsed();
}

void cFolderListingCache::Forget(const std::string& nativeFolder) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Entries.find(nativeFolder);
  if (found == m_Entries.end()) return;
  Uncount(*found->second.listing);
  m_Entries.erase(found);
}

void cFolderListingCache::DropLeastRecentlyUsed() {
  while (m_Entries.size() > m_MaxFolders || m_Names > kMaxEntries || m_NameBytes > kMaxNameBytes) {
    auto oldest = m_Entries.begin();
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    Uncount(*oldest->second.listing);
    m_Entries.erase(oldest);
  }
}

// A listing larger than the bounds would drop every other listing kept, and
// then itself.
bool cFolderListingCache::FitsAlone(const cFolderListing& listing) {
  return listing.Size() <= kMaxEntries && listing.NameBytes() <= kMaxNameBytes;
}

void cFolderListingCache::Uncount(const cFolderListing& listing) {
  m_Names -= listing.Size();
  m_NameBytes -= listing.NameBytes();
}

std::size_t cFolderListingCache::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

}  // namespace plat
