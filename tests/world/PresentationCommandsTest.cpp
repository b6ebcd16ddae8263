// The presentation, game-wait, message, vanish, item and picture commands
// against a game scene that counts its modal waits: from their parameters to
// what the scene and its characters show.

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>


#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "WorldTestSupport.h"
#include "data/Command.h"
#include "data/Database.h"
#include "data/FlowTestSupport.h"
#include "data/Palette.h"
#include "data/Picture.h"
#include "data/Progress.h"
#include "data/RecordTestSupport.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "flow/FlowCommands.h"
#include "graphics/DrawContext.h"
#include "graphics/DrawLayerTestSupport.h"
#include "graphics/Font.h"
#include "graphics/Palette.h"
#include "graphics/Surface.h"
#include "platform/BmpDecoder.h"
#include "platform/FileBytes.h"
#include "platform/PathResolver.h"
#include "support/FlowBuilder.h"
#include "support/ManyFiles.h"
#include "support/SystemCallFilter.h"
#include "support/WorldFakes.h"
#include "world/Chara.h"
#include "world/Contact.h"
#include "world/Hero.h"
#include "core/SafeAccess.h"
#include "world/Item.h"
#include "world/MapGrid.h"
#include "world/Message.h"
#include "world/StageGraphics.h"

namespace {

// The lines of `text` that hold `word`.
int LinesWith(const std::string& text, const std::string& word) {
  std::istringstream lines(text);
  int found = 0;
  for (std::string line; std::getline(lines, line);) found += line.find(word) != std::string::npos ? 1 : 0;
  return found;
}

// What showing a picture of `pixels` pixels from a file of `fileBytes`
// bytes is priced: the look for the file and the surface, the file read,
// the pixels decoded, and the memory given anew for all the load keeps.
int64_t PicturePrice(std::size_t fileBytes, int64_t pixels) {
  const int64_t kept = static_cast<int64_t>(fileBytes) + pixels * kPictureBytesPerPixel;
  const int64_t small = std::min<int64_t>(static_cast<int64_t>(fileBytes), kLargePictureFileBytes);
  // The price stamps the file and reads its headers, each a check of its
  // whole path ("bmp", the name), and the showing does the same again.
  const int64_t checks = 2 * (2 * 2 * kCheckedComponentCharge);
  return kPictureBaseCharge + checks + small / kPictureFileBytesPerCharge +
         (static_cast<int64_t>(fileBytes) - small) / kLargePictureFileBytesPerCharge + pixels / kPicturePixelsPerCharge +
         kept / kFreshBytesPerCharge;
}

// A scene whose modal loop only counts and records the wait it was given.
class cWaitRecordingScene : public cGameScene {
 public:
  int PauseLoop() override {
    ++m_nWaits;
    m_LastWait = m_GameWait;
    m_nMessagesDuringWait = static_cast<int>(m_Messages.size());
    return 1;
  }
  // The hero's light is still taken for its darkness: a sight store costs
  // here what it costs in a game.
  void PrepareLightSurfaces() override {
    ++m_nLightsTaken;
    cGameScene::PrepareLightSurfaces();
  }
  int m_nWaits = 0;
  cGameWait m_LastWait;
  int m_nMessagesDuringWait = 0;
  int m_nLightsTaken = 0;
};

class PresentationCommandsTest : public worldtest::cWorldFixture {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    g_GameScene = &m_Counting;
  }
  void TearDown() override {
    m_Counting.m_Messages.clear();
    cWorldFixture::TearDown();
  }
  static cCommand Command(std::initializer_list<int> params, const char* text = "") {
    cCommand command;
    command.m_Params.assign(params.begin(), params.end());
    command.m_strText = text;
    return command;
  }
  // Message parameters: position 0, display `display`, time `tenths`, stop
  // the game `stop`, replace `replace` with ID `id`, remove only `remove`.
  static cCommand MessageCommand(int display, int tenths, int stop, int replace = 0, int id = 0, int remove = 0,
                                 const char* text = "hello") {
    return Command({0, 0, 0, 0, 0, 0, display, tenths, stop, 0, 0, 0, replace, id, 0, remove, 0, 0}, text);
  }

  // Item-list commands: code to run, and getting item `index` of the common
  // (0) or stage (1) palette.
  static cCommand ItemCode(const char* text) {
    cCommand command;
    command.m_nSet = 1;
    command.m_nType = FLOW_CMD_CODE - kItemToFlowCmdOffset;
    command.m_strText = text;
    return command;
  }
  static cCommand ItemGet(int palette, int index) {
    cCommand command;
    command.m_nSet = 1;
    command.m_nType = FLOW_CMD_ITEM_GET - kItemToFlowCmdOffset;
    command.m_Params = {palette, index};
    return command;
  }

  cWaitRecordingScene m_Counting;
  cChara m_Chara;
};

TEST_F(PresentationCommandsTest, GameWaitRunsOneTimedWaitAndLeavesNoMessage) {
  cCommand wait = Command({20});
  CmdGameWait(m_Chara, wait);
  EXPECT_EQ(m_Counting.m_nWaits, 1);
  EXPECT_EQ(m_Counting.m_LastWait.m_Frames, 120);
  EXPECT_EQ(m_Counting.m_nMessagesDuringWait, 1);
  EXPECT_TRUE(m_Counting.m_Messages.empty());
}

// The wait of the game-wait command and of a timed message is six frames a
// tenth, saturated: the longest wait never wraps into one that ends at once,
// and a time below 0 stays below 0.
TEST_F(PresentationCommandsTest, LongestWaitsSaturate) {
  struct sCase {
    const char* what;
    cCommand command;
    bool message;
    int frames;
  };
  const sCase cases[] = {
      {"game wait of 2 s", Command({20}), false, 120},
      {"game wait of INT_MAX", Command({INT_MAX}), false, INT_MAX},
      {"game wait of INT_MIN", Command({INT_MIN}), false, INT_MIN},
      {"timed message of 0.5 s", MessageCommand(2, 5, 1), true, 30},
      {"timed message of INT_MAX", MessageCommand(2, INT_MAX, 1), true, INT_MAX},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_Counting.m_nWaits = 0;
    cCommand command = c.command;
    if (c.message)
      CmdMessageWait(m_Chara, command, 1);
    else
      CmdGameWait(m_Chara, command);
    EXPECT_EQ(m_Counting.m_nWaits, 1);
    EXPECT_EQ(m_Counting.m_LastWait.m_Frames, c.frames);
    m_Counting.m_Messages.clear();
  }
}

TEST_F(PresentationCommandsTest, GameWaitTakesAwayOnlyItsOwnMessage) {
  // A message shown while the wait ran stays when the wait's own one has
  // already gone.
  class cAddingScene : public cWaitRecordingScene {
   public:
    int PauseLoop() override {
      m_Messages.clear();
      cMessageSetup other;
      other.noSurface = 1;
      other.text = "other";
      m_Messages.push_back(std::make_shared<cMessage>(other));
      return 1;
    }
  } scene;
  g_GameScene = &scene;
  cCommand wait = Command({1});
  CmdGameWait(m_Chara, wait);
  ASSERT_EQ(scene.m_Messages.size(), 1u);
  EXPECT_EQ(scene.m_Messages.front()->m_Text, "other");
  g_GameScene = &m_Counting;
}

TEST_F(PresentationCommandsTest, MessageWaitsByItsDisplayMode) {
  struct {
    int display, stop, waits, waitForKey, frames;
    size_t left;
  } cases[] = {
      {0, 1, 1, 1, 0, 0},   // until the key: a key wait, then the message goes
      {2, 1, 1, 0, 30, 0},  // timed: a wait of its frames
      {1, 1, 0, 0, 0, 1},   // until the stage ends: no wait at all, it stays
      {0, 0, 0, 0, 0, 1},   // not stopping the game: shown, no wait
  };
  for (const auto& c : cases) {
    m_Counting.m_nWaits = 0;
    m_Counting.m_Messages.clear();
    cCommand message = MessageCommand(c.display, 5, c.stop);
    CmdMessage(m_Chara, message);
    EXPECT_EQ(m_Counting.m_nWaits, c.waits) << "display " << c.display << " stop " << c.stop;
    if (c.waits != 0) {
      EXPECT_EQ(m_Counting.m_LastWait.m_WaitForKey, c.waitForKey);
      EXPECT_EQ(m_Counting.m_LastWait.m_Frames, c.frames);
    }
    EXPECT_EQ(m_Counting.m_Messages.size(), c.left) << "display " << c.display;
  }
}

// A chain of messages that stop the game until a key sounds the message
// sound (system sound 11) once, for its first message.
TEST_F(PresentationCommandsTest, AMessageChainSoundsOnceForItsFirstMessage) {
  cSoundLog log;
  for (int inChain : {0, 1, 1}) {
    cCommand message = MessageCommand(0, 0, 1);
    CmdMessageWait(m_Chara, message, inChain);
  }
  EXPECT_EQ(log.Sounds(), std::vector<int>{11});
  EXPECT_EQ(m_Counting.m_nWaits, 3);
}

TEST_F(PresentationCommandsTest, MessageReplacedAndRemovedById) {
  cCommand first = MessageCommand(1, 0, 0, 1, 7, 0, "first");
  CmdMessage(m_Chara, first);
  cCommand other = MessageCommand(1, 0, 0, 1, 8, 0, "other");
  CmdMessage(m_Chara, other);
  cCommand second = MessageCommand(1, 0, 0, 1, 7, 0, "second text");
  CmdMessage(m_Chara, second);
  ASSERT_EQ(m_Counting.m_Messages.size(), 2u);
  EXPECT_EQ(m_Counting.m_Messages.front()->m_Text, "second text");  // in the first one's place
  cCommand remove = MessageCommand(1, 0, 0, 1, 7, 1);
  CmdMessage(m_Chara, remove);
  ASSERT_EQ(m_Counting.m_Messages.size(), 1u);
  EXPECT_EQ(m_Counting.m_Messages.front()->m_Text, "other");
  m_Counting.m_bMessageLock = 1;
  CmdMessage(m_Chara, first);
  EXPECT_EQ(m_Counting.m_Messages.size(), 1u);
}

TEST_F(PresentationCommandsTest, VanishingDescendantsTakesTheWholeChainButNotItself) {
  cChara chain[4];
  for (int i = 0; i < 4; ++i) chain[i].m_Active = 1;
  for (int i = 0; i < 3; ++i) chain[i].m_CharaLinks.push_back(cCharaLink{&chain[i + 1], kLinkChild});
  cCommand vanish = Command({2, 0, 1});
  CmdVanish(chain[0], vanish);
  EXPECT_EQ(chain[0].m_bVanished, 0);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(chain[i].m_bVanished, 1) << i;
  EXPECT_EQ(m_Counting.m_bHpCheck, 1);
}

TEST_F(PresentationCommandsTest, VanishingALoopOfLinksStopsBelowItsDepth) {
  cChara a, b;
  a.m_Active = b.m_Active = 1;
  a.m_CharaLinks.push_back(cCharaLink{&b, kLinkChild});
  b.m_CharaLinks.push_back(cCharaLink{&a, kLinkChild});
  cCommand vanish = Command({2, 0, 1});
  CmdVanish(a, vanish);
  EXPECT_EQ(b.m_bVanished, 1);
}

TEST_F(PresentationCommandsTest, BackgroundCommandShowsHidesAndToggles) {
  g_Stage.m_BgLayers.resize(8);
  struct {
    int number, mode, shownBefore, shownAfter;
  } cases[] = {{1, 0, 0, 1}, {1, 1, 1, 0}, {2, 2, 0, 1}, {2, 2, 1, 0}, {0, 0, 0, 0}, {9, 0, 0, 0}};
  for (const auto& c : cases) {
    const int layer = c.number >= 1 && c.number <= 8 ? c.number - 1 : 0;
    g_Stage.m_BgLayers[layer].m_bShown = c.shownBefore;
    cCommand command = Command({c.number, c.mode});
    CmdChangeBackground(m_Chara, command);
    EXPECT_EQ(g_Stage.m_BgLayers[layer].m_bShown, c.shownAfter) << c.number << " " << c.mode;
  }
}

TEST_F(PresentationCommandsTest, StatusOperationTwoTurnsTheAutoScrollOfTheSystem) {
  cCommand on = Command({5, 0, 1});
  CmdStatusOperation2(m_Chara, on);
  EXPECT_EQ(g_Stage.m_AutoScrollX, 1);
  cCommand flying = Command({0, 3, 1});
  CmdStatusOperation2(m_Chara, flying);  // characters do not fly by it
  EXPECT_EQ(m_Chara.m_Flying, 0);
  cCommand vanish = Command({0, 0, 0});
  CmdStatusOperation2(m_Chara, vanish);
  EXPECT_EQ(m_Chara.m_bVanished, 1);
  EXPECT_EQ(m_Counting.m_bHpCheck, 0);  // the running character itself
}

// The next number counts on from the shown stage number (the number in the
// series), never from the world map's flag number.
TEST_F(PresentationCommandsTest, StageClearChoosesTheNextStage) {
  g_Progress.m_nStageNo = 12;
  g_Progress.m_nSeriesNo = 3;
  struct {
    int choice, number;
    const char* text;
    int nextNo;
    const char* nextName;
  } cases[] = {
      {0, 0, "", 4, ""}, {1, 7, "", 7, ""}, {2, 0, "forest.stg4", 3, "forest."}, {2, 0, "", 3, ""}, {3, 0, "", 0, ""},
  };
  for (const auto& c : cases) {
    cCommand command = Command({c.choice, c.number, 0, 0, 0, 0, 0, 0, 0}, c.text);
    EXPECT_EQ(CmdStageClear(m_Chara, command), 1);
    EXPECT_EQ(m_Counting.m_StageClear.m_nNextStageNo, c.nextNo) << c.choice;
    EXPECT_EQ(m_Counting.m_StageClear.m_strNextStageName, c.nextName) << c.choice;
    if (c.choice == 2 && c.text[0] != 0) {
      EXPECT_EQ(command.m_strText, "forest.");
    }
  }
}

// The following stage of the last number a series can hold is that number
// again, never a negative one.
TEST_F(PresentationCommandsTest, StageClearCountsOnFromAnyShownStageNumber) {
  const struct {
    int32_t shown, nextNo;
  } cases[] = {{1, 2}, {3, 4}, {INT32_MAX - 1, INT32_MAX}, {INT32_MAX, INT32_MAX}};
  for (const auto& c : cases) {
    g_Progress.m_nSeriesNo = c.shown;
    cCommand command = Command({0, 0, 0, 0, 0, 0, 0, 0, 0});
    CmdStageClear(m_Chara, command);
    EXPECT_EQ(m_Counting.m_StageClear.m_nNextStageNo, c.nextNo) << c.shown;
  }
}

TEST_F(PresentationCommandsTest, StageClearKeepsTheMapPositionOnTheMap) {
  g_WorldMap.m_nWidth = 10;
  g_WorldMap.m_nHeight = 8;
  struct {
    int x, y, wantX, wantY;
  } cases[] = {{3, 4, 3, 4}, {12, 8, 9, 7}, {-2, -1, 0, 0}};
  for (const auto& c : cases) {
    cCommand command = Command({3, 0, 1, c.x, c.y, 1, 5, 6, 1});
    CmdStageClear(m_Chara, command);
    EXPECT_EQ(g_Progress.m_nMapX, c.wantX);
    EXPECT_EQ(g_Progress.m_nMapY, c.wantY);
  }
  EXPECT_EQ(g_Progress.m_bHeroStartSet, 1);
  EXPECT_EQ(g_Progress.m_nHeroStartX, 5);
  EXPECT_EQ(g_Progress.m_nHeroStartFacing, 1);
  g_WorldMap = cWorldMap();
}

// The music command is the scene's music request: the loop flag is stored
// before the main window is asked for Bgm entry n (0 stops the music).
TEST_F(PresentationCommandsTest, MusicGoesThroughTheScenesMusicRequest) {
  cSoundLog log;
  struct {
    int tune, loop;
  } cases[] = {{3, 1}, {2, 0}, {0, 0}};
  for (const auto& c : cases) {
    log.Clear();
    g_Progress.m_bBgmLoop = 1 - c.loop;
    cCommand music = Command({c.tune, c.loop});
    CmdPlayBgm(m_Chara, music);
    EXPECT_EQ(log.Music(), (std::vector<std::pair<int, int>>{{4, c.tune}})) << c.tune;
    EXPECT_EQ(g_Progress.m_bBgmLoop, c.loop) << c.tune;
  }
}

// ---- message parameters ------------------------------------------------------------

// A message command of 18 parameters, all 0 but `values` (index, value).
cCommand MessageWith(std::initializer_list<std::pair<int, int>> values, const char* text = "hello") {
  cCommand command;
  command.m_nType = FLOW_CMD_MESSAGE;
  command.m_Params.assign(18, 0);
  for (const auto& [index, value] : values) command.m_Params[index] = value;
  command.m_strText = text;
  return command;
}

