// The pixels of released surfaces serve the next empty surface of the same
// size and depth: nothing of what the old surface held ever shows through
// the new one's creation fill, and a surface of another size, or one that
// must come zeroed, never takes them.

#include "graphics/SparePixelPool.h"

#include "DrawLayerFixture.h"
#include "graphics/BitmapLoad.h"
#include "graphics/SurfaceFill.h"

namespace gfxtest {
namespace {

class SparePixelPoolTest : public cDrawLayerRoadTest {};

struct sMade {
  const char* name;
  int dtMemoryType;
};

// A new empty surface shows its creation fill everywhere: palette colour 0,
// which is the transparent value under Direct3D.
void ExpectCreationFill(const DDSURFACEDATA& sd, std::uint32_t fill) {
  for (int y = 0; y < sd.nHeight; ++y)
    for (int x = 0; x < sd.nWidth; ++x) ASSERT_EQ(cDrawLayerFixture::PixelOf(sd, x, y), fill) << x << "," << y;
}

TEST_P(SparePixelPoolTest, ARecycledSurfaceShowsOnlyItsCreationFill) {
  ASSERT_TRUE(Start(GetParam()));
  // Each kind of empty surface the scenes make: a render target and a
  // system-memory texture under Direct3D, a surface of either memory under
  // DirectDraw.
  for (const sMade made : {sMade{"render target", DTMEMORYTYPE_VIDEO_RT}, sMade{"system", DTMEMORYTYPE_SYSTEM}}) {
    SCOPED_TRACE(made.name);
    g_SparePixels.Clear();
    DDSURFACEDATA used;
    ASSERT_TRUE(DDCreateSurface(&used, 48, 20, 1, made.dtMemoryType == DTMEMORYTYPE_SYSTEM ? 1 : 0, made.dtMemoryType, 0, 0));
    const std::uint32_t fill = PixelOf(used, 0, 0);
    DDFillSurfaceRGB(&used, lpDTCon ? 0xFF123456u : 0x123456u);
    ASSERT_NE(PixelOf(used, 5, 5), fill);
    DDReleaseSurface(&used);
    ASSERT_EQ(g_SparePixels.Count(), 1u);

    DDSURFACEDATA other;  // another size leaves them
    ASSERT_TRUE(DDCreateSurface(&other, 20, 48, 1, 0, made.dtMemoryType, 0, 0));
    EXPECT_EQ(g_SparePixels.Count(), 1u);

    DDSURFACEDATA again;
    ASSERT_TRUE(DDCreateSurface(&again, 48, 20, 1, made.dtMemoryType == DTMEMORYTYPE_SYSTEM ? 1 : 0, made.dtMemoryType, 0, 0));
    EXPECT_EQ(g_SparePixels.Count(), 0u);
    ExpectCreationFill(again, fill);
  }
}

TEST_P(SparePixelPoolTest, AFileLoadOfTheSizeCoversTheRecycledPixelsWhole) {
  // 20 x 12: under Direct3D a texture of the device's texture size, whose
  // padding must read as transparent black, whatever the recycled pixels
  // held there.
  WriteBmp24("bmp/Sheet.bmp", 20, 12, DistinctPixels(20, 12));
  ASSERT_TRUE(Start(GetParam()));
  int width = 20;
  int height = 12;
  DDAdjustTextureSize(width, height);
  DDSURFACEDATA used;
  ASSERT_TRUE(DDCreateSurface(&used, width, height, 1, 0, DTMEMORYTYPE_SYSTEM, 0, 0));
  DDFillSurfaceRGB(&used, lpDTCon ? 0xFFABCDEFu : 0xABCDEFu);
  ASSERT_EQ(PixelOf(used, 1, 1) & 0xFFFFFFu, 0xABCDEFu);
  DDReleaseSurface(&used);
  ASSERT_EQ(g_SparePixels.Count(), 1u);

  DDSURFACEDATA sheet;
  ASSERT_EQ(DDCreateSurfaceFromFile(&sheet, "bmp\\Sheet.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(g_SparePixels.Count(), 0u);
  const std::vector<std::uint32_t> picture = DistinctPixels(20, 12);
  EXPECT_EQ(PixelOf(sheet, 19, 11), (lpDTCon ? 0xFF000000u : 0u) | picture[11 * 20 + 19]);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= 20 || y >= 12) {
        ASSERT_EQ(sheet.Pixels()->GetPixel(x, y), 0u) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, SparePixelPoolTest, ::testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         RoadParamName);

TEST(SparePixelPoolBoundTest, TheLeastRecentlyKeptGoFirstPastTheBound) {
  cSparePixelPool pool(2 * 16 * 16 * 4);
  for (int side : {8, 16, 16}) {
    auto pixels = std::make_unique<plat::cPixelSurface>();
    ASSERT_TRUE(pixels->Create(side, side, plat::ePixelDepth::Argb32));
    pool.Keep(std::move(pixels));
  }
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.CountOf(8, 8, plat::ePixelDepth::Argb32), 0u);
  EXPECT_EQ(pool.CountOf(16, 16, plat::ePixelDepth::Argb32), 2u);
  EXPECT_EQ(pool.Take(16, 16, plat::ePixelDepth::Indexed8), nullptr);
  EXPECT_NE(pool.Take(16, 16, plat::ePixelDepth::Argb32), nullptr);
  EXPECT_EQ(pool.HeldBytes(), 16u * 16 * 4);
}

}  // namespace
}  // namespace gfxtest
