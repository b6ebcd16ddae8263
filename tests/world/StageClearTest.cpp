// The end of a cleared stage: totals and extra lives, the ranking check and
// entry, the next file of a series, and where each kind of run goes next.

#include "world/StageClear.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "WorldTestSupport.h"
#include "core/AppMessages.h"
#include "core/MainWindow.h"
#include "core/ProcessFlags.h"
#include "core/RequestFlags.h"
#include "core/SceneManager.h"
#include "core/Thread.h"
#include "data/OptionData.h"
#include "platform/MessageBox.h"
#include "platform/MessageCore.h"
#include "world/Hero.h"
#include "world/Message.h"

namespace {

std::vector<int> g_Sounds;
int g_PauseLoops = 0;
int g_RankingLoops = 0;
bool g_CloseAfterPause = false;
std::vector<UINT> g_Posted;

int g_NameDialogs = 0;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the name dialog of the main window below ends.
enum class eNameDialog {
  kTypedAndConfirmed,  // "new" typed, then OK
  kClosedByThePlayer,  // "new" typed, then the window's close: the main window
                       // tells the game scene of the close before it answers
  kPlayerClosing,      // the player is closing: the request is never served
};
eNameDialog g_NameDialog = eNameDialog::kTypedAndConfirmed;

// The main window: records the sounds; its name dialog writes "new" into the
// game scene's entered name when it is confirmed.
LRESULT RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_APP_PLAY_SOUND) {
    g_Sounds.push_back(static_cast<int>(wParam));
  } else if (message == WM_APP_NAME_ENTRY) {
    ++g_NameDialogs;
    EXPECT_EQ(g_GameScene->m_StageClear.m_strEnteredName, "old") << "the dialog starts from the player's name";
    if (g_NameDialog == eNameDialog::kPlayerClosing) {
      plat::PostQuitMessage(0);
      return 0;
    }
    if (g_NameDialog == eNameDialog::kClosedByThePlayer) g_GameScene->RequestClose();
    else g_GameScene->m_StageClear.m_strEnteredName = "new";
    g_NameEntryDone = 1;
  } else {
    g_Posted.push_back(message);
  }
  return 0;
}

// A game scene whose modal pause loop only counts its runs.
class cExtraLifeWaitScene : public cGameScene {
 public:
  int PauseLoop() override {
    ++g_PauseLoops;
    EXPECT_EQ(m_GameWait.m_Kind, GAME_WAIT_EXTRA_LIFE);
    EXPECT_EQ(m_GameWait.m_Frames, 30);
    EXPECT_EQ(m_Messages.size(), 1u) << "the extra-life icon is up while the wait runs";
    if (!m_Messages.empty()) {
      EXPECT_EQ(m_Messages.back()->m_Kind, MESSAGE_FIXED_ICON);
      EXPECT_EQ(m_Messages.back()->m_PosMode, 4);
      EXPECT_EQ(m_Messages.back()->m_FollowKey, Player[0].m_Key);
    }
    return 1;
  }
};

class StageClearTest : public worldtest::cWorldFixture {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    g_Sounds.clear();
    g_Posted.clear();
    g_PauseLoops = g_RankingLoops = g_NameDialogs = 0;
    g_NameDialog = eNameDialog::kTypedAndConfirmed;
    g_CloseAfterPause = false;
    m_Window = plat::CreateWindowHandle(&RecordingProc);
    g_hMainWnd = m_Window;
    g_AppActive = 1;
    g_TestPlay = 0;
    g_LaunchedByEditor = 0;
    g_RankFile.Reset();
    g_OptionData = cOptionData();
    g_SceneManager.m_nPlayMode = PLAY_MODE_STORY;
    g_SceneManager.m_nTitleChoice = 0;
    g_SceneManager.m_bRanking = 1;
    for (cRankGenreSet& set : g_System.m_RankGenreSets) {
      set.m_bRankingOn = 1;
      set.m_Genres.assign(kRankBoardCount, 1);
    }
    g_Stage.m_RankFlags.assign(kRankBoardCount, 1);
    g_GameScene = &m_Scene;
    Player.assign(1, cHero());
    Player[0].m_Key = 5;

