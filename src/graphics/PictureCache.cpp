#include "graphics/PictureCache.h"

#include <utility>

#include "platform/FileBytes.h"

cPictureCache g_SurfacePictures;

namespace {

std::size_t PictureBytes(const plat::sBmpImage& picture) {
  return picture.indices.size() + picture.rgb.size() * sizeof(std::uint32_t) +
         picture.palette.size() * sizeof(plat::sPaletteEntry);
}

}  // namespace

std::shared_ptr<const plat::sBmpImage> cPictureCache::Load(const std::string& file) {
  plat::sFileStamp stamp;
  if (!plat::StampFile(file, stamp)) {
    Forget(file);
    return nullptr;
  }
  if (std::shared_ptr<const plat::sBmpImage> kept = KeptUnread(file, stamp)) return kept;
  std::vector<std::uint8_t> bytes;
  if (plat::ReadFileBytes(file, static_cast<std::uintmax_t>(plat::kMaxBmpFileBytes), bytes) != plat::eReadFile::Read) {
    Forget(file);
    return nullptr;
  }
  if (std::shared_ptr<const plat::sBmpImage> kept = Kept(file, stamp, bytes)) return kept;
  auto picture = std::make_shared<plat::sBmpImage>();
  if (!plat::DecodeBmp(bytes, *picture)) {
    Forget(file);
    return nullptr;
  }
  Keep(file, stamp, std::move(bytes), picture);
  return picture;
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::KeptUnread(const std::string& file,
                                                                 const plat::sFileStamp& stamp) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Entries.find(file);
  if (found == m_Entries.end() || !found->second.stamp.settled || !found->second.stamp.SameFileState(stamp)) {
    return nullptr;
  }
  found->second.lastUse = ++m_UseClock;
  return found->second.picture;
}

std::shared_ptr<const plat::sBmpImage> cPictureCache::Kept(const std::string& file, const plat::sFileStamp& stamp,
                                                           const std::vector<std::uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const auto found = m_Entries.find(file);
  if (found == m_Entries.end() || found->second.fileBytes != bytes) return nullptr;
  found->second.stamp = stamp;
  found->second.lastUse = ++m_UseClock;
  return found->second.picture;
}

void cPictureCache::Keep(const std::string& file, const plat::sFileStamp& stamp, std::vector<std::uint8_t> bytes,
                         std::shared_ptr<const plat::sBmpImage> picture) {
  const std::size_t held = bytes.size() + PictureBytes(*picture);
  std::lock_guard<std::mutex> lock(m_Mutex);
  sEntry& entry = m_Entries[file];
  m_HeldBytes -= entry.heldBytes;
  entry = sEntry{stamp, std::move(bytes), std::move(picture), held, ++m_UseClock};
  m_HeldBytes += held;
  DropLeastRecentlyUsed();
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

void cPictureCache::Clear() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.clear();
  m_HeldBytes = 0;
}
