// The world map: which stage entry of a node applies, when it counts as
// cleared or passable, and the scene walking over a small map: walls and
// impassable cells, blocking stages, the prompt, the map menu and the way
// back from a stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "SceneTestSupport.h"
#include "core/Thread.h"
#include "data/Progress.h"
#include "data/WorldMap.h"
#include "scene/MenuScene.h"
#include "scene/WorldMapScene.h"

namespace scenetest {
namespace {

struct sCompareCase {
  int comparison, value, operand;
  bool passes;
};

class WorldConditionTable : public ::testing::TestWithParam<sCompareCase> {};

TEST_P(WorldConditionTable, ComparesTheVariableWithTheOperand) {
  const sCompareCase& c = GetParam();
  EXPECT_EQ(CompareWorldCondition(c.comparison, c.value, c.operand), c.passes)
      << "comparison " << c.comparison << " of " << c.value << " with " << c.operand;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorldConditionTable,
    ::testing::Values(sCompareCase{0, 5, 5, true}, sCompareCase{0, 4, 5, false}, sCompareCase{1, 4, 5, true},
                      sCompareCase{1, 5, 5, false}, sCompareCase{2, 5, 5, true}, sCompareCase{2, 4, 5, false},
                      sCompareCase{3, 5, 5, true}, sCompareCase{3, 6, 5, false}, sCompareCase{4, 6, 5, true},
                      sCompareCase{4, 5, 5, false}, sCompareCase{5, 4, 5, true}, sCompareCase{5, 5, 5, false},
                      sCompareCase{6, 12, 4, true}, sCompareCase{6, -12, 4, true}, sCompareCase{6, 13, 4, false},
                      sCompareCase{6, 13, 0, true}, sCompareCase{6, INT_MIN, 2, true},
                      sCompareCase{7, 13, 4, true}, sCompareCase{7, 12, 4, false}, sCompareCase{7, 13, 0, false},
                      sCompareCase{8, 0, 0, false}, sCompareCase{-1, 0, 0, false}));

TEST(WorldStageRulesTest, FirstApplicableEntryOfTheNodeIsItsCurrentEntry) {
  cProgress progress;
  cWorldNode node;
  node.m_Stages.resize(3);
  node.m_Stages[0].m_nNeedFlag = 5;          // needs flag 5
  node.m_Stages[1].m_nCondVar = 10;          // needs common variable 10 >= 3
  node.m_Stages[1].m_nCondOp = 2;
  node.m_Stages[1].m_nCondValue = 3;
  node.m_Stages[2].m_nNeedTotal = 100;       // needs a best total of 100
  EXPECT_EQ(SelectWorldStage(&node, progress), nullptr);
  progress.m_nTotal = 100;
  EXPECT_EQ(SelectWorldStage(&node, progress), &node.m_Stages[2]);
  progress.m_CommonVars[10] = 3;
  EXPECT_EQ(SelectWorldStage(&node, progress), &node.m_Stages[1]);
  progress.m_StageFlags[5] = 1;
  EXPECT_EQ(SelectWorldStage(&node, progress), &node.m_Stages[0]);
  EXPECT_EQ(SelectWorldStage(nullptr, progress), nullptr);
}

TEST(WorldStageRulesTest, FlagsAndVariablesPastTheRecordCountAsZero) {
  cProgress progress;
  cWorldStage entry;
  entry.m_nNeedFlag = 5000;
  EXPECT_FALSE(WorldStageApplies(entry, progress));
  entry.m_nNeedFlag = 0;
  entry.m_nCondVar = -3;
  entry.m_nCondOp = 0;
  entry.m_nCondValue = 0;
  EXPECT_TRUE(WorldStageApplies(entry, progress));
  entry.m_nClearFlag = 70000;
  EXPECT_FALSE(IsWorldStageCleared(entry, progress));
}

TEST(WorldStageRulesTest, ClearedAndPassable) {
  cProgress progress;
  cWorldStage entry;
  entry.m_nClearFlag = 4;
  EXPECT_FALSE(IsWorldStageCleared(entry, progress));
  EXPECT_FALSE(IsWorldStagePassable(entry, progress));
  entry.m_bPassThrough = 1;
  EXPECT_TRUE(IsWorldStagePassable(entry, progress));
  entry.m_bPassThrough = 0;
  progress.m_StageFlags[4] = 1;
  EXPECT_TRUE(IsWorldStageCleared(entry, progress));
  EXPECT_TRUE(IsWorldStagePassable(entry, progress));
}

// A 12 by 10 map: cell kind 0 open, kind 1 impassable at (6, 5); a wall node
// at (4, 5), a pass-through stage at (5, 4), a blocking stage at (5, 6).
class WorldMapSceneTest : public cSceneRoadTest {
 protected:
  void SetUp() override {
    cSceneFixture::SetUp();
    Start(GetParam());
    g_WorldMap.SetSize(12, 10);
    g_WorldMap.m_CellKinds.resize(2);
    g_WorldMap.m_CellKinds[0].m_bImpassable = 0;
    g_WorldMap.m_CellKinds[0].m_nChip = 1;
    g_WorldMap.m_CellKinds[1].m_bImpassable = 1;
    g_WorldMap.m_CellKinds[1].m_nChip = 7;
    g_WorldMap.m_Grid[g_WorldMap.CellIndex(6, 5)] = 1;
    g_WorldMap.m_nStartX = 5;
    g_WorldMap.m_nStartY = 5;
    g_WorldMap.m_bBackPicture = 1;
    g_WorldMap.m_strBackPicture = "bmp\\WorldBack.bmp";
    AddNode(4, 5, WORLD_STAGE_WALL, 0, 0, "");
    AddNode(5, 4, WORLD_STAGE_STAGE, 11, 1, "はし");
    AddNode(5, 6, WORLD_STAGE_STAGE, 12, 0, "とりで");
    g_Progress.m_nMapX = 5;
    g_Progress.m_nMapY = 5;
    g_SceneManager.m_nCurScene = SCENE_WORLD_MAP;
    g_SceneManager.m_nPrevScene = SCENE_TITLE;
  }
  void AddNode(int x, int y, int kind, int clearFlag, int passThrough, const char* title) {
    cWorldNode node;
    node.m_nX = x;
    node.m_nY = y;
    node.m_Stages[0].m_nKind = kind;
    node.m_Stages[0].m_nClearFlag = clearFlag;
    node.m_Stages[0].m_bPassThrough = passThrough;
    node.m_Stages[0].m_nSymbol = 1;
    node.m_Stages[0].m_strTitle = title;
    node.m_Stages[0].m_strStageFile = "data\\stg4\\missing.stg4";
    g_WorldMap.m_Nodes.push_back(node);
  }
  cWorldMapScene* Map() { return static_cast<cWorldMapScene*>(g_SceneManager.Scene(SCENE_WORLD_MAP)); }
  int Column() const { return g_MenuCursor.m_pCurrent->m_Column; }
  int RowOf() const { return g_MenuCursor.m_pCurrent->m_Row; }
};

TEST_P(WorldMapSceneTest, RefusedMovesTurnTheFigureOnly) {
  ASSERT_TRUE(RunToStep(1));
  Press(kLeft);  // the wall node
  EXPECT_EQ(Column(), 5);
  EXPECT_EQ(Map()->m_nFacing, 2);
  Press(kRight);  // the impassable cell
  EXPECT_EQ(Column(), 5);
  EXPECT_EQ(Map()->m_nFacing, 3);
  Press(kUp);  // the pass-through stage
  EXPECT_EQ(RowOf(), 4);
  EXPECT_EQ(Map()->m_nScrollY, 4 - 7);
  EXPECT_EQ(g_Progress.m_nPrevMapY, 5);
  EXPECT_EQ(Map()->m_nStep, 1);  // no prompt on a pass-through stage
}

TEST_P(WorldMapSceneTest, ABlockingStageOpensThePromptAndRefusingSendsTheFigureBack) {
  ASSERT_TRUE(RunToStep(1));
  Press(kDown);
  ASSERT_EQ(Map()->m_nStep, 2);
  EXPECT_EQ(g_Progress.m_nMapY, 6);
  Frame();  // the prompt loads the stage: it is missing
  ASSERT_FALSE(m_Boxes.empty());
  EXPECT_NE(m_Boxes.back().text.find("missing.stg4"), std::string::npos);
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 1);  // "やっぱりやめる" first
  Tap(kDecide);
  EXPECT_EQ(Map()->m_nStep, 1);
  EXPECT_EQ(g_MenuCursor.Depth(), 1);
  EXPECT_EQ(RowOf(), 5);  // back where it came from
  EXPECT_EQ(Map()->m_nScrollY, 5 - 7);
}

TEST_P(WorldMapSceneTest, DecidingOnAClearedStageWithoutReplayDoesNothing) {
  g_Progress.m_StageFlags[11] = 1;
  ASSERT_TRUE(RunToStep(1));
  Press(kUp);
  Tap(kDecide);
  EXPECT_EQ(Map()->m_nStep, 1);
  g_WorldMap.m_Nodes[1].m_Stages[0].m_bReplay = 1;
  Tap(kDecide);
  EXPECT_EQ(Map()->m_nStep, 2);
}

TEST_P(WorldMapSceneTest, CancelOpensTheMapMenuAndComingBackDoesNotStartABlockingStage) {
  ASSERT_TRUE(RunToStep(1));
  Press(kRight, 0);
  Tap(kCancel);
  EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_MAP_MENU);
  ASSERT_TRUE(RunToScene(SCENE_MAP_MENU));
  ASSERT_TRUE(RunToStep(1));  // the map menu
  // Back from the map menu while standing on the blocking stage.
  g_Progress.m_nMapY = 6;
  Tap(kCancel);
  ASSERT_TRUE(RunToScene(SCENE_WORLD_MAP));
  ASSERT_TRUE(RunToStep(1));
  EXPECT_EQ(RowOf(), 6);
  EXPECT_TRUE(m_Boxes.empty());
}