    cStageClearHooks hooks;
    hooks.m_pPlayTime = [](const cGameScene&) { return std::int32_t{4500}; };
    hooks.m_pCloseRequested = [](const cGameScene&) { return g_CloseAfterPause && g_PauseLoops > 0; };
    hooks.m_pRankingLoop = [](cGameScene&) {
      ++g_RankingLoops;
      return 1;
    };
    SetStageClearHooks(hooks);
  }

  void TearDown() override {
    SetStageClearHooks(cStageClearHooks{});
    g_hMainWnd = nullptr;
    plat::DestroyWindowHandle(m_Window);
    g_AppActive = 0;
    g_SceneManager.m_nPlayMode = 0;
    g_SceneManager.m_nTitleChoice = 0;
    g_SceneManager.m_bRanking = 0;
    g_RankFile.Reset();
    g_OptionData = cOptionData();
    g_TestPlay = 0;
    cWorldFixture::TearDown();
  }

  void EnterGameFolder() {
    EnterTempFolder();
    for (const char* folder : {"user_data/story", "user_data/challenge", "user_data/free", "data/stg4"}) {
      std::filesystem::create_directories(folder);
    }
  }

  // The first of a five-stage series run-1, run-2, ... cleared with 400
  // points, its next stage to come, on the title's choice `titleChoice`
  // (0 story, 2 challenge: a best of 100 and 1000 in total so far, one stage
  // open, no challenge file yet).
  void ClearFirstStageOfASeries(int titleChoice) {
    std::filesystem::remove("user_data/challenge/Challenge.dat");
    g_System.m_nStageCount = 5;
    g_SceneManager.m_nTitleChoice = titleChoice;
    g_Progress = cProgress();
    g_Progress.SetStageName("data\\stg4\\run-1.stg4", 0, 0, 0);
    g_Progress.m_bSeries = 1;
    g_Progress.m_nSeriesNo = 1;
    g_Progress.m_StageNumbers.assign(5, cIntPair(0, 100));
    g_Progress.m_nStageNo = 1;
    g_Progress.m_nOpenStages = 1;
    g_Progress.m_nTotal = 1000;
    g_Progress.m_nScore = 400;
    m_Scene.m_StageClear.m_nNextStageNo = 2;
  }

  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

  static int Count(const std::vector<int>& sounds, int slot) {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), slot));
  }

  cExtraLifeWaitScene m_Scene;
  HWND m_Window = nullptr;
};

TEST_F(StageClearTest, TotalsAddUpAndSaturate) {
  g_Progress.m_nLives = kInfiniteLives;
  g_Progress.m_nStageScore = 300;
  g_Progress.m_nScore = 1000;
  g_Progress.m_nTimeLeftTotal = 5;
  g_Progress.m_nClearTimeTotal = INT32_MAX - 10;
  g_Progress.m_nHpLeftTotal = INT32_MIN + 3;
  Player[0].m_Hp = -50;
  Player[0].m_Sp = 7;
  m_Scene.m_nTimeLeft = 40;

  AddClearTotals(m_Scene);
  EXPECT_EQ(g_Progress.m_nScore, 1300);
  EXPECT_EQ(g_Progress.m_nTimeLeftTotal, 45);
  EXPECT_EQ(g_Progress.m_nClearTimeTotal, INT32_MAX) << "a huge play time saturates";
  EXPECT_EQ(g_Progress.m_nHpLeftTotal, INT32_MIN) << "a negative total saturates";
  EXPECT_EQ(g_Progress.m_nSpLeftTotal, 7);

  m_Scene.m_bNoTimeLimit = 1;
  AddClearTotals(m_Scene);
  EXPECT_EQ(g_Progress.m_nTimeLeftTotal, 45) << "no time limit: no time left counts";
}

TEST_F(StageClearTest, ExtraLivesPerScoreStepCrossed) {
  struct Case {
    const char* name;
    std::int32_t lives;
    std::int32_t score;
    std::int32_t stageScore;
    std::int32_t step;
    int grants;
    std::int32_t livesAfter;
  };
  const Case cases[] = {
      {"three steps at once", 3, 900, 2500, 1000, 3, 6},
      {"no step crossed", 3, 100, 800, 1000, 0, 3},
      {"never above 99", 98, 0, 3000, 1000, 3, 99},
      {"lives above the limit are kept", 120, 0, 1000, 1000, 1, 120},
      {"infinite lives never grow", kInfiniteLives, 0, 5000, 1000, 0, kInfiniteLives},
      {"a step of 0 grants nothing", 3, 0, 5000, 0, 0, 3},
      {"a score step of 1 over a huge score grants at most 99", 0, 0, 2000000000, 1, 99, 99},
  };
  g_System.m_bExtraLives = 1;
  for (const Case& c : cases) {
    g_Sounds.clear();
    g_PauseLoops = 0;
    g_Progress.m_nLives = c.lives;
    g_Progress.m_nScore = c.score;
    g_Progress.m_nStageScore = c.stageScore;
    g_System.m_nExtraLifeScore = c.step;
    AddClearTotals(m_Scene);
    EXPECT_EQ(g_PauseLoops, c.grants) << c.name;
    EXPECT_EQ(Count(g_Sounds, 15), c.grants) << c.name;
    EXPECT_EQ(g_Progress.m_nLives, c.livesAfter) << c.name;
    EXPECT_TRUE(m_Scene.m_Messages.empty()) << c.name << ": every icon taken down";
  }
}