TEST_F(PresentationCommandsTest, MessageParametersBecomeTheMessagesValues) {
  m_Chara.m_Key = 5;
  Player.emplace_back().m_Key = 9;
  g_Progress.m_CommonVars[5] = 42;
  struct cCase {
    const char* name;
    cCommand command;
    std::function<void(const cMessage&)> check;
  };
  const cCase cases[] = {
      {"above itself, moved and kept on the screen", MessageWith({{0, 1}, {3, 5}, {4, -6}, {5, 1}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_PosMode, 1);
         EXPECT_EQ(m.m_FollowKey, 5);
         EXPECT_EQ(m.m_OffX, 5);
         EXPECT_EQ(m.m_OffY, -6);
         EXPECT_EQ(m.m_KeepOnScreen, 1);
       }},
      {"below the hero", MessageWith({{0, 5}}), [](const cMessage& m) { EXPECT_EQ(m.m_FollowKey, 9); }},
      {"on screen cells in a window box", MessageWith({{0, 7}, {1, 3}, {2, 4}, {9, 1}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_CellX, 3);
         EXPECT_EQ(m.m_CellY, 4);
         EXPECT_EQ(m.m_BoxStyle, 1);
         EXPECT_EQ(m.m_FixedPos, 0);
       }},
      {"at the screen centre, fixed", MessageWith({{0, 0}, {10, 1}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_FixedPos, 1);
         EXPECT_EQ(m.m_BoxStyle, 0);
       }},
      {"with its variables expanded", MessageWith({{11, 1}}, "#C5."),
       [](const cMessage& m) { EXPECT_EQ(m.m_Text, "42"); }},
      {"expanded again every 30 frames, opening at once", MessageWith({{11, 1}, {14, 30}, {16, 1}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_Refresh, 1);
         EXPECT_EQ(m.m_RefreshInterval, 30);
         EXPECT_EQ(m.m_OpenAnim, 0);
       }},
      {"until the key, opening with a zoom", MessageWith({}), [](const cMessage& m) { EXPECT_EQ(m.m_OpenAnim, 1); }},
      {"for 0.5 s", MessageWith({{6, 2}, {7, 5}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_WaitMode, 2);
         EXPECT_EQ(m.m_Countdown, 30);
       }},
      {"until the stage ends", MessageWith({{6, 2}, {7, 5}, {17, 1}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_WaitMode, 1);
         EXPECT_EQ(m.m_Countdown, 1);
       }},
      {"with an ID to be replaced by", MessageWith({{12, 1}, {13, 77}}),
       [](const cMessage& m) {
         EXPECT_EQ(m.m_HasId, 1);
         EXPECT_EQ(m.m_Id, 77);
       }},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_Counting.m_Messages.clear();
    cCommand command = c.command;
    CmdMessage(m_Chara, command);
    ASSERT_EQ(m_Counting.m_Messages.size(), 1u);
    c.check(*m_Counting.m_Messages.front());
  }
}

// A message of a file from before the fixed-position flag gets the flag for
// exactly its two screen-anchored positions, and keeps its window box.
TEST_F(PresentationCommandsTest, AnOlderMessageKeepsItsPlaceOnTheScreenAndItsBox) {
  g_Database.Reset();
  struct {
    int position, fixed;
  } cases[] = {{0, 1}, {7, 1}, {1, 0}, {8, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    m_Counting.m_Messages.clear();
    cCommand old = MessageWith({{0, c.position}, {9, 1}});
    old.m_Params.resize(10);
    cCommand loaded = flowtest::Reload(old, 545);
    CmdMessage(m_Chara, loaded);
    ASSERT_EQ(m_Counting.m_Messages.size(), 1u);
    EXPECT_EQ(m_Counting.m_Messages.front()->m_FixedPos, c.fixed);
    EXPECT_EQ(m_Counting.m_Messages.front()->m_BoxStyle, 1);
  }
  g_Database = cDatabase();
}

// ---- vanish ----------------------------------------------------------------------------

// "消滅" of characters walks the character group lists, which hold the hero
// in its group; the hero's kill is its hit points at 0.
TEST_F(PresentationCommandsTest, VanishingCharactersTakesTheActiveOnesOfTheGroup) {
  enum { kHero, kShown, kOffScreen, kOtherGroup, kAsleep, kChild, kCount };
  struct cCase {
    const char* name;
    int what, group, everywhere;
    std::vector<int> killed;
  };
  const cCase cases[] = {
      {"group 0 everywhere", 0, 0, 1, {kHero, kShown, kOffScreen}},
      {"group 0 on the screen", 0, 0, 0, {kHero, kShown}},
      {"group 1 everywhere", 0, 1, 1, {kOtherGroup}},
      {"an empty group", 0, 6, 1, {}},
      {"a group beyond the lists", 0, 9, 1, {}},
      {"its descendants", 2, 0, 1, {kChild}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    Player.clear();
    g_CharaList.Clear();
    m_Counting.m_CharaGroups.assign(kGroupListCount, {});
    std::vector<cCharaBase*> cast(kCount);
    cast[kHero] = &Player.emplace_back();
    for (int i = kShown; i < kCount; ++i) cast[i] = &g_CharaList.Emplace();
    for (int i = 0; i < kCount; ++i) {
      cast[i]->m_Active = i == kAsleep ? 0 : 1;
      cast[i]->m_OnScreen = i == kOffScreen ? 0 : 1;
      cast[i]->m_PassNo = i == kOtherGroup ? 1 : i == kChild ? 2 : 0;
      cast[i]->m_Hp = 10;
      m_Counting.AddToGroup(*cast[i]);
    }
    cChara& runner = g_CharaList.Emplace();
    runner.m_PassNo = 3;
    runner.m_Active = 1;
    m_Counting.AddToGroup(runner);
    runner.m_CharaLinks.push_back(cCharaLink{static_cast<cChara*>(cast[kChild]), kLinkChild});

    cCommand vanish = Command({c.what, c.group, c.everywhere});
    CmdVanish(runner, vanish);
    for (int i = 0; i < kCount; ++i) {
      const bool killed = std::find(c.killed.begin(), c.killed.end(), i) != c.killed.end();
      const bool dead = i == kHero ? cast[i]->m_Hp == 0 : cast[i]->m_bVanished != 0;
      EXPECT_EQ(dead, killed) << "member " << i;
    }
    EXPECT_EQ(runner.m_bVanished, 0);
  }
  Player.clear();
  g_CharaList.Clear();
}

// ---- get an item ---------------------------------------------------------------------

// "アイテムの取得": the item's pickup list runs on the hero; what it asks of
// the step becomes the scene's step result. An item whose list gets itself,
// or gets another that gets it back, nests only so deep, and says so once;
// two that each get the other twice, which doubles the lists at every level,
// run only so much work in one frame, and say that once more. Each case is a
// stage of its own.
TEST_F(PresentationCommandsTest, GettingAnItemRunsItsListOnTheHero) {
  recordtest::cTempFolder folder;
  const auto code = ItemCode;
  const auto getItem = ItemGet;
  cCommand clear;
  clear.m_nSet = 1;
  clear.m_nType = FLOW_CMD_STAGE_CLEAR - kItemToFlowCmdOffset;
  clear.m_Params.assign(9, 0);
  cCommand vanishSelf;
  vanishSelf.m_nSet = 1;
  vanishSelf.m_nType = FLOW_CMD_STATUS2 - kItemToFlowCmdOffset;
  vanishSelf.m_Params = {0, 0, 0};

  g_CommonPalette.m_Items.resize(9);
  g_CommonPalette.m_Items[1].m_Commands = {code("C1 = C1 + 1")};
  g_CommonPalette.m_Items[2].m_Commands = {clear, code("C1 = C1 + 100")};
  g_CommonPalette.m_Items[3].m_Commands = {vanishSelf, code("C1 = C1 + 100")};
  g_CommonPalette.m_Items[4].m_Commands = {getItem(0, 4), code("C3 = C3 + 1")};
  g_CommonPalette.m_Items[5].m_Commands = {getItem(1, 1)};
  // C4 counts the lists that ran to their end.
  g_CommonPalette.m_Items[6].m_Commands = {getItem(0, 7), getItem(0, 7), code("C4 = C4 + 1")};
  g_CommonPalette.m_Items[7].m_Commands = {getItem(0, 6), getItem(0, 6), code("C4 = C4 + 1")};
  g_CommonPalette.m_Items[8].m_Commands = {getItem(0, 6), getItem(0, 4), code("C4 = C4 + 1")};
  // A long list that never comes back to itself runs whole: the unrolled
  // form of a 1100-times loop of get-items.
  g_CommonPalette.m_Items.resize(10);
  g_CommonPalette.m_Items[9].m_Commands.assign(1100, getItem(0, 1));
  g_Stage.m_PaletteItems.resize(2);
  g_Stage.m_PaletteItems[1].m_Commands = {code("C2 = C2 + 1"), getItem(0, 5)};

  struct cCase {
    const char* name;
    int palette, index;
    int c1, c2, stepResult, reported;
    int lists = 0;
    // Cut at the frame's work: as many lists as it allows, more than nest.
    bool cut = false;
  };
  const cCase cases[] = {
      {"a common item", 0, 1, 1, 0, STEP_RESULT_NONE, 0},
      {"a stage item that gets a common one that gets it back", 1, 1, 0, -1, STEP_RESULT_NONE, 1},
      {"an item that clears the stage", 0, 2, 0, 0, STEP_RESULT_STAGE_CLEAR, 0},
      {"an item that kills the hero", 0, 3, 0, 0, STEP_RESULT_STOP, 0},
      {"two items that each get the other twice", 0, 6, 0, 0, STEP_RESULT_NONE, 2, 0, true},
      {"one list getting both kinds", 0, 8, 0, 0, STEP_RESULT_NONE, 2, 0, true},
      {"a list of 1100 get-items", 0, 9, 1100, 0, STEP_RESULT_NONE, 0},
      {"an item that gets itself", 0, 4, 0, 0, STEP_RESULT_NONE, 1},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = recordtest::ReportText();
    Player.clear();
    cHero& hero = Player.emplace_back();
    hero.m_Hp = 10;
    m_Counting.m_nStepResult = STEP_RESULT_NONE;
    // As a stage's set-up starts it.
    m_Counting.m_NestedItemWork = cNestedItemWork();
    g_Progress = cProgress();
    cCommand get = Command({c.palette, c.index});
    CmdGetItem(m_Chara, get);
    EXPECT_EQ(g_Progress.m_CommonVars[1], c.c1);
    if (c.c2 >= 0) {
      EXPECT_EQ(g_Progress.m_CommonVars[2], c.c2);
    }
    EXPECT_EQ(m_Counting.m_nStepResult, c.stepResult);
    if (c.cut) {
      // Every list that ran to its end ran three commands of one unit each.
      EXPECT_GT(g_Progress.m_CommonVars[4], kMaxItemNesting);
      EXPECT_LE(g_Progress.m_CommonVars[4], kInsideItselfWorkPerFrame / 3 + 1);
    } else {
      EXPECT_EQ(g_Progress.m_CommonVars[4], c.lists);
    }
    const std::string added = recordtest::ReportText().substr(before.size());
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), c.reported) << added;
  }
  // The nested lists of the last case ran, each to its end, as deep as they went.
  EXPECT_EQ(g_Progress.m_CommonVars[3], kMaxItemNesting);
  Player.clear();
  ResetCommonPaletteForTests();
}

