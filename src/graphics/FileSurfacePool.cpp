#include "graphics/FileSurfacePool.h"

#include <iterator>
#include <utility>

// Never destroyed: surfaces of globals made before this one release their
// pixels into it while the process exits, after its own end would have come.
cFileSurfacePool& g_FileSurfaces = *new cFileSurfacePool();

void cFileSurfacePool::Keep(sRecipe recipe, std::unique_ptr<plat::cPixelSurface> pixels) {
  if (!recipe.picture || !pixels || pixels->Empty()) return;
  const std::size_t bytes = static_cast<std::size_t>(pixels->Width()) * pixels->Height() *
                            static_cast<std::size_t>(pixels->BitsPerPixel() / 8);
  if (bytes > m_MaxBytes) return;
  std::list<sEntry> dropped;  // freed after the lock is let go
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.push_front(sEntry{std::move(recipe), std::move(pixels), bytes});
  m_HeldBytes += bytes;
  while (m_HeldBytes > m_MaxBytes) {
    m_HeldBytes -= m_Entries.back().bytes;
    dropped.splice(dropped.end(), m_Entries, std::prev(m_Entries.end()));
  }
}

std::unique_ptr<plat::cPixelSurface> cFileSurfacePool::Take(const sRecipe& recipe) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (!it->recipe.SameMaking(recipe)) continue;
    std::unique_ptr<plat::cPixelSurface> pixels = std::move(it->pixels);
    m_HeldBytes -= it->bytes;
    m_Entries.erase(it);
    return pixels;
  }
  return nullptr;
}

std::size_t cFileSurfacePool::CountMadeBy(const sRecipe& recipe) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::size_t count = 0;
  for (const sEntry& entry : m_Entries) count += entry.recipe.SameMaking(recipe) ? 1 : 0;
  return count;
}

std::size_t cFileSurfacePool::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

std::size_t cFileSurfacePool::HeldBytes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_HeldBytes;
}

void cFileSurfacePool::Clear() {
  std::list<sEntry> dropped;
  std::lock_guard<std::mutex> lock(m_Mutex);
  dropped.swap(m_Entries);
  m_HeldBytes = 0;
}
