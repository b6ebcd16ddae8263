// The map menu, the stage select and the options: saving into slots and the
// auto-save switch, the stage list and its stage files, and editing options.

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "core/Thread.h"
#include "data/OptionData.h"
#include "data/Progress.h"
#include "data/StorySlots.h"
#include "scene/MapMenuScene.h"
#include "scene/OptionScene.h"
#include "scene/StageSelectScene.h"
#include "sound/BgmManager.h"

namespace scenetest {
namespace {

// ---- map menu ------------------------------------------------------------------

class MapMenuSceneTest : public cSceneFixture {
 protected:
  // Starts on the DirectDraw road, makes the map menu the current scene and runs up to 40 frames
  // until it reaches step 1. The ASSERT ends the test early when the menu never opens.
  void SetUp() override {
    cSceneFixture::SetUp();
    Start(false);
    g_SceneManager.m_nCurScene = SCENE_MAP_MENU;
    ASSERT_TRUE(RunToStep(1));
  }
  cMapMenuScene* Menu() { return static_cast<cMapMenuScene*>(g_SceneManager.Scene(SCENE_MAP_MENU)); }
  // Assumes the cursor starts on row 0 and that each entry constant equals its row. Each Press is
  // one frame held and one frame with every key up, so every down counts once.
  void ChooseEntry(int row) {
    for (int i = 0; i < row; ++i) Press(kDown);
    Tap(kDecide);
  }
};

// With no slot chosen the list opens on row 0 at the top. Two downs pick slot 2, whose file is
// Story03.dat: file numbers are the slot index plus one, as with slot 7 and Story08.dat below.
TEST_F(MapMenuSceneTest, SaveWithoutASlotStartsOnTheFirstSlotAndWritesTheChosenOne) {
  ChooseEntry(MAP_MENU_SAVE);
  ASSERT_EQ(Menu()->m_nStep, 2);
  Frame();
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 0);
  EXPECT_EQ(Menu()->m_nSlotTop, 0);
  Press(kDown);
  Press(kDown);
  Tap(kDecide);  // the prompt opens on "やっぱりやめる"
  ASSERT_EQ(Menu()->m_nSubStep, 2);
  // Deciding on the default cancel choice writes nothing. The next decide reopens the prompt on
  // the same row, and up moves to the confirming choice.
  Tap(kDecide);
  EXPECT_FALSE(Exists("user_data/story/Story03.dat"));
  Tap(kDecide);
  Press(kUp);
  Tap(kDecide);
  EXPECT_TRUE(Exists("user_data/story/Story03.dat"));
  EXPECT_EQ(g_Progress.m_nStorySlot, 2);
  EXPECT_EQ(g_StorySlots[2].m_bUsed, 1);
  EXPECT_EQ(Menu()->m_nSubStep, 1);  // back on the slot list
  Tap(kCancel);
  EXPECT_EQ(Menu()->m_nStep, 1);
}

// A slot that fits is scrolled to the top of the list. Slot 95 cannot be, because the list shows
// ten rows, so the top stops at kStorySlotCount - 10 while the cursor still lands on row 95.
TEST_F(MapMenuSceneTest, SaveOpensOnTheLastSlotScrolledToTheTop) {
  g_Progress.m_nStorySlot = 40;
  ChooseEntry(MAP_MENU_SAVE);
  Frame();
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 40);
  EXPECT_EQ(Menu()->m_nSlotTop, 40);
  g_MenuCursor.Reset();
  g_Progress.m_nStorySlot = 95;
  Tap(kCancel);
  ChooseEntry(MAP_MENU_SAVE);
  Frame();
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 95);
  EXPECT_EQ(Menu()->m_nSlotTop, kStorySlotCount - 10);  // as far as the list allows
}

// With no slot chosen, auto-save shows only a notice and stays off. With slot 7 chosen, the on/off
// choice opens on row 1 (off), up picks on, and switching on writes the slot's file at once.
TEST_F(MapMenuSceneTest, AutoSaveNeedsASlotFirst) {
  ChooseEntry(MAP_MENU_AUTO_SAVE);
  Frame();
  EXPECT_EQ(Menu()->m_nSubStep, 2);  // the notice
  Tap(kDecide);
  EXPECT_EQ(Menu()->m_nStep, 1);
  EXPECT_EQ(g_Progress.m_bAutoSave, 0);

  g_Progress.m_nStorySlot = 7;
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, MAP_MENU_AUTO_SAVE);  // the menu row came back
  Tap(kDecide);
  Frame();
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 1);  // off
  Press(kUp);
  Tap(kDecide);
  EXPECT_EQ(g_Progress.m_bAutoSave, 1);
  EXPECT_TRUE(Exists("user_data/story/Story08.dat"));
}