TEST_P(WorldMapSceneTest, BackToMapFromAStagePutsTheFigureOnItsPreviousCell) {
  g_Progress.m_nMapY = 6;
  g_Progress.m_nPrevMapX = 5;
  g_Progress.m_nPrevMapY = 5;
  g_Progress.m_bBackToMap = 1;
  g_SceneManager.m_nPrevScene = SCENE_GAME;
  ASSERT_TRUE(RunToStep(1));
  EXPECT_EQ(RowOf(), 5);
  EXPECT_EQ(g_Progress.m_bBackToMap, 0);
  EXPECT_TRUE(m_Boxes.empty());
}

TEST_P(WorldMapSceneTest, ABlockingStageUnderTheFigureStartsAfterTheFadeIn) {
  g_Progress.m_nMapY = 6;
  ASSERT_FALSE(RunToStep(1, 15));
  // Its file is missing: the box, and the player is asked to close.
  ASSERT_FALSE(m_Boxes.empty());
  EXPECT_NE(m_Boxes.back().text.find("missing.stg4"), std::string::npos);
}

// The window's close refuses the start of the stage load's worker. The
// blocking stage's file is good: a load the close ended is no unreadable
// stage, so neither the prompt nor the stage starting by itself after the
// fade-in shows a box, plays a sound after the load or asks for a close (the
// window is closing already).
class WorldMapCloseTest : public WorldMapSceneTest {
 protected:
  void SetUp() override {
    WorldMapSceneTest::SetUp();
    WriteFile("data/stg4/fort.stg4_781", StageWithAHero().MakeFileBytes());
    g_WorldMap.m_Nodes[2].m_Stages[0].m_strStageFile = "data\\stg4\\fort.stg4";
  }
  void TearDown() override {
    thWorker2.AllowStarts();
    WorldMapSceneTest::TearDown();
  }
};