TEST_F(StageClearTest, CloseRequestStopsTheExtraLivesAndPostsClose) {
  g_System.m_bExtraLives = 1;
  g_System.m_nExtraLifeScore = 100;
  g_Progress.m_nLives = 2;
  g_Progress.m_nStageScore = 500;
  g_CloseAfterPause = true;
  AddClearTotals(m_Scene);
  EXPECT_EQ(g_PauseLoops, 1);
  EXPECT_EQ(g_Progress.m_nLives, 3) << "the life already granted stays";
  EXPECT_EQ(std::count(g_Posted.begin(), g_Posted.end(), static_cast<UINT>(WM_CLOSE)), 0)
      << "posted, not sent: the close message waits in the queue";
  MSG msg;
  bool closePosted = false;
  while (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) closePosted |= msg.message == WM_CLOSE;
  EXPECT_TRUE(closePosted);
}

TEST_F(StageClearTest, ClearStageFindsRanksOnEnabledBoards) {
  g_Progress.m_nLives = kInfiniteLives;
  g_Progress.m_nStageScore = 500;
  g_Progress.m_nTimeLeftTotal = 10;
  Player[0].m_Hp = 3;
  g_RankFile.m_Boards[0].Insert("top", 900);
  for (int i = 0; i < kRankEntryCount; ++i) g_RankFile.m_Boards[3].Insert("hp", 50);  // full of 50s
  g_Stage.m_RankFlags[4] = 0;                                                        // the stage keeps no SP board
  g_System.m_RankGenreSets[PLAY_MODE_STORY].m_Genres[1] = 0;                         // the story ranks no time

  ClearStage(m_Scene);
  const cStageClearState& clear = m_Scene.m_StageClear;
  EXPECT_EQ(Count(g_Sounds, 14), 1);
  EXPECT_EQ(clear.m_Results[0], 500);
  EXPECT_EQ(clear.m_Results[2], 4500);
  EXPECT_EQ(clear.m_Results[3], 3);
  const std::int32_t ranks[] = {1, -1, 0, -1, -1};
  for (int i = 0; i < kRankBoardCount; ++i) EXPECT_EQ(clear.m_NewRanks[i], ranks[i]) << "board " << i;
  EXPECT_EQ(clear.m_bRankingQualifies, 1);
  EXPECT_EQ(clear.m_bRankingEntered, 0);
}

TEST_F(StageClearTest, ClearStageLeavesRankingOut) {
  struct Case {
    const char* name;
    int ranking;
    int editor;
    bool series;
    bool results;
  };
  const Case cases[] = {
      {"the play level keeps no ranking", 0, 0, false, false},
      {"the series goes on", 1, 0, true, false},
      {"started by the editor: results but no ranks", 1, 1, false, true},
  };
  for (const Case& c : cases) {
    SetUp();
    EnterGameFolder();
    g_Progress.m_nLives = kInfiniteLives;
    g_Progress.m_nStageScore = 70;
    g_SceneManager.m_bRanking = c.ranking;
    g_LaunchedByEditor = c.editor;
    if (c.series) {
      g_Progress.SetStageName("data\\stg4\\run-1.stg4", 0, 0, 0);
      m_Scene.m_StageClear.m_nNextStageNo = 2;
      Touch("data/stg4/run-2.stg4_781");
    }
    ClearStage(m_Scene);
    EXPECT_EQ(m_Scene.m_StageClear.m_bRankingQualifies, 0) << c.name;
    EXPECT_EQ(m_Scene.m_StageClear.m_Results[0], c.results ? 70 : 0) << c.name;
    for (std::int32_t rank : m_Scene.m_StageClear.m_NewRanks) EXPECT_EQ(rank, -1) << c.name;
    g_LaunchedByEditor = 0;
    TearDown();
  }
}