// The return-to-title prompt opens on row 1, the refusing choice, so deciding there only returns
// to the menu. A cancel in the menu goes to the world map, and after the switch the menu's step is
// -1.
TEST_F(MapMenuSceneTest, ReturnToTitleStartsOnCancelAndCancelInTheMenuGoesBackToTheMap) {
  ChooseEntry(MAP_MENU_TITLE);
  Frame();
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 1);
  Tap(kDecide);
  EXPECT_EQ(Menu()->m_nStep, 1);
  Tap(kCancel);
  EXPECT_EQ(g_SceneManager.m_nNextScene, SCENE_WORLD_MAP);
  ASSERT_TRUE(RunToScene(SCENE_WORLD_MAP));
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_MAP_MENU);
  EXPECT_EQ(Menu()->m_nStep, -1);
}

// ---- stage select -------------------------------------------------------------

TEST(StageSelectNameTest, NumbersTakeTwoDigitsOrMore) {
  // Stage 7 is padded to two digits, while 100 keeps all three; both get the "-1" suffix.
  EXPECT_EQ(MakeStageSelectFileName(7), "data\\stg4\\c07-1.stg4");
  EXPECT_EQ(MakeStageSelectFileName(100), "data\\stg4\\c100-1.stg4");
}

class StageSelectSceneTest : public cSceneFixture {
 protected:
  // Uses the Direct3D road in challenge mode. It does not run to step 1, so each test can set the
  // system record before the list is built.
  void SetUp() override {
    cSceneFixture::SetUp();
    Start(true);
    g_SceneManager.m_nCurScene = SCENE_STAGE_SELECT;
    g_SceneManager.m_nPlayMode = PLAY_MODE_CHALLENGE;
  }
  cStageSelectScene* Select() { return static_cast<cStageSelectScene*>(g_SceneManager.Scene(SCENE_STAGE_SELECT)); }
};

// With one open stage, neither down nor right leaves row 0.
TEST_F(StageSelectSceneTest, OneOpenStageKeepsTheCursor) {
  g_System.m_bAllStages = 0;
  ASSERT_TRUE(RunToStep(1));
  EXPECT_EQ(Select()->m_nRows, 1);
  Press(kDown);
  Press(kRight);
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 0);
}

// Ten downs from row 0 reach row 10 with the top at 1, so ten rows show. Right pages by nine: row
// 10 becomes 19 and the top moves from 1 to 10. The stage name holds the 1-based number 20 of row
// 19.
TEST_F(StageSelectSceneTest, FortyStagesScrollByOneAndPageByNine) {
  g_System.m_bAllStages = 1;
  g_System.m_nStageCount = 40;
  ASSERT_TRUE(RunToStep(1));
  for (int i = 0; i < 10; ++i) Press(kDown);
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 10);
  EXPECT_EQ(Select()->m_nTop, 1);
  Press(kRight);
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 19);
  EXPECT_EQ(Select()->m_nTop, 10);
  EXPECT_EQ(g_Progress.m_strStageName, "data\\stg4\\c20.");
}

// With the default record the first stage has no file, so the box names c01-1.stg4 and the list
// stays at step 1.
TEST_F(StageSelectSceneTest, AMissingStageFileIsRefusedAndTheListStays) {
  ASSERT_TRUE(RunToStep(1));
  Tap(kDecide);
  EXPECT_EQ(Select()->m_nStep, 1);
  ASSERT_FALSE(m_Boxes.empty());
  EXPECT_NE(m_Boxes.back().text.find("c01-1.stg4"), std::string::npos);
}