TEST_P(WorldMapCloseTest, ThePromptSaysNothingOfALoadTheCloseEnded) {
  ASSERT_TRUE(RunToStep(1));
  Frame(kDown);  // onto the blocking stage: the prompt opens
  ASSERT_EQ(Map()->m_nStep, 2);
  ASSERT_EQ(Map()->m_nSubStep, 0);
  cMainWindowRecorder window;
  thWorker2.RefuseStarts();
  Frame();  // the prompt's first frame loads the stage
  EXPECT_TRUE(m_Boxes.empty());
  // The prompt's own sound comes before the load.
  EXPECT_EQ(SoundsAsked(window), std::vector<int>{MENU_SOUND_DECIDE});
  EXPECT_FALSE(ClosePosted(window));
  EXPECT_EQ(Map()->m_bStageLoaded, 0);
  EXPECT_NE(g_SceneManager.m_nNextScene, SCENE_GAME);
}

TEST_P(WorldMapCloseTest, ABlockingStageStartingAfterTheFadeInSaysNothingOfALoadTheCloseEnded) {
  g_Progress.m_nMapY = 6;
  cMainWindowRecorder window;
  thWorker2.RefuseStarts();
  ASSERT_FALSE(RunToStep(1, 15));
  EXPECT_TRUE(m_Boxes.empty());
  EXPECT_TRUE(SoundsAsked(window).empty());
  EXPECT_FALSE(ClosePosted(window));
  EXPECT_NE(g_SceneManager.m_nNextScene, SCENE_GAME);
}

