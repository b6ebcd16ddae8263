// The shot sheets of a stage start, laid out from the shot bitmap and its
// mirror. A stage start after another one takes the sheets kept from the
// scene before instead of laying them out again, and those must be the sheets
// a layout draws: after the same start, and after a start that changed what
// the layout reads (the bitmap's file, the fill colour, the colour quads are
// drawn with), where the kept sheets must not serve.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "graphics/DrawLayerTestSupport.h"
#include "graphics/FileSurfacePool.h"
#include "graphics/Palette.h"
#include "graphics/SurfaceFill.h"
#include "graphics/PictureCache.h"
#include "graphics/SurfaceTable.h"
#include "platform/BmpDecoder.h"
#include "world/StageGraphics.h"

namespace {

using drawtest::eRoad;

constexpr int kShotRows[] = {SURF_SHOT, SURF_SHOT_MIRROR};
constexpr int kSheetRows[] = {SURF_SHOT_SHEET, SURF_SHOT_SHEET_MIRROR};

using tSheets = std::array<std::vector<std::uint32_t>, 2>;

struct sSheetCase {
  eRoad road;
  int bpp;  // 8: full screen, palette indices from an 8-bit bitmap
};

class ShotSheetTest : public worldtest::cWorldFixture, public testing::WithParamInterface<sSheetCase> {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    EnterTempFolder();
    std::filesystem::create_directories("bmp");
    g_FileSurfaces.Clear();
    g_SurfacePictures.Clear();
    WriteShotBitmap(0);
  }

  // The drawing layer of the case.
  static drawtest::cTestLayer Layer() {
    return drawtest::cTestLayer(GetParam().road, 640, 480, GetParam().bpp == 8, GetParam().bpp);
  }

  void TearDown() override {
    EndScene();
    g_FileSurfaces.Clear();
    g_SurfacePictures.Clear();
    cWorldFixture::TearDown();
  }

  // A 128 x 480 bitmap of distinct colours (at 8 bits, palette indices) from
  // `seed` on, every third pixel the key colour (index 0).
  static void WriteShotBitmap(std::uint32_t seed) {
    constexpr int kWidth = 128, kHeight = 480;
    std::vector<std::uint8_t> bytes;
    if (GetParam().bpp == 8) {
      std::vector<std::uint8_t> indices(kWidth * kHeight);
      std::vector<plat::sPaletteEntry> palette(256);
      for (int i = 0; i < 256; ++i) {
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3), 0};
      }
      for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = i % 3 == 0 ? 0 : static_cast<std::uint8_t>(1 + (seed + i * 7) % 255);
      }
      bytes = plat::EncodeBmp8(kWidth, kHeight, indices, palette);
    } else {
      std::vector<std::uint32_t> pixels(kWidth * kHeight);
      const std::uint32_t key =
          std::uint32_t{drawtest::kKeyRed} << 16 | std::uint32_t{drawtest::kKeyGreen} << 8 | drawtest::kKeyBlue;
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = i % 3 == 0 ? key : (0x00102030u + seed * 0x00010101u + static_cast<std::uint32_t>(i) * 97u) & 0x00FFFFFFu;
      }
      bytes = plat::EncodeBmp24(kWidth, kHeight, pixels);
    }
    std::ofstream("bmp/Shot.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  }

  // What a stage start makes of them: the bitmap rows, the sheet rows, and
  // the sheets built.
  static void StartStage() {
    LinkMirrorSurfaces();
    const int rows[] = {SURF_SHOT, SURF_SHOT_MIRROR, SURF_SHOT_SHEET, SURF_SHOT_SHEET_MIRROR};
    ASSERT_TRUE(DDCreateSurfaceTable(g_SurfaceData.data(), rows, 4));
    BuildShotSheets();
  }

  // Releases the rows as the scene's end does; the number of sheets kept.
  static std::size_t EndScene() {
    for (int row : kShotRows) DDReleaseSurface(TableSurface(row));
    const std::size_t before = g_FileSurfaces.Count();
    for (int row : kSheetRows) DDReleaseSurface(TableSurface(row));
    return g_FileSurfaces.Count() - before;
  }

  static tSheets Sheets() {
    tSheets sheets;
    for (int s = 0; s < 2; ++s) {
      const plat::cPixelSurface* pixels = TableSurface(kSheetRows[s])->Pixels();
      if (pixels == nullptr) continue;
      for (int y = 0; y < pixels->Height(); ++y) {
        for (int x = 0; x < pixels->Width(); ++x) sheets[s].push_back(pixels->GetPixel(x, y));
      }
    }
    return sheets;
  }
};

TEST_P(ShotSheetTest, SheetsKeptFromTheSceneBeforeAreTheSheetsALayoutDraws) {
  drawtest::cTestLayer layer = Layer();
  ASSERT_TRUE(layer.Started());
  StartStage();
  const tSheets laidOut = Sheets();
  ASSERT_FALSE(laidOut[0].empty());
  ASSERT_NE(laidOut[0], laidOut[1]);
  EXPECT_EQ(EndScene(), 2u);

  StartStage();
  EXPECT_EQ(Sheets(), laidOut);
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);  // the bitmap's surfaces and both sheets taken back
  // A sheet drawn into since is not kept.
  DDFillRectRGB(TableSurface(SURF_SHOT_SHEET_MIRROR), 0, 0, 4, 4, 0x00123456u);
  EXPECT_EQ(EndScene(), 1u);
}

TEST_P(ShotSheetTest, SheetsKeptUnderOtherInputsNeverServe) {
  struct sChange {
    const char* what;
    std::function<void()> apply;
  };
  const sChange changes[] = {
      {"the shot bitmap's file", [] { WriteShotBitmap(5); }},
      {"palette colour 0, the fill", [] { g_Palette[0] = {1, 2, 3, 0}; }},
      {"the colour of the quads", [] { DDSetBlendColor(0x80FF8040u); }},
      {"the colour operation of the quads", [] { DDSetColorOp(D3DTOP_ADD); }},
      {"the alpha operation of the quads", [] { DDSetAlphaOp(D3DTOP_DISABLE); }},
  };
  for (const sChange& change : changes) {
    drawtest::cTestLayer layer = Layer();
    ASSERT_TRUE(layer.Started());
    g_FileSurfaces.Clear();
    g_SurfacePictures.Clear();
    WriteShotBitmap(0);
    g_Palette = {};
    StartStage();
    EndScene();

    change.apply();
    StartStage();
    const tSheets afterChange = Sheets();
    EndScene();
    // The same start with nothing kept: what a layout draws.
    g_FileSurfaces.Clear();
    StartStage();
    EXPECT_EQ(afterChange, Sheets()) << change.what;
    EndScene();
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ShotSheetTest,
                         testing::Values(sSheetCase{eRoad::Direct3D, 32}, sSheetCase{eRoad::DirectDraw, 32},
                                         sSheetCase{eRoad::DirectDraw, 8}),
                         [](const testing::TestParamInfo<sSheetCase>& info) {
                           return drawtest::RoadDepthName(info.param.road, info.param.bpp);
                         });

}  // namespace
