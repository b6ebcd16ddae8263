#include "graphics/FileSurfacePool.h"

#include <utility>

// Never destroyed: surfaces of globals made before this one release their
// pixels into it while the process exits, after its own end would have come.
cFileSurfacePool& g_FileSurfaces = *new cFileSurfacePool();

// The picture is compared by owner, so one let go never equals a picture
// decoded since.
bool cFileSurfacePool::Names(const sKey& kept, const sRecipe& recipe) {
  return !kept.picture.owner_before(recipe.picture) && !recipe.picture.owner_before(kept.picture) &&
         kept.steps.SameSteps(recipe);
}

void cFileSurfacePool::Keep(const sRecipe& recipe, std::unique_ptr<plat::cPixelSurface> pixels) {
  if (!recipe.picture || !pixels || pixels->Empty()) return;
  DropLetGo();
  sKey key{recipe.picture, recipe};
  key.steps.picture.reset();
  m_Kept.Keep(std::move(key), std::move(pixels));
}

std::unique_ptr<plat::cPixelSurface> cFileSurfacePool::Take(const sRecipe& recipe) {
  DropLetGo();
  return m_Kept.Take([&](const sKey& kept, const plat::cPixelSurface&) { return Names(kept, recipe); });
}

std::size_t cFileSurfacePool::CountMadeBy(const sRecipe& recipe) const {
  return m_Kept.CountIf([&](const sKey& kept, const plat::cPixelSurface&) { return Names(kept, recipe); });
}

bool cFileSurfacePool::RenewOneMadeBy(const sRecipe& recipe) {
  return m_Kept.RenewOldestIf([&](const sKey& kept, const plat::cPixelSurface&) { return Names(kept, recipe); });
}

std::size_t cFileSurfacePool::Count() {
  DropLetGo();
  return m_Kept.Count();
}

std::size_t cFileSurfacePool::HeldBytes() {
  DropLetGo();
  return m_Kept.HeldBytes();
}

void cFileSurfacePool::DropLetGo() {
  m_Kept.DropIf([](const sKey& kept) { return kept.picture.expired(); });
}