INSTANTIATE_TEST_SUITE_P(Roads, WorldMapCloseTest, ::testing::Bool(), RoadName);

// The figure's two-frame walk counts the frames the map is drawn: 40 of its
// standing cell, then 40 of the cell beside it. Leaving the map does not
// start it over: the next visit goes on where the last one left it.
TEST_P(WorldMapSceneTest, TheFiguresWalkGoesOnAcrossVisits) {
  const auto figure = [] { return BackBuffer.Pixels()->GetPixel(kFigureX + 8, kFigureY + 8); };
  struct sVisit {
    int frames = 0;  // drawn until the figure changed cell, that frame too
    std::uint32_t before = 0, after = 0;
  };
  // A new visit, walked on once its fade-in is over, until the cell changes.
  const auto visit = [&] {
    g_SceneManager.DeleteScenes();
    sVisit v;
    while (v.frames < 200 && (Map() == nullptr || Map()->m_nStep != 1)) {
      Frame();
      ++v.frames;
    }
    Frame();
    ++v.frames;
    v.before = figure();
    while (v.frames < 200 && figure() == v.before) {
      Frame();
      ++v.frames;
    }
    v.after = figure();
    return v;
  };
  const sVisit first = visit();
  EXPECT_EQ(first.frames, 41);
  ASSERT_NE(first.after, first.before);
  Frames(9);  // 50 frames drawn in all
  const sVisit second = visit();
  EXPECT_EQ(second.frames, 31) << "the 81st frame drawn stands again";
  EXPECT_EQ(second.before, first.after);
  EXPECT_EQ(second.after, first.before);
}

// A stage entered from the map starts with the lives left plus one. The
// lives a save carries into a stage are held within 0..999999 when the save
// is read, so the most a stage can start with is 1000000.
class WorldMapCarriedLivesTest : public WorldMapSceneTest {
 protected:
  void SetUp() override {
    WorldMapSceneTest::SetUp();
    g_System.m_InfiniteLives[PLAY_MODE_STORY] = 0;
    g_System.m_bCarryLives = 1;
    g_System.m_CarryOver[STATUS_GROUP_LIVES] = 1;
  }
  // A save whose status carries `lives`, read into g_Progress, and those
  // lives restored as the stage before took them over.
  static void CarryLivesFromASave(std::int32_t lives) {
    cProgress save = g_Progress;
    save.StoreStatus(0, cCharaData(), 0, 0, 0, 0, 0, 0, 777777, 0);
    std::vector<std::uint8_t> bytes = save.MakeFileBytes();
    const std::uint8_t marker[4] = {0x31, 0xDE, 0x0B, 0x00};  // 777777
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(at, bytes.end());
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lives) >> (8 * i));
    ASSERT_TRUE(cDataRecord::LoadFromBytes(g_Progress, bytes));
    cCharaData hero;
    cStageData stage;
    g_Progress.RestoreStatus(0, hero, stage);
  }
};

