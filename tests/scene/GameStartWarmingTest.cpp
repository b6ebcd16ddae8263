// The game scene's first start in a process costs what a later one does:
// while a menu scene runs, the drawing layer's warmer reads and decodes the
// game scene's sheets, the database images and, once a stage is chosen, its
// backgrounds, makes the surface pixels of them and of its empty surfaces;
// the start then takes them instead of making its own. The menu keeps
// drawing meanwhile, and the start never waits for warming not begun.

#include <unistd.h>

#include <atomic>
#include <vector>

#include "SceneTestSupport.h"
#include "data/BgLayer.h"
#include "data/CharaData.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "graphics/BitmapLoad.h"
#include "graphics/FileSurfacePool.h"
#include "graphics/PictureCache.h"
#include "graphics/SparePixelPool.h"
#include "graphics/SurfaceWarmer.h"
#include "scene/StageSelectScene.h"
#include "world/GameScene.h"
#include "world/MapGrid.h"
#include "world/StageGraphics.h"

namespace scenetest {
namespace {

class GameStartWarmingTest : public cSceneRoadTest {
 protected:
  // The loads among `rows` whose pixels are kept by a recipe on this road.
  static std::size_t LoadsKeptByRecipe(const std::vector<int>& rows) {
    std::size_t count = 0;
    for (int row : rows) {
      const DDSURFACEDEF& def = g_SurfaceDef[row];
      if (def.szFile.empty() || def.szFile == kEmptySurfaceFile) continue;
      const auto picture = g_SurfacePictures.Load(def.szFile);
      count += FileLoadRecipe(CurrentFileLoadRoad(), picture, def.nMirrorW, def.nMirrorH, def.bCopy != 0).picture ? 1
                                                                                                                   : 0;
    }
    return count;
  }

  // The empty rows among `rows` that own pixels on this road (under
  // Direct3D a copy row draws through its primary's).
  static std::size_t BlankRowsWithPixels(const std::vector<int>& rows) {
    std::size_t count = 0;
    for (int row : rows) {
      const DDSURFACEDEF& def = g_SurfaceDef[row];
      if (def.szFile == kEmptySurfaceFile && !(lpDTCon != nullptr && def.bCopy != 0)) ++count;
    }
    return count;
  }