// What the pickups of a frame may run. Items nest as deep as they may, and
// the lists nested in one frame's pickups share the frame's units of work,
// each command charged by what it costs: code by its length, a picture, a
// sound or music at a fixed price (music here has no file to read). Then the
// nested list running stops and no further item is got, while the list
// picked up runs to its end, however long. A depth refusal and the cut are
// each said once. What an author plainly means (a bundle of coins, each with
// its sound) runs whole. Each case is a frame of a stage of its own.
TEST_F(PresentationCommandsTest, APickupRunsBoundedWork) {
  recordtest::cTempFolder folder;
  drawtest::cTestLayer layer{drawtest::eRoad::DirectDraw, 640, 480};
  std::filesystem::create_directories("bmp");
  const std::vector<std::uint8_t> pic = plat::EncodeBmp24(64, 48, std::vector<std::uint32_t>(64 * 48, 0x336699u));
  recordtest::WriteFileBytes("bmp/Pic.bmp", pic);
  g_Database = cDatabase();
  g_Database.m_Pictures.resize(2);
  g_Database.m_Pictures[1].m_strFile = "bmp\\Pic.bmp";
  cSoundLog sounds;

  // An item's list as runs of one command repeated.
  struct cRun {
    cCommand command;
    int times = 1;
  };
  using cList = std::vector<cRun>;
  const cCommand count = ItemCode("C1 = C1 + 1"), tail = ItemCode("C2 = C2 + 1");
  const auto get = [](int item) { return ItemGet(0, item); };
  // Item 1 runs `leaf` and gets itself twice: picking it up doubles the work
  // at every level, and all it does inside itself is charged.
  const auto selfDoubling = [&](const cList& leaf) {
    cList item = leaf;
    item.push_back({get(1), 2});
    return std::vector<cList>{item};
  };
  // Item 1 gets item 2 and adds to C2; items 2 to levels + 1 each get the
  // next twice, and the last counts: none comes back to itself, 2^levels
  // counts.
  const auto doubling = [&](int levels) {
    std::vector<cList> items = {{{get(2)}, {tail}}};
    for (int level = 0; level < levels; ++level) items.push_back({{get(static_cast<int>(items.size()) + 2), 2}});
    items.push_back({{count}});
    return items;
  };
  // A statement of 1000 terms that counts its runs; a picture shown until
  // the stage ends; a sound.
  std::string thousandTerms = "C1 = C1 + 1";
  for (int term = 1; term < 1000; ++term) thousandTerms += " + 0";
  const cCommand heavyCount = ItemCode(thousandTerms.c_str());
  cCommand picture = Command({1, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0});
  picture.m_nSet = 1;
  picture.m_nType = FLOW_CMD_PICTURE - kItemToFlowCmdOffset;
  const auto soundOf = [](int number) {
    cCommand sound = Command({number});
    sound.m_nSet = 1;
    sound.m_nType = FLOW_CMD_SOUND - kItemToFlowCmdOffset;
    return sound;
  };
  const cCommand sound = soundOf(1), silence = soundOf(0);
  cCommand music = Command({2, 1});
  music.m_nSet = 1;
  music.m_nType = FLOW_CMD_BGM - kItemToFlowCmdOffset;
  // A message shown until the stage ends, which waits for nothing.
  cCommand message = MessageCommand(1, 0, 0);
  message.m_nSet = 1;
  message.m_nType = FLOW_CMD_MESSAGE - kItemToFlowCmdOffset;
  // Item 1 gets items 2 to n + 1 once each; item k runs leaf(k).
  const auto gettingEach = [&](int n, const std::function<cList(int)>& leaf) {
    std::vector<cList> items(1);
    for (int k = 2; k <= n + 1; ++k) {
      items[0].push_back({get(k)});
      items.push_back(leaf(k));
    }
    return items;
  };
  const auto same = [](const cList& list) { return [list](int) { return list; }; };
  // The hero's sight widened, by code and by the status operation (its
  // darkness is drawn anew); a search for the nearest character.
  const cCommand sightByCode = ItemCode("my.sight = 1");
  cCommand sightByStatus = Command({0, 0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  sightByStatus.m_nSet = 1;
  sightByStatus.m_nType = FLOW_CMD_STATUS - kItemToFlowCmdOffset;
  cCommand nearest = Command({0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  nearest.m_nSet = 1;
  nearest.m_nType = FLOW_CMD_SET_TARGET - kItemToFlowCmdOffset;

  struct cCase {
    const char* name;
    std::vector<cList> items;  // common items 1, 2, ...; item 1 is picked up
    int hp;
    int result, hpAfter;
    int c1AtLeast, c1AtMost, c2;
    int depthLines, cutLines;
    // Pictures shown, sounds played, music asked for and messages shown for
    // each count in C1.
    int picturesPerCount = 0, soundsPerCount = 0;
    int charasOnStage = 0;
    int musicPerCount = 0, messagesPerCount = 0;
    int pickups = 1;  // of item 1, in the one frame
  };
  const int budget = kInsideItselfWorkPerFrame;
  // The prices of a sound, music, a picture and a change of sight.
  constexpr int kSoundPrice = kSoundCharge, kMusicPrice = kMusicCharge, kSightPrice = kSightCharge;
  const int kPicturePrice = static_cast<int>(PicturePrice(pic.size(), 64 * 48));
  // Leaves of an item getting itself twice, its leaf costing `leafPrice`:
  // two run uncharged (the item picked up and its first run inside the list
  // picked up), the others within the frame's units, each with the two
  // get-items of its list; the first cut may leave a path of get-items and a
  // leaf unpaid.
  const auto fewestLeaves = [&](int leafPrice) {
    return 2 + (budget - 2 * leafPrice - 2 * kMaxItemNesting) / (leafPrice + 2);
  };
  const auto mostLeaves = [&](int leafPrice) { return 2 + budget / leafPrice; };
  // A picture costs a unit more for each picture shown before it: as many
  // leaves as fit when each costs what the last does.
  const auto fewestPictureLeaves = [&] {
    const auto fits = [&](int n) {
      const int leafPrice = kPicturePrice + (n + 2) / kWalkedPicturesPerCharge;
      return n * (leafPrice + 3) + 2 * leafPrice + 2 * kMaxItemNesting <= budget;
    };
    int n = 0;
    while (fits(n + 1)) ++n;
    return 2 + n;
  };
  // Whether the charged lists reach the nesting bound before the cut: each
  // level below the first two pays for its leaf and a get-item.
  const auto reachesDepth = [&](int leafPrice) { return (kMaxItemNesting - 2) * (leafPrice + 1) <= budget ? 1 : 0; };
  const int heavyCharge = static_cast<int>(thousandTerms.size()) / kCodeBytesPerCharge;
  // Its bytes and its one store.
  const int sightCodeCharge = static_cast<int>(sightByCode.m_strText.size()) / kCodeBytesPerCharge + kSightPrice;
  const int searchCharge = 1 + 100 / kObjectsPerCharge;
  const cCase cases[] = {
      // C1 counts the lists run: more than nest, fewer than the budget.
      {"a list getting itself 100 times", {{{count}, {get(1), 100}}}, 10, STEP_RESULT_NONE, 10,
       kMaxItemNesting + 1, budget, 0, 1, 1},
      {"a list getting itself 1000 times", {{{count}, {get(1), 1000}}}, 10, STEP_RESULT_NONE, 10,
       kMaxItemNesting + 1, budget, 0, 1, 1},
      {"a list getting itself once", {{{get(1)}, {count}}}, 10, STEP_RESULT_NONE, 10, kMaxItemNesting,
       kMaxItemNesting, 0, 1, 0},
      // Each list takes a hit point before it gets itself: the fifth leaves
      // the hero dead, and every list ends there.
      {"a list hurting the hero and getting itself", {{{ItemCode("my.hp = my.hp - 1")}, {get(1)}, {count}}}, 5,
       STEP_RESULT_STOP, 0, 0, 0, 0, 0, 0},
      {"one flat list of 70000 commands", {{{count, 70000}}}, 10, STEP_RESULT_NONE, 10, 70000, 70000, 0, 0, 0},
      // Lists that never come back to themselves run whole, however long.
      {"a list getting one of 40000 commands twice", {{{get(2), 2}, {tail}}, {{count, 40000}}}, 10,
       STEP_RESULT_NONE, 10, 80000, 80000, 1, 0, 0},
      {"lists doubling 10 levels deep", doubling(10), 10, STEP_RESULT_NONE, 10, 1024, 1024, 1, 0, 0},
      // Two million lists are more than an author writes out: they stop at
      // the other nested lists' units, each count paying for itself and, as
      // the tree's lists are one fewer than its counts, two get-items.
      {"lists doubling 21 levels deep", doubling(21), 10, STEP_RESULT_NONE, 10, kItemWorkPerFrame / 4,
       (kItemWorkPerFrame + 2 * kMaxItemNesting) / 3 + 1, 1, 0, 1},
      // An item getting itself twice: as many leaves run as their charges fit
      // in the frame's units.
      {"a list getting itself twice", selfDoubling({{count}}), 10, STEP_RESULT_NONE, 10, fewestLeaves(1),
       mostLeaves(1), 0, 1, 1},
      {"a 1000-term statement in a list getting itself twice", selfDoubling({{heavyCount}}), 10, STEP_RESULT_NONE,
       10, fewestLeaves(heavyCharge), mostLeaves(heavyCharge), 0, reachesDepth(heavyCharge), 1},
      {"a picture in a list getting itself twice", selfDoubling({{picture}, {count}}), 10, STEP_RESULT_NONE, 10,
       fewestPictureLeaves(), mostLeaves(kPicturePrice + 1), 0, reachesDepth(kPicturePrice + kMaxItemNesting), 1, 1},
      {"a sound in a list getting itself twice", selfDoubling({{sound}, {count}}), 10, STEP_RESULT_NONE, 10,
       fewestLeaves(kSoundPrice + 1), mostLeaves(kSoundPrice + 1), 0, reachesDepth(kSoundPrice + 1), 1, 0, 1},
      {"music in a list getting itself twice", selfDoubling({{music}, {count}}), 10, STEP_RESULT_NONE, 10,
       fewestLeaves(kMusicPrice + 1), mostLeaves(kMusicPrice + 1), 0, reachesDepth(kMusicPrice + 1), 1, 0, 0, 0, 1},
      {"a wider sight by code in a list getting itself twice", selfDoubling({{sightByCode}, {count}}), 10,
       STEP_RESULT_NONE, 10, fewestLeaves(sightCodeCharge + 1), mostLeaves(sightCodeCharge + 1), 0,
       reachesDepth(sightCodeCharge + 1), 1},
      {"a wider sight by the status operation in a list getting itself twice",
       selfDoubling({{sightByStatus}, {count}}), 10, STEP_RESULT_NONE, 10, fewestLeaves(kSightPrice + 1),
       mostLeaves(kSightPrice + 1), 0, reachesDepth(kSightPrice + 1), 1},
      // Each search walks the hero and 100 characters: 1 + 100 / 32 units.
      {"a target search among 100 characters in a list getting itself twice", selfDoubling({{nearest}, {count}}),
       10, STEP_RESULT_NONE, 10, fewestLeaves(searchCharge + 1), mostLeaves(searchCharge + 1), 0,
       reachesDepth(searchCharge + 1), 1, 0, 0, 100},
      // What an author plainly means runs whole: exactly as many counts.
      {"a bundle getting a coin 30 times, the coin a sound and a count", {{{get(2), 30}}, {{sound}, {count}}}, 10,
       STEP_RESULT_NONE, 10, 30, 30, 0, 0, 0, 0, 1},
      {"a bundle getting a coin 30 times, the coin a count and a sound", {{{get(2), 30}}, {{count}, {sound}}}, 10,
       STEP_RESULT_NONE, 10, 30, 30, 0, 0, 0, 0, 1},
      {"a chest getting 8 items, each a message, a sound, a picture and a count",
       gettingEach(8, [&](int k) { return cList{{message}, {soundOf(k)}, {picture}, {count}}; }), 10,
       STEP_RESULT_NONE, 10, 8, 8, 0, 0, 0, 1, 1, 0, 0, 1},
      {"an item getting 8 items, each a sound of its own, a message and a count",
       gettingEach(8, [&](int k) { return cList{{soundOf(k)}, {message}, {count}}; }), 10, STEP_RESULT_NONE, 10, 8, 8,
       0, 0, 0, 0, 1, 0, 0, 1},
      {"three bundles of 10 coins touched in one frame", {{{get(2), 10}}, {{sound}, {count}}}, 10, STEP_RESULT_NONE,
       10, 30, 30, 0, 0, 0, 0, 1, 0, 0, 0, 3},
      {"an item getting 10 items, each reading the hero's sight and counting",
       gettingEach(10, same({{ItemCode("C2 = pl.sight")}, {count}})), 10, STEP_RESULT_NONE, 10, 10, 10, 5, 0, 0},
      {"an item getting 10 items, each a silent sound and a count", gettingEach(10, same({{silence}, {count}})), 10,
       STEP_RESULT_NONE, 10, 10, 10, 0, 0, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCommonPaletteForTests();
    cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
    items.resize(static_cast<int>(c.items.size()) + 1);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      cItemData& item = items[static_cast<int>(i) + 1];
      item.m_nGraphic = 1;
      for (const cRun& run : c.items[i]) item.m_Commands.insert(item.m_Commands.end(), run.times, run.command);
    }
    const std::string before = recordtest::ReportText();
    Player.clear();
    cHero& hero = Player.emplace_back();
    hero.m_Hp = c.hp;
    hero.m_OnScreen = 1;
    hero.m_Data.m_nSight = 5;
    g_Progress = cProgress();
    m_Counting.m_NestedItemWork = cNestedItemWork();
    ReleasePictures();
    sounds.Clear();
    g_CharaList.Clear();
    for (int i = 0; i < c.charasOnStage; ++i) g_CharaList.Emplace().m_Active = 1;
    m_Counting.m_Messages.clear();
    for (int pickup = 0; pickup < c.pickups; ++pickup) {
      cItem picked;
      picked.Init(1 + pickup, items[1], 0);
      picked.m_Active = 1;
      EXPECT_EQ(ApplyItemToPlayer(&picked, hero), c.result);
    }
    EXPECT_EQ(hero.m_Hp, c.hpAfter);
    const int counted = g_Progress.m_CommonVars[1];
    EXPECT_GE(counted, c.c1AtLeast);
    EXPECT_LE(counted, c.c1AtMost);
    EXPECT_EQ(g_Progress.m_CommonVars[2], c.c2);
    EXPECT_EQ(static_cast<int>(m_Counting.m_Pictures.size()), counted * c.picturesPerCount);
    // The item's own pickup sound (none here) is not among them.
    EXPECT_EQ(static_cast<int>(sounds.Sounds().size()), counted * c.soundsPerCount);
    EXPECT_EQ(static_cast<int>(sounds.Music().size()), counted * c.musicPerCount);
    EXPECT_EQ(static_cast<int>(m_Counting.m_Messages.size()), counted * c.messagesPerCount);
    const std::string added = recordtest::ReportText().substr(before.size());
    EXPECT_EQ(LinesWith(added, "deep"), c.depthLines) << added;
    EXPECT_EQ(LinesWith(added, "no further item"), c.cutLines) << added;
    EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), c.depthLines + c.cutLines) << added;
  }
  ReleasePictures();
  g_Database = cDatabase();
  g_CharaList.Clear();
  Player.clear();
  ResetCommonPaletteForTests();
}

// The pickups of one frame over items of the common palette: item 1 is
// picked up, the others are got by it, each item a list of runs of one
// command repeated. What ran is counted: C1 by the counting statement, the
// sounds in their order, the pictures and messages shown, the stores into
// the hero's sight and the commands of the flows installed on the hero.
class PickupWorkTest : public PresentationCommandsTest {
 protected:
  struct cRun {
    cCommand command;
    int times = 1;
  };
  using cList = std::vector<cRun>;

  void SetUp() override {
    PresentationCommandsTest::SetUp();
    m_Folder.emplace();
    m_Layer.emplace(drawtest::eRoad::DirectDraw, 640, 480);
    std::filesystem::create_directories("bmp");
    const std::vector<std::uint8_t> small =
        plat::EncodeBmp24(kSmallWidth, kSmallHeight, std::vector<std::uint32_t>(kSmallWidth * kSmallHeight, 0x336699u));
    recordtest::WriteFileBytes("bmp/Pic.bmp", small);
    m_SmallPicturePrice = PicturePrice(small.size(), kSmallWidth * kSmallHeight);
    const std::vector<plat::sPaletteEntry> palette = {{0, 0, 0, 0}, {9, 9, 9, 0}};
    const std::vector<std::uint8_t> large =
        plat::EncodeBmp8(kLargeSide, kLargeSide, std::vector<std::uint8_t>(kLargePixels, 1), palette);
    recordtest::WriteFileBytes("bmp/Large.bmp", large);
    m_LargePicturePrice = PicturePrice(large.size(), kLargePixels);
    const std::vector<std::uint32_t> screen(640 * 480, 0x336699u);
    recordtest::WriteFileBytes("bmp/Screen.bmp", plat::EncodeBmp24(640, 480, screen));
    recordtest::WriteFileBytes("bmp/Screen8.bmp",
                               plat::EncodeBmp8(640, 480, std::vector<std::uint8_t>(640 * 480, 1), palette));
    recordtest::WriteFileBytes("bmp/Screen32.bmp", plat::EncodeBmp32(640, 480, screen));
    g_Database = cDatabase();
    g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 1);
    g_Database.m_Pictures[kMissingPicture].m_strFile = "bmp\\Missing.bmp";
    g_Database.m_Pictures[kSmallPicture].m_strFile = "bmp\\Pic.bmp";
    g_Database.m_Pictures[kLargePicture].m_strFile = "bmp\\Large.bmp";
    g_Database.m_Pictures[kScreenPicture].m_strFile = "bmp\\Screen.bmp";
    g_Database.m_Pictures[kScreenPicture8].m_strFile = "bmp\\Screen8.bmp";
    g_Database.m_Pictures[kScreenPicture32].m_strFile = "bmp\\Screen32.bmp";
    // Found only by searching the game folder and bmp for the names.
    g_Database.m_Pictures[kScreenPictureInAnotherCase].m_strFile = "BMP\\screen.BMP";
    // Animation 0 of the database, and two that last: a short one and a
    // long one, each looping back to its first row.
    BuildAnimeScripts(g_AnimeScripts);
    g_AnimeScripts.resize(kLongAnime + 1);
    g_AnimeScripts[kShortAnime] = LastingScript(kShortAnimeRows);
    g_AnimeScripts[kLongAnime] = LastingScript(kLongAnimeRows);
  }
  void TearDown() override {
    ReleasePictures();
    ReleaseStageGraphics();
    g_AnimeScripts.clear();
    g_EffectScripts.clear();
    g_Database = cDatabase();
    Player.clear();
    ResetCommonPaletteForTests();
    m_Layer.reset();
    m_Folder.reset();
    // A message reading a stage variable outside its list ends the game.
    ClearFatalPendingForTests();
    PresentationCommandsTest::TearDown();
  }

  static cCommand ItemCommand(int flowType, std::vector<int> params) {
    cCommand command;
    command.m_nSet = 1;
    command.m_nType = flowType - kItemToFlowCmdOffset;
    command.m_Params = std::move(params);
    return command;
  }
  static cCommand Get(int item) { return ItemGet(0, item); }
  static cCommand Count() { return ItemCode("C1 = C1 + 1"); }
  static cCommand Sound(int number) { return ItemCommand(FLOW_CMD_SOUND, {number}); }
  static cCommand Music(int tune) { return ItemCommand(FLOW_CMD_BGM, {tune, 1}); }
  // Music-database tune `number` names bgm\<name>, a file of `bytes` bytes:
  // its request is priced by that size (and its kind), whatever it holds.
  static void AddTune(int number, const std::string& name, std::uintmax_t bytes) {
    std::filesystem::create_directories("bgm");
    std::ofstream("bgm/" + name, std::ios::binary).close();
    std::filesystem::resize_file("bgm/" + name, bytes);
    if (static_cast<int>(g_Database.m_Bgms.size()) <= number) g_Database.m_Bgms.resize(number + 1);
    g_Database.m_Bgms[number].m_strFile = "bgm\\" + name;
  }
  // Pictures of 64 x 48 at 24 bits, of 2048 x 2048 at 8 bits and of the
  // screen's size at 24, 8 and 32 bits.
  static constexpr int kSmallPicture = 1, kLargePicture = 2, kScreenPicture = 3, kScreenPicture8 = 4,
                       kScreenPicture32 = 5, kMissingPicture = 6, kScreenPictureInAnotherCase = 7;
  static constexpr int kSmallWidth = 64, kSmallHeight = 48, kLargeSide = 2048;
  // Pictures of the screen's size from files no load read before, with a
  // message and a sound each: as many as a frame's quarter second loads, at
  // 24 and at 32 bits.
  static constexpr int kDistinctScreenPictures24InAFrame = 14, kDistinctScreenPictures32InAFrame = 13;
  // What such a load keeps (its file's bytes, its decoded planes and its
  // surface) is memory the process is given anew, which took at least 2.7
  // ns a byte, written once, on a virtual machine that faults a page in at
  // 11 us (world_bench, a load of 1 to 2): picoseconds a byte.
  static constexpr int64_t kFreshPicosPerKeptByte = 2700;
  static constexpr int kLargePixels = kLargeSide * kLargeSide;
  // A picture shown until the stage ends.
  static cCommand Picture(int picture = kSmallPicture) {
    return ItemCommand(FLOW_CMD_PICTURE, {picture, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 0, 0, 0, 0});
  }
  // The same, replacing the shown picture of ID `id`.
  static cCommand ReplacingPicture(int id, int picture = kSmallPicture) {
    return ItemCommand(FLOW_CMD_PICTURE, {picture, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 0, 1, id, 0});
  }
  // Running animation `anime`; the lasting animations' numbers and their
  // rows but for the loop.
  static cCommand Anime(int anime) { return ItemCommand(FLOW_CMD_ANIME, {anime}); }
  static constexpr int kShortAnime = 2, kLongAnime = 3;
  static constexpr int kShortAnimeRows = 4, kLongAnimeRows = 4096;
  static cFrameScript LastingScript(int rows) {
    cFrameScript script(static_cast<std::size_t>(rows), cAnimeFrame{1, 600, 0});
    script.push_back({kAnimePatternLoop, 0, 0});
    return script;
  }
  // An effect of an ordinary script and one of 100000 rows, and two ordinary
  // base animation sets and two of 64 states of 4096 frames each.
  static cCommand Effect(int effect) { return ItemCommand(FLOW_CMD_EFFECT, {effect, 0, 0, 0, 0, 0, 100, 0}); }
  static cCommand AnimeSet(int set) { return ItemCommand(FLOW_CMD_ANIME_SET, {set}); }
  static constexpr int kShortEffect = 1, kLongEffect = 2;
  static constexpr int kShortEffectRows = 40, kLongEffectRows = 100000;
  static constexpr int kSmallSetA = 1, kSmallSetB = 2, kBigSetA = 3, kBigSetB = 4;
  static constexpr int kBigSetStates = 64, kBigSetFrames = 4096;
  static void AddEffectsAndAnimeSets() {
    g_Database.m_Effects.resize(kLongEffect + 1);
    g_EffectScripts.assign(kLongEffect + 1, LastingScript(1));
    g_EffectScripts[kShortEffect] = LastingScript(kShortEffectRows);
    g_EffectScripts[kLongEffect] = LastingScript(kLongEffectRows);
    g_Database.m_AnimeSets.resize(kBigSetB + 1);
    const auto fill = [](int set, int states, int frames) {
      cAnime state;
      state.m_Frames.assign(frames, cAnimeFrameData(1, 10, 0));
      g_Database.m_AnimeSets[set].m_States.assign(states, state);
    };
    fill(kSmallSetA, 8, 16);
    fill(kSmallSetB, 8, 16);
    fill(kBigSetA, kBigSetStates, kBigSetFrames);
    fill(kBigSetB, kBigSetStates, kBigSetFrames);
  }
  // A message shown until the stage ends, which waits for nothing.
  static cCommand Message() {
    cCommand message = MessageCommand(1, 0, 0);
    message.m_nSet = 1;
    message.m_nType = FLOW_CMD_MESSAGE - kItemToFlowCmdOffset;
    return message;
  }
  // Item 1 gets items 2 to n + 1 once each; item k runs leaf(k).
  static std::vector<cList> GettingEach(int n, const std::function<cList(int)>& leaf) {
    std::vector<cList> items(1);
    for (int k = 2; k <= n + 1; ++k) {
      items[0].push_back({Get(k)});
      items.push_back(leaf(k));
    }
    return items;
  }
  // Item 1 gets item 2, items 2 to `levels` + 1 each get the next `gets`
  // times, and the last runs `leaf`: none comes back to itself.
  static std::vector<cList> Tree(int levels, int gets, const cList& leaf) {
    std::vector<cList> items = {{{Get(2)}}};
    for (int level = 0; level < levels; ++level) items.push_back({{Get(static_cast<int>(items.size()) + 2), gets}});
    items.push_back(leaf);
    return items;
  }

  // Item 1 is the root of a tree of distinct items `levels` deep, each
  // getting the two below it; its 2^levels leaves, in the order they run,
  // run leaf(0), leaf(1) and so on: none comes back to itself.
  static std::vector<cList> BranchingTree(int levels, const std::function<cList(int)>& leaf) {
    std::vector<cList> items;
    int leaves = 0;
    const std::function<void(int)> add = [&](int level) {
      const std::size_t at = items.size();
      items.emplace_back();
      if (level == 0) {
        items[at] = leaf(leaves++);
        return;
      }
      for (int branch = 0; branch < 2; ++branch) {
        items[at].push_back({Get(static_cast<int>(items.size()) + 1)});
        add(level - 1);
      }
    };
    add(levels);
    return items;
  }
  // `count` pictures of the screen's size at `bits` bits (24 or 32), each
  // from a file of its own in a colour of its own, added to the picture
  // database: the first one's number.
  static int AddDistinctScreenPictures(int count, int bits) {
    const int first = static_cast<int>(g_Database.m_Pictures.size());
    for (int k = 0; k < count; ++k) {
      const std::string name = "Distinct" + std::to_string(bits) + "_" + std::to_string(k) + ".bmp";
      const std::vector<std::uint32_t> pixels(640 * 480, 0x336699u + static_cast<std::uint32_t>(k) * 0x010203u);
      recordtest::WriteFileBytes("bmp/" + name,
                                 bits == 32 ? plat::EncodeBmp32(640, 480, pixels) : plat::EncodeBmp24(640, 480, pixels));
      g_Database.m_Pictures.emplace_back().m_strFile = "bmp\\" + name;
    }
    return first;
  }

  // A stage of its own with `items` in its palette and a hero on screen.
  void NewStage(const std::vector<cList>& items) {
    ResetCommonPaletteForTests();
    cSafeVector<cItemData>& palette = g_CommonPalette.m_Items;
    palette.resize(static_cast<int>(items.size()) + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      cItemData& item = palette[static_cast<int>(i) + 1];
      item.m_nGraphic = 1;
      for (const cRun& run : items[i]) item.m_Commands.insert(item.m_Commands.end(), run.times, run.command);
    }
    Player.clear();
    cHero& hero = Player.emplace_back();
    hero.m_Hp = 10;
    hero.m_OnScreen = 1;
    hero.m_Operator = OBJ_BY_PLAYER;
    hero.m_Data.m_nLightShape = 1;
    m_Counting.m_NestedItemWork = cNestedItemWork();
    m_Counting.m_nFrameCounter = 0;
    m_Counting.m_nLightsTaken = 0;
    ReleaseMessages();
    m_Counting.m_Effects.clear();
    ReleasePictures();
    m_Sounds.Clear();
    g_Progress = cProgress();
    m_nReportStart = recordtest::ReportText().size();
  }
  // One frame in which item 1 is picked up `pickups` times.
  void PickUpInAFrame(int pickups) {
    ++m_Counting.m_nFrameCounter;
    for (int pickup = 0; pickup < pickups; ++pickup) {
      cItem picked;
      picked.Init(1 + pickup, g_CommonPalette.m_Items[1], 0);
      picked.m_Active = 1;
      EXPECT_EQ(ApplyItemToPlayer(&picked, Player[0]), STEP_RESULT_NONE);
    }
  }
  // The messages shown and their windows, as the stage's end takes them.
  void ReleaseMessages() {
    for (const auto& message : m_Counting.m_Messages) message->ReleaseSurface();
    m_Counting.m_Messages.clear();
  }
  int Counted() const { return g_Progress.m_CommonVars[1]; }
  // `count` empty files named `prefix` and a number, for folders to search.
  static void AddFiles(const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) std::ofstream(prefix + std::to_string(i) + ".bmp");
  }
  static int64_t FlowCommandsOnTheHero() {
    int64_t commands = 0;
    for (const cFlow& flow : Player[0].m_Data.m_Flows) commands += static_cast<int64_t>(flow.m_Commands.size());
    return commands;
  }
  std::string Reported() const { return recordtest::ReportText().substr(m_nReportStart); }
  // The pixels of the pictures shown.
  int64_t ShownPixels() const {
    int64_t pixels = 0;
    for (const cPicturePlayer& shown : m_Counting.m_Pictures)
      pixels += int64_t{shown.m_lpSurface->nWidth} * shown.m_lpSurface->nHeight;
    return pixels;
  }
  // What loading the pictures shown keeps, each from a file no load read
  // before: the file's bytes, and for each pixel up to 5 bytes of decoded
  // planes (a palette index and a colour) and 4 of its surface.
  int64_t ShownKeptBytes() const {
    int64_t bytes = 9 * ShownPixels();
    for (const cPicturePlayer& shown : m_Counting.m_Pictures) {
      std::error_code error;
      const std::uintmax_t fileBytes =
          std::filesystem::file_size(plat::NativePath(g_Database.m_Pictures[shown.m_nPicture].m_strFile), error);
      bytes += error ? 0 : static_cast<int64_t>(fileBytes);
    }
    return bytes;
  }

  // Made after the world's set-up, which resets the logs.
  std::optional<recordtest::cTempFolder> m_Folder;
  std::optional<drawtest::cTestLayer> m_Layer;
  cSoundLog m_Sounds;
  std::size_t m_nReportStart = 0;
  int64_t m_SmallPicturePrice = 0, m_LargePicturePrice = 0;
};