// The decide key on a stage whose load fails: the refused sound and the box,
// and the list stays. When the load was ended by the window's close (its
// worker refused to start) the stage is fine: nothing is shown or played
// while the close waits for this frame, and the list stays too.
TEST_F(StageSelectSceneTest, AStageThatDoesNotLoadIsRefusedUnlessTheCloseEndedItsLoad) {
  // boxes and sounds are what the decide must produce: the count of message boxes and the sound
  // slots asked, in order.
  struct sCase {
    const char* name;
    bool stageFile;
    bool startsRefused;
    std::size_t boxes;
    std::vector<int> sounds;
  };
  const sCase cases[] = {
      {"no stage file", false, false, 1, {MENU_SOUND_REFUSED}},
      {"a good stage file, the worker's starts refused by the close", true, true, 0, {}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no stage file and writes one only when it needs one, so a case never
    // sees a file from the case before it.
    std::filesystem::remove(m_Dir / "data/stg4/c01-1.stg4_781");
    if (c.stageFile) WriteFile("data/stg4/c01-1.stg4_781", StageWithAHero().MakeFileBytes());
    // Deleting the scenes makes the stage select start afresh for each case and rebuild its list.
    g_SceneManager.DeleteScenes();
    g_SceneManager.m_nCurScene = SCENE_STAGE_SELECT;
    ASSERT_TRUE(RunToStep(1));
    // Drops any boxes from the run up to the list, so only the decide's boxes are counted. The
    // recorder is also made after the run up.
    m_Boxes.clear();
    cMainWindowRecorder window;
    if (c.startsRefused) thWorker2.RefuseStarts();
    Tap(kDecide);
    // Starts are allowed again right after the decide, so the next case and the teardown can start
    // the worker.
    thWorker2.AllowStarts();

    EXPECT_EQ(m_Boxes.size(), c.boxes);
    EXPECT_EQ(SoundsAsked(window), c.sounds);
    EXPECT_FALSE(ClosePosted(window));
    EXPECT_EQ(Select()->m_nStep, 1) << "the list stays";
    EXPECT_NE(g_SceneManager.m_nNextScene, SCENE_GAME);
  }
}

TEST_F(StageSelectSceneTest, CancelReturnsToTheTitleAndTheCursorIsKeptForTheNextVisit) {
  g_System.m_bAllStages = 1;
  // Index 0 holds the cursor row and index 1 holds the list top; both are restored when the list
  // opens.
  g_SceneManager.m_nStageCursor[0] = 14;
  g_SceneManager.m_nStageCursor[1] = 8;
  ASSERT_TRUE(RunToStep(1));
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, 14);
  EXPECT_EQ(Select()->m_nTop, 8);
  Tap(kCancel);
  ASSERT_TRUE(RunToScene(SCENE_TITLE));
  EXPECT_EQ(g_SceneManager.m_nPrevScene, SCENE_STAGE_SELECT);
}

// ---- options ----------------------------------------------------------------------

struct sStepCase {
  // keys are direction bits; want is the value expected from value stepped within low..high.
  int value;
  std::uint16_t keys;
  int low, high, want;
};

class OptionStepTable : public ::testing::TestWithParam<sStepCase> {};

TEST_P(OptionStepTable, UpAddsDownSubtractsAndTheValueWraps) {
  const sStepCase& c = GetParam();
  EXPECT_EQ(StepOptionValue(c.value, c.keys, c.low, c.high), c.want);
}

// 23 up with top 23 wraps to 0, and 0 down wraps to 23. Up and down together cancel out, left
// moves nothing, and 3 down gives 2.
INSTANTIATE_TEST_SUITE_P(Table, OptionStepTable,
                         ::testing::Values(sStepCase{23, kUp, 0, 23, 0}, sStepCase{0, kDown, 0, 23, 23},
                                           sStepCase{10, kUp, 0, 10, 0}, sStepCase{5, kUp | kDown, 0, 10, 5},
                                           sStepCase{0, kUp | kDown, 0, 0, 0}, sStepCase{1, kLeft, 0, 1, 1},
                                           sStepCase{3, kDown, 0, 3, 2}));

// Indexing highs by option assumes OPTION_COLOUR_SET is 0 and that the four options through
// OPTION_RANK_MODE are consecutive.
TEST(OptionRangeTest, OnlyTheFourValueOptionsHaveARange) {
  int32_t* value = nullptr;
  int32_t low = -1, high = -1;
  const int highs[] = {23, 1, 10, 3};
  for (int option = OPTION_COLOUR_SET; option <= OPTION_RANK_MODE; ++option) {
    ASSERT_TRUE(OptionValueRange(option, value, low, high)) << option;
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, highs[option]);
  }
  EXPECT_FALSE(OptionValueRange(OPTION_RANK_NAME, value, low, high));
  EXPECT_FALSE(OptionValueRange(OPTION_BACK, value, low, high));
  EXPECT_FALSE(OptionValueRange(9, value, low, high));
}

class OptionSceneTest : public cSceneFixture {
 protected:
  void SetUp() override {
    cSceneFixture::SetUp();
    Start(false);
    g_SceneManager.m_nCurScene = SCENE_OPTION;
    ASSERT_TRUE(RunToStep(1));
  }
  cOptionScene* Options() { return static_cast<cOptionScene*>(g_SceneManager.Scene(SCENE_OPTION)); }
  void Edit(int row) {
    for (int i = 0; i < row; ++i) Press(kDown);
    Tap(kDecide);
  }
};

