/*
 * Tells whether a work surface's pixels can be named by a recipe, gives such a surface pixels kept
 * under one, and records a recipe against pixels. DDDrawnRecipe starts from the source's own file
 * recipe, which PixelsAsLoaded checks first. It then adds the blit state that BltState appends and
 * the drawn pixels' shape. DDTakeDrawnPixels swaps in pooled pixels, and DDRecordDrawnPixels
 * stamps them with the recipe and their current write count. Direct3D and DirectDraw each keep
 * their own record, picked by whether lpDTCon is set.
 */
#include "graphics/SurfaceKeeping.h"

#include <utility>

#include "graphics/DrawContext.h"
#include "graphics/FillBatch.h"
#include "graphics/Scene.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Surface.h"
#include "graphics/TexturedQuad.h"

namespace {

// Under Direct3D a copy row draws from its primary's texture.
const DDSURFACEDATA* DrawnFrom(const DDSURFACEDATA& sd) {
  return lpDTCon != nullptr && sd.lpPrimary != nullptr ? sd.lpPrimary : &sd;
}

bool IsFrame(const DDSURFACEDATA* sd) { return sd == &BackBuffer || sd == &VirBackBuffer; }

// The Direct3D record of a surface whose pixels are its own texture.
DTDATA* TextureRecord(const DDSURFACEDATA* sd) {
  DTDATA* dt = sd != nullptr ? sd->lpDT.get() : nullptr;
  // The record counts only when its surface is the texture itself; a surface drawing into some
  // other surface has no texture of its own to name.
  if (dt == nullptr || !dt->lpTexture || dt->lpSurface != dt->lpTexture.get()) return nullptr;
  return dt;
}

// The DirectDraw record of a surface that has its pixels now.
DDDATA* UsableRecord(const DDSURFACEDATA* sd) {
  DDDATA* dd = sd != nullptr ? sd->lpDD.get() : nullptr;
  if (dd == nullptr || !dd->lpSurface || dd->bSurfaceLost) return nullptr;
  return dd;
}

bool PixelsAsLoaded(const DDSURFACEDATA* lpSD, cFileSurfacePool::sRecipe& recipe) {
  if (lpSD == nullptr) return false;
  if (lpDTCon != nullptr) {
    const DTDATA* dt = TextureRecord(DrawnFrom(*lpSD));
    // An owed fill or colour lay means the texture does not yet hold what a recipe would name.
    // Describes is given the write count stored when the recipe was recorded.
    if (dt == nullptr || dt->bOwedFill || dt->bOwedLay ||
        !dt->fileRecipe.Describes(*dt->lpTexture, dt->qwLoadedWrites)) {
      return false;
    }
    recipe = dt->fileRecipe;
    return true;
  }
  const DDDATA* dd = UsableRecord(lpSD);
  if (dd == nullptr || dd->lpSurface->OwesFill() || !dd->fileRecipe.Describes(*dd->lpSurface, dd->qwLoadedWrites)) {
    return false;
  }
  recipe = dd->fileRecipe;
  return true;
}

// What a blit reads besides the pixels (see DDBltState in the header).
bool BltState(const DDSURFACEDATA& dst, const DDSURFACEDATA& src, std::uint32_t dwFlags,
              std::vector<std::int64_t>& state) {
  // The leading 1 or 0 keeps a DirectDraw state from ever matching a Direct3D one with the same
  // numbers.
  state.insert(state.end(), {lpDTCon != nullptr ? 1 : 0, dwFlags, dst.nWidth, dst.nHeight, src.nWidth, src.nHeight,
                             src.nMirrorW, src.nMirrorH});
  if (lpDTCon == nullptr) {
    const DDDATA* dd = src.lpDD.get();
    const DDDATA* drawnDD = dst.lpDD.get();
    if (dd == nullptr || drawnDD == nullptr) return false;
    state.insert(state.end(), {dd->bHasColorKey, dd->dwColorKey, drawnDD->bHasColorKey, drawnDD->dwColorKey});
    return true;
  }
  const DDSURFACEDATA* drawn = DrawnFrom(dst);
  const DDSURFACEDATA* read = DrawnFrom(src);
  // The frames change every scene, and batched quads or fills have not reached the pixels yet, so
  // no recipe is told for them.
  if (IsFrame(drawn) || IsFrame(read) || g_SpriteBatch.bActive || g_FillBatch.bActive || lpDTCon->bFlushing) {
    return false;
  }
  if (drawn->lpDT == nullptr || read->lpDT == nullptr) return false;
  const bool quad = TakesQuadRoad(drawn, read);
  // The drawn surface's own key and kind decide how a fill of it is made.
  state.insert(state.end(), {drawn->nWidth, drawn->nHeight, read->nWidth, read->nHeight, read->lpDT->bColorKey,
                             drawn->lpDT->bColorKey, drawn->lpDT->bRenderTarget, drawn->lpDT->dtMemoryType,
                             quad ? 1 : 0});
  // Only the quad road reads the blend colour and operations, so they are appended only in that
  // case.
  if (quad) state.insert(state.end(), {lpDTCon->dwBlendColor, lpDTCon->dwColorOp, lpDTCon->dwAlphaOp});
  return true;
}

// The pixels a drawn surface holds now, when they can be exchanged.
const plat::cPixelSurface* DrawnPixels(const DDSURFACEDATA* lpSD) {
  if (lpDTCon != nullptr) {
    const DTDATA* dt = lpSD != nullptr && lpSD->lpPrimary == nullptr ? TextureRecord(lpSD) : nullptr;
    return dt != nullptr ? dt->lpTexture.get() : nullptr;
  }
  const DDDATA* dd = UsableRecord(lpSD);
  return dd != nullptr ? dd->lpSurface.get() : nullptr;
}

// As the quads that drew a render target leave the device.
void LeaveAsQuadsDid(DDSURFACEDATA* lpSD) {
  DDBeginScene();
  DDSetRenderTarget(lpSD);
  if (lpDTCon->lpRestingTarget != nullptr) DDSetRenderTarget(lpDTCon->lpRestingTarget);
}

}  // namespace

