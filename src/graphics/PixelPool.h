#pragma once
// cPixelPool: pixels kept with a key for a later taker, the most recently
// kept first, dropped least recently kept first once their bytes pass the
// bound. The kept pixels of the drawing layer (FileSurfacePool.h,
// SparePixelPool.h) are made of it. Safe to use from several threads.

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/PixelSurface.h"

template <class tKey>
class cPixelPool {
 public:
  explicit cPixelPool(std::size_t maxBytes) : m_MaxBytes(maxBytes) {}
  cPixelPool(const cPixelPool&) = delete;
  cPixelPool& operator=(const cPixelPool&) = delete;

  // Keeps the pixels under the key; pixels larger than the whole bound are
  // not kept.
  void Keep(tKey key, std::unique_ptr<plat::cPixelSurface> pixels) {
    const std::size_t bytes = static_cast<std::size_t>(pixels->Width()) * pixels->Height() *
                              static_cast<std::size_t>(pixels->BitsPerPixel() / 8);
    if (bytes > m_MaxBytes) return;
    std::list<sEntry> dropped;  // freed after the lock is let go
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.push_front(sEntry{std::move(key), std::move(pixels), bytes});
    m_HeldBytes += bytes;
    while (m_HeldBytes > m_MaxBytes) {
      m_HeldBytes -= m_Entries.back().bytes;
      dropped.splice(dropped.end(), m_Entries, std::prev(m_Entries.end()));
    }
  }

  // The most recently kept pixels for which match(key, pixels) holds, taken
  // out; null when there are none.
  template <class tMatch>
  std::unique_ptr<plat::cPixelSurface> Take(tMatch match) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
      if (!match(it->key, *it->pixels)) continue;
      std::unique_ptr<plat::cPixelSurface> pixels = std::move(it->pixels);
      m_HeldBytes -= it->bytes;
      m_Entries.erase(it);
      return pixels;
    }
    return nullptr;
  }

  template <class tMatch>
  std::size_t CountIf(tMatch match) const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::size_t count = 0;
    for (const sEntry& entry : m_Entries) count += match(entry.key, *entry.pixels) ? 1 : 0;
    return count;
  }

  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries.size();
  }

  std::size_t HeldBytes() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HeldBytes;
  }

  void Clear() {
    std::list<sEntry> dropped;
    std::lock_guard<std::mutex> lock(m_Mutex);
    dropped.swap(m_Entries);
    m_HeldBytes = 0;
  }

 private:
  struct sEntry {
    tKey key;
    std::unique_ptr<plat::cPixelSurface> pixels;
    std::size_t bytes = 0;
  };

  const std::size_t m_MaxBytes;
  mutable std::mutex m_Mutex;
  std::list<sEntry> m_Entries;
  std::size_t m_HeldBytes = 0;
};
