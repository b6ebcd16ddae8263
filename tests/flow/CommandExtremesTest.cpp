// Every command type with each of its parameters at a 32-bit extreme (one
// parameter at a time, the others 0): a hand-made or damaged stage can hold
// any value there, and the command must run without undefined behaviour, a
// crash or a freeze. Run under the sanitizer build, the table finds what the
// release build wraps silently.
//
// Flow commands run in a character's flow for some frames of a small stage;
// item and system commands run once for the hero, as a pickup runs them,
// then the same frames. Each frame the scene is drawn too, so that what a
// command leaves behind (a message, an effect, a picture, a screen colour)
// is drawn with the extreme value.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/Database.h"
#include "flow/Arrange.h"
#include "flow/CmdParamDesc.h"
#include "flow/FlowCommands.h"
#include "graphics/DrawLayerTestSupport.h"
#include "support/FlowBuilder.h"
#include "support/TestWorld.h"
#include "support/WorldFakes.h"
#include "world/CharaEffectPlayer.h"
#include "world/Hero.h"
#include "world/ScrEffectPlayer.h"

namespace {

constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::max(),
                                      std::numeric_limits<std::int32_t>::min(), -1};
const char* const kExtremeNames[] = {"Max", "Min", "MinusOne"};

struct sCase {
  int set;    // 0 flow command, 1 item or system command
  int type;
  int param;  // the parameter set to the extreme
  int extreme;
  // The parameter is the arrange command's number `param`, which also
  // reaches the movement and shot values (Arrange.h), instead of an entry of
  // the parameter list.
  bool arranged = false;
};

std::vector<sCase> AllCases() {
  std::vector<sCase> cases;
  for (int set = 0; set < 2; ++set) {
    const int types = set == 0 ? kFlowCmdTypeCount : kItemCmdTypeCount;
    for (int type = 0; type < types; ++type) {
      for (int param = 0; param < cCommand::ParamCountOf(set, type); ++param) {
        for (int extreme = 0; extreme < 3; ++extreme) cases.push_back({set, type, param, extreme});
      }
    }
  }
  return cases;
}

// Flow commands with each value the arrange command can reach set to an
// extreme, as a stage file can hold them.
std::vector<sCase> ArrangedCases() {
  BuildCmdParamDesc();
  std::vector<sCase> cases;
  for (int type = 0; type < kFlowCmdTypeCount; ++type) {
    if (kArrangeSetters[type] == nullptr) continue;
    const int rows = static_cast<int>(kCmdParamDesc[type].size());
    for (int param = 0; param < rows; ++param) {
      for (int extreme = 0; extreme < 3; ++extreme) cases.push_back({0, type, param, extreme, true});
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<sCase>& info) {
  const sCase& c = info.param;
  return std::string(c.arranged ? "Arranged" : c.set == 0 ? "Flow" : "Item") + std::to_string(c.type) + "_P" + std::to_string(c.param) + "_" +
         kExtremeNames[c.extreme];
}

// Long enough for a timed command to act several times and for what it shows
// to be drawn and to move on; a command that never ends is not waited for.
constexpr int kFrames = 40;
// The command lasts a second (in tenths), so that it runs its course inside
// the frames above.
constexpr int kCommandTenths = 5;

// The flow type a command of either set runs as (item type t is flow type
// t + 15 from 2 on).
int FlowTypeOf(const sCase& c) { return c.set == 0 ? c.type : c.type >= 2 ? c.type + kItemToFlowCmdOffset : -1; }

// Commands that name a database entry by their first parameter name entry 1
// of the fixture's database when that parameter is not the one swept, so that
// the others reach the effect they shape.
bool NamesAnEntry(int flowType) {
  return flowType == FLOW_CMD_EFFECT || flowType == FLOW_CMD_CHARA_EFFECT || flowType == FLOW_CMD_SCR_EFFECT;
}

class CommandExtremesTest : public testing::TestWithParam<sCase> {
 protected:
  void SetUp() override {
    m_Saved = g_Database;
    // One effect of 32 x 32 cells, a chara effect fading over 3 tenths and a
    // screen effect moving the screen, as the editor writes them.
    g_Database.m_Effects.resize(2);
    g_Database.m_Effects[1].m_nCellWidth = 32;
    g_Database.m_Effects[1].m_nCellHeight = 32;
    g_Database.m_CharaEffects.resize(2);
    cCharaEffect& fade = g_Database.m_CharaEffects[1];
    fade.m_nKind = 2;
    fade.m_Params[0] = 3;
    fade.m_Params[1] = 0;
    fade.m_Params[2] = 100;
    g_Database.m_ScrEffects.resize(2);
    cScrEffect& move = g_Database.m_ScrEffects[1];
    move.m_nKind = 1;
    move.m_Params[0] = 3;
    move.m_Params[3] = 8;
    move.m_Params[4] = 8;
    BuildEffectTemplates();
  }
  void TearDown() override {
    g_Database = m_Saved;
    for (auto& t : g_CharaEffectTemplates) t.clear();
    for (auto& t : g_ScrEffectTemplates) t.clear();
  }

  cCommand Command() const {
    const sCase& c = GetParam();
    cCmdBuilder builder = c.set == 0 ? cCmdBuilder(c.type) : cCmdBuilder::Item(c.type);
    if (NamesAnEntry(FlowTypeOf(c))) builder.Param(0, 1);
    builder.Duration(kCommandTenths);
    if (!c.arranged) {
      builder.Param(c.param, kExtremes[c.extreme]);
    } else {
      builder.Move();
      builder.Shot();
    }
    cCommand command = builder;
    if (c.arranged) kArrangeSetters[c.type](command, c.param, kExtremes[c.extreme]);
    // A message needs a text to lay out and draw.
    if (FlowTypeOf(c) == FLOW_CMD_MESSAGE) command.m_strText = "ab";
    return command;
  }

  void Frames(cTestWorld& world) {
    for (int frame = 0; frame < kFrames; ++frame) {
      world.Frame();
      world.Scene().Draw(1, 0, 0, 0);
    }
  }

  cDatabase m_Saved;
};

TEST_P(CommandExtremesTest, RunsWithoutUndefinedBehaviour) {
  drawtest::cTestLayer layer(drawtest::eRoad::DirectDraw, 640, 480);
  ASSERT_TRUE(layer.Started());
  cTestWorld world({.mapWidth = 30, .mapHeight = 20});
  cSoundLog sounds;
  cHero& hero = world.AddHero(cTestWorld::Definition(), 2, 5);
  if (GetParam().set == 0) {
    cCharaData data = cTestWorld::Definition();
    data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_ALWAYS).Cmd(Command()));
    world.AddChara(data, 6, 5);
  } else {
    cCommand command = Command();
    RunItemCommand(hero, command);
  }
  Frames(world);
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, CommandExtremesTest, testing::ValuesIn(AllCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(EveryArrangedValue, CommandExtremesTest, testing::ValuesIn(ArrangedCases()), CaseName);

}  // namespace