TEST_F(StageClearTest, EnterRankingAsksTheNameByModeAndSavesOnce) {
  struct Case {
    int rankMode;
    const char* name;
  };
  for (const Case& c : {Case{0, "new"}, Case{1, "opt"}, Case{2, "new"}, Case{3, "opt"}}) {
    SetUp();
    EnterGameFolder();
    g_OptionData.m_nRankMode = c.rankMode;
    g_OptionData.m_strRankName = "opt";
    g_Progress.m_strPlayerName = "old";
    g_Progress.SetStageName("data\\stg4\\one.stg4", 0, 0, 0);
    g_Progress.m_nLives = kInfiniteLives;
    g_Progress.m_nStageScore = 10;
    ClearStage(m_Scene);
    ASSERT_EQ(m_Scene.m_StageClear.m_bRankingQualifies, 1);

    EnterRanking(m_Scene);
    EnterRanking(m_Scene);  // once only
    EXPECT_EQ(g_RankingLoops, 1) << c.rankMode;
    EXPECT_EQ(g_NameDialogs, c.rankMode % 2 == 0 ? 1 : 0) << c.rankMode;
    EXPECT_EQ(Count(g_Sounds, 16), 1) << c.rankMode;
    EXPECT_EQ(m_Scene.m_StageClear.m_strEnteredName, c.name) << c.rankMode;
    EXPECT_EQ(g_Progress.m_strPlayerName, c.rankMode % 2 == 0 ? "new" : "old") << c.rankMode;

    cRankFile saved;
    ASSERT_TRUE(LoadRanking(saved, PLAY_MODE_STORY, "data\\stg4\\one.", 0, 0, 0)) << c.rankMode;
    EXPECT_EQ(saved.m_Boards[0].m_Entries[0].m_strName, c.name) << c.rankMode;
    EXPECT_EQ(saved.m_Boards[0].m_Entries[0].m_nValue, 10) << c.rankMode;
    EXPECT_EQ(saved.m_Boards[2].m_Entries[0].m_nValue, 4500) << c.rankMode;
    TearDown();
  }
}

// The player closes the window while the name dialog of a ranking entry
// shows, or is closing while the entry waits for the dialog: nobody
// confirmed a name, so nothing is entered. The ranking file on disk (one
// earlier result) stays as it was, byte for byte, and no entry sound or
// ranking board follows.
class StageClearCloseTest : public StageClearTest, public testing::WithParamInterface<eNameDialog> {};

