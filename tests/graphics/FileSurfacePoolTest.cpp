// Surfaces loaded from files, kept from one scene to the next: pixels
// released unchanged serve the next load of the same file by the same
// recipe, on either road; pixels written to, a changed file, another key
// colour or another mirror never do.

#include "graphics/FileSurfacePool.h"

#include <cstdlib>

#include "DrawLayerFixture.h"
#include "graphics/BitmapLoad.h"
#include "graphics/PictureCache.h"
#include "graphics/SurfaceFill.h"

namespace gfxtest {
namespace {

class FileSurfacePoolTest : public cDrawLayerRoadTest {
 protected:
  // Writes the 4 x 2 sheet the tests load, starts the road, and gives the
  // sheet's colours.
  std::vector<std::uint32_t> StartWithSheet() {
    const std::vector<std::uint32_t> picture = DistinctPixels(4, 2);
    WriteBmp24("bmp/Sheet.bmp", 4, 2, picture);
    EXPECT_TRUE(Start(GetParam()));
    return picture;
  }
};

// Made before the drawing layer's own globals, so destroyed after them, as
// the player's global image surfaces are: still loaded when the process
// exits, they are released by their destructors.
DDSURFACEDATA g_SurfaceReleasedAtExit;

int LoadSheet(DDSURFACEDATA& sd, int mirrorW = 0) {
  return DDCreateSurfaceFromFile(&sd, "bmp\\Sheet.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, mirrorW, 0, 0);
}

// The pixel a load shows at (x, y): the file's colour, opaque on Direct3D.
std::uint32_t Shown(std::uint32_t rgb) { return lpDTCon ? 0xFF000000u | rgb : rgb; }

TEST_P(FileSurfacePoolTest, UnchangedPixelsServeTheNextLoadOfTheirFile) {
  const std::vector<std::uint32_t> picture = StartWithSheet();
  ASSERT_FALSE(HasFailure());
  DDSURFACEDATA first;
  ASSERT_EQ(LoadSheet(first), 0);
  DDReleaseSurface(&first);
  EXPECT_EQ(g_FileSurfaces.Count(), 1u);

  DDSURFACEDATA second;
  ASSERT_EQ(LoadSheet(second), 0);
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);  // taken
  EXPECT_EQ(PixelOf(second, 3, 1), Shown(picture[7]));
  if (lpDTCon) {
    EXPECT_EQ(PixelOf(second, 4, 0), 0u);  // the padding stays transparent black
  }
  EXPECT_EQ(second.nWidth, 4);
  DDReleaseSurface(&second);
  EXPECT_EQ(g_FileSurfaces.Count(), 1u);
}

TEST_P(FileSurfacePoolTest, WrittenPixelsAChangedFileOrAnotherRecipeAreNeverServed) {
  const std::vector<std::uint32_t> picture = StartWithSheet();
  ASSERT_FALSE(HasFailure());

  // Written after the load: released, they are not kept.
  DDSURFACEDATA written;
  ASSERT_EQ(LoadSheet(written), 0);
  DDFillRectRGB(&written, 0, 0, 1, 1, 0x00123456);
  DDReleaseSurface(&written);
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);
  DDSURFACEDATA clean;
  ASSERT_EQ(LoadSheet(clean), 0);
  EXPECT_EQ(PixelOf(clean, 0, 0), Shown(picture[0]));
  DDReleaseSurface(&clean);
  ASSERT_EQ(g_FileSurfaces.Count(), 1u);

  // Mirrored cells of two pixels: other pixels from the same picture.
  if (!lpDTCon) {
    DDSURFACEDATA mirrored;
    ASSERT_EQ(LoadSheet(mirrored, 2), 0);
    EXPECT_EQ(PixelOf(mirrored, 0, 0), picture[1]);
    DDReleaseSurface(&mirrored);
    EXPECT_EQ(g_FileSurfaces.Count(), 2u);
  }

  // The file changed on disk: its pixels are made anew from the new bytes.
  std::vector<std::uint32_t> changed = picture;
  changed[0] = 0x00ABCDEF;
  WriteBmp24("bmp/Sheet.bmp", 4, 2, changed);
  DDSURFACEDATA reloaded;
  ASSERT_EQ(LoadSheet(reloaded), 0);
  EXPECT_EQ(PixelOf(reloaded, 0, 0), Shown(0x00ABCDEF));
  DDReleaseSurface(&reloaded);