  // Loads `rows` as a start of the game scene does, and checks that it read
  // and decoded no file, took the pixels of every load kept by a recipe and
  // made every empty surface of pixels touched already.
  void ExpectLoadTakesEverythingMadeAhead(const std::vector<int>& rows) {
    // Rows still made (the fonts' sheets) are released first, as the load
    // would release them, so that what the load takes is all it changes.
    for (int row : rows) DDReleaseSurface(&g_SurfaceData[row]);
    const std::size_t pictures = g_SurfacePictures.Count();
    const std::size_t kept = g_FileSurfaces.Count();
    const std::size_t spares = g_SparePixels.Count();
    ASSERT_TRUE(DDCreateSurfaceTable(g_SurfaceData.data(), rows.data(), static_cast<int>(rows.size())));
    EXPECT_EQ(g_SurfacePictures.Count(), pictures);
    const std::size_t taken = LoadsKeptByRecipe(rows);
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(kept - g_FileSurfaces.Count(), taken);
    EXPECT_EQ(spares - g_SparePixels.Count(), BlankRowsWithPixels(rows));
  }
};

TEST_P(GameStartWarmingTest, WhileTheTitleRunsTheGameScenesSheetsAreMadeAhead) {
  WriteGameSheets();
  Start(GetParam());
  g_SceneManager.m_nCurScene = SCENE_TITLE;
  Frames(6);  // the title warms the game scene's start and draws on
  g_SurfaceWarmer.Wait();
  // The title leaves: its own rows are kept as any release keeps them.
  g_SceneManager.DeleteScenes();
  ExpectLoadTakesEverythingMadeAhead(SceneSurfaceRows());
}

TEST_P(GameStartWarmingTest, TheChosenStagesBackgroundsAreMadeWhileTheMenuFadesOut) {
  WriteGameSheets();
  WriteCellBitmap("bg/Sky.bmp", 640, 480, 64);
  WriteCellBitmap("bg/Hills.bmp", 1024, 480, 64);
  cStageData stage;
  stage.m_BgLayers.assign(3, cBgLayer());
  stage.m_BgLayers[0].m_strPicture = "bg\\Sky.bmp";
  stage.m_BgLayers[1].m_strPicture = "bg\\Hills.bmp";
  stage.m_BgLayers[2].m_strPicture = "bg\\Sky.bmp";
  stage.m_BgLayers[2].m_bPlainColour = 1;  // a plain colour loads no picture
  cCharaData hero;
  hero.m_nOperator = CHARA_BY_PLAYER;
  hero.m_nGraphic = 1;
  stage.m_PlacedCharas.push_back(hero);
  WriteFile("data/stg4/c01-1.stg4_781", stage.MakeFileBytes());

  g_Stage = cStageData{};  // no stage played before in this process
  Start(GetParam());
  g_SceneManager.m_nCurScene = SCENE_STAGE_SELECT;
  g_SceneManager.m_nPlayMode = PLAY_MODE_CHALLENGE;
  ASSERT_TRUE(RunToStep(1));
  g_SurfaceWarmer.Wait();
  const std::size_t before = g_SurfacePictures.Count();
  Tap(kDecide);  // the stage is loaded and the scene fades out to the game
  ASSERT_EQ(g_SceneManager.m_nNextScene, SCENE_GAME);
  // The map grid is left to the stage's set-up, which reports a grid that
  // cannot be made: the menu's frame builds none.
  EXPECT_TRUE(g_MapGrid.empty());
  g_SurfaceWarmer.Wait();
  EXPECT_EQ(g_SurfacePictures.Count(), before + 2);

  std::vector<int> backgrounds;
  for (int layer = 0; layer < 3; ++layer) {
    g_SurfaceDef[SURF_BACKGROUND_FIRST + layer].szFile = StageBackgroundPicture(g_Stage, layer);
    if (!g_SurfaceDef[SURF_BACKGROUND_FIRST + layer].szFile.empty()) backgrounds.push_back(SURF_BACKGROUND_FIRST + layer);
  }
  ASSERT_EQ(backgrounds.size(), 2u);
  ExpectLoadTakesEverythingMadeAhead(backgrounds);
}

// The start takes what was warmed by then and leaves the rest to its own
// loads: with the warmer's first file in hand, it waits for that one alone,
// never for the files not begun.
TEST_P(GameStartWarmingTest, TheStartWaitsForTheFileInHandAloneNotForWarmingNotBegun) {
  WriteGameSheets();
  cCharaData hero;
  hero.m_nOperator = CHARA_BY_PLAYER;
  hero.m_nGraphic = 1;
  g_Stage = cStageData{};
  g_Stage.m_Width = 20;
  g_Stage.m_Height = 15;
  g_Stage.m_PlacedCharas.push_back(hero);
  g_StageInitial = g_Stage;
  Start(GetParam());
  // The warmer's first step is held until a stop drops the rest (ten
  // seconds at most, so that a start that waits for everything ends too).
  std::atomic<int> begun{0};
  g_SurfaceWarmer.SetStepHookForTests([&begun] {
    if (begun.fetch_add(1) > 0) return;
    for (int ms = 0; ms < 10000 && !g_SurfaceWarmer.Stopping(); ++ms) ::usleep(1000);
  });
  g_SceneManager.m_nCurScene = SCENE_TITLE;
  Frame();  // the title warms the game scene's start
  for (int ms = 0; ms < 10000 && begun.load() == 0; ++ms) ::usleep(1000);
  ASSERT_EQ(begun.load(), 1);

  g_SceneManager.m_nCurScene = SCENE_GAME;
  Frame();  // the game scene's first update: its start
  EXPECT_EQ(begun.load(), 1);
  EXPECT_FALSE(g_SurfaceWarmer.Busy());
  ASSERT_NE(g_GameScene, nullptr);
  EXPECT_EQ(g_GameScene->m_bInitFailed, 0);
  EXPECT_NE(g_SurfaceData[SURF_BLOCK].Pixels(), nullptr);
  EXPECT_TRUE(m_Boxes.empty());
  g_SurfaceWarmer.SetStepHookForTests({});
}

INSTANTIATE_TEST_SUITE_P(Roads, GameStartWarmingTest, ::testing::Values(true, false), RoadName);

}  // namespace
}  // namespace scenetest
