#pragma once
// cSparePixelPool: the pixels of released surfaces that no file load can
// take back (work surfaces, sheets drawn at a scene start), kept for the next
// surface of the same size and depth that is written whole, or owes a fill,
// before anything reads it.
//
// Every scene start makes its work surfaces anew, mostly of the sizes the
// start before it made. New memory costs its first touch of every page, far
// more than the fill a new surface owes; kept pixels were touched already.
// The warmer (SurfaceWarmer.h) also keeps here pixels of the sizes a coming
// start will make, touched on its own thread.
//
// What the pixels hold is whatever their last surface left: they are only
// handed to callers that write every pixel before one is read. Pixels are
// dropped least recently kept first once their bytes pass the bound. Safe to
// use from several threads.

#include <cstddef>
#include <memory>

#include "graphics/PixelPool.h"
#include "platform/PixelSurface.h"

class cSparePixelPool {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{48} * 1024 * 1024;

  explicit cSparePixelPool(std::size_t maxBytes = kDefaultMaxBytes) : m_Kept(maxBytes) {}
  cSparePixelPool(const cSparePixelPool&) = delete;
  cSparePixelPool& operator=(const cSparePixelPool&) = delete;

  // Keeps the pixels; nothing for empty ones or ones that still owe a fill.
  void Keep(std::unique_ptr<plat::cPixelSurface> pixels);
  // Kept pixels of this size and depth, or null.
  std::unique_ptr<plat::cPixelSurface> Take(int width, int height, plat::ePixelDepth depth);
  std::size_t CountOf(int width, int height, plat::ePixelDepth depth) const;
  // The least recently kept pixels of this size and depth counted as kept
  // just now (dropped after all others); false when there are none.
  bool RenewOneOf(int width, int height, plat::ePixelDepth depth);

  std::size_t Count() const { return m_Kept.Count(); }
  std::size_t HeldBytes() const { return m_Kept.HeldBytes(); }
  std::size_t MaxBytes() const { return m_Kept.MaxBytes(); }
  void SetMaxBytes(std::size_t maxBytes) { m_Kept.SetMaxBytes(maxBytes); }
  void Clear() { m_Kept.Clear(); }

 private:
  struct sNoKey {};  // pixels are told apart by their shape alone
  cPixelPool<sNoKey> m_Kept;
};

// The spare pixels of the drawing layer, on either road; it lasts as long as
// the process.
extern cSparePixelPool& g_SparePixels;

// New pixels for a caller that writes every one before any is read: spare
// ones of the size and depth when there are some, else fresh unset ones;
// null when memory runs out or the size is refused.
std::unique_ptr<plat::cPixelSurface> MakeUnsetPixels(int width, int height, plat::ePixelDepth depth);
