/*
 * Checks cSystemData end to end: the defaults a fresh record holds, the bytes MakeFileBytes and
 * the element records' Write produce for a given version, and what cDataRecord::LoadFromBytes does
 * with files of older versions, odd list lengths, out-of-range values and damaged or cut bytes.
 * Most cases write a record at some version with MakeFileBytes(version) and read it back, so each
 * upgrade step shows in the loaded values. A refused load must leave the target byte-for-byte as
 * it was. The start-up loader LoadSystemData is run against a real data/System.dat with message
 * boxes captured, and the last group covers the helpers that count rank genres, judge a gauge low
 * and lay out message lists.
 */
#include "data/SystemData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "core/ProcessFlags.h"
#include "data/Database.h"
#include "data/Flow.h"
#include "platform/MessageBox.h"
#include "support/ByteBuilder.h"

namespace {

using testsupport::ByteBuilder;
using testsupport::I32;
using Bytes = std::vector<std::uint8_t>;
using Int = std::int32_t cSystemData::*;
using Byte = std::uint8_t cSystemData::*;

// Collects each entry's label in menu order, so a whole menu compares in one EXPECT_EQ and a
// failure prints every label.
std::vector<std::string> Labels(const tCmdList& menu) {
  std::vector<std::string> labels;
  for (const cCmd& entry : menu) labels.push_back(entry.m_strLabel);
  return labels;
}

// Copies into a std::vector so gtest can compare it with a plain vector and print both sides.
std::vector<std::string> Strings(const cSafeVector<std::string>& list) { return {list.begin(), list.end()}; }

template <class T>
std::vector<int> Ints(const cSafeVector<T>& list) {
  // The range constructor converts each element to int, so byte lists such as carry-over and int
  // lists such as lives compare the same way.
  return {list.begin(), list.end()};
}

// Builds prefix followed by its index, e.g. ("m", 3) gives m0, m1, m2; distinct markers let a test
// see exactly where entries were inserted.
std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// The Bgm database has its two default entries in every test, so scene music
// indexes 0 and 1 are in range.
class SystemData : public ::testing::Test {
 protected:
  // The fresh database must hold its two Bgm entries, because scene music indexes 0 and 1 are
  // taken as valid and 2 or more as out of range. g_StripCR is set before each test; the
  // carriage-return case reads with it on.
  void SetUp() override {
    g_Database = cDatabase();
    ASSERT_EQ(2u, g_Database.m_Bgms.size());
    g_StripCR = true;
  }
  // Resets the database again so a test that resizes the Bgm list cannot leave it resized for the
  // next one.
  void TearDown() override { g_Database = cDatabase(); }

  // Loads a file into `target`, which must accept it.
  static void Load(cSystemData& target, const Bytes& file) {
    // An ASSERT inside a helper returns only from the helper; the test is still marked failed, but
    // the caller goes on running.
    ASSERT_TRUE(cDataRecord::LoadFromBytes(target, file, "System.dat"));
  }
  // Reads into a freshly constructed record, so anything the file lacks and no upgrade sets stays
  // at the constructor's default.
  static cSystemData Loaded(const Bytes& file) {
    cSystemData target;
    Load(target, file);
    return target;
  }
};

// ---- defaults -------------------------------------------------------------------------

struct cNumberCase {
  // Printed with a failure to name the member.
  const char* name;
  // Pointer to the int member under test, applied with .* to any record.
  Int member;
  // The value a fresh cSystemData holds.
  int value;
};

// Constructor defaults of every int member; the round-trip test also uses it to zero them all,
// nonzero defaults included.
const cNumberCase kNumberDefaults[] = {
    {"extra lives", &cSystemData::m_bExtraLives, 0},
    {"extra life score", &cSystemData::m_nExtraLifeScore, 100},
    {"pause view", &cSystemData::m_bPauseView, 1},
    {"font symbols", &cSystemData::m_bNoSymbols, 0},
    {"font face", &cSystemData::m_nFontFace, 60},
    {"font centring", &cSystemData::m_bFontCentre, 0},
    {"replay", &cSystemData::m_bReplay, 1},
    {"keep flows", &cSystemData::m_bKeepFlows, 0},
    {"title menu layout", &cSystemData::m_bTitlePictures, 1},
    {"carry lives", &cSystemData::m_bCarryLives, 1},
    {"retry prompt", &cSystemData::m_bRetryPrompt, 1},
    {"map lives", &cSystemData::m_bMapShowLives, 1},
    {"stage numbers", &cSystemData::m_nStageCount, 40},
    {"all stage numbers", &cSystemData::m_bAllStages, 1},
    {"map score", &cSystemData::m_bMapShowBest, 1},
    {"menu total", &cSystemData::m_bMenuShowTotal, 1},
    {"story reload", &cSystemData::m_bStoryReload, 1},
    {"challenge reload", &cSystemData::m_bChallengeReload, 1},
    {"free reload", &cSystemData::m_bFreeReload, 1},
    {"test reload", &cSystemData::m_bTestReload, 0},
    {"story retry", &cSystemData::m_bStoryRetry, 1},
    {"story back to map", &cSystemData::m_bStoryBackToMap, 1},
    {"challenge retry", &cSystemData::m_bChallengeRetry, 1},
    {"select scores", &cSystemData::m_bSelectShowBest, 1},
    {"select total", &cSystemData::m_bSelectShowTotal, 1},
    {"transparent", &cSystemData::m_bTransparent, 0},
    {"pulse step", &cSystemData::m_nPulseStep, 16},
    {"screen depth choice", &cSystemData::m_nDepthChoice, 0},
    {"screen depth default", &cSystemData::m_nDepthDefault, 2},
    {"scroll switch", &cSystemData::m_bScrollSwitch, 0},
    {"base-size switch", &cSystemData::m_bBaseSizeSwitch, 0},
    {"keep-dead-characters switch", &cSystemData::m_bKeepDeadChara, 0},
    {"flash switch", &cSystemData::m_bFlashSwitch, 0},
    {"palette cycling", &cSystemData::m_bPaletteCycling, 0},
    {"trigger switch A", &cSystemData::m_bTriggerSwitchA, 0},
    {"gapless lightning switch", &cSystemData::m_bGaplessLightning, 0},
    {"protect-placed-blocks switch", &cSystemData::m_bProtectPlacedBlocks, 0},
    {"condition switch", &cSystemData::m_bConditionSwitch, 0},
    {"collision switch", &cSystemData::m_bCollisionSwitch, 0},
    {"move time switch", &cSystemData::m_bMoveTimeSwitch, 0},
    {"spare switch", &cSystemData::m_bSpareSwitch, 0},
    {"start-all switch", &cSystemData::m_bStartAllSwitch, 0},
    {"warp switch", &cSystemData::m_bWarpSwitch, 0},
    {"charge switch", &cSystemData::m_bChargeSwitch, 0},
    {"range switch", &cSystemData::m_bRangeSwitch, 0},
    {"trigger switch B", &cSystemData::m_bTriggerSwitchB, 0},
    {"jump switch", &cSystemData::m_bJumpSwitch, 0},
    {"expression switch", &cSystemData::m_bExpressionSwitch, 0},
    {"immediate-hit-triggers switch", &cSystemData::m_bImmediateHitTriggers, 0},
    {"effectless-shots-pass switch", &cSystemData::m_bEffectlessShotsPass, 0},
    {"start-point switch", &cSystemData::m_bStartPointSwitch, 0},
    {"straight move switch", &cSystemData::m_bStraightMoveSwitch, 0},
    {"keep-impulse switch", &cSystemData::m_bKeepImpulse, 0},
};

TEST_F(SystemData, FreshSystemDataHoldsEveryNumberDefault) {
  const cSystemData system;
  // The transparent colour parts are byte members, which the Int pointer type cannot name, so they
  // are checked after the loop.
  for (const cNumberCase& c : kNumberDefaults) EXPECT_EQ(c.value, system.*c.member) << c.name;
  EXPECT_EQ("", system.m_strTitle);
  EXPECT_EQ(0, system.m_nTransparentRed);
  EXPECT_EQ(0, system.m_nTransparentGreen);
  EXPECT_EQ(0, system.m_nTransparentBlue);
}

// Carry-over and reset-on-miss have 25 groups each; carry is on for nine listed groups and reset
// for two. Rank modes 0 to 2 have rankings on with all five genres on, while mode 3 has both off.
TEST_F(SystemData, FreshSystemDataHoldsEveryListDefault) {
  const cSystemData system;
  std::vector<int> carry(25, 0), reset(25, 0);
  for (int g : {0, 1, 13, 14, 16, 17, 19, 20, 21}) carry[g] = 1;
  for (int g : {11, 12}) reset[g] = 1;
  EXPECT_EQ(carry, Ints(system.m_CarryOver));
  EXPECT_EQ(reset, Ints(system.m_ResetOnMiss));
  EXPECT_EQ((std::vector<int>{5, 5, 5, 99}), Ints(system.m_Lives));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Ints(system.m_InfiniteLives));
  ASSERT_EQ(4u, system.m_RankGenreSets.size());
  for (int mode = 0; mode < 4; ++mode) {
    const int on = mode == 3 ? 0 : 1;
    EXPECT_EQ(on, system.m_RankGenreSets[mode].m_bRankingOn) << mode;
    EXPECT_EQ(std::vector<int>(5, on), Ints(system.m_RankGenreSets[mode].m_Genres)) << mode;
  }
  EXPECT_EQ(std::vector<std::string>(17, ""), Strings(system.m_SystemSounds));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Ints(system.m_SceneBgm));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Ints(system.m_SceneBgmLoop));
  EXPECT_EQ((std::vector<std::string>{"手動登録（登録名入力）", "手動登録（登録名固定）", "自動登録（登録名入力）",
                                      "自動登録（登録名固定）"}),
            Strings(system.m_RankModeNames));
  EXPECT_EQ(std::vector<std::string>(kDefaultSystemMessages.begin(), kDefaultSystemMessages.end()),
            Strings(system.m_Messages));
  // One filled and one empty message are checked by index, as well as the whole list against
  // kDefaultSystemMessages.
  EXPECT_EQ("マップへ戻る", system.m_Messages[24]);
  EXPECT_EQ("", system.m_Messages[22]);
}