TEST_P(StageClearCloseTest, ACloseAtTheNameDialogEntersNothing) {
  const eNameDialog how = GetParam();
  EnterGameFolder();
  cStageClearHooks hooks = StageClearHooks();
  hooks.m_pCloseRequested = [](const cGameScene& scene) { return scene.CloseRequested(); };
  SetStageClearHooks(hooks);
  g_NameDialog = how;
  g_OptionData.m_nRankMode = 0;
  g_Progress.m_strPlayerName = "old";
  g_Progress.SetStageName("data\\stg4\\one.stg4", 0, 0, 0);
  cRankFile earlier;
  earlier.m_Boards[0].Insert("prv", 5);
  ASSERT_TRUE(SaveRanking(earlier, PLAY_MODE_STORY, g_Progress.m_strStageName, 0, 0, 0));
  const std::filesystem::path file = "user_data/story/one.rkg";
  const std::string before = ReadAll(file);
  ASSERT_FALSE(before.empty());
  g_RankFile = earlier;
  g_Progress.m_nLives = kInfiniteLives;
  g_Progress.m_nStageScore = 10;
  ClearStage(m_Scene);
  ASSERT_EQ(m_Scene.m_StageClear.m_bRankingQualifies, 1);

  EnterRanking(m_Scene);
  MSG quit;
  while (plat::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  EXPECT_EQ(g_NameDialogs, 1) << static_cast<int>(how);
  EXPECT_TRUE(ReadAll(file) == before) << "the ranking file changed; " << static_cast<int>(how);
  EXPECT_EQ(g_RankFile.m_Boards[0].m_Entries[1].m_bUsed, 0) << static_cast<int>(how);
  EXPECT_EQ(Count(g_Sounds, 16), 0) << static_cast<int>(how);
  EXPECT_EQ(g_RankingLoops, 0) << static_cast<int>(how);
}

INSTANTIATE_TEST_SUITE_P(ClosedByThePlayerOrThePlayerClosing, StageClearCloseTest,
                         testing::Values(eNameDialog::kClosedByThePlayer, eNameDialog::kPlayerClosing));

// A test play keeps rankings whatever the system data says of free play: the
// stage start loads the board the clear then ranks against and the entry
// saves back. A full board of twenty (2000 down to 100) takes a score of 1550
// at row 5 and drops its last row; it is never saved back with the new row
// alone.
TEST_F(StageClearTest, ATestPlaySavesTheBoardItLoaded) {
  EnterGameFolder();
  g_TestPlay = 1;
  g_SceneManager.m_nPlayMode = PLAY_MODE_FREE;
  g_SceneManager.m_nTitleChoice = 3;
  g_SceneManager.m_bRanking = 1;  // as the test-play start sets it
  g_System.m_RankGenreSets[PLAY_MODE_FREE].m_bRankingOn = 0;
  g_OptionData.m_nRankMode = 1;
  g_OptionData.m_strRankName = "opt";
  g_Progress.SetStageName("data\\stg4\\one.stg4", 0, 0, 0);
  cRankFile onDisk;
  for (int row = 0; row < kRankEntryCount; ++row) onDisk.m_Boards[0].Insert("old", 2000 - 100 * row);
  ASSERT_TRUE(SaveRanking(onDisk, PLAY_MODE_FREE, g_Progress.m_strStageName, 0, 0, 0));

  m_Scene.ResetCounters();  // the stage start
  g_Progress.m_nLives = kInfiniteLives;
  g_Progress.m_nStageScore = 1550;
  ClearStage(m_Scene);
  EXPECT_EQ(m_Scene.m_StageClear.m_NewRanks[0], 5);
  EnterRanking(m_Scene);

  cRankFile saved;
  ASSERT_TRUE(LoadRanking(saved, PLAY_MODE_FREE, g_Progress.m_strStageName, 0, 0, 0));
  const auto& rows = saved.m_Boards[0].m_Entries;
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRankEntryCount));
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const cRankEntry& e) { return e.m_bUsed != 0; }),
            kRankEntryCount);
  EXPECT_EQ(rows[4].m_nValue, 1600);
  EXPECT_EQ(rows[5].m_strName, "opt");
  EXPECT_EQ(rows[5].m_nValue, 1550);
  EXPECT_EQ(rows[6].m_nValue, 1500);
  EXPECT_EQ(rows[19].m_nValue, 200) << "the last row, 100, went";
}

TEST_F(StageClearTest, NextStagePathOfASeries) {
  EnterGameFolder();
  g_Progress.SetStageName("data\\stg4\\run-1.stg4", 0, 0, 0);
  Touch("data/stg4/run-3.stg4_100");
  Touch("data/stg4/run-3.stg4_781");
  Touch("data/stg4/boss.stg4_500");
  std::string path;
  EXPECT_TRUE(MakeNextStagePath(m_Scene, path, 3));
  EXPECT_EQ(path, "data\\stg4\\run-3.stg4_781");
  EXPECT_FALSE(IsLastOfSeries(m_Scene, 3));
  EXPECT_FALSE(MakeNextStagePath(m_Scene, path, 4));
  EXPECT_EQ(path, "");
  EXPECT_TRUE(IsLastOfSeries(m_Scene, 4));
  EXPECT_FALSE(MakeNextStagePath(m_Scene, path, 0));

  m_Scene.m_StageClear.m_strNextStageName = "data\\stg4\\boss.stg4";
  EXPECT_TRUE(MakeNextStagePath(m_Scene, path, 9));
  EXPECT_EQ(path, "data\\stg4\\boss.stg4_500");

  g_Progress.SetStageName("data\\stg4\\single.stg4", 0, 0, 0);
  EXPECT_FALSE(MakeNextStagePath(m_Scene, path, 3)) << "not a series";
}