// Slot of sound-database sound n.
int SoundSlot(int number) { return number + 16; }
std::vector<int> Repeated(int slot, int times) { return std::vector<int>(static_cast<std::size_t>(times), slot); }
std::vector<int> SoundSlotsFrom(int first, int count) {
  std::vector<int> slots;
  for (int number = first; number < first + count; ++number) slots.push_back(SoundSlot(number));
  return slots;
}

// What an author writes out runs whole, however many pickups of the frame
// share its work: every command of every list, in order, with its result.
TEST_F(PickupWorkTest, WhatAnAuthorWritesRunsWhole) {
  const cList coin = {{Sound(1)}, {Count()}};
  const auto bag = [&](int coins) { return std::vector<cList>{{{Get(2), coins}}, coin}; };
  const auto chest = [&](int n) {
    return GettingEach(n, [&](int k) { return cList{{Message()}, {Sound(k)}, {Picture()}, {Count()}}; });
  };
  const auto pictures = [&](int n) { return GettingEach(n, [&](int) { return cList{{Picture()}, {Count()}}; }); };
  const auto chestOfScreens = [&](int n, int picture) {
    return GettingEach(n, [&](int k) { return cList{{Message()}, {Sound(k)}, {Picture(picture)}, {Count()}}; });
  };
  // The pictures' folder reached through a link to it by its full path, as
  // an author keeping the art elsewhere would make.
  std::filesystem::create_directory_symlink(std::filesystem::absolute("bmp"), "art");
  const int screenThroughALink = kScreenPictureInAnotherCase + 1;
  g_Database.m_Pictures.resize(screenThroughALink + 1);
  g_Database.m_Pictures[screenThroughALink].m_strFile = "ART\\screen.BMP";
  // Pictures of the screen's size, each from a file of its own, at 24 and
  // 32 bits: a chest of as many as a frame's quarter second loads.
  const int distinct24 = AddDistinctScreenPictures(kDistinctScreenPictures24InAFrame, 24);
  const int distinct32 = AddDistinctScreenPictures(kDistinctScreenPictures32InAFrame, 32);
  const auto chestOfDistinctScreens = [&](int items, int first) {
    return GettingEach(items, [&](int k) { return cList{{Message()}, {Sound(k)}, {Picture(first + k - 2)}, {Count()}}; });
  };
  // Each item of a chain gets the next and sounds its own number.
  std::vector<cList> chain;
  for (int k = 1; k <= 10; ++k) chain.push_back({{Sound(k)}, {Count()}, {Get(k + 1)}});
  chain.back().pop_back();
  struct cCase {
    const char* name;
    std::vector<cList> items;
    int pickups;
    int counted;
    std::vector<int> sounds;
    int pictures = 0, messages = 0, lightsTaken = 0;
    int64_t flowCommands = 0;
    std::vector<std::pair<int, int>> music = {};  // the stage's tune requests
    std::size_t animes = 0;
    std::size_t effects = 0;
    int animeSet = 0;  // the hero's base animation set after the pickup
  };
  AddEffectsAndAnimeSets();
  // A field's tune of four minutes (Ogg, 4 MB), a cave's (MIDI, 300 KB) and
  // a town's (MIDI, 50 KB).
  AddTune(1, "Field.ogg", 4u << 20);
  AddTune(2, "Cave.mid", 300u << 10);
  AddTune(3, "Town.mid", 50u << 10);
  constexpr int kStageTune = 4;
  const auto chestWithTunes = GettingEach(
      50, [&](int k) { return cList{{Message()}, {Sound(k)}, {Picture()}, {Music(3)}, {Count()}}; });
  const auto switching = [](int k) { return cList{{Music(1 + k % 2)}, {Count()}}; };
  std::vector<std::pair<int, int>> switched;
  for (int k = 2; k <= 9; ++k) switched.emplace_back(kStageTune, 1 + k % 2);
  const cCase cases[] = {
      {"a bag of 64 coins", bag(64), 1, 64, Repeated(SoundSlot(1), 64)},
      {"a bag of 100 coins", bag(100), 1, 100, Repeated(SoundSlot(1), 100)},
      {"a bag of 300 coins", bag(300), 1, 300, Repeated(SoundSlot(1), 300)},
      {"a bag of 500 coins", bag(500), 1, 500, Repeated(SoundSlot(1), 500)},
      {"a bag of 999 coins", bag(999), 1, 999, Repeated(SoundSlot(1), 999)},
      {"two bags of 40 coins touched in one frame", bag(40), 2, 80, Repeated(SoundSlot(1), 80)},
      {"three bags of 300 coins touched in one frame", bag(300), 3, 900, Repeated(SoundSlot(1), 900)},
      {"a chest of 13 items, each a message, a sound and a picture", chest(13), 1, 13, SoundSlotsFrom(2, 13), 13, 13},
      {"a chest of 16 items, each a message, a sound and a picture", chest(16), 1, 16, SoundSlotsFrom(2, 16), 16, 16},
      {"a chest of 32 items, each a message, a sound and a picture", chest(32), 1, 32, SoundSlotsFrom(2, 32), 32, 32},
      {"a chest of 100 items, each a message, a sound and a picture", chest(100), 1, 100, SoundSlotsFrom(2, 100), 100,
       100},
      // As many pictures of the screen's size as a frame loads from files no
      // load read before, one file shown in every item: each showing is
      // priced as the first, whatever the pictures' cache kept.
      {"a chest of 14 items, each a message, a sound and a picture of the screen's size",
       chestOfScreens(14, kScreenPicture), 1, 14, SoundSlotsFrom(2, 14), 14, 14},
      {"a chest of 16 items, each a message, a sound and a picture of the screen's size at 8 bits",
       chestOfScreens(16, kScreenPicture8), 1, 16, SoundSlotsFrom(2, 16), 16, 16},
      {"a chest of 13 items, each a message, a sound and a picture of the screen's size at 32 bits",
       chestOfScreens(13, kScreenPicture32), 1, 13, SoundSlotsFrom(2, 13), 13, 13},
      {"a chest of 14 items, each a message, a sound and a picture of the screen's size named in another case",
       chestOfScreens(14, kScreenPictureInAnotherCase), 1, 14, SoundSlotsFrom(2, 14), 14, 14},
      {"a chest of 14 items, each a message, a sound and a picture of the screen's size through a link",
       chestOfScreens(14, screenThroughALink), 1, 14, SoundSlotsFrom(2, 14), 14, 14},
      {"a chest of 14 items, each a message, a sound and a picture of the screen's size from a file of its own",
       chestOfDistinctScreens(kDistinctScreenPictures24InAFrame, distinct24), 1, kDistinctScreenPictures24InAFrame,
       SoundSlotsFrom(2, kDistinctScreenPictures24InAFrame), kDistinctScreenPictures24InAFrame,
       kDistinctScreenPictures24InAFrame},
      {"a chest of 13 items, each a message, a sound and a picture of the screen's size from a file of its own at 32 "
       "bits",
       chestOfDistinctScreens(kDistinctScreenPictures32InAFrame, distinct32), 1, kDistinctScreenPictures32InAFrame,
       SoundSlotsFrom(2, kDistinctScreenPictures32InAFrame), kDistinctScreenPictures32InAFrame,
       kDistinctScreenPictures32InAFrame},
      {"a chest of 16 pictures", pictures(16), 1, 16, {}, 16},
      {"a chest of 20 pictures", pictures(20), 1, 20, {}, 20},
      {"a chest of 100 pictures", pictures(100), 1, 100, {}, 100},
      {"a chain of 10 distinct items", chain, 1, 10, SoundSlotsFrom(1, 10)},
      {"a tree of distinct items 10 levels deep", Tree(10, 2, {{Count()}}), 1, 1024, {}},
      {"a list of 5000 counts got 8 times", {{{Get(2), 8}}, {{Count(), 5000}}}, 1, 40000, {}},
      {"a chest of 10 items, each widening the sight",
       GettingEach(10, [](int) { return cList{{ItemCode("my.sight = 40")}, {Count()}}; }), 1, 10, {}, 0, 0, 10},
      {"an item storing the sight three times got 30 times",
       {{{Get(2), 30}}, {{ItemCode("my.sight = 40 my.sight = 41 my.sight = 42")}, {Count()}}}, 1, 30, {}, 0, 0, 90},
      {"a chest of 8 items, each adding a flow of 40 commands",
       GettingEach(8, [](int) { return cList{{LoopedFlowsChange(1, 40)}, {Count()}}; }), 1, 8, {}, 0, 0, 0, 8 * 40},
      {"a chest of 8 items, each switching the tune", GettingEach(8, switching), 1, 8, {}, 0, 0, 0, 0, switched},
      {"a chest of 10 items, each running an animation",
       GettingEach(10, [](int k) { return cList{{Anime(k % 2)}, {Count()}}; }), 1, 10, {}, 0, 0, 0, 0, {}, 10},
      {"a chest of 10 items, each running an effect and changing the animation set",
       GettingEach(10, [](int k) { return cList{{Effect(kShortEffect)}, {AnimeSet(kSmallSetA + k % 2)}, {Count()}}; }),
       1, 10, {}, 0, 0, 0, 0, {}, 0, 10, kSmallSetB},
      {"a chest of 50 items, each a message, a sound, a picture and a MIDI tune of 50 KB", chestWithTunes, 1, 50,
       SoundSlotsFrom(2, 50), 50, 50, 0, 0, std::vector<std::pair<int, int>>(50, {kStageTune, 3})},
  };
  // A folder of pictures an author might keep.
  AddFiles("bmp/Piece", 300);
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage(c.items);
    PickUpInAFrame(c.pickups);
    EXPECT_EQ(Counted(), c.counted);
    EXPECT_EQ(m_Sounds.Sounds(), c.sounds);
    EXPECT_EQ(static_cast<int>(m_Counting.m_Pictures.size()), c.pictures);
    EXPECT_EQ(static_cast<int>(m_Counting.m_Messages.size()), c.messages);
    EXPECT_EQ(m_Counting.m_nLightsTaken, c.lightsTaken);
    EXPECT_EQ(FlowCommandsOnTheHero(), c.flowCommands);
    EXPECT_EQ(m_Sounds.Music(), c.music);
    EXPECT_EQ(Player[0].m_AnimeList.size(), c.animes);
    EXPECT_EQ(m_Counting.m_Effects.size(), c.effects);
    EXPECT_EQ(Player[0].m_Data.m_nAnimeSet, c.animeSet);
    EXPECT_EQ(Reported(), "");
  }
}