TEST_F(SystemData, FreshSystemDataHoldsTheDefaultHudMenusAndKeys) {
  const cSystemData system;
  struct Hud {
    const char* label;
    int cells;
  };
  // Expected label and value cells of each default HUD item; every other flag is the same for all
  // five, so it is checked with constants.
  const Hud hud[] = {{"スコア", 4}, {"スコア", 3}, {"HP", 0}, {"SP", 0}, {"人", 2}};
  ASSERT_EQ(5u, system.m_HudItems.size());
  for (int i = 0; i < 5; ++i) {
    const cHudItem& item = system.m_HudItems[i];
    EXPECT_EQ(hud[i].label, item.m_strLabel);
    EXPECT_EQ(hud[i].cells, item.m_nValueCells);
    EXPECT_EQ(1, item.m_bShown);
    EXPECT_EQ(1, item.m_bIcon);
    EXPECT_EQ(0, item.m_bShowValue);
    EXPECT_EQ(0, item.m_nWarningLevel);
    EXPECT_EQ(0, item.m_bWarningPercent);
  }

  EXPECT_EQ((std::vector<std::string>{"はじめから", "つづきから", "チャレンジ", "フリー", "リプレイ", "オプション",
                                      "しゅうりょう"}),
            Labels(system.m_TitleMenu));
  EXPECT_EQ((std::vector<std::string>{"セーブ", "オートセーブ", "もどる", "タイトルへ"}), Labels(system.m_MapMenu));
  EXPECT_EQ((std::vector<std::string>{"BGM", "SE", "ランキング登録", "ランキング登録名", "もどる", ""}),
            Labels(system.m_OptionMenu));
  // An enabled count equal to the size means every default entry of these three menus is enabled.
  for (const tCmdList* menu : {&system.m_TitleMenu, &system.m_MapMenu, &system.m_OptionMenu}) {
    EXPECT_EQ(static_cast<int>(menu->size()), cCmd::CountEnabled(*menu));
  }

  struct Key {
    const char* key;
    int kind;
    int number;
  };
  // Each default System.ini key: its name, kind and number; all ten have empty text.
  const Key keys[] = {{"Direct3D", 0, 2},      {"WindowMode", 0, 0},   {"Bpp", 0, 0},      {"VSync", 0, 2},
                      {"D3D_FontCache", 0, 0}, {"DD_FontCache", 0, 1}, {"DD_VideoStretch", 0, 0},
                      {"ShowFps", 0, 1},       {"FreeStage", 1, 0},    {"English", 0, 0}};
  ASSERT_EQ(10u, system.m_IniKeys.size());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(keys[i].key, system.m_IniKeys[i].m_strKey) << i;
    EXPECT_EQ(keys[i].kind, system.m_IniKeys[i].m_nKind) << i;
    EXPECT_EQ(keys[i].number, system.m_IniKeys[i].m_nNumber) << i;
    EXPECT_EQ("", system.m_IniKeys[i].m_strText) << i;
  }
}

// ---- the record form ------------------------------------------------------------------

TEST_F(SystemData, MemberCountFollowsTheVersion) {
  // The count is not monotonic: 259 has 30 members and 260 has 29, so the layout loses one member
  // at 260. The title is the only string at every version listed.
  const struct {
    int version;
    int members;
  } cases[] = {{100, 6}, {160, 8}, {220, 27}, {221, 28}, {259, 30}, {260, 29}, {669, 38}, {DATA_VERSION, 56}};
  for (const auto& c : cases) {
    cSystemData system;
    EXPECT_EQ(c.members, system.CountMembers(c.version)) << c.version;
    EXPECT_EQ(1, system.CountStrings(c.version)) << c.version;
  }
}

// The element records: their members in file order, by version.
TEST_F(SystemData, ElementRecordsStoreTheirMembersInOrder) {
  // Each member gets its own value 1 to 6, so the bytes show which members a version writes: three
  // up to 203, four at 586, all six now, with the label always the single string.
  cHudItem item;
  item.m_bShown = 1;
  item.m_bIcon = 2;
  item.m_nValueCells = 3;
  item.m_bShowValue = 4;
  item.m_nWarningLevel = 5;
  item.m_bWarningPercent = 6;
  item.m_strLabel = "HP";
  const struct {
    int version;
    Bytes bytes;
  } hud[] = {
      {203, ByteBuilder().Record({I32(1), I32(2), I32(3)}, {"HP"}).Bytes()},
      {586, ByteBuilder().Record({I32(1), I32(2), I32(3), I32(4)}, {"HP"}).Bytes()},
      {DATA_VERSION, ByteBuilder().Record({I32(1), I32(2), I32(3), I32(4), I32(5), I32(6)}, {"HP"}).Bytes()},
  };
  for (const auto& c : hud) {
    cByteWriter out(c.version);
    item.Write(out);
    EXPECT_EQ(c.bytes, out.Bytes()) << c.version;
  }

  cRankGenreSet set;
  set.m_bRankingOn = 1;
  set.m_Genres = {1, 0, 1};
  cByteWriter setOut;
  set.Write(setOut);
  // A rank genre set writes its ranking flag as a record with no strings, then its genres as a
  // 32-bit count and one byte per genre.
  EXPECT_EQ(ByteBuilder().Record({I32(1)}, {}).U32(3).U8(1).U8(0).U8(1).Bytes(), setOut.Bytes());

  // Constructor arguments are key, kind, number and text; the record holds the two ints followed
  // by the two strings.
  cSystemIniKey key("FreeStage", 1, 7, "a.stg4");
  cByteWriter keyOut;
  key.Write(keyOut);
  EXPECT_EQ(ByteBuilder().Record({I32(1), I32(7)}, {"FreeStage", "a.stg4"}).Bytes(), keyOut.Bytes());
}