TEST_F(StageClearTest, NextStageByTitleChoice) {
  EnterGameFolder();
  g_System.m_nStageCount = 5;

  // Story without a series: the stage's flag, its result, the world map.
  g_SceneManager.m_nTitleChoice = 0;
  g_Progress.SetStageName("data\\stg4\\one.stg4", 0, 0, 0);
  g_Progress.m_nStageNo = 7;
  g_Progress.m_nSeriesNo = 1;
  g_Progress.m_nScore = 400;
  EXPECT_EQ(NextStage(m_Scene), SCENE_WORLD_MAP);
  EXPECT_EQ(g_Progress.m_StageFlags[7], 1);
  EXPECT_EQ(g_Progress.GetStageResult(g_Progress.m_strResultKey), 400);

  // A series whose next file is missing falls back the same way, its shown number restored.
  g_Progress.SetStageName("data\\stg4\\run-1.stg4", 0, 0, 0);
  m_Scene.m_StageClear.m_nNextStageNo = 2;
  EXPECT_EQ(NextStage(m_Scene), SCENE_WORLD_MAP);
  EXPECT_EQ(g_Progress.m_nSeriesNo, 1);

  // Challenge: the entry cleared, the best kept, the next stage number opened, the file saved.
  g_SceneManager.m_nTitleChoice = 2;
  g_Progress.m_bSeries = 0;
  g_Progress.m_StageNumbers.assign(5, cIntPair(0, 100));
  g_Progress.m_nStageNo = 2;
  g_Progress.m_nOpenStages = 2;
  g_Progress.m_nTotal = 1000;
  EXPECT_EQ(NextStage(m_Scene), SCENE_STAGE_SELECT);
  EXPECT_EQ(g_Progress.m_StageNumbers[1].m_nFirst, 1);
  EXPECT_EQ(g_Progress.m_StageNumbers[1].m_nSecond, 400);
  EXPECT_EQ(g_Progress.m_nTotal, 1300);
  EXPECT_EQ(g_Progress.m_nOpenStages, 3);
  EXPECT_TRUE(std::filesystem::exists("user_data/challenge/Challenge.dat"));
  g_Progress.m_nStageNo = 5;
  g_Progress.m_nOpenStages = 5;
  NextStage(m_Scene);
  EXPECT_EQ(g_Progress.m_nOpenStages, 5) << "never past the stage count";

  // A stage file: outside a series (or in a test play) the same stage again, the carried start off.
  g_SceneManager.m_nTitleChoice = 3;
  g_Progress.m_bHeroStartSet = 1;
  EXPECT_EQ(NextStage(m_Scene), SCENE_GAME);
  EXPECT_EQ(g_Progress.m_bHeroStartSet, 0);
  g_Progress.SetStageName("data\\stg4\\run-1.stg4", 0, 0, 0);
  EXPECT_EQ(NextStage(m_Scene), SCENE_TITLE) << "the last of a series ends at the title";
  g_TestPlay = 1;
  EXPECT_EQ(NextStage(m_Scene), SCENE_GAME) << "a test play reloads its own file";

  // A replay plays again from the saved start with its lives.
  g_TestPlay = 0;
  g_SceneManager.m_nTitleChoice = 4;
  g_Progress.m_nSavedLives = 4;
  g_Progress.m_nLives = 1;
  EXPECT_EQ(NextStage(m_Scene), SCENE_GAME);
  EXPECT_EQ(g_Progress.m_nLives, 4);
}

// The window's close comes as a series stage is left: the close has refused
// the worker that would load the next stage (whose file is good). The series
// has not ended, so nothing of it is recorded: no cleared stage, no best
// score, no further stage opened, no challenge file saved.
TEST_F(StageClearTest, ANextSeriesStageWhoseLoadTheCloseEndedRecordsNothing) {
  struct sCase {
    const char* name;
    int titleChoice;
    int scene;
  };
  const sCase cases[] = {
      {"a challenge series", 2, SCENE_STAGE_SELECT},
      {"a story series", 0, SCENE_WORLD_MAP},
  };
  EnterGameFolder();
  cStageData next = HeroOnAFloor();
  ASSERT_TRUE(next.SaveFile("data\\stg4\\run-2.stg4_781"));
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFirstStageOfASeries(c.titleChoice);

    thWorker2.RefuseStarts();
    const int scene = NextStage(m_Scene);
    thWorker2.AllowStarts();

    EXPECT_EQ(scene, c.scene);
    EXPECT_FALSE(std::filesystem::exists("user_data/challenge/Challenge.dat")) << "the challenge file was saved";
    EXPECT_EQ(g_Progress.m_StageNumbers[0].m_nFirst, 0) << "the challenge stage was cleared";
    EXPECT_EQ(g_Progress.m_StageNumbers[0].m_nSecond, 100);
    EXPECT_EQ(g_Progress.m_nOpenStages, 1);
    EXPECT_EQ(g_Progress.m_nTotal, 1000);
    EXPECT_EQ(g_Progress.m_StageFlags[1], 0) << "the story stage was cleared";
    EXPECT_EQ(g_Progress.GetStageResult(g_Progress.m_strResultKey), 0);
    EXPECT_EQ(g_Progress.m_nSeriesNo, 1) << "the shown stage number";
  }
}