// Runaway data ends within the frame's units: items getting themselves or
// each other, trees of distinct items as deep as items nest, and heavy
// commands got many times. What ran, at its prices, fits in the frame, a
// list running inside itself in its share; the list picked up still runs to
// its end (C2), the cut is said once, and the next frame runs as much again.
TEST_F(PickupWorkTest, RunawayDataEndsWithinTheFramesWork) {
  const cCommand tail = ItemCode("C2 = C2 + 1");
  const cList count = {{Count()}};
  // Item 1 gets item 2 and adds to C2; item 2 runs `leaf` and gets itself
  // `gets` times.
  const auto self = [&](const cList& leaf, int gets) {
    cList item = leaf;
    item.push_back({Get(2), gets});
    return std::vector<cList>{{{Get(2)}, {tail}}, item};
  };
  // Item 1 gets item 2 `times` times and adds to C2; item 2 runs `leaf`.
  const auto gotTimes = [&](const cList& leaf, int times) {
    return std::vector<cList>{{{Get(2), times}, {tail}}, leaf};
  };
  const auto withTail = [&](std::vector<cList> items) {
    items[0].push_back({tail});
    return items;
  };
  // Statements counting their runs: one storing the sight n times, and one
  // of about a megabyte, of more words than the kept token lists hold.
  const auto sightStores = [](int n) {
    std::string text = "C1 = C1 + 1";
    for (int i = 0; i < n; ++i) text += " my.sight = 40";
    return ItemCode(text.c_str());
  };
  std::string megabyte = "C1 = C1 + 1";
  while (megabyte.size() < (std::size_t{1} << 20)) megabyte += " + 0";
  const cCommand hugeCode = ItemCode(megabyte.c_str());
  struct cCase {
    const char* name;
    std::vector<cList> items;
    // What one count in C1 stands for, at its prices; whether it ran inside
    // itself (but for its first run, which the list picked up got).
    int64_t pricePerCount;
    bool insideItself;
    // Runs at least this many counts.
    int atLeast;
    // Report lines: nesting too deep; the frame cut.
    int depthLines = 0, cutLines = 1;
    // Pictures shown for each count.
    int picturesPerCount = 0;
    // Effects played for each count.
    int effectsPerCount = 0;
  };
  // A sight statement's bytes and its stores.
  const auto sightPrice = [&](int stores) {
    return static_cast<int64_t>(sightStores(stores).m_strText.size()) / kCodeBytesPerCharge + stores * kSightCharge;
  };
  // A MIDI tune of a megabyte, an Ogg tune of ten minutes (9 MB), and tunes
  // their loaders refuse unread for their size.
  AddTune(1, "Long.mid", 1u << 20);
  AddTune(2, "Long.ogg", 9u << 20);
  AddTune(3, "Huge.mid", (64u << 20) + 1);
  AddTune(4, "Huge.ogg", (256u << 20) + 1);
  const int64_t longMidiPrice =
      kMidiCharge + kMidiCacheBytes / kMidiBytesPerCharge + ((1 << 20) - kMidiCacheBytes) / kLargeMidiBytesPerCharge;
  const int64_t longOggPrice = kMusicCharge + (9 << 20) / kOggBytesPerCharge;
  const int64_t megabytePrice = static_cast<int64_t>(megabyte.size()) / kCodeBytesPerCharge;
  AddEffectsAndAnimeSets();
  const int64_t longEffectPrice = kMakeCharge + (kLongEffectRows + 1) / kEffectRowsPerCharge;
  const int64_t bigSetPrice = kMakeCharge + kBigSetStates * (kBigSetFrames + 1) / kAnimeSetRowsPerCharge;
  // A message window of 60 lines of 80 characters, priced by its text and
  // the pixels of the window it measures to.
  std::string lines;
  for (int line = 0; line < 60; ++line) lines += std::string(80, 'm') + '\n';
  cCommand window = Message();
  window.m_strText = lines;
  // Measured in cells of 12 x 12, as the game's message font has them.
  Font& font = MessageFont();
  const int32_t cellW = std::exchange(font.m_nCellW, 12), cellH = std::exchange(font.m_nCellH, 12);
  int32_t windowWidth = 0, windowHeight = 0;
  MeasureText(lines, windowWidth, windowHeight);
  const int64_t windowPrice = kMakeCharge + static_cast<int64_t>(lines.size()) / kMessageBytesPerCharge +
                              int64_t{windowWidth} * windowHeight / kMessagePixelsPerCharge;
  // A stage clear by a path of a megabyte, which it copies each run; it ends
  // its list, so the count runs before it.
  cCommand clearByPath = ItemCommand(FLOW_CMD_STAGE_CLEAR, {2, 0, 0, 0, 0, 0, 0, 0, 0});
  clearByPath.m_strText = std::string(std::size_t{1} << 20, 'p');
  const int64_t clearBytesPrice = (1 << 20) / kCopiedBytesPerCharge;
  // A message reading stage variable 1000, outside its list, 1000 times: a
  // report line each.
  std::string outside;
  for (int read = 0; read < 1000; ++read) outside += "#S1000.";
  cCommand readingOutside = Message();
  readingOutside.m_strText = outside;
  readingOutside.m_Params[11] = 1;
  // One reading it 100000 times, and one reading it 8000 times that replaces
  // the message of ID 1 another item showed: it expands its text twice.
  cCommand readingOutsideALot = readingOutside;
  readingOutsideALot.m_strText.clear();
  for (int read = 0; read < 100000; ++read) readingOutsideALot.m_strText += "#S1000.";
  cCommand replacing = Message();
  replacing.m_Params[12] = 1;
  replacing.m_Params[13] = 1;
  cCommand replacingReadingOutside = replacing;
  for (int read = 0; read < 8000; ++read) replacingReadingOutside.m_strText += "#S1000.";
  replacingReadingOutside.m_Params[11] = 1;
  // A MIDI file of 4.6 MB of events two bytes long: the main thread converts
  // and keeps each of them, at about 200 ns a byte (music_request_bench
  // took 1 s for one).
  constexpr std::uintmax_t kDenseMidiBytes = 4600u << 10;
  AddTune(5, "Dense.mid", kDenseMidiBytes);
  const int64_t denseMidiCost = static_cast<int64_t>(kDenseMidiBytes) * 200 * kUnitsPerMs / 1000000;
  // Pictures of the screen's size, each from a file of its own, at 24 and 32
  // bits, in a tree of distinct items 5 levels deep and in a chest of 40
  // items, each with a message and a sound: the chest holds more than a
  // frame's quarter second loads.
  const int distinct24 = AddDistinctScreenPictures(40, 24), distinct32 = AddDistinctScreenPictures(32, 32);
  const auto distinctTree = [&](int first) {
    return withTail(BranchingTree(5, [&](int k) { return cList{{Picture(first + k)}, {Count()}}; }));
  };
  const int64_t screen24Price = PicturePrice(std::filesystem::file_size("bmp/Distinct24_0.bmp"), 640 * 480);
  const int64_t screen32Price = PicturePrice(std::filesystem::file_size("bmp/Distinct32_0.bmp"), 640 * 480);
  const auto chestOf40Screens = [&](const std::function<int(int)>& picture) {
    return withTail(
        GettingEach(40, [&](int k) { return cList{{Message()}, {Sound(k)}, {Picture(picture(k))}, {Count()}}; }));
  };
  // The error boxes statements show, answered at once.
  cErrorBoxLog boxes;
  const cCase cases[] = {
      {"an item getting itself once", self(count, 1), 1, true, kMaxItemNesting - 1, 1, 0},
      {"an item getting itself twice", self(count, 2), 1, true, 1000, 1},
      {"an item getting itself 1000 times", self(count, 1000), 2, true, 100, 1},
      {"two items each getting the other twice",
       {{{Get(2)}, {tail}}, {{Count()}, {Get(3), 2}}, {{Count()}, {Get(2), 2}}}, 1, true, 1000, 1},
      {"a tree of distinct items doubling as deep as items nest", withTail(Tree(kMaxItemNesting - 2, 2, count)), 2,
       false, 100000},
      {"a statement storing the sight 10 times got 100000 times", gotTimes({{sightStores(10)}}, 100000),
       sightPrice(10), false, 20000},
      {"a statement storing the sight 100 times got 20000 times", gotTimes({{sightStores(100)}}, 20000),
       sightPrice(100), false, 2000},
      {"a statement of a megabyte got 8 times", gotTimes({{hugeCode}}, 8), megabytePrice, false, 1},
      {"a change adding a flow of a 65536-fold loop got 8 times",
       gotTimes({{LoopedFlowsChange(1, 65536)}, {Count()}}, 8), 65536 * kInstalledCommandCharge, false, 1},
      {"a change adding four such flows got 8 times", gotTimes({{LoopedFlowsChange(4, 65536)}, {Count()}}, 8),
       4 * 65536 * kInstalledCommandCharge, false, 0},
      {"sounds in a tree of distinct items 12 levels deep", withTail(Tree(12, 2, {{Sound(1)}, {Count()}})),
       kSoundCharge, false, 1500},
      {"pictures in an item getting itself twice", self({{Picture()}, {Count()}}, 2), m_SmallPicturePrice, true, 2, 1,
       1, 1},
      {"a picture of 2048 x 2048 got 30 times", gotTimes({{Picture(kLargePicture)}, {Count()}}, 30),
       m_LargePicturePrice, false, 1, 0, 1, 1},
      {"pictures of the screen's size from files of their own in a tree of distinct items", distinctTree(distinct24),
       screen24Price, false, kDistinctScreenPictures24InAFrame, 0, 1, 1},
      {"pictures of the screen's size from files of their own at 32 bits in a tree of distinct items",
       distinctTree(distinct32), screen32Price, false, kDistinctScreenPictures32InAFrame, 0, 1, 1},
      // Past the edge of what an author writes: more than a frame loads.
      {"a chest of 40 items, each a message, a sound and a picture of the screen's size from a file of its own",
       chestOf40Screens([&](int k) { return distinct24 + k - 2; }), screen24Price, false,
       kDistinctScreenPictures24InAFrame, 0, 1, 1},
      {"a chest of 40 items, each a message, a sound and a picture of the screen's size from one file",
       chestOf40Screens([](int) { return kScreenPicture; }), screen24Price, false, kDistinctScreenPictures24InAFrame,
       0, 1, 1},
      {"a MIDI tune of a megabyte got 8 times", gotTimes({{Music(1)}, {Count()}}, 8), longMidiPrice, false, 1},
      {"a dense MIDI file of 4.6 MB got 8 times", gotTimes({{Music(5)}, {Count()}}, 8), denseMidiCost, false, 0},
      {"an Ogg tune of ten minutes in an item getting itself twice", self({{Music(2)}, {Count()}}, 2), longOggPrice,
       true, 2},
      {"an effect of 100000 rows got 2000 times", gotTimes({{Effect(kLongEffect)}, {Count()}}, 2000), longEffectPrice,
       false, 1, 0, 1, 0, 1},
      {"changes between two animation sets of 64 x 4096 frames got 2000 times",
       gotTimes({{AnimeSet(kBigSetA)}, {AnimeSet(kBigSetB)}, {Count()}}, 2000), 2 * bigSetPrice, false, 1},
      {"a message of 60 lines of 80 characters got 100 times", gotTimes({{window}, {Count()}}, 100), windowPrice,
       false, 1},
      {"a change adding a flow of a loop past the unrolling cap, then 200000 counts",
       {{{Get(2)}, {Get(3), 200000}, {tail}}, {{LoopedFlowsChange(1, 100001)}}, {{Count()}}}, 1, false, 200000, 0, 0},
      {"a stage clear by a path of a megabyte got 100000 times", gotTimes({{Count()}, {clearByPath}}, 100000),
       clearBytesPrice, false, 1},
      {"a statement naming a variable outside its list got 100000 times",
       gotTimes({{Count()}, {ItemCode("C999999999 = 1")}}, 100000), kReportLineCharge, false, 1000},
      {"a statement that fails got 100000 times", gotTimes({{Count()}, {ItemCode("+")}}, 100000),
       1 + kReportLineCharge, false, 1000},
      {"a message reading 1000 variables outside their list got 1000 times",
       gotTimes({{readingOutside}, {Count()}}, 1000), 1000 * kReportLineCharge, false, 1},
      {"a message reading 100000 variables outside their list", gotTimes({{readingOutsideALot}, {Count()}}, 1),
       100000 * kReportLineCharge, false, 0},
      {"a message replacing the one of its ID, reading 8000 variables outside their list",
       {{{Get(2)}, {Get(3)}, {tail}}, {{replacing}}, {{replacingReadingOutside}, {Count()}}},
       2 * 8000 * kReportLineCharge, false, 0},
      {"a MIDI tune over its loader's limit got 8 times", gotTimes({{Music(3)}, {Count()}}, 8), kMidiCharge, false, 8,
       0, 0},
      {"an Ogg tune over its loader's limit got 8 times", gotTimes({{Music(4)}, {Count()}}, 8), kMusicCharge, false,
       8, 0, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage(c.items);
    std::vector<int> counted;
    std::vector<int64_t> spent;
    for (int frame = 0; frame < 2; ++frame) {
      g_Progress.m_CommonVars[1] = 0;
      g_Progress.m_CommonVars[2] = 0;
      const std::size_t reportedBefore = Reported().size(), boxesBefore = boxes.Texts().size();
      // Each frame starts from the same hero: the flows it carries make
      // further changes of flows dearer.
      Player[0].m_Data.m_Flows.clear();
      Player[0].m_FlowStates.clear();
      PickUpInAFrame(1);
      EXPECT_LE(FlowCommandsOnTheHero() * kInstalledCommandCharge, int64_t{kItemWorkPerFrame});
      const cNestedItemWork& work = m_Counting.m_NestedItemWork;
      EXPECT_LE(work.m_nSpent, kItemWorkPerFrame);
      EXPECT_LE(work.m_nSpentInsideItself, kInsideItselfWorkPerFrame);
      const int charged = c.insideItself ? Counted() - 1 : Counted();
      // Each count ran paid for at its price; the first run of a list inside
      // itself was got from outside it.
      EXPECT_LE(charged * c.pricePerCount, c.insideItself ? kInsideItselfWorkPerFrame : kItemWorkPerFrame);
      EXPECT_GE(Counted(), c.atLeast);
      EXPECT_EQ(g_Progress.m_CommonVars[2], 1);
      counted.push_back(Counted());
      spent.push_back(work.m_nSpent);
      // Each picture keeps its pixels while shown: the frame's units bound
      // how many it makes.
      EXPECT_EQ(static_cast<int>(m_Counting.m_Pictures.size()), Counted() * c.picturesPerCount);
      EXPECT_LE(ShownPixels(), int64_t{kItemWorkPerFrame} * kPicturePixelsPerCharge);
      // What the pictures' loads keep comes from memory the process is given
      // anew when their files were never read before: that alone must fit
      // in a frame's quarter second.
      EXPECT_LE(ShownKeptBytes() * kFreshPicosPerKeptByte / 1000, int64_t{250'000'000});
      EXPECT_EQ(static_cast<int>(m_Counting.m_Effects.size()), Counted() * c.effectsPerCount);
      // Each report line and error box the lists wrote took its time, up to
      // 27 us (world_bench: the report opened, appended to and closed, and
      // the line copied to the debug log when it is on); the cut's line and
      // the depth's are said once.
      const int64_t reports = LinesWith(Reported().substr(reportedBefore), "") +
                              static_cast<int64_t>(boxes.Texts().size() - boxesBefore);
      EXPECT_LE((reports - 2) * 27 * kUnitsPerMs / 1000, int64_t{kItemWorkPerFrame});
      ReleasePictures();
      ReleaseMessages();
      m_Counting.m_Effects.clear();
    }
    // What else ran, within the frame's units for the two frames.
    EXPECT_LE(m_Counting.m_nLightsTaken * int64_t{kSightCharge}, 2 * int64_t{kItemWorkPerFrame});
    EXPECT_LE(static_cast<int64_t>(m_Sounds.Sounds().size()), 2 * kMaxSoundsPerFrame);
    EXPECT_LE(static_cast<int64_t>(m_Sounds.Music().size()), 2 * kMaxMusicRequestsPerFrame);
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(spent[1], spent[0]);
    const std::string added = Reported();
    EXPECT_EQ(LinesWith(added, "deep"), c.depthLines) << added;
    EXPECT_EQ(LinesWith(added, "no further item"), c.cutLines) << added;
  }
  font.m_nCellW = cellW;
  font.m_nCellH = cellH;
}

// A bitmap of width x height whose run-length data ends at once: a file of
// a few bytes that decodes to every pixel of the picture.
std::vector<std::uint8_t> EndingRle8(int width, int height) {
  std::vector<std::uint8_t> file = plat::EncodeBmp8(1, 1, std::vector<std::uint8_t>{0}, {{plat::sPaletteEntry{}}});
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) file[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
  };
  const std::size_t pixelOffset = file[10] | file[11] << 8;
  file.resize(pixelOffset);
  file.insert(file.end(), {0, 1});  // the end-of-bitmap mark
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put32(30, 1);  // RLE8
  put32(34, 2);
  return file;
}

// A picture is priced by what loading it from its file makes, as if nothing
// of it were kept, and by the pictures shown, which it may walk: the load
// the same before and after it was shown, by the pixels its
// headers give however small its file, only the look for a missing file and
// the bytes of one refused before any pixels are made. Running an animation is
// priced by its script's rows and by the entries of the hero's list of
// animations it moves, an effect by its script's rows (and the frames its wait
// adds up), a change of the base animation set by the rows of every state it
// builds. A number outside its database is priced as the command takes it,
// and reported only by the command.
TEST_F(PickupWorkTest, PicturesAndAnimationsArePricedByWhatTheyMake) {
  const std::vector<std::uint8_t> rle = EndingRle8(kLargeSide, kLargeSide);
  recordtest::WriteFileBytes("bmp/Rle.bmp", rle);
  const std::vector<std::uint8_t> deep = plat::EncodeBmp32(1024, 1024, std::vector<std::uint32_t>(1024 * 1024, 7));
  recordtest::WriteFileBytes("bmp/Deep.bmp", deep);
  recordtest::WriteFileBytes("bmp/Text.bmp", std::vector<std::uint8_t>(5000, 'x'));
  std::vector<std::uint8_t> claiming = EndingRle8(16384, 16384);
  claiming.resize(100000);
  recordtest::WriteFileBytes("bmp/Claiming.bmp", claiming);
  g_Database.m_Pictures.resize(kLargePicture + 6);
  const int rlePicture = kLargePicture + 1, deepPicture = kLargePicture + 2, missingPicture = kLargePicture + 3;
  const int textPicture = kLargePicture + 4, claimingPicture = kLargePicture + 5;
  g_Database.m_Pictures[0].m_strFile = "bmp\\Pic.bmp";
  g_Database.m_Pictures[rlePicture].m_strFile = "bmp\\Rle.bmp";
  g_Database.m_Pictures[deepPicture].m_strFile = "bmp\\Deep.bmp";
  g_Database.m_Pictures[missingPicture].m_strFile = "bmp\\Missing.bmp";
  g_Database.m_Pictures[textPicture].m_strFile = "bmp\\Text.bmp";
  g_Database.m_Pictures[claimingPicture].m_strFile = "bmp\\Claiming.bmp";
  // A missing name is searched for in its folder.
  int64_t bmpEntries = 0, bmpNameBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator("bmp")) {
    ++bmpEntries;
    bmpNameBytes += static_cast<int64_t>(entry.path().filename().string().size());
  }
  // Its path is checked whole (2 components), then walked: the walk enters
  // "bmp" (1) and does not find "Missing.bmp", and the listing of "bmp"
  // looks its folder up twice (2 listed). All again when it is shown.
  const int64_t searchPrice = kFolderSearchCharge + bmpEntries * kFolderEntriesCharge / kFolderEntriesPerCharge +
                              bmpNameBytes / kFolderNameBytesPerCharge +
                              2 * (3 * kCheckedComponentCharge + 2 * kListedComponentCharge);
  const int64_t shortRows = kShortAnimeRows + 1, longRows = kLongAnimeRows + 1;
  const int64_t databaseRows = static_cast<int64_t>(g_AnimeScripts[0].size());
  // Entry 0 of the effects and of the animation sets, which a number outside
  // them takes, differs from every other (set 0 has eight states of a frame
  // each); the long effect's wait adds up 50000 frames.
  AddEffectsAndAnimeSets();
  g_EffectScripts[0] = LastingScript(799);
  g_Database.m_Effects[kLongEffect].m_Frames.resize(50000);
  g_Database.m_AnimeSets[0].m_States.assign(8, cAnime());
  const auto effect = [](int effect, int wait) {
    cCommand command = Effect(effect);
    command.m_Params[7] = wait;
    return command;
  };
  const int64_t setRowsPrice = 8 * 17 / kAnimeSetRowsPerCharge;
  struct cCase {
    const char* name;
    cCommand command;
    int64_t price;
    std::size_t heroAnimes = 0;
    bool shownBefore = false;
  };
  const cCase cases[] = {
      {"a 64 x 48 picture at 24 bits", Picture(), m_SmallPicturePrice},
      {"the same picture shown before, which it may walk", Picture(), m_SmallPicturePrice + 1 / kWalkedPicturesPerCharge,
       0, true},
      {"a 2048 x 2048 picture at 8 bits", Picture(kLargePicture), m_LargePicturePrice},
      {"a 2048 x 2048 picture in a run-length file of a few bytes", Picture(rlePicture),
       PicturePrice(rle.size(), kLargePixels)},
      {"a 1024 x 1024 picture at 32 bits", Picture(deepPicture), PicturePrice(deep.size(), 1024 * 1024)},
      {"a picture whose file is missing", Picture(missingPicture),
       kPictureBaseCharge + kMissingPictureCharge + searchPrice},
      {"a picture whose file is no bitmap", Picture(textPicture), PicturePrice(5000, 0)},
      {"a bitmap claiming more pixels than a picture may have", Picture(claimingPicture),
       PicturePrice(claiming.size(), 0)},
      {"picture 0, which takes every picture away", Picture(0), kPictureBaseCharge},
      {"a picture number outside the database", Picture(kLargePicture + 6), m_SmallPicturePrice},
      {"a short animation", Anime(kShortAnime), 1 + shortRows / kAnimeRowsPerCharge},
      {"a long animation", Anime(kLongAnime), 1 + longRows / kAnimeRowsPerCharge},
      {"a short animation before 6400 animations of the hero", Anime(kShortAnime),
       1 + shortRows / kAnimeRowsPerCharge + 6400 / kMovedAnimeEntriesPerCharge, 6400},
      {"an animation number outside the table", Anime(-1), 1 + databaseRows / kAnimeRowsPerCharge},
      {"an effect of 40 rows", Effect(kShortEffect), kMakeCharge + (kShortEffectRows + 1) / kEffectRowsPerCharge},
      {"an effect of 100000 rows", Effect(kLongEffect), kMakeCharge + (kLongEffectRows + 1) / kEffectRowsPerCharge},
      {"an effect of 100000 rows waited for", effect(kLongEffect, 1),
       kMakeCharge + (kLongEffectRows + 1 + 50000) / kEffectRowsPerCharge},
      {"effect 0, which takes every effect away", Effect(0), kMakeCharge},
      {"an effect number outside the table", Effect(kLongEffect + 1), kMakeCharge + 800 / kEffectRowsPerCharge},
      {"an effect number with its top bit set", Effect(0x8000 | kShortEffect),
       kMakeCharge + 800 / kEffectRowsPerCharge},
      {"a small animation set", AnimeSet(kSmallSetA), kMakeCharge + setRowsPrice},
      {"a large animation set", AnimeSet(kBigSetB),
       kMakeCharge + kBigSetStates * (kBigSetFrames + 1) / kAnimeSetRowsPerCharge},
      {"an animation set outside the database", AnimeSet(kBigSetB + 1), kMakeCharge + 8 * 2 / kAnimeSetRowsPerCharge},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage({});
    Player[0].m_AnimeList.resize(c.heroAnimes);
    cCommand command = c.command;
    if (c.shownBefore) CmdShowPicture(Player[0], command);
    EXPECT_EQ(ItemCommandCharge(command), c.price);
    EXPECT_EQ(Reported(), "");
  }
}