// The volume's top is 10, so up from 10 wraps to 0 and then reaches 1. Cancel puts back the 10
// held when editing began, and the cursor stays on the volume row.
TEST_F(OptionSceneTest, VolumeWrapsAndCancelRestoresTheOldLevel) {
  g_OptionData.m_nSeVolume = 10;
  Edit(OPTION_SE_VOLUME);
  ASSERT_EQ(Options()->m_nSubStep, 2);
  Press(kUp);
  EXPECT_EQ(g_OptionData.m_nSeVolume, 0);
  Press(kUp);
  EXPECT_EQ(g_OptionData.m_nSeVolume, 1);
  Tap(kCancel);
  EXPECT_EQ(g_OptionData.m_nSeVolume, 10);
  EXPECT_EQ(Options()->m_nSubStep, 1);
  EXPECT_EQ(g_MenuCursor.m_pCurrent->m_Row, OPTION_SE_VOLUME);  // the row stays
}

// Down from the default 0 wraps to the top value 3. Leaving for the title writes Option.dat, which
// is read back with the backslash path.
TEST_F(OptionSceneTest, DecideKeepsTheNewValueAndLeavingSavesTheOptions) {
  Edit(OPTION_RANK_MODE);
  Press(kDown);
  Tap(kDecide);
  EXPECT_EQ(g_OptionData.m_nRankMode, 3);
  Tap(kCancel);
  ASSERT_TRUE(RunToScene(SCENE_TITLE));
  ASSERT_TRUE(Exists("user_data/Option.dat"));
  cOptionData saved;
  ASSERT_TRUE(saved.Load("user_data\\Option.dat"));
  EXPECT_EQ(saved.m_nRankMode, 3);
}

TEST_F(OptionSceneTest, TheBackEntryAlsoSaves) {
  // The colour set is set directly, not by editing, so only the back entry's save can carry the 9
  // into the file.
  g_OptionData.m_nColourSet = 9;
  Edit(OPTION_BACK);
  ASSERT_TRUE(RunToScene(SCENE_TITLE));
  cOptionData saved;
  ASSERT_TRUE(saved.Load("user_data\\Option.dat"));
  EXPECT_EQ(saved.m_nColourSet, 9);
}

TEST_F(OptionSceneTest, MusicSwitchedOffMakesTheNextSceneAskForItsTuneAgain) {
  // The main thread serves the switch with the music manager it owns.
  cMainWindowRecorder window;
  // Answers 1 only for the music switch message, and only when SwitchMusic succeeds; every other
  // message gets 0.
  window.SetHandler([](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    return message == WM_APP_MUSIC_SWITCH && SwitchMusic(g_BgmManager, wParam != 0) ? 1 : 0;
  });
  g_SceneManager.m_nSceneBgm = 3;
  Edit(OPTION_MUSIC);
  // Music ranges over 0..1, so up from on wraps to off.
  Press(kUp);
  Tap(kDecide);
  EXPECT_EQ(g_OptionData.m_bMusic, 0);
  Tap(kCancel);
  ASSERT_TRUE(RunToScene(SCENE_TITLE));
  // The manager was off already (no music in tests): nothing changed.
  EXPECT_EQ(g_SceneManager.m_nSceneBgm, 3);
  // Exactly one switch message is sent, and its wParam 0 asks for off.
  const auto asked = window.MessagesOf(WM_APP_MUSIC_SWITCH);
  ASSERT_EQ(asked.size(), 1u) << "the fade-out asks the main thread for the switch";
  EXPECT_EQ(asked[0].wParam, 0u);
  EXPECT_EQ(g_BgmManager.m_bEnabled, 0);
  // With music back on and the handler serving the switch, the remembered tune is cleared to 0, so
  // the next scene asks for its tune again, and the manager is enabled.
  g_OptionData.m_bMusic = 1;
  UpdateTitleBgm();
  EXPECT_EQ(g_SceneManager.m_nSceneBgm, 0);
  EXPECT_NE(g_BgmManager.m_bEnabled, 0);
}

// A player that no longer serves requests (closing) changes nothing.
TEST_F(OptionSceneTest, AMusicSwitchNobodyServesKeepsTheRememberedTune) {
  // This recorder has no handler, so the switch is not served. The remembered tune 3 is kept and
  // the manager stays off.
  cMainWindowRecorder window;  // answers 0, as a closing main window does
  g_SceneManager.m_nSceneBgm = 3;
  g_OptionData.m_bMusic = 1;
  UpdateTitleBgm();
  EXPECT_EQ(g_SceneManager.m_nSceneBgm, 3);
  EXPECT_EQ(g_BgmManager.m_bEnabled, 0) << "the scene never starts the manager itself";
}

}  // namespace
}  // namespace scenetest
