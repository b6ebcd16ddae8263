// The rows of the fixed surface table a game scene's start makes: rows 2 to
// 47, 49 to 51 and 55 to 70. The title picture (row 47) is among them and is
// required, so a game without it stops at the start with its name; the
// game-mode menu and the world map's pictures (rows 48, 52 to 54) are left
// to the menus that show them.

#include <filesystem>
#include <vector>

#include "SceneTestSupport.h"
#include "data/StageData.h"
#include "world/GameScene.h"

namespace scenetest {
namespace {

std::vector<int> RowRanges(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> rows;
  for (const auto& [first, last] : ranges) {
    for (int row = first; row <= last; ++row) rows.push_back(row);
  }
  return rows;
}

TEST(GameSceneSurfaceRowsTest, TheStartTakesTheSheetsTitleCaptionsBackgroundsAndWorkSurfaces) {
  EXPECT_EQ(SceneSurfaceRows(), RowRanges({{2, 47}, {49, 51}, {55, 70}}));
}

class GameSceneSurfacesTest : public cSceneRoadTest {
 protected:
  void SetUp() override {
    cSceneFixture::SetUp();
    WriteGameSheets();
    g_Stage = StageWithAHero();
    g_Stage.m_Width = 20;
    g_Stage.m_Height = 15;
    g_StageInitial = g_Stage;
  }

  // The game scene's first update, as the scene switch makes it.
  void StartGameScene() {
    Start(GetParam());
    g_SceneManager.m_nCurScene = SCENE_GAME;
    g_SceneManager.m_nPrevScene = SCENE_TITLE;
    Frame();
    ASSERT_NE(g_GameScene, nullptr);
  }
};

TEST_P(GameSceneSurfacesTest, TheStartMakesTheTitlePictureAndLeavesTheWorldMapsBackground) {
  StartGameScene();
  EXPECT_TRUE(m_Boxes.empty());
  EXPECT_EQ(g_GameScene->m_bInitFailed, 0);
  EXPECT_NE(g_SurfaceData[SURF_TITLE].Pixels(), nullptr);
  // Its picture is on disk, but only the world map shows it.
  EXPECT_EQ(g_SurfaceData[SURF_WORLD_BACK].Pixels(), nullptr);
  EXPECT_EQ(g_SurfaceData[SURF_WORLD_MAP_CHIP].Pixels(), nullptr);
  EXPECT_EQ(g_SurfaceData[SURF_GAME_MODE].Pixels(), nullptr);
}

TEST_P(GameSceneSurfacesTest, AStartWithoutTheTitlePictureStopsWithItsName) {
  std::filesystem::remove(m_Dir / "bmp" / "Title.bmp");
  cMainWindowRecorder window;
  StartGameScene();
  ASSERT_EQ(m_Boxes.size(), 1u);
  EXPECT_EQ(m_Boxes[0].text, "bmp\\Title.bmp の読み込みに失敗！");
  EXPECT_EQ(m_Boxes[0].caption, "エラー");
  EXPECT_EQ(g_GameScene->m_bInitFailed, 1);
  EXPECT_TRUE(ClosePosted(window));
}

INSTANTIATE_TEST_SUITE_P(Roads, GameSceneSurfacesTest, ::testing::Bool(), RoadName);

}  // namespace
}  // namespace scenetest