// An item getting itself twice, each list running an animation that lasts,
// over frames in which the hero keeps the entries earlier frames made:
// every new entry copies its script and goes to the front of the hero's
// list of animations, moving every entry there. What each frame made, at
// what each entry cost when it was made, fits in the frame's units, a list
// running inside itself in its share, however long the list has grown; on
// a fresh list a frame still makes many entries.
TEST_F(PickupWorkTest, AnimationsRunInsideThemselvesStayWithinTheFramesWork) {
  struct cCase {
    const char* name;
    int anime;
    // Entries the hero has from the frames before.
    std::size_t grown;
    // Entries made in each frame, at least.
    int atLeast;
  };
  // Some 20 seconds of frames of such an item grow the list to 100000
  // entries.
  constexpr std::size_t kGrownEntries = 100000;
  const cCase cases[] = {
      {"a short animation on a fresh list", kShortAnime, 0, 500},
      {"a long animation on a fresh list", kLongAnime, 0, 100},
      {"a short animation after 20 seconds of frames", kShortAnime, kGrownEntries, 10},
      {"a long animation after 20 seconds of frames", kLongAnime, kGrownEntries, 10},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage({{{Get(2)}}, {{Anime(c.anime)}, {Count()}, {Get(2), 2}}});
    cSafeVector<cAnimePlayback>& list = Player[0].m_AnimeList;
    cAnimePlayback old;
    old.m_Player.Setup({g_AnimeScripts[kShortAnime]});
    list.assign(c.grown, old);
    const int64_t rows = static_cast<int64_t>(g_AnimeScripts[c.anime].size());
    // What making an entry costs with `entries` in the list.
    const auto entryCost = [&](int64_t entries) {
      return 1 + rows / kAnimeRowsPerCharge + entries / kMovedAnimeEntriesPerCharge;
    };
    for (int frame = 0; frame < 3; ++frame) {
      const int64_t before = static_cast<int64_t>(list.size());
      PickUpInAFrame(1);
      const int64_t made = static_cast<int64_t>(list.size()) - before;
      EXPECT_GE(made, c.atLeast);
      // The first entry was made by the list got from outside itself.
      int64_t insideItself = 0;
      for (int64_t entry = 1; entry < made; ++entry) insideItself += entryCost(before + entry);
      EXPECT_LE(insideItself, kInsideItselfWorkPerFrame);
      EXPECT_LE(insideItself + entryCost(before), kItemWorkPerFrame);
    }
    EXPECT_EQ(LinesWith(Reported(), "no further item"), 1);
  }
}

// An item getting itself twice, each list showing a picture and two
// replacing the picture of ID 1, over frames in which the scene keeps the
// pictures earlier frames showed until the stage ends: each replacement
// searches the shown pictures for its ID and walks the surfaces to take the
// old one away, a fraction of a unit for each picture. What a frame walks,
// at least the pictures shown when it started for each picture command it
// ran, fits in the frame's units however many have piled up; on a fresh
// scene a frame still runs many lists.
TEST_F(PickupWorkTest, PicturesShownInsideThemselvesStayWithinTheFramesWork) {
  struct cCase {
    const char* name;
    // Pictures the scene shows from the frames before.
    std::size_t grown;
    // Lists run in each frame, at least.
    int atLeast;
  };
  const cCase cases[] = {
      {"on a fresh scene", 0, 20},
      {"after 20000 pictures piled up", 20000, 1},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage({{{Get(2)}}, {{Picture()}, {ReplacingPicture(1)}, {ReplacingPicture(1)}, {Count()}, {Get(2), 2}}});
    m_Counting.m_Pictures.resize(c.grown);
    for (int frame = 0; frame < 3; ++frame) {
      const int64_t shown = static_cast<int64_t>(m_Counting.m_Pictures.size());
      g_Progress.m_CommonVars[1] = 0;
      PickUpInAFrame(1);
      EXPECT_GE(Counted(), c.atLeast);
      EXPECT_LE(3 * Counted() * shown, int64_t{kItemWorkPerFrame});
      EXPECT_LE(m_Counting.m_NestedItemWork.m_nSpent, kItemWorkPerFrame);
    }
    EXPECT_EQ(LinesWith(Reported(), "no further item"), 1);
  }
}

// Pictures of the screen's size in a tree of distinct items 10 deep, each
// item getting the next twice, at 8, 24 and 32 bits, one file each: every
// showing is priced as the first showing of a file, read, decoded and kept
// in memory given anew, which world_bench measured to fill a quarter second
// with 14 files of their own at 24 bits (see world/Hero.h), the deeper
// files keeping more. A frame shows no more than 16 at any depth, and
// still a dozen.
TEST_F(PickupWorkTest, PicturesOfTheScreensSizeFillAFrameAlikeAtEveryDepth) {
  for (const int picture : {kScreenPicture8, kScreenPicture, kScreenPicture32}) {
    SCOPED_TRACE(picture);
    NewStage(Tree(10, 2, {{Picture(picture)}, {Count()}}));
    PickUpInAFrame(1);
    EXPECT_GE(Counted(), 12);
    EXPECT_LE(Counted(), 16);
    EXPECT_EQ(LinesWith(Reported(), "no further item"), 1);
  }
}

// A picture whose file is missing is looked for in a listing of its folder
// and shows an error box: about 68 us in a folder of a few files
// (world_bench, a load of 3.5), and a listing, when none is kept, takes 9 us,
// up to 1.5 us an entry and 12 ns a byte of their names where the process
// is given its memory anew (folders of 300 to 65535 names), a component of
// a folder listed 86 ns and one of a path checked or walked 3.8 us. Got 100000 times, what
// a frame shows of them fits its quarter second even when every search
// reads its folder, a chest of 100 in a small folder still shows each one's
// box, and both drawing roads, which report a failed load differently, show
// as many.
TEST_F(PickupWorkTest, MissingPicturesStayWithinTheFramesQuarterSecond) {
  struct cCase {
    const char* name;
    std::string prefix;
    int filesAdded;
    int atLeast;
    int picture = kMissingPicture;
  };
  // Folders 50 deep, and a link to its own folder: each check of a path
  // not there as written walks every component up to the one it checks.
  std::string deep = "bmp";
  for (int level = 0; level < 50; ++level) deep += "/d";
  std::filesystem::create_directories(deep);
  std::filesystem::create_directory_symlink(".", "bmp/l");
  std::string deepName = "bmp", linkedName = "bmp";
  for (int level = 0; level < 50; ++level) deepName += "\\d";
  for (int level = 0; level < 39; ++level) linkedName += "\\l";
  g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 3);
  g_Database.m_Pictures[kScreenPictureInAnotherCase + 1].m_strFile = deepName + "\\Missing.bmp";
  g_Database.m_Pictures[kScreenPictureInAnotherCase + 2].m_strFile = linkedName + "\\Missing.bmp";
  const cCase cases[] = {
      {"in a folder of a few files", "bmp/Other", 0, 100},
      {"in a folder 50 deep", "bmp/Other", 0, 10, kScreenPictureInAnotherCase + 1},
      {"through a link to its own folder 39 times", "bmp/Other", 0, 10, kScreenPictureInAnotherCase + 2},
      {"in a folder of 3000 files", "bmp/Other", 3000, 10},
      {"in a folder of 3000 more files of 200-byte names", "bmp/" + std::string(190, 'n'), 3000, 10},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddFiles(c.prefix, c.filesAdded);
    std::vector<int> shown;
    for (const drawtest::eRoad road : {drawtest::eRoad::DirectDraw, drawtest::eRoad::Direct3D}) {
      SCOPED_TRACE(road == drawtest::eRoad::DirectDraw ? "DirectDraw" : "Direct3D");
      m_Layer.emplace(road, 640, 480);
      cErrorBoxLog boxes;
      NewStage({{{Get(2), 100000}}, {{Picture(c.picture)}, {Count()}}});
      const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
      PickUpInAFrame(1);
      const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
      EXPECT_GE(Counted(), c.atLeast);
      const double ms = Counted() * 0.068 + static_cast<double>(after.folders - before.folders) * 0.009 +
                        static_cast<double>(after.entries - before.entries) * 0.0015 +
                        static_cast<double>(after.nameBytes - before.nameBytes) * 0.000012 +
                        static_cast<double>(after.componentsListed - before.componentsListed) * 0.000086 +
                        static_cast<double>(after.componentsChecked - before.componentsChecked +
                                            after.componentsWalked - before.componentsWalked) *
                            0.0038;
      EXPECT_LE(ms, 250.0);
      // The last picture may show its box and leave the frame's units spent
      // before its count.
      EXPECT_GE(static_cast<int>(boxes.Texts().size()), Counted());
      EXPECT_LE(static_cast<int>(boxes.Texts().size()), Counted() + 1);
      // Each box names the file as the data wrote it.
      const std::string failed = g_Database.m_Pictures[c.picture].m_strFile + " 読み込み失敗！";
      EXPECT_EQ(std::count(boxes.Texts().begin(), boxes.Texts().end(), failed),
                static_cast<std::ptrdiff_t>(boxes.Texts().size()));
      shown.push_back(Counted());
    }
    EXPECT_EQ(shown[0], shown[1]);
  }
}

// A picture or a tune named through a link whose target is 4 KB of "./",
// 39 times over: the system walks about 78,000 components for each look-up,
// a walk that counts them stops matching names once a run of them takes it
// past 4096, and a system that cannot be asked to follow no link walks each
// in about 4 us.
// A showing looks a missing picture up twice, for its price and to show
// it, one it finds four times (its stamp and its headers), and a tune is
// looked up a third time by the main thread, which opens it. A quarter
// second holds 15 look-ups of 4096 components: 7 showings of a missing
// picture, 3 of a picture, 5 requests of a tune. As many ran as the frame
// had units for when only the components written were counted (18 s of
// missing pictures).
TEST_F(PickupWorkTest, LookUpsThroughLinksWithLongTargetsPayForTheTargets) {
  std::string dots;
  while (dots.size() < 4000) dots += "./";
  AddTune(1, "Field.ogg", 1 << 10);
  std::filesystem::create_directory_symlink(dots + ".", "bmp/m");
  std::filesystem::create_directory_symlink(dots + ".", "bgm/m");
  std::string linked;
  for (int link = 0; link < 39; ++link) linked += "\\m";
  const int missing = kScreenPictureInAnotherCase + 1, small = kScreenPictureInAnotherCase + 2;
  g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 3);
  g_Database.m_Pictures[missing].m_strFile = "bmp" + linked + "\\Missing.bmp";
  g_Database.m_Pictures[small].m_strFile = "bmp" + linked + "\\Pic.bmp";
  g_Database.m_Bgms[1].m_strFile = "bgm" + linked + "\\Field.ogg";
  struct sCase {
    const char* name;
    cCommand command;
    int atMost;
  };
  const sCase cases[] = {
      {"a missing picture", Picture(missing), 7},
      {"a picture", Picture(small), 3},
      {"a tune", Music(1), 5},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    cErrorBoxLog boxes;
    NewStage({{{Get(2), 100000}}, {{c.command}, {Count()}}});
    PickUpInAFrame(1);
    EXPECT_GE(Counted(), 1);
    EXPECT_LE(Counted(), c.atMost);
  }
}

// Where the system cannot be asked to open a path without following links,
// a look-up walks its path otherwise and counts the same: each pickup runs
// as much and spends as many units, found, missing, in another case,
// through links and through a link at the end.
TEST_F(PickupWorkTest, LooksFilesUpAtTheSamePricesWhereOpeningWithoutLinksIsRefused) {
  std::string dots;
  while (dots.size() < 4000) dots += "./";
  std::filesystem::create_directory_symlink(std::filesystem::absolute("bmp"), "art");
  std::filesystem::create_directory_symlink(dots + ".", "bmp/m");
  std::filesystem::create_symlink(dots + "Pic.bmp", "bmp/far");
  std::string linked = "bmp";
  for (int link = 0; link < 39; ++link) linked += "\\m";
  const std::vector<std::string> names = {
      "bmp\\Pic.bmp",          "BMP\\pic.BMP",   "bmp\\Missing.bmp", "ART\\pic.BMP",
      "art\\Missing.bmp",      linked + "\\Pic.bmp", linked + "\\MISSING.bmp", "bmp\\FAR",
  };
  const int first = static_cast<int>(g_Database.m_Pictures.size());
  for (const std::string& name : names) g_Database.m_Pictures.emplace_back().m_strFile = name;
  const auto transcript = [&] {
    std::string lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
      cErrorBoxLog boxes;
      NewStage({{{Get(2), 100}}, {{Picture(first + static_cast<int>(i))}, {Count()}}});
      PickUpInAFrame(1);
      lines += names[i] + ": " + std::to_string(Counted()) + " ran, " +
               std::to_string(m_Counting.m_NestedItemWork.m_nSpent) + " units\n";
    }
    return lines;
  };
  const std::string asked = transcript();
  for (const int error : {ENOSYS, EPERM}) {
    SCOPED_TRACE(error);
    const std::optional<std::string> refused = testsupport::AnswerWithSystemCallRefused(SYS_openat2, error, transcript);
    if (!refused) GTEST_SKIP() << "this system has no system-call filters";
    EXPECT_EQ(*refused, asked);
  }
}

