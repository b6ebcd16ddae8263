/*
 * Checks how a story run and a stage-file run set up the shared progress record: what they clear,
 * where they start and how many lives they count. The fixture resets the system data and progress
 * before each test, and afterwards restores every global the tests write, so no case sees
 * another's state. Each test fills the record with leftovers through DirtyProgress, calls a start,
 * and checks them gone with ExpectFreshRun.
 */
#include "world/RunStart.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "core/ProcessFlags.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"

namespace {

class RunStartTest : public apptest::cAppFixture {
 protected:
  void SetUp() override {
    cAppFixture::SetUp();
    ResetSystemDataForTests();
    g_Progress.ResetFreeRun();
  }

  void TearDown() override {
    ResetSystemDataForTests();
    g_WorldMap = cWorldMap();
    g_Stage = cStageData();
    g_StageInitial = cStageData();
    g_Progress.ResetFreeRun();
    g_TestPlay = 0;
    cAppFixture::TearDown();
  }

  // Leaves traces of an earlier run in the progress record.
  static void DirtyProgress() {
    // Each value differs from what ExpectFreshRun demands (score 0, slot -1, name "aaa", flag 0
    // set, flag 5 clear, last common var 0), so a start that skips a field fails.
    g_Progress.m_nScore = 1234;
    g_Progress.m_nStorySlot = 7;
    g_Progress.m_StageFlags[0] = 0;
    g_Progress.m_StageFlags[5] = 1;
    g_Progress.m_CommonVars[1000] = 9;
    g_Progress.m_strPlayerName = "zzz";
  }

  static void ExpectFreshRun() {
    EXPECT_EQ(0, g_Progress.m_nScore);
    EXPECT_EQ(-1, g_Progress.m_nStorySlot);
    EXPECT_EQ("aaa", g_Progress.m_strPlayerName);
    // Sizes are asserted before indexing, so a record that shrank fails here instead of reading
    // past its end.
    ASSERT_EQ(1000u, g_Progress.m_StageFlags.size());
    EXPECT_EQ(1, g_Progress.m_StageFlags[0]);
    EXPECT_EQ(0, g_Progress.m_StageFlags[5]);
    ASSERT_EQ(1001u, g_Progress.m_CommonVars.size());
    EXPECT_EQ(0, g_Progress.m_CommonVars[1000]);
  }
};

TEST_F(RunStartTest, NewStoryStartsOnTheWorldMapsStartCellWithTheLivesOfItsPlayMode) {
  struct Case {
    const char* name;
    int initialLives;
    int infinite;
    int livesAtStart;
    int lives;
  };
  // Counted: 5 initial lives start the run at 5, and the first attempt leaves 4; infinite lives
  // take nothing from kInfiniteLives.
  const Case cases[] = {
      {"counted", 5, 0, 5, 4},
      {"infinite", 5, 1, kInfiniteLives, kInfiniteLives},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_System.m_Lives[kPlayModeStory] = c.initialLives;
    g_System.m_InfiniteLives[kPlayModeStory] = c.infinite;
    g_WorldMap.m_nStartX = 3;
    g_WorldMap.m_nStartY = 2;
    DirtyProgress();
    // Set apart from DirtyProgress so the start must bring the round back to 0.
    g_Progress.m_nRound = 4;

    ResetStoryRun();

    ExpectFreshRun();
    EXPECT_EQ(3, g_Progress.m_nMapX);
    EXPECT_EQ(2, g_Progress.m_nMapY);
    EXPECT_EQ(0, g_Progress.m_nRound);
    EXPECT_EQ(c.livesAtStart, g_Progress.m_nLivesAtStart);
    EXPECT_EQ(c.lives, g_Progress.m_nLives);
  }
}

// The first attempt of a run takes a life at once. Initial lives outside
// 0..999999 are brought within it when System.dat is read (Normalize), so
// that life is taken from a count that cannot wrap.
TEST_F(RunStartTest, AnyInitialLivesOfTheSystemDataStartACountableRun) {
  const struct {
    std::int32_t initialLives, livesAtStart, lives;
  } cases[] = {{5, 5, 4}, {1, 1, 0}, {0, 0, -1}, {INT32_MIN, 0, -1}, {-1, 0, -1}, {INT32_MAX, 999999, 999998}};
  for (const auto& c : cases) {
    g_System.m_Lives[kPlayModeStory] = c.initialLives;
    g_System.m_InfiniteLives[kPlayModeStory] = 0;
    // Must come before ResetStoryRun, which takes the count as it stands.
    g_System.Normalize();
    ResetStoryRun();
    EXPECT_EQ(c.livesAtStart, g_Progress.m_nLivesAtStart) << c.initialLives;
    EXPECT_EQ(c.lives, g_Progress.m_nLives) << c.initialLives;
  }
}

TEST_F(RunStartTest, StageFileStartsARunOnTheLoadedStage) {
  struct Case {
    const char* name;
    int testPlay;
    int infinite;
    int livesAtStart;
    int lives;
  };
  const Case cases[] = {
      {"counted", 0, 0, 3, 2},
      {"infinite in the play mode", 0, 1, kInfiniteLives, kInfiniteLives},
      {"test play", 1, 0, kInfiniteLives, kInfiniteLives},
  };
  // The file on disk has forward slashes and a _781 suffix; the request below names it with
  // backslashes and no suffix, and is expected to find it.
  WriteFile("data/stg4/run-1.stg4_781", apptest::StageFileWithHero("first"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_System.m_Lives[kPlayModeStageFile] = 3;
    g_System.m_InfiniteLives[kPlayModeStageFile] = c.infinite;
    g_TestPlay = c.testPlay;
    // Cleared each case, so "first" can only come from this case's load.
    g_Stage = cStageData();
    DirtyProgress();

    ASSERT_EQ(1, StartStageFromFile("data\\stg4\\run-1.stg4", true));

    ExpectFreshRun();
    EXPECT_EQ("first", g_Stage.m_Name);
    EXPECT_EQ("first", g_StageInitial.m_Name);
    EXPECT_EQ(1, g_Progress.m_nStageNo);
    EXPECT_EQ(1, g_Progress.m_nSeriesNo);
    EXPECT_EQ("data\\stg4\\run.", g_Progress.m_strStageName);
    EXPECT_EQ(c.livesAtStart, g_Progress.m_nLivesAtStart);
    EXPECT_EQ(c.lives, g_Progress.m_nLives);
  }
}

TEST_F(RunStartTest, StageFileThatCannotBeLoadedLeavesAFreshProgressAndTheStage) {
  // A failed load must still reset the progress, yet keep the stage being played.
  g_Stage.m_Name = "playing";
  DirtyProgress();

  EXPECT_EQ(0, StartStageFromFile("data\\stg4\\missing.stg4", true));

  ExpectFreshRun();
  EXPECT_EQ("playing", g_Stage.m_Name);
}

}  // namespace