// The plain members of a current file, in file order. Each gets its own
// value, so a member registered out of place shows in the bytes.
struct cSlot {
  // Set for an int member; u8 stays null then.
  Int i32 = nullptr;
  // Set only for the three transparent colour parts, the byte members.
  Byte u8 = nullptr;
};
// Member order in the file, which differs from kNumberDefaults (keep flows comes before replay,
// and the depth pair comes last). Its 56 entries match the member count written for DATA_VERSION.
const cSlot kFileOrder[] = {
    {&cSystemData::m_bExtraLives},         {&cSystemData::m_nExtraLifeScore},
    {&cSystemData::m_bPauseView},          {&cSystemData::m_bNoSymbols},
    {&cSystemData::m_nFontFace},           {&cSystemData::m_bFontCentre},
    {&cSystemData::m_bKeepFlows},          {&cSystemData::m_bReplay},
    {&cSystemData::m_bTitlePictures},      {&cSystemData::m_bCarryLives},
    {&cSystemData::m_bRetryPrompt},        {&cSystemData::m_bMapShowLives},
    {&cSystemData::m_nStageCount},         {&cSystemData::m_bAllStages},
    {&cSystemData::m_bMapShowBest},        {&cSystemData::m_bMenuShowTotal},
    {&cSystemData::m_bStoryReload},        {&cSystemData::m_bStoryRetry},
    {&cSystemData::m_bSelectShowBest},     {&cSystemData::m_bSelectShowTotal},
    {&cSystemData::m_bChallengeReload},    {&cSystemData::m_bChallengeRetry},
    {&cSystemData::m_bFreeReload},         {&cSystemData::m_bTestReload},
    {&cSystemData::m_bTransparent},        {nullptr, &cSystemData::m_nTransparentRed},
    {nullptr, &cSystemData::m_nTransparentGreen}, {nullptr, &cSystemData::m_nTransparentBlue},
    {&cSystemData::m_bScrollSwitch},       {&cSystemData::m_bBaseSizeSwitch},
    {&cSystemData::m_bKeepDeadChara},      {&cSystemData::m_bFlashSwitch},
    {&cSystemData::m_nPulseStep},          {&cSystemData::m_bPaletteCycling},
    {&cSystemData::m_bStoryBackToMap},     {&cSystemData::m_bTriggerSwitchA},
    {&cSystemData::m_bGaplessLightning},   {&cSystemData::m_bProtectPlacedBlocks},
    {&cSystemData::m_bConditionSwitch},    {&cSystemData::m_bCollisionSwitch},
    {&cSystemData::m_bMoveTimeSwitch},     {&cSystemData::m_bSpareSwitch},
    {&cSystemData::m_bStartAllSwitch},     {&cSystemData::m_bWarpSwitch},
    {&cSystemData::m_bChargeSwitch},       {&cSystemData::m_bRangeSwitch},
    {&cSystemData::m_bTriggerSwitchB},     {&cSystemData::m_bJumpSwitch},
    {&cSystemData::m_bExpressionSwitch},   {&cSystemData::m_bImmediateHitTriggers},
    {&cSystemData::m_bEffectlessShotsPass}, {&cSystemData::m_bStartPointSwitch},
    {&cSystemData::m_bStraightMoveSwitch}, {&cSystemData::m_bKeepImpulse},
    {&cSystemData::m_nDepthChoice},        {&cSystemData::m_nDepthDefault},
};

TEST_F(SystemData, CurrentFileStoresTheMembersInTheirOrder) {
  cSystemData system;
  ByteBuilder expected;
  // Header: the version word, then the member count taken from the table.
  expected.U32(DATA_VERSION).U32(std::size(kFileOrder));
  // Each slot gets its position as value: extra lives 1, font face 5, stage count 13. Those stay
  // inside the ranges the reader enforces, so reading back cannot alter them.
  int value = 1;  // small values: the font face and stage count stay in range
  for (const cSlot& slot : kFileOrder) {
    if (slot.i32) {
      system.*slot.i32 = value;
      expected.I32(value);
    } else {
      system.*slot.u8 = static_cast<std::uint8_t>(value);
      expected.U8(static_cast<std::uint8_t>(value));
    }
    // Distinct values mean a member written at another position would change the expected bytes at
    // two places.
    ++value;
  }
  system.m_strTitle = "My Game";
  // After the members comes the string count, here the title alone.
  expected.U32(1).Str("My Game");
  const Bytes file = system.MakeFileBytes();
  // Checked first so that slicing the prefix cannot run past the end; only the prefix is compared
  // because the lists follow it.
  ASSERT_GE(file.size(), expected.Size());
  EXPECT_EQ(expected.Bytes(), Bytes(file.begin(), file.begin() + static_cast<long>(expected.Size())));

  // and it reads back to the same values
  const cSystemData back = Loaded(file);
  for (const cSlot& slot : kFileOrder) {
    if (slot.i32) EXPECT_EQ(system.*slot.i32, back.*slot.i32);
    else EXPECT_EQ(system.*slot.u8, back.*slot.u8);
  }
}

// A current file goes through none of the upgrade steps: whatever it stores
// comes back, and writing it again gives the same bytes.
TEST_F(SystemData, CurrentFileReadsBackUnchanged) {
  cSystemData system;
  // Zeroing every int member, nonzero defaults included, means a value an upgrade step would
  // supply (pulse step 16, for instance) would show if one ran.
  for (const cNumberCase& c : kNumberDefaults) system.*c.member = 0;
  system.m_strTitle = "タイトル";
  system.m_CarryOver.assign(25, 0);
  system.m_ResetOnMiss.assign(25, 1);
  system.m_InfiniteLives = {0, 1, 0, 1};
  // Both indexes are within the two-entry Bgm list, so the scene music check on writing and
  // reading leaves them as they are.
  system.m_SceneBgm = {1, 0, 1, 0};
  system.m_SceneBgmLoop = {0, 0, 1, 0};
  system.m_MapMenu[1].m_bEnabled = 0;
  system.m_Messages[22] = "ステージ100%クリア";
  system.m_HudItems[2].m_nWarningLevel = 7;
  system.m_RankGenreSets[1].m_Genres = {0, 1, 0, 1, 0};
  system.m_IniKeys[8].m_strText = "data\\stg4\\a.stg4";
  system.m_RankModeNames[3] = "auto";
  system.m_SystemSounds[16] = "wave\\x.wav";
  const Bytes file = system.MakeFileBytes();
  cSystemData back = Loaded(file);
  // Byte equality of the second write covers every member and list at once.
  EXPECT_EQ(file, back.MakeFileBytes());
  EXPECT_EQ(0, back.m_nPulseStep);
  EXPECT_EQ(0, back.m_MapMenu[1].m_bEnabled);
  EXPECT_EQ("ステージ100%クリア", back.m_Messages[22]);
}

// ---- older versions -------------------------------------------------------------------