bool DDDrawnRecipe(const DDSURFACEDATA* lpDrawn, const DDSURFACEDATA* lpSource, std::uint32_t dwFlags,
                   std::vector<std::int64_t> drawnWith, cFileSurfacePool::sRecipe& recipe) {
  const plat::cPixelSurface* pixels = DrawnPixels(lpDrawn);
  cFileSurfacePool::sRecipe loaded;
  // drawnWith is a copy, so when BltState appends some values and then returns false, the caller's
  // vector is left as it was.
  if (pixels == nullptr || !PixelsAsLoaded(lpSource, loaded) || !BltState(*lpDrawn, *lpSource, dwFlags, drawnWith)) {
    return false;
  }
  // The source's loaded size and depth move into drawnWith, because the recipe's own width, height
  // and depth are overwritten next. For example, a 640x480 source laid into a 64x64 sheet keeps
  // 640, 480 in drawnWith and takes 64x64 as its shape.
  drawnWith.insert(drawnWith.end(), {loaded.width, loaded.height, static_cast<std::int64_t>(loaded.depth)});
  loaded.width = pixels->Width();
  loaded.height = pixels->Height();
  loaded.depth = pixels->Depth();
  loaded.drawnWith = std::move(drawnWith);
  recipe = std::move(loaded);
  return true;
}

bool DDTakeDrawnPixels(DDSURFACEDATA* lpSD, const cFileSurfacePool::sRecipe& recipe) {
  // A surface without pixels of its own, such as a Direct3D copy row or a lost DirectDraw surface,
  // can take none, and the pool is not touched.
  if (DrawnPixels(lpSD) == nullptr) return false;
  std::unique_ptr<plat::cPixelSurface> kept = g_FileSurfaces.Take(recipe);
  if (!kept) return false;
  if (lpDTCon != nullptr) {
    DTDATA& dt = *lpSD->lpDT;
    dt.lpTexture = std::move(kept);
    // lpSurface must point at the new texture, or TextureRecord would reject the surface
    // afterwards.
    dt.lpSurface = dt.lpTexture.get();
    // Clearing the owed flags here lets DDRecordDrawnPixels below record the recipe; left set, it
    // would skip the record.
    dt.bOwedFill = false;
    dt.bOwedLay = false;
    if (dt.bRenderTarget) LeaveAsQuadsDid(lpSD);
  } else {
    lpSD->lpDD->lpSurface = std::move(kept);
  }
  DDRecordDrawnPixels(lpSD, recipe);
  return true;
}

void DDRecordDrawnPixels(DDSURFACEDATA* lpSD, cFileSurfacePool::sRecipe recipe) {
  const plat::cPixelSurface* pixels = DrawnPixels(lpSD);
  if (pixels == nullptr) return;
  if (lpDTCon != nullptr) {
    DTDATA& dt = *lpSD->lpDT;
    // Owed work would still change the pixels after this write count is read, so nothing is
    // recorded.
    if (dt.bOwedFill || dt.bOwedLay) return;
    dt.fileRecipe = std::move(recipe);
    // This count is handed to Describes later, together with the pixels, when the surface serves
    // as a source.
    dt.qwLoadedWrites = pixels->WriteCount();
    return;
  }
  DDDATA& dd = *lpSD->lpDD;
  dd.fileRecipe = std::move(recipe);
  dd.qwLoadedWrites = pixels->WriteCount();
}
