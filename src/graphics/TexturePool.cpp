/*
 * Keeps textures in a list ordered by how recently each was kept, together with each one's byte
 * count and the recipe it was made from, all under one mutex. Keep adds an entry at the front and
 * drops entries from the back until the held bytes are within the bound. Take removes the first
 * entry whose recipe matches and hands its texture back.
 */
#include "graphics/TexturePool.h"

#include <utility>

cTexturePool g_FileTextures;

void cTexturePool::Keep(sRecipe recipe, std::unique_ptr<plat::cPixelSurface> texture) {
  if (!recipe.picture || !texture || texture->Empty()) return;
  // Example: a 256 x 256 texture at 32 bits per pixel counts 256 * 256 * 4 = 262144 bytes.
  const std::size_t bytes = static_cast<std::size_t>(texture->Width()) * texture->Height() *
                            static_cast<std::size_t>(texture->BitsPerPixel() / 8);
  // A texture bigger than the whole bound is refused, so it cannot push out every other entry and
  // then be dropped itself.
  if (bytes > m_MaxBytes) return;
  // Declared before the lock, so it is destroyed after the lock_guard unlocks.
  std::list<sEntry> dropped;  // freed outside the lock
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Entries.push_front(sEntry{std::move(recipe), std::move(texture), bytes});
  m_HeldBytes += bytes;
  // The new entry is never dropped here: it is at the front, and its bytes alone are within the
  // bound.
  while (m_HeldBytes > m_MaxBytes) {
    m_HeldBytes -= m_Entries.back().bytes;
    dropped.splice(dropped.end(), m_Entries, std::prev(m_Entries.end()));
  }
}

std::unique_ptr<plat::cPixelSurface> cTexturePool::Take(const plat::sBmpImage* picture, std::uint32_t keyRgb,
                                                       int width, int height) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    const sRecipe& r = it->recipe;
    // The picture is matched by address. This works only because g_SurfacePictures hands out one
    // shared picture per unchanged file.
    if (r.picture.get() != picture || r.keyRgb != keyRgb || r.width != width || r.height != height) continue;
    std::unique_ptr<plat::cPixelSurface> texture = std::move(it->texture);
    m_HeldBytes -= it->bytes;
    // Take moves the texture out, so an entry is handed back at most once.
    m_Entries.erase(it);
    return texture;
  }
  return nullptr;
}

std::size_t cTexturePool::Count() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Entries.size();
}

std::size_t cTexturePool::HeldBytes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_HeldBytes;
}

void cTexturePool::Clear() {
  std::list<sEntry> dropped;
  std::lock_guard<std::mutex> lock(m_Mutex);
  // Swapping moves the textures into `dropped`, so they are freed after the lock is released, as
  // in Keep.
  dropped.swap(m_Entries);
  m_HeldBytes = 0;
}
