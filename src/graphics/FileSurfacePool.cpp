#include "graphics/FileSurfacePool.h"

#include <utility>

// Never destroyed: surfaces of globals made before this one release their
// pixels into it while the process exits, after its own end would have come.
cFileSurfacePool& g_FileSurfaces = *new cFileSurfacePool();

void cFileSurfacePool::Keep(sRecipe recipe, std::unique_ptr<plat::cPixelSurface> pixels) {
  if (!recipe.picture || !pixels || pixels->Empty()) return;
  m_Kept.Keep(std::move(recipe), std::move(pixels));
}

std::unique_ptr<plat::cPixelSurface> cFileSurfacePool::Take(const sRecipe& recipe) {
  return m_Kept.Take([&](const sRecipe& kept, const plat::cPixelSurface&) { return kept.SameMaking(recipe); });
}

std::size_t cFileSurfacePool::CountMadeBy(const sRecipe& recipe) const {
  return m_Kept.CountIf([&](const sRecipe& kept, const plat::cPixelSurface&) { return kept.SameMaking(recipe); });
}
