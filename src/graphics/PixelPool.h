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

// The bytes of pixels of this shape.
inline std::size_t PixelBytes(int width, int height, plat::ePixelDepth depth) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
         static_cast<std::size_t>(static_cast<int>(depth) / 8);
}

template <class tKey>
class cPixelPool {
 public:
  explicit cPixelPool(std::size_t maxBytes) : m_MaxBytes(maxBytes) {}
  cPixelPool(const cPixelPool&) = delete;
  cPixelPool& operator=(const cPixelPool&) = delete;

  // Keeps the pixels under the key; pixels larger than the whole bound are
  // not kept.
  void Keep(tKey key, std::unique_ptr<plat::cPixelSurface> pixels) {
    const std::size_t bytes = PixelBytes(pixels->Width(), pixels->Height(), pixels->Depth());
    std::list<sEntry> dropped;  // freed after the lock is let go
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (bytes > m_MaxBytes) return;
    m_Entries.push_front(sEntry{std::move(key), std::move(pixels), bytes});
    m_HeldBytes += bytes;
    DropPastTheBound(dropped);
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

  // The least recently kept pixels for which match(key, pixels) holds,
  // counted as kept just now: dropped after all others from now on. False
  // when there are none.
  template <class tMatch>
  bool RenewOldestIf(tMatch match) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
      if (!match(it->key, *it->pixels)) continue;
      m_Entries.splice(m_Entries.begin(), m_Entries, std::prev(it.base()));
      return true;
    }
    return false;
  }

  // Drops the pixels whose key dead(key) says no taker can ask for any more.
  template <class tDead>
  void DropIf(tDead dead) {
    std::list<sEntry> dropped;
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
      const auto next = std::next(it);
      if (dead(it->key)) {
        m_HeldBytes -= it->bytes;
        dropped.splice(dropped.end(), m_Entries, it);
      }
      it = next;
    }
  }

  std::size_t Count() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries.size();
  }

  std::size_t HeldBytes() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HeldBytes;
  }

  std::size_t MaxBytes() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MaxBytes;
  }

  // A new bound, the pixels past it dropped at once (tests keep their
  // fixtures small with it).
  void SetMaxBytes(std::size_t maxBytes) {
    std::list<sEntry> dropped;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_MaxBytes = maxBytes;
    DropPastTheBound(dropped);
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

  // With the lock held: the least recently kept into `dropped` while the
  // bytes pass the bound.
  void DropPastTheBound(std::list<sEntry>& dropped) {
    while (m_HeldBytes > m_MaxBytes) {
      m_HeldBytes -= m_Entries.back().bytes;
      dropped.splice(dropped.end(), m_Entries, std::prev(m_Entries.end()));
    }
  }

  std::size_t m_MaxBytes;
  mutable std::mutex m_Mutex;
  std::list<sEntry> m_Entries;
  std::size_t m_HeldBytes = 0;
};