// The next series stage has no hero, and the window's close begins while its
// box is up (the close refuses the worker's starts or posts the quit). The
// load failed on its own, so the series ends as with any unloadable next
// stage: a challenge stage is cleared with its best and the challenge file
// saved, a story stage gets its cleared flag and its result, and the shown
// stage number goes back.
TEST_F(StageClearTest, ANextSeriesStageThatFailsBeforeTheCloseEndsTheSeries) {
  struct sCase {
    const char* name;
    int titleChoice;
    bool refuseStarts;
    int scene;
  };
  const sCase cases[] = {
      {"a challenge series, the close refusing the worker's starts", 2, true, SCENE_STAGE_SELECT},
      {"a challenge series, the close posting the quit", 2, false, SCENE_STAGE_SELECT},
      {"a story series, the close refusing the worker's starts", 0, true, SCENE_WORLD_MAP},
      {"a story series, the close posting the quit", 0, false, SCENE_WORLD_MAP},
  };
  EnterGameFolder();
  cStageData next;
  next.m_PlacedCharas.resize(1);
  ASSERT_TRUE(next.SaveFile("data\\stg4\\run-2.stg4_781"));
  const sCase* closing = nullptr;
  int closesAtABox = 0;
  plat::SetMessageBoxSink([&](const std::string&, const std::string&, UINT) {
    if (closing == nullptr) return IDOK;
    ++closesAtABox;
    if (closing->refuseStarts) {
      thWorker2.RefuseStarts();
    } else {
      plat::PostQuitMessage(0);
    }
    return IDOK;
  });
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFirstStageOfASeries(c.titleChoice);

    closing = &c;
    closesAtABox = 0;
    const int scene = NextStage(m_Scene);
    closing = nullptr;
    thWorker2.AllowStarts();
    MSG msg;
    while (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }

    EXPECT_EQ(closesAtABox, 1) << "the close did not begin at the load's box";
    EXPECT_EQ(scene, c.scene);
    EXPECT_EQ(g_Progress.m_nSeriesNo, 1) << "the shown stage number";
    if (c.titleChoice == 2) {
      EXPECT_TRUE(std::filesystem::exists("user_data/challenge/Challenge.dat")) << "the challenge file was not saved";
      EXPECT_EQ(g_Progress.m_StageNumbers[0].m_nFirst, 1) << "the challenge stage was not cleared";
      EXPECT_EQ(g_Progress.m_StageNumbers[0].m_nSecond, 400);
      EXPECT_EQ(g_Progress.m_nTotal, 1300);
      EXPECT_EQ(g_Progress.m_nOpenStages, 2);
    } else {
      EXPECT_EQ(g_Progress.m_StageFlags[1], 1) << "the story stage was not cleared";
      EXPECT_EQ(g_Progress.GetStageResult(g_Progress.m_strResultKey), 400);
    }
  }
  plat::SetMessageBoxSink({});
}

TEST_F(StageClearTest, RankingDisplayStepsTheGenreAndEndsOnDecide) {
  g_System.m_RankGenreSets[PLAY_MODE_STORY].m_Genres = {0, 1, 0, 1, 0};
  g_Progress.m_nRankGenre = 0;
  BeginRankingDisplay();
  EXPECT_EQ(g_Progress.m_nRankGenre, 1);
  EXPECT_FALSE(StepRankingDisplay(8));
  EXPECT_EQ(g_Progress.m_nRankGenre, 3);
  EXPECT_FALSE(StepRankingDisplay(0));
  EXPECT_TRUE(StepRankingDisplay(1));
  EXPECT_EQ(g_Sounds, (std::vector<int>{6, 1}));

  g_System.m_RankGenreSets[PLAY_MODE_STORY].m_Genres = {0, 1, 0, 0, 0};
  EXPECT_FALSE(StepRankingDisplay(8));
  EXPECT_EQ(g_Progress.m_nRankGenre, 3) << "one genre: nothing to switch to";
}

}  // namespace