// Where the system cannot be asked to open a path without following links,
// look-ups walk their paths otherwise, and must count the same: the pickup
// tests that look files up, run again in a process the call is refused to,
// find the same prices and run as much.
TEST(PickupWorkWhereOpeningWithoutLinksIsRefused, LooksFilesUpAtTheSamePrices) {
  constexpr int kNoFilters = 77;
  // The child runs every test the filter names, unsharded.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).substr(0, 11) != "GTEST_SHARD" &&
        std::string_view(*variable).substr(0, 18) != "GTEST_TOTAL_SHARDS") {
      environment.emplace_back(*variable);
    }
  }
  std::vector<char*> childEnvironment;
  for (std::string& variable : environment) childEnvironment.push_back(variable.data());
  childEnvironment.push_back(nullptr);
  char program[] = "world_tests";
  char filter[] =
      "--gtest_filter=PickupWorkTest.WhatAnAuthorWritesRunsWhole:"
      "PickupWorkTest.PicturesAndAnimationsArePricedByWhatTheyMake:"
      "PickupWorkTest.MissingPicturesStayWithinTheFramesQuarterSecond:"
      "PickupWorkTest.LookUpsThroughLinksWithLongTargetsPayForTheTargets:"
      "PickupWorkTest.EveryTuneRequestPaysForTheMainThreadsSearch:"
      "PickupWorkTest.ACutFrameLooksForNoFileItWillNotShow:"
      "PickupWorkTest.APictureInABigFolderIsShownOrCutsTheFrame:"
      "PickupWorkTest.ATuneNamedInAnotherCaseRunsAtItsPriceOrCutsTheFrame";
  char* const arguments[] = {program, filter, nullptr};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!testsupport::RefuseSystemCall(SYS_openat2, ENOSYS)) ::_exit(kNoFilters);
    ::execve("/proc/self/exe", arguments, childEnvironment.data());
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoFilters) GTEST_SKIP() << "this system has no system-call filters";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A message window wider than a texture may be: on Direct3D its surface
// says so in the report, which DirectDraw does not. Those lines are not
// what the item work pays for, so both roads run as much.
TEST_F(PickupWorkTest, AMessageWiderThanATextureRunsAsMuchOnBothRoads) {
  cCommand message = MessageCommand(1, 0, 0);
  message.m_nSet = 1;
  message.m_nType = FLOW_CMD_MESSAGE - kItemToFlowCmdOffset;
  message.m_strText = std::string(3000, 'A');
  Font& font = MessageFont();
  const int32_t cellW = std::exchange(font.m_nCellW, 12), cellH = std::exchange(font.m_nCellH, 12);
  std::vector<int> counted;
  std::vector<uint64_t> paid;
  for (const drawtest::eRoad road : {drawtest::eRoad::DirectDraw, drawtest::eRoad::Direct3D}) {
    m_Layer.emplace(road, 640, 480);
    NewStage({{{Get(2), 100000}}, {{message}, {Count()}}});
    PickUpInAFrame(1);
    counted.push_back(Counted());
    paid.push_back(m_Counting.m_NestedItemWork.m_nReportsPaid);
  }
  font.m_nCellW = cellW;
  font.m_nCellH = cellH;
  EXPECT_GT(counted[0], 0);
  EXPECT_EQ(counted[0], counted[1]);
  EXPECT_EQ(paid[0], paid[1]);
}

// A tune named in another case is looked for in its folder by the price and
// again by the main thread, which holds no listing: every request of a
// pickup pays for the main thread's search, though the lists hold the
// listing their first price read.
TEST_F(PickupWorkTest, EveryTuneRequestPaysForTheMainThreadsSearch) {
  AddTune(1, "Field.ogg", 1 << 10);
  AddFiles("bgm/Other", 1000);
  g_Database.m_Bgms[1].m_strFile = "bgm\\FIELD.ogg";
  NewStage({});
  // The file looked up as the price looks it up: the price pays for that
  // and for the main thread doing it again, no more.
  const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
  const std::uintmax_t bytes = plat::RegularFileBytes(g_Database.m_Bgms[1].m_strFile);
  const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
  const auto counted = [&](std::uint64_t plat::sFolderSearches::*count) {
    return static_cast<int64_t>(after.*count - before.*count);
  };
  const int64_t lookUp = counted(&plat::sFolderSearches::folders) * kFolderSearchCharge +
                         counted(&plat::sFolderSearches::entries) * kFolderEntriesCharge / kFolderEntriesPerCharge +
                         counted(&plat::sFolderSearches::nameBytes) / kFolderNameBytesPerCharge +
                         (counted(&plat::sFolderSearches::componentsChecked) +
                          counted(&plat::sFolderSearches::componentsWalked)) *
                             kCheckedComponentCharge +
                         counted(&plat::sFolderSearches::linksFollowed) * kFollowedLinkCharge +
                         counted(&plat::sFolderSearches::componentsListed) * kListedComponentCharge;
  EXPECT_EQ(ItemCommandCharge(Music(1)),
            kMusicCharge + static_cast<int64_t>(bytes) / kOggBytesPerCharge + 2 * lookUp);
  const plat::cFolderListingsHeld held;
  const int first = ItemCommandCharge(Music(1));
  EXPECT_GT(first, kMusicCharge + 1000 * kFolderEntriesCharge / kFolderEntriesPerCharge);
  EXPECT_GE(ItemCommandCharge(Music(1)), kMusicCharge + 1000 * kFolderEntriesCharge / kFolderEntriesPerCharge);
}

// A folder there is no room to hold, beside the listings a pickup holds
// already, is read again when its picture runs: the picture's price pays
// for both readings.
TEST_F(PickupWorkTest, AFolderThereIsNoRoomToHoldIsPaidForEachReading) {
  // Three folders of names of about 248 bytes, each a little over a third
  // of what the held listings hold.
  const std::string longName(240, 'n');
  g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 4);
  const std::string folders[] = {"a", "b", "c"};
  for (int k = 0; k < 3; ++k) {
    std::filesystem::create_directories("bmp/" + folders[k]);
    AddFiles("bmp/" + folders[k] + "/" + longName, 1500);
    g_Database.m_Pictures[kScreenPictureInAnotherCase + 1 + k].m_strFile = "bmp\\" + folders[k] + "\\Missing.bmp";
  }
  int64_t entries = 0, nameBytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator("bmp/c")) {
    ++entries;
    nameBytes += static_cast<int64_t>(entry.path().filename().string().size());
  }
  const int64_t reading = kFolderSearchCharge + entries * kFolderEntriesCharge / kFolderEntriesPerCharge +
                          nameBytes / kFolderNameBytesPerCharge;
  NewStage({});
  const int64_t alone = ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 3));
  const plat::cFolderListingsHeld held;
  ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 1));
  ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 2));
  EXPECT_EQ(ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 3)), alone + reading);
  // A folder held, of the same names, is neither read nor looked up to be
  // listed again: its folder, two components, looked up twice, as many
  // times again for the showing.
  EXPECT_EQ(ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 1)), alone - reading - 8 * kListedComponentCharge);
}

// A tune's file is looked up once more by the main thread, which holds no
// listing, and never again on this thread: a folder there is no room to
// hold costs it nothing more than one that is held.
TEST_F(PickupWorkTest, ATunesFolderThereIsNoRoomToHoldIsPaidAsOneHeld) {
  AddTune(1, "Field.ogg", 1 << 10);
  AddFiles("bgm/Other", 1000);
  g_Database.m_Bgms[1].m_strFile = "bgm\\FIELD.ogg";
  // A folder of pictures that fills what a pickup holds.
  std::filesystem::create_directories("bmp/many");
  AddFiles("bmp/many/Piece", static_cast<int>(plat::cFolderListingsHeld::kMaxEntries) - 1000);
  g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 2);
  g_Database.m_Pictures[kScreenPictureInAnotherCase + 1].m_strFile = "bmp\\many\\Missing.bmp";
  NewStage({});
  const int64_t held = [&] {
    const plat::cFolderListingsHeld scope;
    return ItemCommandCharge(Music(1));
  }();
  const plat::cFolderListingsHeld scope;
  ItemCommandCharge(Picture(kScreenPictureInAnotherCase + 1));
  EXPECT_EQ(ItemCommandCharge(Music(1)), held);
}

// Once the frame is cut, the lists still running stop without working out
// the price of their next command, which may search a folder: here item 3
// gets itself until the frame is cut, and item 2's picture next, whose
// file is missing from a folder of 1000 files, is never looked for. Item 1,
// picked up, runs on and looks for its own, in a folder of one.
TEST_F(PickupWorkTest, ACutFrameLooksForNoFileItWillNotShow) {
  std::filesystem::create_directories("a");
  std::filesystem::create_directories("b");
  AddFiles("a/One", 1);
  AddFiles("b/Other", 1000);
  g_Database.m_Pictures.resize(kScreenPictureInAnotherCase + 3);
  const int inA = kScreenPictureInAnotherCase + 1, inB = kScreenPictureInAnotherCase + 2;
  g_Database.m_Pictures[inA].m_strFile = "a\\Missing.bmp";
  g_Database.m_Pictures[inB].m_strFile = "b\\Missing.bmp";
  NewStage({{{Get(2)}, {Picture(inA)}}, {{Get(3)}, {Picture(inB)}}, {{Count()}, {Get(3), 100000}}});
  const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
  PickUpInAFrame(1);
  const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
  EXPECT_EQ(LinesWith(Reported(), "no further item"), 1);
  EXPECT_EQ(after.entries - before.entries, 1u);
}

// A picture named in another case in a folder of more than 32768 names, or
// of more than 1 MB of names in fewer, is found by a pickup's item as by any
// loader, and shown when the frame has the units for its price: its folder
// read twice for the price (the file's stamp and its headers) and again to
// show it, as a pickup holds no listing so large (as often as the pictures'
// cache needs the file). With fewer left its command does not run and the frame's nested
// work is cut, said once, with no missing-picture box: with units for the
// reading but not for the whole price, as any price; with fewer than the
// reading alone, the reading stops there, counted as a folder with no names.
// An item showing it and getting itself runs it once from outside itself;
// inside itself its share is too small for the reading.
TEST_F(PickupWorkTest, APictureInABigFolderIsShownOrCutsTheFrame) {
  const int crowded = kScreenPictureInAnotherCase + 1;
  g_Database.m_Pictures.resize(crowded + 1);
  g_Database.m_Pictures[crowded].m_strFile = "crowd\\SCREEN.bmp";
  for (const testsupport::sCrowdedFolder& crowd : testsupport::kCrowdedFolders) {
    SCOPED_TRACE(crowd.name);
    std::filesystem::remove_all("crowd");
    testsupport::MakeCrowdedFolder("crowd", crowd);
    std::filesystem::copy_file("bmp/Screen.bmp", "crowd/Screen.bmp");
    std::uint64_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator("crowd")) entries += entry.is_regular_file() ? 1 : 0;
    NewStage({});
    // Priced as in a pickup, which holds no listing before it.
    const int price = [&] {
      const plat::cFolderListingsHeld held;
      return ItemCommandCharge(Picture(crowded));
    }();
    struct sCase {
      const char* name;
      bool itself;
      int unitsLeft;
      int shown;
      std::uint64_t readings;  // of the folder, counted for the price
    };
    const sCase cases[] = {
        {"units for its price", false, price, 1, 2},
        {"a unit fewer", false, price - 1, 0, 2},
        {"units for less than its reading", false, static_cast<int>(entries), 0, 0},
        {"getting itself", true, kItemWorkPerFrame, 1, 2},
    };
    for (const sCase& c : cases) {
      SCOPED_TRACE(c.name);
      cErrorBoxLog boxes;
      NewStage({{{Get(2)}}, c.itself ? cList{{Picture(crowded)}, {Get(2)}} : cList{{Picture(crowded)}}});
      // The frame about to be played has spent all but the units left.
      m_Counting.m_NestedItemWork.m_nFrame = m_Counting.m_nFrameCounter + 1;
      m_Counting.m_NestedItemWork.m_nSpent = kItemWorkPerFrame - c.unitsLeft;
      const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
      PickUpInAFrame(1);
      const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
      EXPECT_EQ(static_cast<int>(m_Counting.m_Pictures.size()), c.shown);
      EXPECT_TRUE(boxes.Texts().empty());
      EXPECT_EQ(LinesWith(Reported(), "no further item"), c.shown == 1 && !c.itself ? 0 : 1);
      if (c.shown == 0) {
        EXPECT_EQ(after.entries - before.entries, c.readings * entries);
      } else {
        EXPECT_GT(after.entries - before.entries, c.readings * entries);
      }
    }
  }
}

// A tune named in another case is looked for in its folder under what is
// left of the frame's units, before its kind, and so its fixed part, is
// known: a MIDI tune's is kMidiCharge, an Ogg tune's kMusicCharge. With
// units for its price its request is made; with a unit fewer it is not,
// and the frame's nested work is cut, said once, with no box. In a small
// folder the rest of the price (the look-ups and the file) is less than
// the difference of the two fixed parts, so a look-up bounded as if every
// tune paid the dearer one would cut a MIDI tune the frame pays for. In a
// big folder the reading costs more than twice that difference, and each
// tune still runs at exactly its price.
TEST_F(PickupWorkTest, ATuneNamedInAnotherCaseRunsAtItsPriceOrCutsTheFrame) {
  struct sTune {
    const char* name;
    const char* file;   // in bgm
    const char* named;  // in the music database
    int64_t fixed;
  };
  const sTune tunes[] = {
      {"a MIDI tune", "Town.mid", "bgm\\TOWN.mid", kMidiCharge},
      {"an Ogg tune", "Field.ogg", "bgm\\FIELD.ogg", kMusicCharge},
  };
  constexpr int64_t kFixedPartsApart = kMusicCharge - kMidiCharge;
  for (const sTune& tune : tunes) {
    for (const int others : {0, 2000}) {
      SCOPED_TRACE(std::string(tune.name) + " in a folder of " + std::to_string(others + 1) + " files");
      std::filesystem::remove_all("bgm");
      AddTune(1, tune.file, 1 << 10);
      AddFiles("bgm/Other", others);
      g_Database.m_Bgms[1].m_strFile = tune.named;
      NewStage({});
      // Priced as in a pickup, which holds no listing before it.
      const int price = [&] {
        const plat::cFolderListingsHeld held;
        return ItemCommandCharge(Music(1));
      }();
      if (others == 0) {
        EXPECT_LT(price - tune.fixed, kFixedPartsApart);
      } else {
        EXPECT_GT(price - tune.fixed, 2 * kFixedPartsApart);
      }
      for (const int unitsLeft : {price, price - 1}) {
        SCOPED_TRACE(unitsLeft == price ? "units for its price" : "a unit fewer");
        cErrorBoxLog boxes;
        NewStage({{{Get(2)}}, {{Music(1)}}});
        // The frame about to be played has spent all but the units left.
        m_Counting.m_NestedItemWork.m_nFrame = m_Counting.m_nFrameCounter + 1;
        m_Counting.m_NestedItemWork.m_nSpent = kItemWorkPerFrame - unitsLeft;
        PickUpInAFrame(1);
        const int requests = unitsLeft == price ? 1 : 0;
        EXPECT_EQ(static_cast<int>(m_Sounds.Music().size()), requests);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(LinesWith(Reported(), "no further item"), 1 - requests);
      }
    }
  }
}

// The same for messages shown until the stage ends: item 2 gets itself
// twice and shows a message and one replacing the message of ID 1. Each
// may search the shown messages for its ID and the pool of window surfaces,
// where every message shown has one, for the window it takes away: 65 ns a
// node at most, half a unit. What a frame may walk, the messages and
// windows shown when it started for each message it showed, fits in the
// frame's units however many have piled up.
TEST_F(PickupWorkTest, MessagesShownInsideThemselvesStayWithinTheFramesWork) {
  struct cCase {
    const char* name;
    // Messages the scene shows from the frames before, each in its window.
    int grown;
    // Lists run in each frame, at least.
    int atLeast;
  };
  const cCase cases[] = {
      {"on a fresh scene", 0, 20},
      {"after 20000 messages piled up", 20000, 1},
  };
  cCommand replacing = MessageCommand(1, 0, 0, 1, 1);
  replacing.m_nSet = 1;
  replacing.m_nType = FLOW_CMD_MESSAGE - kItemToFlowCmdOffset;
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewStage({{{Get(2)}}, {{Message()}, {replacing}, {Count()}, {Get(2), 2}}});
    for (int shown = 0; shown < c.grown; ++shown) {
      cMessageSetup setup;
      setup.text = "a";
      setup.waitMode = 1;  // shown until the stage ends
      m_Counting.m_Messages.push_back(std::make_shared<cMessage>(setup));
    }
    for (int frame = 0; frame < 3; ++frame) {
      const int64_t walked = static_cast<int64_t>(m_Counting.m_Messages.size() + g_MsgSurfaces.size());
      g_Progress.m_CommonVars[1] = 0;
      PickUpInAFrame(1);
      EXPECT_GE(Counted(), c.atLeast);
      EXPECT_LE(2 * Counted() * walked / 2, int64_t{kItemWorkPerFrame});
      EXPECT_LE(m_Counting.m_NestedItemWork.m_nSpent, kItemWorkPerFrame);
    }
    EXPECT_EQ(LinesWith(Reported(), "no further item"), 1);
  }
}

// Messages that refresh expand their text anew in every drawn frame while
// they are shown: item 2, got 8 times a frame, shows one of 25000 variables
// refreshed every frame, until the stage ends. However long the stage runs,
// what a drawn frame refreshes stays what a quarter second expands, at the
// 10 ns a byte world_bench measured for an expansion.
TEST_F(PickupWorkTest, RefreshingMessagesStayWithinWhatAFrameRefreshes) {
  cCommand refreshing = Message();
  for (int read = 0; read < 25000; ++read) refreshing.m_strText += "#C1.";
  refreshing.m_Params[11] = 1;
  refreshing.m_Params[14] = 1;
  NewStage({{{Get(2), 8}}, {{refreshing}, {Count()}}});
  const auto refreshedBytes = [&] {
    int64_t bytes = 0;
    for (const auto& message : m_Counting.m_Messages)
      bytes += message->m_Refresh != 0 ? static_cast<int64_t>(message->m_Source.size()) : 0;
    return bytes;
  };
  int shown = 0;
  for (int frame = 0; frame < 100; ++frame) {
    g_Progress.m_CommonVars[1] = 0;
    PickUpInAFrame(1);
    shown += Counted();
    EXPECT_LE(refreshedBytes() * 10, int64_t{250'000'000});
  }
  EXPECT_GE(shown, 8);
}