// A System.dat of version 160, by hand: eight members and the title, then
// carry-over (22 groups), five HUD items of three members, lives, 21 messages,
// 17 sounds, scene music, the three menus (the map menu with three entries)
// and six System.ini keys.
Bytes Version160File() {
  ByteBuilder b;
  // Version 160 stores eight ints, in file order: extra life score 250, pause view 0, no symbols
  // 1, keep flows 1, title pictures 1, carry lives 0, stage count 12, all stages 0; the members
  // added after 160 are absent.
  b.U32(160).Record({I32(250), I32(0), I32(1), I32(1), I32(1), I32(0), I32(12), I32(0)}, {"Old Game"});
  b.U32(22);
  // 22 carry-over groups valued 10 to 31, distinct so each insertion shows its place.
  for (int i = 0; i < 22; ++i) b.U8(static_cast<std::uint8_t>(10 + i));
  b.U32(5);
  // Three ints per item at this version: shown 1, icon 0 and value cells equal to the index;
  // labels h0 to h4.
  for (int i = 0; i < 5; ++i) b.Record({I32(1), I32(0), I32(i)}, {"h" + std::to_string(i)});
  // Lives list: a count of four, then 3, 3, 3 and 9.
  b.U32(4).I32(3).I32(3).I32(3).I32(9);
  b.U32(21);
  // 21 messages m0 to m20, so the 29-entry result shows where the eight new ones went.
  for (const std::string& m : Numbered("m", 21)) b.Str(m);
  // 17 sounds, only the first filled.
  b.U32(17).Str("wave\\cursor.wav");
  for (int i = 1; i < 17; ++i) b.Str("");
  // Scene music 1, 0, 5, 0: with two Bgm entries the 5 is out of range and reads as 0.
  b.U32(4).I32(1).I32(0).I32(5).I32(0);
  b.U32(7);
  for (const std::string& t : Numbered("t", 7)) b.Record({I32(1)}, {t});
  // The map menu has three entries, the middle one disabled, so the autosave insertion and the
  // enabled flags can both be followed.
  b.U32(3).Record({I32(1)}, {"A"}).Record({I32(0)}, {"B"}).Record({I32(1)}, {"C"});
  b.U32(6);
  for (const std::string& o : Numbered("o", 6)) b.Record({I32(1)}, {o});
  // Six keys as at 160: VSync holds 3, above the later limit, and a key named Old holds number 7
  // and text keep, to see what the upgrade overwrites and what it keeps.
  b.U32(6)
      .Record({I32(0), I32(0)}, {"WindowMode", ""})
      .Record({I32(0), I32(0)}, {"Bpp", ""})
      .Record({I32(0), I32(3)}, {"VSync", ""})
      .Record({I32(0), I32(1)}, {"ShowFps", ""})
      .Record({I32(1), I32(0)}, {"FreeStage", "x"})
      .Record({I32(0), I32(7)}, {"Old", "keep"});
  return b.Bytes();
}

TEST_F(SystemData, Version160FileKeepsItsValuesAndGainsTheLaterOnes) {
  const cSystemData s = Loaded(Version160File());
  EXPECT_EQ("Old Game", s.m_strTitle);
  EXPECT_EQ(250, s.m_nExtraLifeScore);
  EXPECT_EQ(0, s.m_bPauseView);
  EXPECT_EQ(1, s.m_bNoSymbols);
  EXPECT_EQ(1, s.m_bKeepFlows);
  EXPECT_EQ(1, s.m_bTitlePictures);
  EXPECT_EQ(0, s.m_bCarryLives);
  EXPECT_EQ(12, s.m_nStageCount);
  EXPECT_EQ(0, s.m_bAllStages);
  EXPECT_EQ((std::vector<int>{3, 3, 3, 9}), Ints(s.m_Lives));
  // Index 2 read 5 and is brought to 0 because the Bgm list has two entries.
  EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), Ints(s.m_SceneBgm));  // 5 is beyond the Bgm list
  EXPECT_EQ("wave\\cursor.wav", s.m_SystemSounds[0]);

  // What the old file lacks, as the upgrades give it.
  EXPECT_EQ(1, s.m_bExtraLives);
  EXPECT_EQ(60, s.m_nFontFace);
  EXPECT_EQ(1, s.m_bReplay);
  EXPECT_EQ(0, s.m_bRetryPrompt);
  EXPECT_EQ(0, s.m_bMapShowLives);
  EXPECT_EQ(0, s.m_bStoryRetry);
  EXPECT_EQ(0, s.m_bChallengeRetry);
  EXPECT_EQ(0, s.m_bStoryBackToMap);
  EXPECT_EQ(1, s.m_bTestReload);
  EXPECT_EQ(0, s.m_bTransparent);
  EXPECT_EQ(0, s.m_nTransparentRed);
  EXPECT_EQ(177, s.m_nTransparentGreen);
  EXPECT_EQ(0, s.m_nTransparentBlue);
  // The file lacks both palette cycling and the transparent switch; transparent comes out 0, and
  // with it off cycling is set to 1.
  EXPECT_EQ(1, s.m_bPaletteCycling);
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), Ints(s.m_InfiniteLives));
  EXPECT_EQ(std::vector<int>(25, 0), Ints(s.m_ResetOnMiss));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Ints(s.m_SceneBgmLoop));
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 0}), Ints(s.m_RankGenreSets[mode].m_Genres)) << mode;
  }

  // Carry-over groups: 1 inserted at 16, then 0 at 14, then 0 at 9.
  std::vector<int> carry;
  // Trace of the three insertions into the 22 values 10..31: 1 at 16 gives 10..25, 1, 26..31; 0 at
  // 14 gives 10..23, 0, 24, 25, 1, 26..31; 0 at 9 gives the 25 groups built here.
  for (int i = 0; i < 9; ++i) carry.push_back(10 + i);
  carry.push_back(0);
  for (int i = 9; i < 14; ++i) carry.push_back(10 + i);
  carry.insert(carry.end(), {0, 24, 25, 1});
  for (int i = 16; i < 22; ++i) carry.push_back(10 + i);
  EXPECT_EQ(carry, Ints(s.m_CarryOver));

  // HUD items: the value shown, and the gauges warn at 33 percent.
  for (int i = 0; i < 5; ++i) {
    const cHudItem& item = s.m_HudItems[i];
    EXPECT_EQ("h" + std::to_string(i), item.m_strLabel);
    EXPECT_EQ(i, item.m_nValueCells);
    EXPECT_EQ(1, item.m_bShowValue);
    const bool gauge = i == HUD_HP || i == HUD_SP;
    EXPECT_EQ(gauge ? 33 : 0, item.m_nWarningLevel) << i;
    EXPECT_EQ(gauge ? 1 : 0, item.m_bWarningPercent) << i;
  }

  // The map menu: its first entry, the autosave entry, then its second and third.
  EXPECT_EQ((std::vector<std::string>{"A", "オートセーブ", "B", "C"}), Labels(s.m_MapMenu));
  EXPECT_EQ(1, s.m_MapMenu[1].m_bEnabled);
  EXPECT_EQ(0, s.m_MapMenu[2].m_bEnabled);

  // The messages: every insertion at its place.
  std::vector<std::string> messages = Numbered("m", 21);
  // Two entries are inserted after m7, three after m11 and three after m16, taking 21 messages to
  // 29.
  const std::vector<std::string> expected = {
      "m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "残りHP", "残りSP", "m8", "m9", "m10", "m11",
      "オートセーブＯＮ", "オートセーブＯＦＦ", "保存先が不明です！一度は「セーブ」して下さい！",
      "m12", "m13", "m14", "m15", "m16", "マップへ戻る", "リトライ", "マップへ戻る", "m17", "m18", "m19", "m20"};
  EXPECT_EQ(expected, Strings(s.m_Messages));

  // The System.ini keys end in the current order; VSync held at 2, and the
  // key overwritten by English keeps its text.
  const struct {
    const char* key;
    int kind;
    int number;
    const char* text;
  } keys[] = {{"Direct3D", 0, 1, ""},      {"WindowMode", 0, 0, ""},      {"Bpp", 0, 0, ""},
              {"VSync", 0, 2, ""},         {"D3D_FontCache", 0, 0, ""},   {"DD_FontCache", 0, 1, ""},
              {"DD_VideoStretch", 0, 0, ""}, {"ShowFps", 0, 1, ""},       {"FreeStage", 1, 0, "x"},
              {"English", 0, 0, "keep"}};
  ASSERT_EQ(10u, s.m_IniKeys.size());
  for (int i = 0; i < 10; ++i) {
    // Names the key index in every failure message within this scope.
    SCOPED_TRACE(i);
    EXPECT_EQ(keys[i].key, s.m_IniKeys[i].m_strKey);
    EXPECT_EQ(keys[i].kind, s.m_IniKeys[i].m_nKind);
    EXPECT_EQ(keys[i].number, s.m_IniKeys[i].m_nNumber);
    EXPECT_EQ(keys[i].text, s.m_IniKeys[i].m_strText);
  }
}

