/*
 * Hands pixels from released surfaces to the next surface of the same width, height and depth,
 * falling back to new unset pixels. Every kept surface shares one empty key, so lookups go by a
 * shape predicate alone. What taken pixels hold is whatever their last surface left.
 */
#include "graphics/SparePixelPool.h"

#include <utility>

// Never destroyed: surfaces of globals release their pixels into it while the
// process exits.
cSparePixelPool& g_SparePixels = *new cSparePixelPool();

namespace {

// Matches width, height and depth exactly, ignoring the key: a 640x480 Argb32 request never takes
// 640x480 Indexed8 pixels.
auto ShapeIs(int width, int height, plat::ePixelDepth depth) {
  return [=](const auto&, const plat::cPixelSurface& pixels) {
    return pixels.Width() == width && pixels.Height() == height && pixels.Depth() == depth;
  };
}

}  // namespace

void cSparePixelPool::Keep(std::unique_ptr<plat::cPixelSurface> pixels) {
  if (!pixels || pixels->Empty() || pixels->OwesFill()) return;
  m_Kept.Keep(sNoKey{}, std::move(pixels));
}

std::unique_ptr<plat::cPixelSurface> cSparePixelPool::Take(int width, int height, plat::ePixelDepth depth) {
  return m_Kept.Take(ShapeIs(width, height, depth));
}

std::size_t cSparePixelPool::CountOf(int width, int height, plat::ePixelDepth depth) const {
  return m_Kept.CountIf(ShapeIs(width, height, depth));
}

bool cSparePixelPool::RenewOneOf(int width, int height, plat::ePixelDepth depth) {
  return m_Kept.RenewOldestIf(ShapeIs(width, height, depth));
}

std::unique_ptr<plat::cPixelSurface> MakeUnsetPixels(int width, int height, plat::ePixelDepth depth) {
  // Spare pixels come back with stale contents, which callers overwrite whole.
  if (std::unique_ptr<plat::cPixelSurface> spare = g_SparePixels.Take(width, height, depth)) return spare;
  auto pixels = std::make_unique<plat::cPixelSurface>();
  // A refused size or exhausted memory gives null here.
  if (!pixels->CreateUnset(width, height, depth)) return nullptr;
  return pixels;
}
