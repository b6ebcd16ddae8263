#include "graphics/SparePixelPool.h"

#include <iterator>
#include <utility>

// Never destroyed: surfaces of globals release their pixels into it while the
// process exits.
cSparePixelPool& g_SparePixels = *new cSparePixelPool();

namespace {

bool SameShape(const plat::cPixelSurface& pixels, int width, int height, plat::ePixelDepth depth) {
  return pixels.Width() == width && pixels.Height() == height && pixels.Depth() == depth;
}

}  // namespace

void cSparePixelPool::Keep(std::unique_ptr<plat::cPixelSurface> pixels) {
  if (!pixels || pixels->Empty() || pixels->OwesFill()) return;
  const std::size_t bytes = static_cast<std::size_t>(pixels->Width()) * pixels->Height() *
                            static_cast<std::size_t>(pixels->BitsPerPixel() / 8);
  if (bytes > m_MaxBytes) return;
  std::list<sEntry> dropped;  // freed after the lock is let go
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.push_front(sEntry{std::move(pixels), bytes});
  m_HeldBytes += bytes;
  while (m_HeldBytes > m_MaxBytes) {
    m_HeldBytes -= m_Entries.back().bytes;
    dropped.splice(dropped.end(), m_Entries, std::prev(m_Entries.end()));
  }
}

std::unique_ptr<plat::cPixelSurface> cSparePixelPool::Take(int width, int height, plat::ePixelDepth depth) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (!SameShape(*it->pixels, width, height, depth)) continue;
    std::unique_ptr<plat::cPixelSurface> pixels = std::move(it->pixels);
    m_HeldBytes -= it->bytes;
    m_Entries.erase(it);
    return pixels;
  }
  return nullptr;
}

std::size_t cSparePixelPool::CountOf(int width, int height, plat::ePixelDepth depth) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::size_t count = 0;
  for (const sEntry& entry : m_Entries) count += SameShape(*entry.pixels, width, height, depth) ? 1 : 0;
  return count;
}

std::size_t cSparePixelPool::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

std::size_t cSparePixelPool::HeldBytes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_HeldBytes;
}

void cSparePixelPool::Clear() {
  std::list<sEntry> dropped;
  std::lock_guard<std::mutex> lock(m_Mutex);
  dropped.swap(m_Entries);
  m_HeldBytes = 0;
}

std::unique_ptr<plat::cPixelSurface> MakeUnsetPixels(int width, int height, plat::ePixelDepth depth) {
  if (std::unique_ptr<plat::cPixelSurface> spare = g_SparePixels.Take(width, height, depth)) return spare;
  auto pixels = std::make_unique<plat::cPixelSurface>();
  if (!pixels->CreateUnset(width, height, depth)) return nullptr;
  return pixels;
}