TEST_F(SystemData, Version192MessagesGetRetryAndBackToMapInOrder) {
  cSystemData old;
  const std::vector<std::string> oldMessages = Numbered("o", 26);
  old.m_Messages.assign(oldMessages.begin(), oldMessages.end());
  // Writes the version-192 layout with 26 messages o0 to o25.
  const cSystemData s = Loaded(old.MakeFileBytes(192));
  std::vector<std::string> expected = Numbered("o", 22);
  // Three entries go in at 22 to 24, the same text at 22 and 24 with the retry text between, and
  // o22 onward move up by three.
  expected.insert(expected.end(), {"マップへ戻る", "リトライ", "マップへ戻る", "o22", "o23", "o24", "o25"});
  EXPECT_EQ(expected, Strings(s.m_Messages));
}

TEST_F(SystemData, Version280KeyListGainsDirect3DAndLimitsVSync) {
  cSystemData old;
  // Five keys as before Direct3D existed, with VSync at 3.
  old.m_IniKeys = {{"WindowMode", 0, 0}, {"Bpp", 0, 0}, {"VSync", 0, 3}, {"ShowFps", 0, 1}, {"FreeStage", 1, 0, ""}};
  const cSystemData s = Loaded(old.MakeFileBytes(280));
  // Direct3D is placed at the front with number 1, which moves VSync from index 2 to 3.
  EXPECT_EQ("Direct3D", s.m_IniKeys[0].m_strKey);
  EXPECT_EQ(1, s.m_IniKeys[0].m_nNumber);
  EXPECT_EQ("VSync", s.m_IniKeys[3].m_strKey);
  // A stored VSync of 3 is brought to 2.
  EXPECT_EQ(2, s.m_IniKeys[3].m_nNumber);

  // A VSync default below 3 stays.
  old.m_IniKeys[2].m_nNumber = 1;
  // Only a value of 3 or more is lowered.
  EXPECT_EQ(1, Loaded(old.MakeFileBytes(280)).m_IniKeys[3].m_nNumber);
}

TEST_F(SystemData, HudWarningsArriveWithVersion587) {
  cSystemData old;
  // Every item holds 5 without percent, unlike any upgrade value, so stored warnings can be told
  // from supplied ones.
  for (cHudItem& item : old.m_HudItems) {
    item.m_nWarningLevel = 5;
    item.m_bWarningPercent = 0;
  }
  const cSystemData v586 = Loaded(old.MakeFileBytes(586));
  const cSystemData v587 = Loaded(old.MakeFileBytes(587));
  for (int i = 0; i < 5; ++i) {
    const bool gauge = i == HUD_HP || i == HUD_SP;
    // Version 586 does not store warnings, so the stored 5 is ignored and HP and SP get 33 percent
    // while the rest get 0.
    EXPECT_EQ(gauge ? 33 : 0, v586.m_HudItems[i].m_nWarningLevel) << i;
    EXPECT_EQ(gauge ? 1 : 0, v586.m_HudItems[i].m_bWarningPercent) << i;
    // From 587 the stored warnings come back as written.
    EXPECT_EQ(5, v587.m_HudItems[i].m_nWarningLevel) << i;
    EXPECT_EQ(0, v587.m_HudItems[i].m_bWarningPercent) << i;
  }
}