  // Another key colour turns other texels transparent: the kept texture is
  // not that load's.
  if (lpDTCon) {
    const std::size_t kept = g_FileSurfaces.Count();
    lpDTCon->rgbTransmit = {0xEF, 0xCD, 0xAB};  // blue, green, red of 0xABCDEF
    DDSURFACEDATA keyed;
    ASSERT_EQ(LoadSheet(keyed), 0);
    EXPECT_EQ(PixelOf(keyed, 0, 0), 0u);
    EXPECT_EQ(g_FileSurfaces.Count(), kept);
    DDReleaseSurface(&keyed);
  }
}

// A record loaded from a file and then made anew as an empty surface, with
// no release between, holds pixels that are not the picture's: released,
// they must not serve the next load of the file, however few writes the new
// pixels have seen.
TEST_P(FileSurfacePoolTest, ARecordMadeAnewOverALoadNeverKeepsItsNewPixelsAsThePicture) {
  const std::vector<std::uint32_t> picture = StartWithSheet();
  ASSERT_FALSE(HasFailure());
  DDSURFACEDATA sd;
  ASSERT_EQ(LoadSheet(sd), 0);
  ASSERT_TRUE(DDCreateSurface(&sd, 4, 2, 0, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  const std::uint32_t made = PixelOf(sd, 0, 0);  // reaches (and so writes) the creation fill
  ASSERT_NE(made, Shown(picture[0]));
  DDReleaseSurface(&sd);
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);

  DDSURFACEDATA again;
  ASSERT_EQ(LoadSheet(again), 0);
  EXPECT_EQ(PixelOf(again, 0, 0), Shown(picture[0]));
  DDReleaseSurface(&again);
}

// A global surface still holding an unchanged file's pixels at the exit
// keeps them as any release does, after every other global of the drawing
// layer is gone: the pool must still be there (an address sanitizer build
// reports the use of a freed pool otherwise).
TEST_P(FileSurfacePoolTest, ASurfaceReleasedByAGlobalsDestructorAtTheExitEndsTheProcessCleanly) {
  WriteBmp24("bmp/Sheet.bmp", 4, 2, DistinctPixels(4, 2));
  WriteBmp24("bmp/Other.bmp", 2, 2, DistinctPixels(2, 2));
  EXPECT_EXIT(
      {
        if (!Start(GetParam())) std::_Exit(3);
        DDSURFACEDATA other;
        if (DDCreateSurfaceFromFile(&other, "bmp\\Other.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0) != 0) {
          std::_Exit(4);
        }
        DDReleaseSurface(&other);  // the pool holds pixels when the exit begins
        if (LoadSheet(g_SurfaceReleasedAtExit) != 0) std::_Exit(5);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Roads, FileSurfacePoolTest, ::testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         RoadParamName);

TEST(FileSurfacePoolBoundTest, TheOldestKeptPixelsGoFirstPastTheBound) {
  auto picture = std::make_shared<const plat::sBmpImage>();
  auto pixels = [] {
    auto surface = std::make_unique<plat::cPixelSurface>();
    EXPECT_TRUE(surface->Create(4, 4, plat::ePixelDepth::Argb32));
    return surface;
  };
  auto recipe = [&picture](std::uint32_t key, int height = 4) {
    cFileSurfacePool::sRecipe r;
    r.picture = picture;
    r.keyRgb = key;
    r.width = 4;
    r.height = height;
    return r;
  };
  cFileSurfacePool pool(2 * 4 * 4 * 4);
  for (std::uint32_t key : {1u, 2u, 3u}) pool.Keep(recipe(key), pixels());
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.HeldBytes(), 2u * 4 * 4 * 4);
  EXPECT_EQ(pool.Take(recipe(1)), nullptr);
  EXPECT_EQ(pool.Take(recipe(3, 8)), nullptr);
  cFileSurfacePool::sRecipe otherRoad = recipe(3);
  otherRoad.road = cFileSurfacePool::eRoad::DirectDraw;
  EXPECT_EQ(pool.Take(otherRoad), nullptr);
  EXPECT_NE(pool.Take(recipe(3)), nullptr);
  EXPECT_EQ(pool.Take(recipe(3)), nullptr);  // taken once
  EXPECT_EQ(pool.Count(), 1u);
}

}  // namespace
}  // namespace gfxtest
