/*
 * Loads decoded bitmap pictures through a cache shared by the program's surfaces. LoadInRoom
 * stamps the file, then asks KeptUnread for an entry with an unchanged settled stamp. Failing
 * that, it reads the bytes and asks Kept for an entry with the same bytes, and only then decodes
 * and hands the picture to Keep, which drops least recently used entries past the bound. Each
 * lookup takes the mutex on its own, so reading and decoding run unlocked. A file that cannot be
 * stamped, read or decoded has its entry forgotten.
 */
#include "graphics/PictureCache.h"

#include <utility>

#include "platform/FileBytes.h"

cPictureCache g_SurfacePictures;

namespace {

// Counts the index plane, the 32-bit colour plane and the palette; Keep adds the file's bytes to
// this for an entry's held bytes.
std::size_t PictureBytes(const plat::sBmpImage& picture) {
  return picture.indices.size() + picture.rgb.size() * sizeof(std::uint32_t) +
         picture.palette.size() * sizeof(plat::sPaletteEntry);
}

// Whether an entry of `held` bytes fits in the room left (any entry does
// without a room), taking them from it; a room it does not fit is used up.
bool TakeRoom(std::size_t held, std::size_t* room) {
  // A null room is Load's road, where the cache's own bound is the only limit.
  if (room == nullptr) return true;
  if (held > *room) {
    *room = 0;
    return false;
  }
  *room -= held;
  return true;
}

}  // namespace

std::shared_ptr<const plat::sBmpImage> cPictureCache::Load(const std::string& file) {
  return LoadInRoom(file, nullptr);
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::LoadWithin(const std::string& file, std::size_t& room) {
  return LoadInRoom(file, &room);
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::LoadInRoom(const std::string& file, std::size_t* room) {
  plat::sFileStamp stamp;
  if (!plat::StampFile(file, stamp)) {
    Forget(file);
    return nullptr;
  }
  bool found = false;
  if (std::shared_ptr<const plat::sBmpImage> kept = KeptUnread(file, stamp, room, found)) return kept;
  // Here TakeRoom has already set the room to 0, so the file is not read only to be refused again.
  if (found) return nullptr;  // kept, but not within the room
  // The file's bytes alone may use up the room: then it is not read at all.
  if (room != nullptr && stamp.size > *room) {
    *room = 0;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  // Any result but Read, including a file over the size cap, forgets the old entry so a stale
  // picture is not served.
  if (plat::ReadFileBytes(file, static_cast<std::uintmax_t>(plat::kMaxBmpFileBytes), bytes) != plat::eReadFile::Read) {
    Forget(file);
    return nullptr;
  }
  // Equal bytes reuse the kept picture without decoding, and Kept stores the new stamp.
  if (std::shared_ptr<const plat::sBmpImage> kept = Kept(file, stamp, bytes, room, found)) return kept;
  if (found) return nullptr;
  auto picture = std::make_shared<plat::sBmpImage>();
  if (!plat::DecodeBmp(bytes, *picture)) {
    Forget(file);
    return nullptr;
  }
  // When the room refuses the entry, the decoded picture is thrown away and null returns.
  if (!Keep(file, stamp, std::move(bytes), picture, room)) return nullptr;
  return picture;
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::KeptUnread(const std::string& file,
                                                                 const plat::sFileStamp& stamp, std::size_t* room,
                                                                 bool& found) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto entry = m_Entries.find(file);
  // A stamp that was not settled never matches, so such a file is read again on every load.
  found = entry != m_Entries.end() && entry->second.stamp.settled && entry->second.stamp.SameFileState(stamp);
  if (!found || !TakeRoom(entry->second.heldBytes, room)) return nullptr;
  entry->second.lastUse = ++m_UseClock;
  return entry->second.picture;
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::Kept(const std::string& file, const plat::sFileStamp& stamp,
                                                           const std::vector<std::uint8_t>& bytes, std::size_t* room,
                                                           bool& found) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto entry = m_Entries.find(file);
  found = entry != m_Entries.end() && entry->second.fileBytes == bytes;
  if (!found || !TakeRoom(entry->second.heldBytes, room)) return nullptr;
  // With the fresh stamp in place, the next load can skip reading if this stamp is settled.
  entry->second.stamp = stamp;
  entry->second.lastUse = ++m_UseClock;
  return entry->second.picture;
}

bool cPictureCache::Keep(const std::string& file, const plat::sFileStamp& stamp, std::vector<std::uint8_t> bytes,
                         std::shared_ptr<const plat::sBmpImage> picture, std::size_t* room) {
  const std::size_t held = bytes.size() + PictureBytes(*picture);
  // The room is the caller's own count, so it is charged before the lock is taken.
  if (!TakeRoom(held, room)) return false;
  std::lock_guard<std::mutex> lock(m_Mutex);
  sEntry& entry = m_Entries[file];
  // For a new file, operator[] makes an entry holding 0 bytes, so this subtracts nothing; a
  // replaced entry gives back its old bytes.
  m_HeldBytes -= entry.heldBytes;
  entry = sEntry{stamp, std::move(bytes), std::move(picture), held, ++m_UseClock};
  m_HeldBytes += held;
  DropLeastRecentlyUsed();
  return true;
}

void cPictureCache::Forget(const std::string& file) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Entries.find(file);
  if (found == m_Entries.end()) return;
  m_HeldBytes -= found->second.heldBytes;
  m_Entries.erase(found);
}

// A picture larger than the whole bound is dropped at once, like any other
// entry over it: it is decoded again at each start that needs it.
void cPictureCache::DropLeastRecentlyUsed() {
  while (m_HeldBytes > m_MaxBytes && !m_Entries.empty()) {
    auto oldest = m_Entries.begin();
    // The map is ordered by name, so this scans for the smallest use clock: with clocks 3, 7 and 5
    // over the bound, clock 3 goes first.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    m_HeldBytes -= oldest->second.heldBytes;
    m_Entries.erase(oldest);
  }
}

std::size_t cPictureCache::HeldBytes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_HeldBytes;
}

std::size_t cPictureCache::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

std::size_t cPictureCache::MaxBytes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_MaxBytes;
}

void cPictureCache::SetMaxBytes(std::size_t maxBytes) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_MaxBytes = maxBytes;
  // Lowering the bound drops entries at once, before any further load.
  DropLeastRecentlyUsed();
}

void cPictureCache::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Callers still holding pictures keep them valid through their shared pointers.
  m_Entries.clear();
  m_HeldBytes = 0;
}