// Every switch a file older than its version lacks gets the value the old
// behaviour needs; a file that stores it keeps what it stores.
TEST_F(SystemData, MembersMissingFromOlderFilesGetTheirUpgradeValues) {
  const struct {
    const char* name;
    Int member;
    // First version whose file stores the member.
    int storedFrom;
    // Value the load gives when the file is one version older and lacks the member.
    int oldValue;
  } cases[] = {
      {"keep flows", &cSystemData::m_bKeepFlows, 113, 0},
      {"title menu layout", &cSystemData::m_bTitlePictures, 157, 0},
      {"map score", &cSystemData::m_bMapShowBest, 167, 1},
      {"menu total", &cSystemData::m_bMenuShowTotal, 167, 1},
      {"select scores", &cSystemData::m_bSelectShowBest, 167, 1},
      {"select total", &cSystemData::m_bSelectShowTotal, 167, 1},
      {"font centring", &cSystemData::m_bFontCentre, 170, 0},
      {"replay", &cSystemData::m_bReplay, 184, 1},
      {"extra lives", &cSystemData::m_bExtraLives, 185, 1},
      {"transparent", &cSystemData::m_bTransparent, 187, 0},
      {"story reload", &cSystemData::m_bStoryReload, 188, 1},
      {"challenge reload", &cSystemData::m_bChallengeReload, 188, 1},
      {"free reload", &cSystemData::m_bFreeReload, 188, 1},
      {"retry prompt", &cSystemData::m_bRetryPrompt, 191, 0},
      {"map lives", &cSystemData::m_bMapShowLives, 191, 0},
      {"test reload", &cSystemData::m_bTestReload, 192, 1},
      {"font face", &cSystemData::m_nFontFace, 205, 60},
      {"scroll switch", &cSystemData::m_bScrollSwitch, 214, 1},
      {"story retry", &cSystemData::m_bStoryRetry, 224, 0},
      {"challenge retry", &cSystemData::m_bChallengeRetry, 224, 0},
      {"base-size switch", &cSystemData::m_bBaseSizeSwitch, 261, 1},
      {"keep-dead-characters switch", &cSystemData::m_bKeepDeadChara, 272, 0},
      {"flash switch", &cSystemData::m_bFlashSwitch, 287, 0},
      {"pulse step", &cSystemData::m_nPulseStep, 515, 16},
      {"trigger switch A", &cSystemData::m_bTriggerSwitchA, 525, 1},
      {"gapless lightning switch", &cSystemData::m_bGaplessLightning, 555, 1},
      {"protect-placed-blocks switch", &cSystemData::m_bProtectPlacedBlocks, 637, 0},
      {"condition switch", &cSystemData::m_bConditionSwitch, 669, 1},
      {"screen depth choice", &cSystemData::m_nDepthChoice, 670, 0},
      {"screen depth default", &cSystemData::m_nDepthDefault, 670, 2},
      {"collision switch", &cSystemData::m_bCollisionSwitch, 677, 1},
      {"move time switch", &cSystemData::m_bMoveTimeSwitch, 695, 1},
      {"spare switch", &cSystemData::m_bSpareSwitch, 696, 1},
      {"start-all switch", &cSystemData::m_bStartAllSwitch, 697, 1},
      {"warp switch", &cSystemData::m_bWarpSwitch, 721, 1},
      {"charge switch", &cSystemData::m_bChargeSwitch, 728, 1},
      {"range switch", &cSystemData::m_bRangeSwitch, 733, 1},
      {"trigger switch B", &cSystemData::m_bTriggerSwitchB, 744, 1},
      {"jump switch", &cSystemData::m_bJumpSwitch, 749, 1},
      {"expression switch", &cSystemData::m_bExpressionSwitch, 752, 1},
      {"story back to map", &cSystemData::m_bStoryBackToMap, 757, 0},
      {"immediate-hit-triggers switch", &cSystemData::m_bImmediateHitTriggers, 763, 1},
      {"effectless-shots-pass switch", &cSystemData::m_bEffectlessShotsPass, 763, 1},
      {"start-point switch", &cSystemData::m_bStartPointSwitch, 768, 1},
      {"straight move switch", &cSystemData::m_bStraightMoveSwitch, 773, 1},
      {"keep-impulse switch", &cSystemData::m_bKeepImpulse, 781, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cSystemData writer;
    // 5 is neither a default nor an upgrade value, so reading it back proves the file's value was
    // used.
    writer.*c.member = 5;
    // The record read into holds a value of its own, which only an upgrade
    // step replaces.
    cSystemData before;
    // 77 marks "left alone": an older file must replace it with oldValue, e.g. keep flows becomes
    // 0 for a file of version 112.
    before.*c.member = 77;
    // Copies of before, so each load starts from the 77 marker.
    cSystemData older = before;
    Load(older, writer.MakeFileBytes(c.storedFrom - 1));
    EXPECT_EQ(c.oldValue, older.*c.member);
    cSystemData stored = before;
    Load(stored, writer.MakeFileBytes(c.storedFrom));
    EXPECT_EQ(5, stored.*c.member);
  }
}

TEST_F(SystemData, ProtectPlacedBlocksDependsOnTheOldVersion) {
  const struct {
    int version;
    int value;
  } cases[] = {{300, 1}, {616, 1}, {617, 0}, {636, 0}};
  for (const auto& c : cases) {
    cSystemData before;
    before.m_bProtectPlacedBlocks = 77;
    Load(before, cSystemData().MakeFileBytes(c.version));
    EXPECT_EQ(c.value, before.m_bProtectPlacedBlocks) << c.version;
  }
}

TEST_F(SystemData, PaletteCyclingOfOldFilesFollowsTheTransparentColour) {
  const struct {
    int version;
    int transparent;
    int cycling;
  } cases[] = {{186, 1, 1}, {288, 0, 1}, {288, 1, 0}, {289, 1, 9}};
  for (const auto& c : cases) {
    cSystemData writer;
    writer.m_bTransparent = c.transparent;
    writer.m_bPaletteCycling = 9;
    EXPECT_EQ(c.cycling, Loaded(writer.MakeFileBytes(c.version)).m_bPaletteCycling) << c.version;
  }
}

TEST_F(SystemData, PartsMissingFromOlderFilesGetTheirUpgradeValues) {
  cSystemData writer;
  // Non-default values, so the stored lists can be told from upgrade values.
  writer.m_InfiniteLives = {1, 0, 1, 0};
  writer.m_SceneBgmLoop = {0, 1, 0, 0};
  writer.m_ResetOnMiss.assign(25, 1);
  writer.m_RankModeNames = {"a", "b", "c", "d"};
  writer.m_RankGenreSets[0].m_Genres = {0, 0, 1};

  // Rank mode names are not stored before 674, so a file below that leaves these four names in
  // place.
  cSystemData before;  // the record read into keeps these unless an upgrade changes them
  before.m_RankModeNames = {"w", "x", "y", "z"};
  before.m_SceneBgmLoop = {0, 0, 0, 0};

  cSystemData v185 = before;
  Load(v185, writer.MakeFileBytes(185));
  // At 185 infinite lives, reset-on-miss and scene music looping are absent, and each gets its
  // upgrade value; the loop list replaces before's zeros.
  EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), Ints(v185.m_InfiniteLives));
  EXPECT_EQ(std::vector<int>(25, 0), Ints(v185.m_ResetOnMiss));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), Ints(v185.m_SceneBgmLoop));
  EXPECT_EQ((std::vector<std::string>{"w", "x", "y", "z"}), Strings(v185.m_RankModeNames));
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1}), Ints(v185.m_RankGenreSets[0].m_Genres));  // not stored before 186

  cSystemData v673 = before;
  Load(v673, writer.MakeFileBytes(673));
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), Ints(v673.m_InfiniteLives));
  EXPECT_EQ(std::vector<int>(25, 1), Ints(v673.m_ResetOnMiss));
  EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Ints(v673.m_SceneBgmLoop));
  EXPECT_EQ((std::vector<std::string>{"w", "x", "y", "z"}), Strings(v673.m_RankModeNames));
  // Stored three genres are padded with 0 to the five a set holds.
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0}), Ints(v673.m_RankGenreSets[0].m_Genres));  // padded to five

  cSystemData v674 = before;
  Load(v674, writer.MakeFileBytes(674));
  // From 674 the file's mode names are read.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Strings(v674.m_RankModeNames));
}

TEST_F(SystemData, Version180GenresLoseHpAndSpButKeepTheRest) {
  cSystemData before;
  before.m_RankGenreSets[2].m_Genres = {1, 0, 1};
  // Loads into a copy of before, so the genre lists it set remain for the upgrade to work on.
  const cSystemData v180 = [&] {
    cSystemData s = before;
    Load(s, cSystemData().MakeFileBytes(180));
    return s;
  }();
  // Genres 3 and 4 are cleared: mode 0 keeps its default three ones, mode 2's {1,0,1} is padded
  // and keeps its values, and mode 3 was all 0 already.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 0}), Ints(v180.m_RankGenreSets[0].m_Genres));
  EXPECT_EQ((std::vector<int>{1, 0, 1, 0, 0}), Ints(v180.m_RankGenreSets[2].m_Genres));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), Ints(v180.m_RankGenreSets[3].m_Genres));
}

// ---- damaged and unusual files ----------------------------------------------------------

// Lists of any length read; each ends at its fixed size, new entries fresh.
TEST_F(SystemData, ListsAreFittedToTheirSizes) {
  // Every list is given a wrong length: too short, too long or empty. Writing keeps these lengths
  // in the file, and reading must fit each back to its fixed size.
  cSystemData odd;
  odd.m_CarryOver.assign(3, 1);
  odd.m_ResetOnMiss.assign(40, 1);
  odd.m_HudItems.resize(2);
  odd.m_Lives = {7};
  odd.m_InfiniteLives.clear();
  odd.m_RankGenreSets.resize(1);
  odd.m_RankGenreSets[0].m_Genres = {1, 1, 1, 1, 1, 1, 1, 1};
  odd.m_Messages = {"only"};
  odd.m_SystemSounds.assign(30, "s");
  odd.m_SceneBgm = {1};
  odd.m_SceneBgmLoop.clear();
  odd.m_TitleMenu.resize(2);
  odd.m_MapMenu.resize(9);
  odd.m_OptionMenu.clear();
  odd.m_RankModeNames = {"a"};
  odd.m_IniKeys.resize(1);
  const cSystemData s = Loaded(odd.MakeFileBytes());

  // Entries added by fitting are zero or empty, not the constructor defaults (lives pad with 0,
  // not 5), and long lists are cut at the end.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
            Ints(s.m_CarryOver));
  EXPECT_EQ(std::vector<int>(25, 1), Ints(s.m_ResetOnMiss));
  ASSERT_EQ(5u, s.m_HudItems.size());
  // The fifth item was added by fitting, and it is not shown.
  EXPECT_EQ(0, s.m_HudItems[4].m_bShown);
  EXPECT_EQ((std::vector<int>{7, 0, 0, 0}), Ints(s.m_Lives));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Ints(s.m_InfiniteLives));
  ASSERT_EQ(4u, s.m_RankGenreSets.size());
  EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1}), Ints(s.m_RankGenreSets[0].m_Genres));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), Ints(s.m_RankGenreSets[3].m_Genres));
  ASSERT_EQ(29u, s.m_Messages.size());
  EXPECT_EQ("only", s.m_Messages[0]);
  EXPECT_EQ("", s.m_Messages[28]);
  EXPECT_EQ(17u, s.m_SystemSounds.size());
  EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), Ints(s.m_SceneBgm));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), Ints(s.m_SceneBgmLoop));
  EXPECT_EQ(7u, s.m_TitleMenu.size());
  EXPECT_EQ(4u, s.m_MapMenu.size());
  ASSERT_EQ(6u, s.m_OptionMenu.size());
  // Option entries added by fitting are enabled, unlike byte and int list padding, which is zero.
  EXPECT_EQ(6, cCmd::CountEnabled(s.m_OptionMenu));  // fresh entries are enabled
  EXPECT_EQ(4u, s.m_RankModeNames.size());
  EXPECT_EQ(10u, s.m_IniKeys.size());
  // The added key at the end has an empty name; the list is only lengthened, not filled with the
  // default keys.
  EXPECT_EQ("", s.m_IniKeys[9].m_strKey);
}

