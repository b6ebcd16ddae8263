// File textures kept from one scene to the next: a texture released
// unchanged serves the next load of the same file, and one that was written
// to, a changed file or another key colour never does.

#include "graphics/TexturePool.h"

#include "DrawLayerFixture.h"
#include "graphics/BitmapLoad.h"
#include "graphics/PictureCache.h"
#include "graphics/SurfaceFill.h"

namespace gfxtest {
namespace {

using TexturePoolTest = cDrawLayerFixture;

int LoadSheet(DDSURFACEDATA& sd) {
  return DDCreateSurfaceFromFile(&sd, "bmp\\Sheet.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0);
}

TEST_F(TexturePoolTest, AnUnchangedTextureServesTheNextLoadOfItsFile) {
  WriteBmp24("bmp/Sheet.bmp", 3, 2, DistinctPixels(3, 2));
  ASSERT_TRUE(Start(eRoad::Direct3D));
  DDSURFACEDATA first;
  ASSERT_EQ(LoadSheet(first), 0);
  const plat::cPixelSurface* pixels = first.Pixels();
  const std::uint32_t expected = PixelOf(first, 2, 1);  // read through a const path
  DDReleaseSurface(&first);
  EXPECT_EQ(g_FileTextures.Count(), 1u);

  DDSURFACEDATA second;
  ASSERT_EQ(LoadSheet(second), 0);
  EXPECT_EQ(second.Pixels(), pixels);
  EXPECT_EQ(g_FileTextures.Count(), 0u);
  EXPECT_EQ(PixelOf(second, 2, 1), expected);
  EXPECT_EQ(PixelOf(second, 3, 0), 0u);  // the padding stays transparent black
  DDReleaseSurface(&second);
}

TEST_F(TexturePoolTest, AWrittenTextureAChangedFileOrAnotherKeyIsNeverServed) {
  const std::vector<std::uint32_t> picture = DistinctPixels(3, 2);
  WriteBmp24("bmp/Sheet.bmp", 3, 2, picture);
  ASSERT_TRUE(Start(eRoad::Direct3D));

  // Written after its load: released, it is not kept.
  DDSURFACEDATA written;
  ASSERT_EQ(LoadSheet(written), 0);
  DDFillRectRGB(&written, 0, 0, 1, 1, 0x00123456);
  DDReleaseSurface(&written);
  EXPECT_EQ(g_FileTextures.Count(), 0u);
  DDSURFACEDATA clean;
  ASSERT_EQ(LoadSheet(clean), 0);
  EXPECT_EQ(PixelOf(clean, 0, 0), 0xFF000000u | picture[0]);
  DDReleaseSurface(&clean);
  ASSERT_EQ(g_FileTextures.Count(), 1u);

  // The file changed on disk: its texture is made anew from the new bytes.
  std::vector<std::uint32_t> changed = picture;
  changed[0] = 0x00ABCDEF;
  WriteBmp24("bmp/Sheet.bmp", 3, 2, changed);
  DDSURFACEDATA reloaded;
  ASSERT_EQ(LoadSheet(reloaded), 0);
  EXPECT_EQ(PixelOf(reloaded, 0, 0), 0xFFABCDEFu);
  DDReleaseSurface(&reloaded);

  // Another key colour turns other texels transparent: the kept texture is
  // not that load's.
  const std::size_t kept = g_FileTextures.Count();
  lpDTCon->rgbTransmit = {0xEF, 0xCD, 0xAB};  // blue, green, red of 0xABCDEF
  DDSURFACEDATA keyed;
  ASSERT_EQ(LoadSheet(keyed), 0);
  EXPECT_EQ(PixelOf(keyed, 0, 0), 0u);
  EXPECT_EQ(g_FileTextures.Count(), kept);
  DDReleaseSurface(&keyed);
}

TEST(TexturePoolBoundTest, TheOldestKeptTextureGoesFirstPastTheBound) {
  auto picture = std::make_shared<const plat::sBmpImage>();
  auto texture = [] {
    auto surface = std::make_unique<plat::cPixelSurface>();
    EXPECT_TRUE(surface->Create(4, 4, plat::ePixelDepth::Argb32));
    return surface;
  };
  cTexturePool pool(2 * 4 * 4 * 4);
  for (std::uint32_t key : {1u, 2u, 3u}) pool.Keep({picture, key, 4, 4}, texture());
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.HeldBytes(), 2u * 4 * 4 * 4);
  EXPECT_EQ(pool.Take(picture.get(), 1, 4, 4), nullptr);
  EXPECT_EQ(pool.Take(picture.get(), 3, 4, 8), nullptr);
  EXPECT_NE(pool.Take(picture.get(), 3, 4, 4), nullptr);
  EXPECT_EQ(pool.Take(picture.get(), 3, 4, 4), nullptr);  // taken once
  EXPECT_EQ(pool.Count(), 1u);
}

}  // namespace
}  // namespace gfxtest
