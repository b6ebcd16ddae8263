// Surfaces warmed ahead on the warmer's thread: the pictures and pixels it
// keeps are the very ones the loads then take, so a warmed load shows what a
// cold one shows and reads, decodes and fills nothing itself, on every road
// and depth; a file the warmer cannot read is left to its load, which reports
// it as it always did.

#include "graphics/SurfaceWarmer.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DrawLayerFixture.h"
#include "core/Log.h"
#include "graphics/BitmapLoad.h"
#include "graphics/FileSurfacePool.h"
#include "graphics/PictureCache.h"
#include "graphics/SparePixelPool.h"

namespace gfxtest {
namespace {

struct sMode {
  const char* name;
  eRoad road;
  int bpp;
};

const sMode kModes[] = {
    {"Direct3D32", eRoad::Direct3D, 32},     {"Direct3D16", eRoad::Direct3D, 16}, {"DirectDraw32", eRoad::DirectDraw, 32},
    {"DirectDraw16", eRoad::DirectDraw, 16}, {"DirectDraw8", eRoad::DirectDraw, 8},
};

// The loads of a scene start in small: a true-colour sheet as the database
// images load it (the image, its mirror, a system-memory copy of each), an
// indexed sheet and its mirror, and a sheet whose last mirror cell is
// partial.
const sWarmLoad kLoads[] = {
    {"bmp\\Sheet.bmp", 0, 0, false},   {"bmp\\Sheet.bmp", 32, 0, true},   {"bmp\\Sheet.bmp", 0, 0, true},
    {"bmp\\Sheet.bmp", 32, 0, true},   {"bmp\\Indexed.bmp", 0, 0, false}, {"bmp\\Indexed.bmp", 32, 0, false},
    {"bmp\\Partial.bmp", 32, 0, false},
};

// The whole pixels of a surface, or nothing for one without pixels of its own.
struct sShown {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool operator==(const sShown&) const = default;
};

sShown ShownBy(const DDSURFACEDATA& sd) {
  sShown shown;
  const plat::cPixelSurface* pixels = sd.PixelsOwingFill() != nullptr ? sd.Pixels() : nullptr;
  if (pixels == nullptr) return shown;
  shown.width = pixels->Width();
  shown.height = pixels->Height();
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) shown.pixels.push_back(pixels->GetPixel(x, y));
  return shown;
}

class SurfaceWarmerTest : public cDrawLayerFixture, public ::testing::WithParamInterface<sMode> {
 protected:
  void WriteSheets() {
    WriteBmp24("bmp/Sheet.bmp", 64, 4, DistinctPixels(64, 4));
    std::vector<std::uint8_t> indices(96 * 2);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<plat::sPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) {
      palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i), 0};
    }
    WriteBmp8("bmp/Indexed.bmp", 96, 2, indices, palette);
    WriteBmp24("bmp/Partial.bmp", 40, 2, DistinctPixels(40, 2));
  }

  static std::vector<sShown> LoadAll() {
    std::vector<DDSURFACEDATA> surfaces(std::size(kLoads));
    std::vector<sShown> shown;
    for (std::size_t i = 0; i < std::size(kLoads); ++i) {
      const sWarmLoad& load = kLoads[i];
      const int result = DDCreateSurfaceFromFile(&surfaces[i], load.file, 1, g_DrawLayer.nBpp, load.bCopy ? 1 : 0,
                                                 DTMEMORYTYPE_VIDEO_RT, load.bCopy ? 1 : 0, 0, load.mirrorW,
                                                 load.mirrorH, 0);
      EXPECT_EQ(result, 0) << load.file;
      shown.push_back(ShownBy(surfaces[i]));
    }
    return shown;
  }

  static void Warm() {
    g_SurfaceWarmer.Start(CurrentFileLoadRoad(), std::vector<sWarmLoad>(std::begin(kLoads), std::end(kLoads)));
    g_SurfaceWarmer.Wait();
  }

  // The loads that keep their pixels by a recipe on the current road.
  static std::size_t KeptLoads() {
    std::size_t count = 0;
    for (const sWarmLoad& load : kLoads) {
      const auto picture = g_SurfacePictures.Load(load.file);
      count += FileLoadRecipe(CurrentFileLoadRoad(), picture, load.mirrorW, load.mirrorH, load.bCopy).picture ? 1 : 0;
    }
    return count;
  }
};

TEST_P(SurfaceWarmerTest, WarmedLoadsShowWhatColdLoadsShowAndTakeEverythingMadeAhead) {
  WriteSheets();
  ASSERT_TRUE(Start(GetParam().road, GetParam().bpp));
  const std::vector<sShown> cold = LoadAll();  // released at once: kept as a scene's release keeps them
  const std::size_t keptAfterLoads = g_FileSurfaces.Count();
  const std::size_t kept = KeptLoads();
  g_FileSurfaces.Clear();
  g_SurfacePictures.Clear();

  Warm();
  EXPECT_EQ(g_SurfacePictures.Count(), 3u);
  EXPECT_EQ(g_FileSurfaces.Count(), kept);
  // Every road keeps some: textures, or DirectDraw sheets of the picture alone.
  EXPECT_GT(kept, 0u);

  const std::vector<sShown> warm = LoadAll();
  // The loads took every warmed pixels: only what their release keeps is left
  // (not the textures they mirrored in place).
  EXPECT_EQ(g_FileSurfaces.Count(), keptAfterLoads);
  EXPECT_EQ(g_SurfacePictures.Count(), 3u);
  ASSERT_EQ(warm.size(), cold.size());
  for (std::size_t i = 0; i < cold.size(); ++i) EXPECT_TRUE(warm[i] == cold[i]) << "load " << i;
}