void PatchI32(Bytes& file, std::size_t offset, std::int32_t value) {
  // Writes the value little-endian, low byte first, e.g. -1 gives four 0xFF bytes; offset to
  // offset+3 must lie inside the file.
  for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
}

// Offsets in a current file: the version word, N, then the members.
constexpr std::size_t kFontFaceOffset = 8 + 4 * 4;
// Font face is the fifth member and stage count the thirteenth, each four bytes: 8 + 4*4 = 24 and
// 8 + 12*4 = 56.
constexpr std::size_t kStageCountOffset = 8 + 12 * 4;

TEST_F(SystemData, ValuesThatIndexTablesAreBroughtIntoRangeOnReading) {
  // Scene music written while the Bgm list was long, read with two entries.
  g_Database.m_Bgms.resize(100);
  cSystemData writer;
  // With a hundred Bgm entries when writing, the check on writing keeps 2, 50 and 99; reading then
  // runs with two entries.
  writer.m_SceneBgm = {1, 2, 50, 99};
  Bytes file = writer.MakeFileBytes();
  g_Database.m_Bgms.resize(2);

  const struct {
    int fontFace, expectedFace, stageCount, expectedCount;
  } cases[] = {{0, 0, 0, 0}, {121, 121, 9999, 9999}, {122, 60, 10000, 9999}, {-1, 60, -5, 0},
               {1 << 30, 60, 1 << 30, 9999}};
  for (const auto& c : cases) {
    // The same file is patched for each case; scene music must come out 1, 0, 0, 0 every time, the
    // 1 kept and the rest out of range.
    PatchI32(file, kFontFaceOffset, c.fontFace);
    PatchI32(file, kStageCountOffset, c.stageCount);
    const cSystemData s = Loaded(file);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0}), Ints(s.m_SceneBgm));
    EXPECT_EQ(c.expectedFace, s.m_nFontFace) << c.fontFace;
    EXPECT_EQ(c.expectedCount, s.m_nStageCount) << c.stageCount;
  }
}

// A run starts with one life less than the initial lives, and a miss takes
// one more: initial lives outside 0..999999 are brought within it on reading,
// with a report line, and 999999 is kept.
TEST_F(SystemData, InitialLivesAreBroughtWithinZeroTo999999OnReading) {
  const recordtest::cTempFolder folder;
  cSystemData writer;
  // Markers to find the list by in the file.
  writer.m_Lives = {111111, 222222, 333333, 444444};
  Bytes file = writer.MakeFileBytes();
  const Bytes marker = ByteBuilder().U32(4).I32(111111).I32(222222).I32(333333).I32(444444).Bytes();
  const auto at = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  ASSERT_NE(at, file.end());
  // The four added bytes skip the count word, so the offset points at the first life.
  const std::size_t listOffset = static_cast<std::size_t>(at - file.begin()) + 4;
  const struct {
    std::vector<int> stored, read;
  } cases[] = {
      {{5, 5, 5, 99}, {5, 5, 5, 99}},  // the defaults
      {{0, 1, 999998, 999999}, {0, 1, 999998, 999999}},
      {{INT32_MIN, -1, 1000000, INT32_MAX}, {0, 0, 999999, 999999}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) PatchI32(file, listOffset + 4 * i, c.stored[i]);
    EXPECT_EQ(c.read, Ints(Loaded(file).m_Lives));
  }
  const std::string report = recordtest::ReportText();
  for (const char* line : {"-2147483648 initial lives brought to 0", "-1 initial lives brought to 0",
                           "1000000 initial lives brought to 999999", "2147483647 initial lives brought to 999999"}) {
    EXPECT_NE(std::string::npos, report.find(line)) << line;
  }
  // An in-range value writes no report line; the leading space keeps values such as 999995 from
  // matching.
  EXPECT_EQ(std::string::npos, report.find(" 5 initial lives")) << report;
}

TEST_F(SystemData, WritingChecksTheSceneMusicToo) {
  cSystemData system;
  system.m_SceneBgm = {2, 1, -3, 0};
  const cSystemData back = Loaded(system.MakeFileBytes());
  // MakeFileBytes corrects the record itself: 2 is beyond the two Bgm entries and -3 is negative,
  // and both become 0 in the record and in the file.
  EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Ints(system.m_SceneBgm));
  EXPECT_EQ((std::vector<int>{0, 1, 0, 0}), Ints(back.m_SceneBgm));
}

TEST_F(SystemData, StringListsLoseTheirCarriageReturns) {
  cSystemData system;
  system.m_Messages[0] = "a\r\nb\r\r";
  system.m_SystemSounds[1] = "wave\\\rx.wav";
  system.m_RankModeNames[2] = "\r";
  const cSystemData back = Loaded(system.MakeFileBytes());
  // Every carriage return goes, wherever it sits, so a lone "\r" reads back empty.
  EXPECT_EQ("a\nb", back.m_Messages[0]);
  EXPECT_EQ("wave\\x.wav", back.m_SystemSounds[1]);
  EXPECT_EQ("", back.m_RankModeNames[2]);
}

// A refused file leaves the record it was read into as it was.
TEST_F(SystemData, DamagedFilesAreRefusedAndChangeNothing) {
  cSystemData target;
  target.m_strTitle = "before";
  target.m_Messages[3] = "kept";
  // Snapshot of the target; after each refusal its bytes must still be these.
  const Bytes before = target.MakeFileBytes();

  Bytes newer = cSystemData().MakeFileBytes();
  PatchI32(newer, 0, DATA_VERSION + 1);
  Bytes surplus = cSystemData().MakeFileBytes();
  // A member count of 57 is one more than the current layout lists.
  PatchI32(surplus, 4, 57);  // one member more than version 781 has
  Bytes zeroVersion = cSystemData().MakeFileBytes();
  PatchI32(zeroVersion, 0, 0);
  // A message list that claims four thousand million strings.
  Bytes hugeCount = cSystemData().MakeFileBytes(150);
  {
    cSystemData probe;
    // Find the message count: the file of version 150 with one more message
    // differs from it first at that count.
    probe.m_Messages.push_back("x");
    // Only the message count and the extra string differ, and the count's low byte differs first,
    // so the first mismatch is the start of the count word.
    const Bytes longer = probe.MakeFileBytes(150);
    std::size_t at = 0;
    while (at < hugeCount.size() && hugeCount[at] == longer[at]) ++at;
    // The patch writes four bytes, all of which must lie inside the file.
    ASSERT_LT(at + 3, hugeCount.size());
    // -1 writes 0xFFFFFFFF as the count.
    PatchI32(hugeCount, at, -1);
  }

  for (const Bytes* file : {&newer, &surplus, &zeroVersion, &hugeCount}) {
    EXPECT_FALSE(cDataRecord::LoadFromBytes(target, *file, "System.dat"));
    EXPECT_EQ(before, target.MakeFileBytes());
  }
}