TEST_P(WorldMapCarriedLivesTest, AStageStartsWithTheCarriedLivesPlusOne) {
  const struct {
    std::int32_t carried, atStart;
  } cases[] = {{2, 3}, {0, 1}, {999999, 1000000}, {INT32_MAX, 1000000}, {INT32_MIN, 1}};
  ASSERT_TRUE(RunToStep(1));
  Press(kUp);  // onto the pass-through stage
  for (const auto& c : cases) {
    CarryLivesFromASave(c.carried);
    Map()->EnterStage();
    EXPECT_EQ(g_Progress.m_nLivesAtStart, c.atStart) << c.carried;
  }
}

// A flow can set the lives to any value during a stage, and the map is
// entered again with no save read in between.
TEST_P(WorldMapCarriedLivesTest, LivesAFlowSetAtTheTopOfTheRangeStartTheStageWithoutWrapping) {
  const struct {
    std::int32_t lives, atStart;
  } cases[] = {{4, 5}, {999999, 1000000}, {INT32_MAX, INT32_MAX}};
  ASSERT_TRUE(RunToStep(1));
  Press(kUp);
  for (const auto& c : cases) {
    g_Progress.m_nLives = c.lives;
    Map()->EnterStage();
    EXPECT_EQ(g_Progress.m_nLivesAtStart, c.atStart) << c.lives;
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, WorldMapCarriedLivesTest, ::testing::Bool(), RoadName);

// Chips, icons and node positions come from the map file unbounded; drawn
// at the ends of the 32-bit range the map still comes up and walks.
TEST_P(WorldMapSceneTest, ChipsIconsAndNodesAtTheEndsOfTheirRangeAreDrawn) {
  g_WorldMap.m_CellKinds[0].m_nChip = INT32_MAX;
  g_WorldMap.m_Nodes[1].m_Stages[0].m_nSymbol = INT32_MAX;
  g_WorldMap.m_Nodes[2].m_Stages[0].m_nSymbol = INT32_MIN;
  AddNode(INT32_MIN, 3, WORLD_STAGE_STAGE, 13, 1, "");
  AddNode(2, INT32_MIN, WORLD_STAGE_STAGE, 14, 1, "");
  AddNode(INT32_MAX, INT32_MAX, WORLD_STAGE_STAGE, 15, 1, "");
  ASSERT_TRUE(RunToStep(1));
  Press(kUp);
  EXPECT_EQ(RowOf(), 4);
  EXPECT_EQ(Map()->m_nScrollY, 4 - 7);
}

TEST_P(WorldMapSceneTest, PositionOffTheMapStartsAtTheStartCell) {
  g_Progress.m_nMapX = 400;
  g_Progress.m_nMapY = -3;
  ASSERT_TRUE(RunToStep(1));
  EXPECT_EQ(Column(), 5);
  EXPECT_EQ(RowOf(), 5);
}

TEST_P(WorldMapSceneTest, AutoSaveAfterAStageWritesTheSlot) {
  g_Progress.m_bAutoSave = 1;
  g_Progress.m_nStorySlot = 4;
  g_SceneManager.m_nPrevScene = SCENE_GAME;
  Frame();
  EXPECT_TRUE(Exists("user_data/story/Story05.dat"));
}

INSTANTIATE_TEST_SUITE_P(Roads, WorldMapSceneTest, ::testing::Bool(), RoadName);

}  // namespace
}  // namespace scenetest
