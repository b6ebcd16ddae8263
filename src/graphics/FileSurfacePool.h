#pragma once
// cFileSurfacePool: the pixels of surfaces loaded from files and released
// unchanged, kept for the next load of the same picture (and those of work
// surfaces drawn from such pixels alone, see SurfaceKeeping.h).
//
// Every scene start makes its surfaces anew, mostly from the files the scene
// before the last one loaded, and a surface loaded from a file holds pixels
// made from the file's picture by a fixed recipe: under Direct3D the picture
// keyed by the loader's key colour into a texture (padded to its size), under
// DirectDraw the picture's colours or palette indices with whole mirror
// cells turned over. When a surface releases such pixels and nothing has
// written them since the load (the pixel surface's write count is as it was
// just after it), they are kept here with their recipe; a later load by the
// same recipe takes them back instead of making and filling new ones.
// Pictures are those of g_SurfacePictures, which hands out the same picture
// only while a file's bytes are unchanged, so a changed file never meets
// pixels of its old bytes.
//
// Kept pixels hold their picture only weakly: once g_SurfacePictures (and
// every surface made from it) has let a picture go, no load can ask for it
// again, and its pixels are dropped. Pixels are also dropped least recently
// kept first once their bytes pass the bound. Safe to use from several
// threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/PixelPool.h"
#include "platform/BmpDecoder.h"
#include "platform/PixelSurface.h"

class cFileSurfacePool {
 public:
  static constexpr std::size_t kDefaultMaxBytes = std::size_t{64} * 1024 * 1024;

  enum class eRoad : std::uint8_t { Direct3D, DirectDraw };

  // How a surface's pixels were made from a picture.
  struct sRecipe {
    std::shared_ptr<const plat::sBmpImage> picture;
    eRoad road = eRoad::Direct3D;
    std::uint32_t keyRgb = 0;  // Direct3D: the loader's key colour
    int mirrorW = 0;           // DirectDraw: the mirror cells
    int mirrorH = 0;
    int width = 0;  // the pixels' size, a texture's padding included
    int height = 0;
    plat::ePixelDepth depth = plat::ePixelDepth::Argb32;
    // Empty for pixels loaded from the picture. Pixels drawn from the
    // picture's loaded pixels instead (a sheet laid out from it) list here
    // everything else their drawing read, their maker's own tag first; the
    // fields above then describe the loaded pixels, but for the size and
    // depth, which are the drawn pixels'.
    std::vector<std::int64_t> drawnWith;

    // True while these pixels are what the recipe made: it names a picture,
    // and nothing has written them since their write count was taken.
    bool Describes(const plat::cPixelSurface& pixels, std::uint64_t writesWhenMade) const {
      return picture != nullptr && pixels.WriteCount() == writesWhenMade;
    }

    bool SameMaking(const sRecipe& other) const { return picture == other.picture && SameSteps(other); }

    // The same making, whatever the picture.
    bool SameSteps(const sRecipe& other) const {
      return road == other.road && keyRgb == other.keyRgb && mirrorW == other.mirrorW && mirrorH == other.mirrorH &&
             width == other.width && height == other.height && depth == other.depth && drawnWith == other.drawnWith;
    }

    // The bytes of the pixels it makes.
    std::size_t Bytes() const { return PixelBytes(width, height, depth); }
  };

  explicit cFileSurfacePool(std::size_t maxBytes = kDefaultMaxBytes) : m_Kept(maxBytes) {}
  cFileSurfacePool(const cFileSurfacePool&) = delete;
  cFileSurfacePool& operator=(const cFileSurfacePool&) = delete;

  void Keep(const sRecipe& recipe, std::unique_ptr<plat::cPixelSurface> pixels);
  // Kept pixels made by this recipe, or null.
  std::unique_ptr<plat::cPixelSurface> Take(const sRecipe& recipe);
  // How many of the kept pixels were made by this recipe.
  std::size_t CountMadeBy(const sRecipe& recipe) const;
  // The least recently kept pixels made by this recipe counted as kept just
  // now (dropped after all others); false when there are none.
  bool RenewOneMadeBy(const sRecipe& recipe);

  // What is kept, once the pixels of pictures let go are dropped.
  std::size_t Count();
  std::size_t HeldBytes();
  std::size_t MaxBytes() const { return m_Kept.MaxBytes(); }
  void SetMaxBytes(std::size_t maxBytes) { m_Kept.SetMaxBytes(maxBytes); }
  void Clear() { m_Kept.Clear(); }

 private:
  // A recipe as kept: its picture held weakly, the rest in `steps`.
  struct sKey {
    std::weak_ptr<const plat::sBmpImage> picture;
    sRecipe steps;  // without its picture
  };

  // Whether the kept key is this recipe, picture and all.
  static bool Names(const sKey& kept, const sRecipe& recipe);
  void DropLetGo();

  cPixelPool<sKey> m_Kept;
};

// The kept file surfaces of the drawing layer, on either road; it lasts as
// long as the process.
extern cFileSurfacePool& g_FileSurfaces;
