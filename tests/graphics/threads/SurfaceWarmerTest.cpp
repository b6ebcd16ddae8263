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

// ---- the bounds of the caches ------------------------------------------------

// Pictures of one size, each file its own, loaded plainly: the loads of a
// start in small.
class SurfaceWarmerBoundTest : public cDrawLayerRoadTest {
 protected:
  static std::string File(int i) { return "bmp\\Picture" + std::to_string(i) + ".bmp"; }

  std::vector<sWarmLoad> WritePictures(int count) {
    std::vector<sWarmLoad> loads;
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint32_t> pixels = DistinctPixels(kWidth, kHeight);
      pixels[0] = static_cast<std::uint32_t>(i);
      WriteBmp24("bmp/Picture" + std::to_string(i) + ".bmp", kWidth, kHeight, pixels);
      loads.push_back({File(i), 0, 0, false});
    }
    return loads;
  }

  // The bytes one picture's entry holds in the picture cache, and those of
  // the pixels its load makes on the road started.
  static std::size_t EntryBytes() {
    cPictureCache measure;
    measure.Load(File(0));
    return measure.HeldBytes();
  }
  static std::size_t PixelSetBytes() {
    cPictureCache measure;
    return FileLoadRecipe(CurrentFileLoadRoad(), measure.Load(File(0)), 0, 0, false).Bytes();
  }

  static void Warm(const std::vector<sWarmLoad>& loads) {
    g_SurfaceWarmer.Start(CurrentFileLoadRoad(), loads);
    g_SurfaceWarmer.Wait();
  }

  // Loads each in turn, as a start does, keeping the surfaces: whether each
  // took pixels kept for it.
  static std::vector<bool> LoadAndSeeWhatIsTaken(const std::vector<sWarmLoad>& loads,
                                                 std::vector<DDSURFACEDATA>& surfaces) {
    std::vector<bool> taken;
    surfaces.resize(loads.size());
    for (std::size_t i = 0; i < loads.size(); ++i) {
      const std::size_t before = g_FileSurfaces.Count();
      EXPECT_EQ(DDCreateSurfaceFromFile(&surfaces[i], loads[i].file, 1, 32, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0, 0, 0, 0),
                0);
      taken.push_back(g_FileSurfaces.Count() < before);
    }
    return taken;
  }

  static constexpr int kWidth = 48;
  static constexpr int kHeight = 40;
};

// A start that loads more than the caches hold: what fits together is
// warmed, in load order, so that the start finds its first loads kept and
// loads the rest as if nothing had been warmed; nothing warmed is dropped
// for a later picture, and nothing is kept past the bounds.
TEST_P(SurfaceWarmerBoundTest, APlanPastTheBoundsWarmsWhatFitsInLoadOrderAndTheStartTakesIt) {
  struct sCase {
    const char* bound;
    int picturesFit;   // entries the picture cache holds (0: its usual bound)
    int pixelSetsFit;  // pixel sets the file pool holds (0: its usual bound)
    int warmed;
  };
  const sCase cases[] = {{"pictures", 3, 0, 3}, {"pixels", 0, 2, 2}, {"both", 4, 3, 3}};
  constexpr int kLoads = 6;
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.bound);
    ResetLayer();
    const std::vector<sWarmLoad> loads = WritePictures(kLoads);
    ASSERT_TRUE(Start(GetParam()));
    const std::size_t entry = EntryBytes();
    const std::size_t pixelSet = PixelSetBytes();
    if (c.picturesFit > 0) g_SurfacePictures.SetMaxBytes(c.picturesFit * entry + entry / 2);
    if (c.pixelSetsFit > 0) g_FileSurfaces.SetMaxBytes(c.pixelSetsFit * pixelSet + pixelSet / 2);

    Warm(loads);
    EXPECT_EQ(g_FileSurfaces.Count(), static_cast<std::size_t>(c.warmed));
    EXPECT_LE(g_SurfacePictures.HeldBytes(), g_SurfacePictures.MaxBytes());

    std::vector<DDSURFACEDATA> surfaces;
    const std::vector<bool> taken = LoadAndSeeWhatIsTaken(loads, surfaces);
    for (int i = 0; i < kLoads; ++i) EXPECT_EQ(taken[i], i < c.warmed) << "load " << i;
    EXPECT_EQ(g_FileSurfaces.Count(), 0u);
    EXPECT_LE(g_SurfacePictures.HeldBytes(), g_SurfacePictures.MaxBytes());
    for (DDSURFACEDATA& sd : surfaces) DDReleaseSurface(&sd);
  }
}

// Warmed pixels hold their picture only while the picture cache does: once
// later loads have pushed it out, no load can ask for those pixels again,
// and neither they nor the picture outlive it.
TEST_P(SurfaceWarmerBoundTest, WarmedPixelsNeverKeepAPictureTheCacheLetGo) {
  const std::vector<sWarmLoad> loads = WritePictures(4);
  ASSERT_TRUE(Start(GetParam()));
  g_SurfacePictures.SetMaxBytes(2 * EntryBytes() + EntryBytes() / 2);
  Warm({loads[0], loads[1]});
  ASSERT_EQ(g_FileSurfaces.Count(), 2u);
  const std::weak_ptr<const plat::sBmpImage> first = g_SurfacePictures.Load(loads[0].file);
  const std::weak_ptr<const plat::sBmpImage> second = g_SurfacePictures.Load(loads[1].file);

  std::vector<DDSURFACEDATA> others;
  LoadAndSeeWhatIsTaken({loads[2], loads[3]}, others);
  EXPECT_EQ(g_SurfacePictures.Count(), 2u);
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(second.expired());
  EXPECT_EQ(g_FileSurfaces.Count(), 0u);
  EXPECT_EQ(g_FileSurfaces.HeldBytes(), 0u);
  for (DDSURFACEDATA& sd : others) DDReleaseSurface(&sd);
}

INSTANTIATE_TEST_SUITE_P(Roads, SurfaceWarmerFileTest, ::testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         RoadParamName);
INSTANTIATE_TEST_SUITE_P(Roads, SurfaceWarmerBoundTest, ::testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         RoadParamName);

}  // namespace
}  // namespace gfxtest