TEST_F(SystemData, EveryTruncationIsRefusedAndChangesNothing) {
  cSystemData target;
  target.m_strTitle = "before";
  const Bytes before = target.MakeFileBytes();
  cSystemData full;
  full.m_strTitle = "full";
  // Every prefix of a current file, the hand-built version 160 file and a version 600 file, down
  // to the empty one, must be refused.
  for (const Bytes& file : {full.MakeFileBytes(), Version160File(), full.MakeFileBytes(600)}) {
    for (std::size_t length = 0; length < file.size(); ++length) {
      const Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
      // ASSERT stops at the first accepted prefix, since each later length would repeat the
      // failure.
      ASSERT_FALSE(cDataRecord::LoadFromBytes(target, cut, "System.dat")) << "length " << length;
    }
    EXPECT_EQ(before, target.MakeFileBytes());
    // The whole file must load, which shows the refusals above came from the cut alone.
    EXPECT_TRUE(cDataRecord::LoadFromBytes(target, file, "System.dat"));
    // The successful load changed target, so it is reset to the state the next file's checks
    // expect.
    target = cSystemData();
    target.m_strTitle = "before";
  }
}

// ---- loading at start-up ---------------------------------------------------------------

class SystemDataLoad : public SystemData {
 protected:
  void SetUp() override {
    SystemData::SetUp();
    // Clears g_System before and after each test, so a title or flag from one loader test cannot
    // leak into another.
    ResetSystemDataForTests();
    g_LaunchedByEditor = 0;
    // Records the text of each message box and answers IDOK, so failures can be counted without a
    // dialog appearing.
    plat::SetMessageBoxSink([this](const std::string& text, const std::string&, UINT) {
      m_Boxes.push_back(text);
      return IDOK;
    });
    // The loader reads data/System.dat, so the folder must exist before a file can be written
    // there.
    std::filesystem::create_directories("data");
  }
  void TearDown() override {
    // An empty function detaches the sink before the fixture's vector goes away.
    plat::SetMessageBoxSink({});
    ResetSystemDataForTests();
    SystemData::TearDown();
  }

  recordtest::cTempFolder m_Folder;
  // Text of each message box shown since the last clear.
  std::vector<std::string> m_Boxes;
};

TEST_F(SystemDataLoad, MissingOrDamagedFileStopsWithTheMessage) {
  g_System.m_strTitle = "held";
  // No file at first (nullptr skips writing), then strlen+1 keeps the terminator, so "xx" writes
  // three bytes and the other string writes its two bytes plus the terminator.
  for (const char* content : {static_cast<const char*>(nullptr), "xx", "\x0d\x03\x00"}) {
    m_Boxes.clear();
    if (content) recordtest::WriteFileBytes("data/System.dat", Bytes(content, content + std::strlen(content) + 1));
    EXPECT_FALSE(LoadSystemData());
    // One box per failed load, with the same text each time, and g_System keeps its title.
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ("data\\System.dat の読み込みに失敗…", m_Boxes[0]);
    EXPECT_EQ("held", g_System.m_strTitle);
  }
  EXPECT_NE(std::string::npos, recordtest::ReportText().find("data\\System.dat の読み込みに失敗…"));
}

TEST_F(SystemDataLoad, LoadedFileAnswersTheKeepFlowsQuestion) {
  // g_System was reset, so the flag is off before any load.
  EXPECT_FALSE(KeepFlaggedFlows());
  cSystemData game;
  game.m_bKeepFlows = 1;
  game.m_strTitle = "Game";
  recordtest::WriteFileBytes("data/System.dat", game.MakeFileBytes());
  ASSERT_TRUE(LoadSystemData());
  EXPECT_TRUE(m_Boxes.empty());
  EXPECT_EQ("Game", g_System.m_strTitle);
  // The answer comes from g_System at each call: clearing the member afterwards turns it off
  // again.
  EXPECT_TRUE(KeepFlaggedFlows());
  g_System.m_bKeepFlows = 0;
  EXPECT_FALSE(KeepFlaggedFlows());
}

// ---- helpers ------------------------------------------------------------------------------

TEST_F(SystemData, CountRankGenresCountsTheGenresOfModesWithRankings) {
  cSystemData s;
  // Mode 0 counts its three nonzero genres, mode 1 has rankings off and counts 0, mode 2's single
  // genre of 2 counts as one, and mode 3 is turned on but its genres are all 0.
  s.m_RankGenreSets[0].m_Genres = {1, 0, 1, 0, 1};
  s.m_RankGenreSets[1].m_bRankingOn = 0;
  s.m_RankGenreSets[2].m_Genres = {0, 0, 0, 0, 2};
  s.m_RankGenreSets[3].m_bRankingOn = 1;
  EXPECT_EQ(3, s.CountRankGenres(0));
  EXPECT_EQ(0, s.CountRankGenres(1));
  EXPECT_EQ(1, s.CountRankGenres(2));
  EXPECT_EQ(0, s.CountRankGenres(3));
}

TEST_F(SystemData, GaugeWarnsAtItsLevel) {
  const struct {
    int level, percent, value, maximum, low;
  } cases[] = {
      {33, 1, 33, 100, 1}, {33, 1, 34, 100, 0}, {33, 1, 1, 3, 0},   {34, 1, 1, 3, 1},  // 33.33.. percent
      {5, 0, 5, 100, 1},   {5, 0, 6, 100, 0},   {0, 0, 0, 0, 1},    {33, 1, 0, 0, 0},
      {33, 1, -5, 0, 0},   {33, 1, 5, -10, 0},  {0, 1, 0, 100, 1},  {33, 1, 2147483647, 1, 0},
  };
  for (const auto& c : cases) {
    cHudItem item;
    item.m_nWarningLevel = c.level;
    item.m_bWarningPercent = c.percent;
    EXPECT_EQ(c.low, IsGaugeLow(item, c.value, c.maximum))
        << c.level << (c.percent ? "%" : "") << " " << c.value << "/" << c.maximum;
  }
}

TEST_F(SystemData, MessageListsAreCentredAndBoxedByTheirLongestText) {
  // The first argument is a centre: with the leading space a line is 8 characters of 16, so 320 -
  // 128/2 = 256, and without it 7 characters give 320 - 112/2 = 264.
  cSystemData s;  // 10 "ステージに挑む" and 11 "やっぱりやめる": seven characters each
  EXPECT_EQ(256, GetMessageListX(320, 10, 2, true, s));
  EXPECT_EQ(264, GetMessageListX(320, 10, 2, false, s));
  // A shorter second line, so the box width follows the longest line.
  s.m_Messages[11] = "100%";
  const cMessageListBox box = MakeMessageListBox(10, 2, true, s);
  // With true each line gets a leading space, and each line ends in a newline.
  EXPECT_EQ(" ステージに挑む\n 100%\n", box.text);
  // Width is the longest line, 8 characters with its space, times 16; height is two lines of 16.
  EXPECT_EQ(8 * 16, box.width);
  EXPECT_EQ(2 * 16, box.height);
  const cMessageListBox plain = MakeMessageListBox(11, 1, false, s);
  EXPECT_EQ("100%\n", plain.text);
  EXPECT_EQ(4 * 16, plain.width);
  const cMessageListBox none = MakeMessageListBox(10, 0, true, s);
  EXPECT_EQ("", none.text);
  // A count of zero gives empty text and a zero-sized box.
  EXPECT_EQ(0, none.width);
  EXPECT_EQ(0, none.height);
}

}  // namespace