// A change of flows relinks every flow the hero carries, and its commands,
// for the flows it adds and for each flow it removes: the list picked up
// loads the hero with flows, then gets item 2, whose changes of flows each
// count in C1 (item 2 gets item 3, which adds a flow, many times). What the
// frame relinks stays within its units, however many commands the hero
// carries; on a bare hero every change runs.
TEST_F(PickupWorkTest, ChangesOfFlowsPayForTheFlowsTheHeroCarries) {
  // The item command adding `flows` flows of ID `id`, each of one statement.
  const auto adding = [](int flows, int id) {
    cCmdBuilder change = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({0, 0});
    const cFlow flow = cFlowBuilder().Id(id).Cmd(cCmdBuilder(FLOW_CMD_CODE).Text("C5 = 1")).Build();
    for (int i = 0; i < flows; ++i) change.Flow(flow);
    return change.Build();
  };
  const cCommand removingId5 = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({2, 5}).Build();
  struct cCase {
    const char* name;
    cCommand load;               // run by the list picked up
    std::vector<cList> nested;  // items 2 on
    // The flows and commands a relinking pass walks, at the least (removing
    // n flows of one command each walks n on average); the passes of a
    // change: one to add, one for each flow removed.
    int64_t carried;
    int passesPerCount;
    int atLeast;
  };
  const cCase cases[] = {
      {"500 changes adding a flow to a bare hero", adding(0, 0), {{{Get(3), 500}}, {{adding(1, 0)}, {Count()}}}, 0, 1,
       500},
      {"changes adding a flow to a hero carrying 2 flows of 65536 commands", LoopedFlowsChange(2, 65536),
       {{{Get(3), 1000}}, {{adding(1, 0)}, {Count()}}}, 2 * (65536 + 1), 1, 1},
      {"removing 20000 flows of one ID", adding(20000, 5), {{{removingId5}, {Count()}}}, 20000, 20000, 0},
      {"removing 1000 flows of one ID", adding(1000, 5), {{{removingId5}, {Count()}}}, 1000, 1000, 1},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<cList> items = {{{c.load}, {Get(2)}}};
    items.insert(items.end(), c.nested.begin(), c.nested.end());
    NewStage(items);
    PickUpInAFrame(1);
    const int64_t relinked = int64_t{Counted()} * c.passesPerCount * c.carried;
    EXPECT_LE(relinked, int64_t{kItemWorkPerFrame} * kRelinkedLinksPerCharge);
    EXPECT_GE(Counted(), c.atLeast);
  }
}

// The hero's light after a frame of pickups whose statements store the sight,
// drawn on a stage of nothing else: the darkness around the hero over a
// background of one colour, its light see-through.
class SightStoreDrawTest : public PickupWorkTest {
 protected:
  void SetUp() override {
    PickupWorkTest::SetUp();
    for (int i = 0; i < 256; ++i)
      g_Palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                static_cast<std::uint8_t>(i * 7), 0};
    g_PaletteWork = g_Palette;
    g_System.m_bTransparent = 1;
    g_System.m_nTransparentRed = drawtest::kKeyRed;
    g_System.m_nTransparentGreen = drawtest::kKeyGreen;
    g_System.m_nTransparentBlue = drawtest::kKeyBlue;
    g_Stage.m_Width = 20;
    g_Stage.m_Height = 15;
    ASSERT_TRUE(BuildMapGrid(g_Stage));
    g_Stage.m_BgLayers.resize(1);
    g_Stage.m_BgLayers[0].m_bShown = 1;
    g_Stage.m_BgLayers[0].m_bPlainColour = 1;
    g_Stage.m_BgLayers[0].m_nColour = 60;
    m_Counting.m_ScrollX.m_Position = 320;
    m_Counting.m_ScrollY.m_Position = 320;
  }
  void TearDown() override {
    for (const int row : {SURF_DARKNESS, SURF_LIGHT}) DDReleaseSurface(TableSurface(row));
    g_Palette = {};
    g_PaletteWork = {};
    PickupWorkTest::TearDown();
  }

  // A stage of `items` (NewStage) whose hero, on the screen at (200, 150),
  // has a light of `shape` and sight `sight`, as its set-up makes it; the
  // frame that light draws.
  std::vector<std::uint32_t> LitStage(const std::vector<cList>& items, int shape, int sight) {
    NewStage(items);
    cHero& hero = Player[0];
    hero.m_Data.m_nLightShape = static_cast<std::uint8_t>(shape);
    hero.m_Data.m_nSight = static_cast<std::uint8_t>(sight);
    hero.m_nLightRadius = sight * 16;
    hero.m_X = 320 + 200;
    hero.m_Y = 320 + 150;
    m_Counting.PrepareLightSurfaces();
    m_Counting.m_nLightsTaken = 0;
    return DrawnFrame();
  }
  // A frame drawn, the objects held still.
  std::vector<std::uint32_t> DrawnFrame() {
    m_Counting.Draw(1, 1, 0, 0);
    DDSURFACEDATA* target = &BackBuffer;
    DDMapBackBuffer(target);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(drawtest::Rgb(drawtest::PixelAt(*target, x, y)));
    return pixels;
  }
  static DDSURFACEDATA& Darkness() { return *TableSurface(SURF_DARKNESS); }
  // Marks the darkness as it is: it stays marked until it is made anew.
  static void MarkDarkness() { drawtest::PixelsOf(Darkness()).SetPixel(0, 0, kMark); }
  static bool DarknessMarked() { return drawtest::PixelAt(Darkness(), 0, 0) == kMark; }
  static int DarknessWidthFor(int sight) { return 1280 + 2 * 16 * sight; }

  static constexpr std::uint32_t kMark = 0xFF123456u;
};

// However many times the statements of a frame's pickups store the sight,
// the darkness is made once, when the frame is drawn, from the last store:
// the frame is the one a single store of that sight draws.
TEST_F(SightStoreDrawTest, StoresOfAFrameMakeTheDarknessOnceWhenItIsDrawn) {
  // A statement of 9 stores, ending on sight 6; item 1 gets item 2 four
  // times, which gets the statement four times.
  std::string text = "C1 = C1 + 1";
  for (int i = 0; i < 4; ++i) text += " my.sight = 9 my.sight = 3";
  text += " my.sight = 6";
  const cList stores = {{ItemCode(text.c_str())}};
  const std::vector<std::uint32_t> before = LitStage({{{Get(2), 4}}, {{Get(3), 4}}, stores}, 1, 2);
  MarkDarkness();
  PickUpInAFrame(2);
  ASSERT_GE(Counted(), 2);
  EXPECT_EQ(m_Counting.m_nLightsTaken, 9 * Counted());
  EXPECT_EQ(Player[0].m_nLightRadius, 6 * 16);
  EXPECT_EQ(Darkness().nWidth, DarknessWidthFor(2)) << "made while the frame ran";
  EXPECT_TRUE(DarknessMarked()) << "made while the frame ran";

  const std::vector<std::uint32_t> drawn = DrawnFrame();
  EXPECT_EQ(Darkness().nWidth, DarknessWidthFor(6));
  EXPECT_TRUE(drawn != before) << "the frame shows no light";
  MarkDarkness();
  DrawnFrame();
  EXPECT_TRUE(DarknessMarked()) << "made again by the next frame";

  LitStage({{{ItemCode("my.sight = 6")}}}, 1, 2);
  PickUpInAFrame(1);
  EXPECT_TRUE(drawn == DrawnFrame()) << "the frame of a single store differs";
}

// The darkness shows the light as the sight store left it: a change of the
// radius after the store that makes nothing anew (as a reset of the hero's
// state makes) is not drawn, in a round light or a square one.
TEST_F(SightStoreDrawTest, TheLightDrawnIsTheOneTheStoreLeft) {
  for (const int shape : {1, 3}) {
    SCOPED_TRACE(shape);
    const std::vector<cList> widening = {{{ItemCode("my.sight = 6")}}};
    const std::vector<std::uint32_t> narrow = LitStage(widening, shape, 2);
    PickUpInAFrame(1);
    const std::vector<std::uint32_t> stored = DrawnFrame();
    ASSERT_TRUE(stored != narrow) << "the frame shows no light";

    LitStage(widening, shape, 2);
    PickUpInAFrame(1);
    Player[0].m_nLightRadius = 2 * 16;
    EXPECT_TRUE(stored == DrawnFrame()) << "drawn at the radius changed after the store";
  }
}

// A display loss takes the darkness's pixels: a loss before the store is
// made good by it; one after it has the darkness made from the hero's light
// as it is when drawn.
TEST_F(SightStoreDrawTest, ADisplayLossBeforeOrAfterTheStore) {
  const std::vector<cList> widening = {{{ItemCode("my.sight = 6")}}};
  struct cCase {
    const char* name;
    bool lostAfterStore;
    int drawnSight;
  };
  const cCase cases[] = {{"lost before the store", false, 6}, {"lost after the store", true, 4}};
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    LitStage(widening, 1, 2);
    // As the display's restore leaves an empty surface it cannot fill.
    if (!c.lostAfterStore) Darkness().bLost = 1;
    PickUpInAFrame(1);
    Player[0].m_nLightRadius = 4 * 16;
    if (c.lostAfterStore) Darkness().bLost = 1;
    DrawnFrame();
    EXPECT_EQ(Darkness().nWidth, DarknessWidthFor(c.drawnSight));
    EXPECT_EQ(Darkness().bLost, 0);
  }
}

// ---- show a picture ----------------------------------------------------------------------

// "ピクチャーの表示" on a 40 x 20 picture with the camera at (320, 320): its
// parameters to the picture the scene shows and the wait it runs.
class PictureCommandTest : public PresentationCommandsTest {
 protected:
  void SetUp() override {
    PresentationCommandsTest::SetUp();
    EnterTempFolder();
    std::filesystem::create_directories("bmp");
    const std::vector<std::uint32_t> pixels(40 * 20, 0x00336699u);
    const std::vector<std::uint8_t> bmp = plat::EncodeBmp24(40, 20, pixels);
    recordtest::WriteFileBytes("bmp/Pic.bmp", bmp);
    g_Database = cDatabase();
    g_Database.m_Pictures.resize(3);
    g_Database.m_Pictures[1].m_strFile = "bmp\\Pic.bmp";
    g_Database.m_Pictures[2].m_strFile = "bmp\\Pic.bmp";
    m_Counting.m_ScrollX.m_Position = 320;
    m_Counting.m_ScrollY.m_Position = 320;
  }
  void TearDown() override {
    m_Counting.m_Pictures.clear();
    ReleaseStageGraphics();
    g_Database = cDatabase();
    PresentationCommandsTest::TearDown();
  }
  // A picture command of 15 parameters, all 0 but `values` (index, value).
  static cCommand PictureWith(std::initializer_list<std::pair<int, int>> values) {
    cCommand command;
    command.m_nType = FLOW_CMD_PICTURE;
    command.m_Params.assign(15, 0);
    for (const auto& [index, value] : values) command.m_Params[index] = value;
    return command;
  }

  drawtest::cTestLayer m_Layer{drawtest::eRoad::DirectDraw, 640, 480};
};

TEST_F(PictureCommandTest, ParametersPlaceSizeLayerAndTimeThePicture) {
  // A 64 x 64 graphic whose 32 x 48 box stands on its feet: the centre is the graphic's.
  m_Chara.m_X = 116;
  m_Chara.m_Y = 66;
  m_Chara.m_BoxW = 32;
  m_Chara.m_BoxH = 48;
  m_Chara.m_ScrLeft = 100;
  m_Chara.m_ScrTop = 50;
  m_Chara.m_GfxW = 64;
  m_Chara.m_GfxH = 64;
  struct cCase {
    const char* name;
    cCommand command;
    double x, y;
    int w, h, layer, screenFixed, waitMode, countdown, frozen;
    size_t waits;
  };
  const cCase cases[] = {
      {"at the screen centre at 150 %", PictureWith({{0, 1}, {7, 150}, {8, 1}}), 610, 545, 60, 30, 0, 0, 1, 0, 0, 0},
      {"on a screen cell, moved, in front, fixed to the screen",
       PictureWith({{0, 1}, {1, 3}, {2, 2}, {3, 1}, {4, 4}, {5, 5}, {7, 100}, {8, 1}, {10, 1}, {11, 1}}), 388, 357,
       40, 20, 1, 1, 1, 0, 0, 0},
      {"on a stage cell", PictureWith({{0, 1}, {1, 4}, {2, 2}, {3, 1}, {7, 100}, {8, 1}}), 384, 352, 40, 20, 0, 0,
       1, 0, 0, 0},
      {"at its own centre", PictureWith({{0, 1}, {1, 1}, {7, 100}, {8, 1}}), 432, 392, 40, 20, 0, 0, 1, 0, 0, 0},
      {"timed for 0.5 s, running on while the game is stopped", PictureWith({{0, 1}, {7, 100}, {8, 2}, {9, 5}, {14, 1}}),
       620, 550, 40, 20, 0, 0, 2, 30, 1, 0},
      // Past the 32-bit range: the longest time saturates; cells times 32 and
      // the percentage's product wrap as the 32-bit build's did.
      {"timed for the longest time", PictureWith({{0, 1}, {7, 100}, {8, 2}, {9, INT_MAX}}), 620, 550, 40, 20, 0, 0, 2,
       INT_MAX, 0, 0},
      {"at INT_MAX %", PictureWith({{0, 1}, {7, INT_MAX}, {8, 1}}), 640, 560, 0, 0, 0, 0, 1, 0, 0, 0},
      {"on screen cell INT_MAX", PictureWith({{0, 1}, {1, 3}, {2, INT_MAX}, {3, 1}, {7, 100}, {8, 1}}), 288, 352, 40,
       20, 0, 0, 1, 0, 0, 0},
      {"on stage cell INT_MIN", PictureWith({{0, 1}, {1, 4}, {2, INT_MIN}, {3, 1}, {7, 100}, {8, 1}}), 320, 352, 40, 20,
       0, 0, 1, 0, 0, 0},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_Counting.m_Pictures.clear();
    cCommand command = c.command;
    CmdShowPicture(m_Chara, command);
    ASSERT_EQ(m_Counting.m_Pictures.size(), 1u);
    const cPicturePlayer& shown = m_Counting.m_Pictures.front();
    EXPECT_EQ(shown.m_X, c.x);
    EXPECT_EQ(shown.m_Y, c.y);
    EXPECT_EQ(shown.m_nWidth, c.w);
    EXPECT_EQ(shown.m_nHeight, c.h);
    EXPECT_EQ(shown.m_nLayer, c.layer);
    EXPECT_EQ(shown.m_bScreenFixed, c.screenFixed);
    EXPECT_EQ(shown.m_nWaitMode, c.waitMode);
    EXPECT_EQ(shown.m_nCountdown, c.countdown);
    EXPECT_EQ(shown.m_bCountWhenFrozen, c.frozen);
    EXPECT_EQ(m_Counting.m_nWaits, 0);
  }
}

// With its wait set, a picture shown until the key or for a time stops the
// game in the modal loop a message uses, and is taken away afterwards; one
// shown until the stage ends has no wait to run and stays. The wait is a
// picture's (kind 3): unlike a message's key wait it ignores the key for no
// frame at its start.
TEST_F(PictureCommandTest, AWaitingPictureStopsTheGameAndGoes) {
  struct {
    int display, waits, waitForKey, frames;
    size_t left;
  } cases[] = {{0, 1, 1, 0, 0}, {2, 1, 0, 30, 0}, {1, 0, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    m_Counting.m_Pictures.clear();
    m_Counting.m_nWaits = 0;
    cCommand command = PictureWith({{0, 1}, {6, 1}, {7, 100}, {8, c.display}, {9, 5}});
    CmdShowPicture(m_Chara, command);
    EXPECT_EQ(m_Counting.m_nWaits, c.waits);
    if (c.waits != 0) {
      EXPECT_EQ(m_Counting.m_LastWait.m_Kind, GAME_WAIT_PICTURE);
      EXPECT_EQ(m_Counting.m_LastWait.m_StartDelay, 0);
      EXPECT_EQ(m_Counting.m_LastWait.m_WaitForKey, c.waitForKey);
      EXPECT_EQ(m_Counting.m_LastWait.m_Frames, c.frames);
    }
    EXPECT_EQ(m_Counting.m_Pictures.size(), c.left);
  }
}

// A picture shown with an ID is replaced by the next one of that ID, unless
// it is the same picture; picture 0 takes every picture away.
TEST_F(PictureCommandTest, APictureReplacesTheOneOfItsId) {
  cCommand first = PictureWith({{0, 1}, {7, 100}, {8, 1}, {12, 1}, {13, 7}});
  cCommand same = first;
  cCommand other = PictureWith({{0, 2}, {7, 100}, {8, 1}, {12, 1}, {13, 7}});
  cCommand otherId = PictureWith({{0, 2}, {7, 100}, {8, 1}, {12, 1}, {13, 8}});
  CmdShowPicture(m_Chara, first);
  CmdShowPicture(m_Chara, same);
  ASSERT_EQ(m_Counting.m_Pictures.size(), 1u);
  CmdShowPicture(m_Chara, other);
  ASSERT_EQ(m_Counting.m_Pictures.size(), 1u);
  EXPECT_EQ(m_Counting.m_Pictures.front().m_nPicture, 2);
  CmdShowPicture(m_Chara, otherId);
  EXPECT_EQ(m_Counting.m_Pictures.size(), 2u);
  cCommand none = PictureWith({});
  CmdShowPicture(m_Chara, none);
  EXPECT_TRUE(m_Counting.m_Pictures.empty());
}

// A picture of a file from before the wait came in keeps its size and its
// display, and stops the game as pictures of that time did.
TEST_F(PictureCommandTest, AnOlderPictureKeepsItsSize) {
  cCommand old;
  old.m_nType = 31;  // the picture command's number in files of that time
  old.m_Params = {1, 0, 0, 0, 0, 0, 50, 2, 5};  // size 50 %, timed 0.5 s
  cCommand loaded = flowtest::Reload(old, 193);
  CmdShowPicture(m_Chara, loaded);
  EXPECT_EQ(m_Counting.m_nWaits, 1);
  EXPECT_EQ(m_Counting.m_LastWait.m_Frames, 30);
  cCommand again = loaded;
  again.m_Params[6] = 0;  // now without the wait, to see the picture
  CmdShowPicture(m_Chara, again);
  ASSERT_EQ(m_Counting.m_Pictures.size(), 1u);
  EXPECT_EQ(m_Counting.m_Pictures.front().m_nWidth, 20);
  EXPECT_EQ(m_Counting.m_Pictures.front().m_nHeight, 10);
}

}  // namespace

