#pragma once
// Work surfaces drawn from a loaded picture, kept across scene starts as the
// picture's own surfaces are (FileSurfacePool.h).
//
// A scene start fills some work surfaces and lays them out from one surface
// loaded from a file (the shot sheets are cells of the shot bitmap). Such a
// surface comes out the same every time, as long as the loaded pixels are
// unchanged and the drawing reads the same state. Its maker names both in a
// recipe: the loaded pixels' recipe, the work surface's own size and depth,
// and in sRecipe::drawnWith every other value its drawing read. Once drawn,
// the surface is recorded with that recipe; released unchanged, its pixels go
// to g_FileSurfaces, and the next scene start that names the same recipe takes
// them back instead of drawing again.
//
// A recipe is only worth what it names: the maker lists its own inputs (its
// layout, its fill colour) and DDDrawnRecipe adds what a blit reads beyond
// the two surfaces' pixels.

#include <cstdint>
#include <vector>

#include "graphics/FileSurfacePool.h"

struct DDSURFACEDATA;

// The recipe of the pixels of `lpDrawn` when they are laid out from those of
// `lpSource` by blits with `dwFlags`: the source's loaded recipe, the drawn
// pixels' size and depth, and in drawnWith the maker's `drawnWith` (its tag
// and its own inputs, such as its fill colour) followed by what such a blit
// reads besides the two surfaces' pixels (the road, the sizes it clips to,
// the source's mirror cells and colour key, the drawn surface's key and kind,
// and under Direct3D whether it draws a quad and the quad's colour and
// operations). False when that cannot be told: the source's pixels (its
// primary's, for a Direct3D copy row) are not as their file load made them,
// the frame or its stand-in is one of the two, quads or fills are being
// collected into a batch, or `lpDrawn` has no pixels of its own.
bool DDDrawnRecipe(const DDSURFACEDATA* lpDrawn, const DDSURFACEDATA* lpSource, std::uint32_t dwFlags,
                   std::vector<std::int64_t> drawnWith, cFileSurfacePool::sRecipe& recipe);

// Gives `lpSD`, made blank just now, the pixels kept under `recipe` and
// records them with it; false, with the surface untouched, when none are kept.
// A render target taking them is left as the quads that drew them left it:
// the scene begun and the resting target set.
bool DDTakeDrawnPixels(DDSURFACEDATA* lpSD, const cFileSurfacePool::sRecipe& recipe);

// Records that the pixels of `lpSD`, as they are now, are what `recipe`
// draws: released unchanged, they are kept for DDTakeDrawnPixels. Nothing is
// recorded while the Direct3D record still owes a fill or a colour on them.
void DDRecordDrawnPixels(DDSURFACEDATA* lpSD, cFileSurfacePool::sRecipe recipe);