TEST_P(SurfaceWarmerTest, PixelsKeptAlreadyAreNotMadeAgain) {
  WriteSheets();
  ASSERT_TRUE(Start(GetParam().road, GetParam().bpp));
  Warm();
  const std::size_t kept = g_FileSurfaces.Count();
  const std::size_t bytes = g_FileSurfaces.HeldBytes();
  Warm();
  EXPECT_EQ(g_FileSurfaces.Count(), kept);
  EXPECT_EQ(g_FileSurfaces.HeldBytes(), bytes);
}

// Empty surfaces of a coming start are made ahead as spare pixels of their
// shapes (a texture's under Direct3D, which a copy row has none of), once:
// a second warming finds them kept.
TEST_P(SurfaceWarmerTest, EmptySurfacesAreMadeAheadOnceAndTakenByTheirCreation) {
  ASSERT_TRUE(Start(GetParam().road, GetParam().bpp));
  const std::vector<sWarmBlank> blanks = {{256, 960, false}, {640, 480, false}, {640, 480, true}};
  g_SparePixels.Clear();
  for (int round = 0; round < 2; ++round) {
    g_SurfaceWarmer.Start(CurrentFileLoadRoad(), {}, blanks);
    g_SurfaceWarmer.Wait();
    EXPECT_EQ(g_SparePixels.Count(), lpDTCon ? 2u : 3u) << "round " << round;
  }
  DDSURFACEDATA sheet, screen;
  ASSERT_TRUE(DDCreateSurface(&sheet, 256, 960, 1, 1, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  ASSERT_TRUE(DDCreateSurface(&screen, 640, 480, 1, 1, DTMEMORYTYPE_SYSTEM, 0, 0));
  EXPECT_EQ(g_SparePixels.Count(), lpDTCon ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceWarmerTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<sMode>& info) { return std::string(info.param.name); });

class SurfaceWarmerFileTest : public cDrawLayerRoadTest {};

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_P(SurfaceWarmerFileTest, AFileThatCannotBeReadOrDecodedIsLeftToItsLoadWhichReportsIt) {
  WriteFile("bmp/Broken.bmp", {'B', 'M', 1, 2, 3});
  ASSERT_TRUE(Start(GetParam()));
  LogInit(1, "EC_Game.txt");
  ASSERT_TRUE(ReportInit("Report_Game.txt"));
  const std::vector<std::string> reportBefore = Lines("Report_Game.txt");
  const std::vector<std::string> logBefore = Lines("EC_Game.txt");

  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), {{"bmp\\Missing.bmp", 0, 0, false}, {"bmp\\Broken.bmp", 0, 0, false}});
  g_SurfaceWarmer.Wait();
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);
  EXPECT_EQ(g_SurfacePictures.Count(), 0u);
  EXPECT_EQ(Lines("Report_Game.txt"), reportBefore);
  EXPECT_EQ(Lines("EC_Game.txt"), logBefore);
  EXPECT_TRUE(m_Boxes.empty());

  DDSURFACEDATA missing;
  EXPECT_EQ(DDCreateSurfaceFromFile(&missing, "bmp\\Missing.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0),
            DDERR_CODE_LOADIMAGE);
  const std::vector<std::string> log = Lines("EC_Game.txt");
  ASSERT_EQ(log.size(), logBefore.size() + 1);
  EXPECT_EQ(log.back(), GetParam() == eRoad::Direct3D ? "LoadImage Err bmp\\Missing.bmp" : "bmp\\Missing.bmp");
  ResetLogsForTests();
}

// The layer's end stops a warming in hand: what was not begun is dropped,
// and nothing runs on once the layer is gone.
TEST_P(SurfaceWarmerFileTest, TheLayersEndStopsAWarmingAndALaterStartWarmsAgain) {
  std::vector<sWarmLoad> loads;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "bmp/Big" + std::to_string(i) + ".bmp";
    WriteBmp24(name, 256, 256, DistinctPixels(256, 256));
    loads.push_back({"bmp\\Big" + std::to_string(i) + ".bmp", 0, 0, false});
  }
  ASSERT_TRUE(Start(GetParam()));
  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), loads);
  DDUnInit();
  EXPECT_FALSE(g_SurfaceWarmer.Busy());

  ASSERT_TRUE(Start(GetParam()));
  g_FileSurfaces.Clear();
  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), {loads.front()});
  g_SurfaceWarmer.Wait();
  EXPECT_EQ(g_FileSurfaces.Count(), 1u);
}

// Loads started while a warming runs follow it: the plan given last is the
// one that is made, whatever the thread had begun.
TEST_P(SurfaceWarmerFileTest, ALaterPlanFollowsTheOneInHand) {
  WriteBmp24("bmp/First.bmp", 64, 64, DistinctPixels(64, 64));
  WriteBmp24("bmp/Second.bmp", 32, 32, DistinctPixels(32, 32));
  ASSERT_TRUE(Start(GetParam()));
  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), {{"bmp\\First.bmp", 0, 0, false}});
  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), {{"bmp\\Second.bmp", 0, 0, false}});
  g_SurfaceWarmer.Wait();
  const auto recipe =
      FileLoadRecipe(CurrentFileLoadRoad(), g_SurfacePictures.Load("bmp\\Second.bmp"), 0, 0, false);
  EXPECT_EQ(g_FileSurfaces.CountMadeBy(recipe), 1u);
}

INSTANTIATE_TEST_SUITE_P(Roads, SurfaceWarmerFileTest, ::testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         RoadParamName);

}  // namespace
}  // namespace gfxtest
