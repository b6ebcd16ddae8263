// Installing, removing and changing flows, the time conversion of movement
// commands, and the flow pass of the character update.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "flow/FlowCommands.h"
#include "flow/FlowRuntime.h"
#include "flow/FlowStep.h"
#include "support/FlowBuilder.h"
#include "support/TestWorld.h"
#include "world/Hero.h"

namespace {

// Gathers the ID of the flow behind each state, in state order, so a test can check which flows
// remain after a change and in what order.
std::vector<int> FlowIds(const cCharaBase& chara) {
  std::vector<int> ids;
  for (const cFlowState& state : chara.m_FlowStates) ids.push_back(state.m_pFlow->m_nFlowId);
  return ids;
}

// A flow with ID `id` whose only command adds 1 to C<id>, so CommonVar(id) counts how often that
// flow ran; it waits for the damaged trigger unless another is given.
cFlow IdFlow(int id, int trigger = TRIGGER_DAMAGED) {
  return cFlowBuilder().Id(id).Trigger(trigger).Cmd(CodeCmd("C" + std::to_string(id) + " = C" + std::to_string(id) + " + 1"));
}

// With 2 sub-steps and copy number 3 (the last AddChara argument), the base value and the per-copy
// step both scale by the copy number before the frame and sub-step conversion.
TEST(FlowInstallTest, DurationsAndSpeedsFollowTheCopyNumberAndTheSubSteps) {
  cTestWorld world({.subSteps = 2});
  cCmdBuilder move(FLOW_CMD_STRAIGHT_MOVE);
  move.Duration(3, 2);
  move.Move().m_nSpeed = 10;
  move.Move().m_nSpeedPerCopy = 5;
  move.Move().m_bInertia = 1;
  move.Move().m_nAccel = 30;
  move.Move().m_nDirection = DIR_UP;
  move.Move().m_nPosMode = 1;
  move.Move().m_nTimeMode = 0;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows.push_back(cFlowBuilder().Cmd(move));
  cCharaBase& chara = world.AddChara(data, 5, 2, 3);
  const cCmdState& state = chara.m_FlowStates[0].m_CmdStates[0];
  // 3 tenths plus 2 per copy at copy 3 gives 9 tenths; 9 × 6 frames × 2 sub-steps = 108.
  EXPECT_EQ(state.m_Duration, (2 * 3 + 3) * 2 * 6);
  // Speed 10 plus 5 per copy at copy 3 is 25 tenths of a dot per frame, so 2.5 dots; split over 2
  // sub-steps that is 1.25.
  EXPECT_DOUBLE_EQ(state.m_Speed, (5 * 3 + 10) * 0.1 / 2);
  // An acceleration of 30 caps the speed at 3 dots per frame, so 1.5 per sub-step.
  EXPECT_DOUBLE_EQ(state.m_MaxSpeed, 30 * 0.1 / 2);
  EXPECT_EQ(state.m_Direction, DIR_UP);
  EXPECT_EQ(state.m_nMoveKind, 1);
}

TEST(FlowInstallTest, TheTimeConversionOfMovementCommands) {
  struct cCase {
    const char* name;
    int timeMode;
    int distance;
    int unit;
    int speedTenths;  // per frame, at one sub-step
    int tenths;
    int negativeSwitch;
    double speed;
    int duration;
  };
  // Half blocks are 16 dots and a tenth is 6 frames. The first case moves 160 dots in 6 frames. In
  // speed mode, 20 tenths is 2 dots per frame, so 160 dots take 80 frames. A zero speed with a
  // non-zero distance takes INT32_MAX frames. Time mode 0 keeps the given tenths and speed.
  const std::vector<cCase> cases = {
      {"time and distance: 10 half blocks in a tenth", 1, 10, 0, 10, 1, 0, 160.0 / 6, 6},
      {"time and distance in dots", 1, 12, 1, 10, 1, 0, 2.0, 6},
      {"no time: the distance at once", 1, 12, 1, 10, 0, 0, 12.0, 0},
      {"a negative time: the distance over it, backwards", 1, 12, 1, 10, -1, 0, -2.0, -6},
      {"speed and distance", 2, 10, 0, 20, 1, 0, 2.0, 80},
      {"a negative speed gives a positive time", 2, 10, 0, -20, 1, 0, -2.0, 80},
      {"unless the old switch is set", 2, 10, 0, -20, 1, 1, -2.0, -80},
      {"a speed of 0 never arrives: the longest time", 2, 10, 0, 0, 1, 0, 0.0, 2147483647},
      {"a speed of 0 over a negative distance as well", 2, -10, 0, 0, 1, 0, 0.0, 2147483647},
      {"a speed of 0 and no distance: no time", 2, 0, 0, 0, 1, 0, 0.0, 0},
      {"time and speed change nothing", 0, 10, 0, 20, 1, 0, 2.0, 6},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTestWorld world;
    // The switch is global and this line sets it for every case. Otherwise a case would inherit
    // the value left by the case before it.
    g_System.m_bMoveTimeSwitch = c.negativeSwitch;
    cCmdBuilder move(FLOW_CMD_STRAIGHT_MOVE);
    move.Duration(c.tenths);
    move.Move().m_nTimeMode = static_cast<uint8_t>(c.timeMode);
    move.Move().m_nDistance = static_cast<int16_t>(c.distance);
    move.Move().m_nDistanceUnit = static_cast<uint8_t>(c.unit);
    move.Move().m_nSpeed = static_cast<int16_t>(c.speedTenths);
    cCharaData data = cTestWorld::Definition();
    data.m_Flows.push_back(cFlowBuilder().Cmd(move));
    const cCmdState& state = world.AddChara(data).m_FlowStates[0].m_CmdStates[0];
    EXPECT_DOUBLE_EQ(state.m_Speed, c.speed);
    EXPECT_EQ(state.m_Duration, c.duration);
  }
}

// At copy 2 the distance is 6 + 3 × 2 = 12 dots. Over one tenth (6 frames) that gives a speed of
// 2.0.
TEST(FlowInstallTest, TheDistanceGrowsWithTheCopyNumberWhenItHasAStep) {
  cTestWorld world;
  cCmdBuilder move(FLOW_CMD_RUSH_MOVE);
  move.Duration(1);
  move.Move().m_nTimeMode = 1;
  move.Move().m_nDistance = 6;
  move.Move().m_nDistancePerCopy = 3;
  move.Move().m_nDistanceUnit = 1;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows.push_back(cFlowBuilder().Cmd(move));
  EXPECT_DOUBLE_EQ(world.AddChara(data, 5, 2, 2).m_FlowStates[0].m_CmdStates[0].m_Speed, 12.0 / 6);
}

// Flow keys keep counting per character. A flow installed later takes the next key, 2, after the
// two from the definition.
TEST(FlowInstallTest, EachStateTakesANewFlowKey) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(1), IdFlow(2)};
  cCharaBase& chara = world.AddChara(data);
  EXPECT_EQ(chara.m_FlowStates[0].m_FlowKey, 0);
  EXPECT_EQ(chara.m_FlowStates[1].m_FlowKey, 1);
  cSafeVector<cFlow> more = {IdFlow(3)};
  EXPECT_EQ(chara.InstallFlows(more, 1, -1), 1);
  EXPECT_EQ(chara.m_FlowStates[2].m_FlowKey, 2);
}

// Mode 0 appends the carried flow. Mode 1 drops every flow with the ID and puts the new one where
// the first match was, or appends it when nothing matches. Mode 2 removes every match. Only the
// low byte of the ID counts, and an unknown mode changes nothing but still returns 0.
TEST(ChangeFlowTest, ModesAddReplaceAndRemove) {
  struct cCase {
    const char* name;
    int mode;
    int id;
    std::vector<int> ids;
  };
  const std::vector<cCase> cases = {
      {"add at the end", 0, 0, {1, 2, 1, 9}},
      {"replace ID 1 where the first one was", 1, 1, {9, 2}},
      {"replace an ID no flow has: at the end", 1, 7, {1, 2, 1, 9}},
      {"remove ID 1", 2, 1, {2}},
      {"the low byte of the ID", 2, 0x101, {2}},
      {"an unknown mode", 5, 1, {1, 2, 1}},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTestWorld world;
    cCharaData data = cTestWorld::Definition();
    data.m_Flows = {IdFlow(1), IdFlow(2), IdFlow(1)};
    cCharaBase& chara = world.AddChara(data);
    // The two parameters are the mode and the flow ID; flow 9 is the flow the change carries in.
    cCommand change = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({c.mode, c.id}).Flow(IdFlow(9));
    EXPECT_EQ(CmdChangeFlow(chara, change, 0), 0);
    EXPECT_EQ(FlowIds(chara), c.ids);
    // Every state is linked to its own flow.
    for (int i = 0; i < static_cast<int>(chara.m_FlowStates.size()); ++i) {
      // Adding and removing shift the flow vector, so each state's flow pointer and index must be
      // re-linked to its new position; a stale link would run the wrong flow.
      EXPECT_EQ(chara.m_FlowStates[i].m_pFlow, &chara.m_Data.m_Flows[i]);
      EXPECT_EQ(chara.m_FlowStates[i].m_FlowIndex, i);
    }
  }
}

// A flow installed with a key condition starts latched, so keys already held when it arrives do
// not fire it. A continuous-key flow is not latched.
TEST(ChangeFlowTest, ANewFlowWithAKeySequenceWaitsForTheKeysToBeReleasedFirst) {
  cTestWorld world;
  cCharaBase& chara = world.AddChara();
  cFlow keyed = cFlowBuilder().Trigger(TRIGGER_ALWAYS).Key(KeyCondOf({{11, KEY_STATE_PRESSED}})).Cmd(CodeCmd("C1 = 1"));
  cFlow held = keyed;
  held.m_bKeyContinuous = 1;
  cCommand change = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({0, 0}).Flow(keyed).Flow(held);
  CmdChangeFlow(chara, change, 0);
  EXPECT_EQ(chara.m_FlowStates[0].m_KeyEdgeLatch, 1);
  EXPECT_EQ(chara.m_FlowStates[1].m_KeyEdgeLatch, 0);
}

// A change of flows run nested in an item's list is charged before it runs:
// the making, and every command it installs, loops unrolled, however many
// (a loop the unrolling dropped may be counted too). Four flows of a 65536-fold
// loop cost more than a frame's units: such a change never runs nested.
TEST(ChangeFlowTest, AChangesPriceIsTheCommandsItInstalls) {
  // A loop command's parameters are the repeat count and how many following commands it covers.
  const auto loop = [](int repeat, int block) { return cCmdBuilder(FLOW_CMD_LOOP).Params({repeat, block}).Build(); };
  const cCommand code = CodeCmd("C1 = C1 + 1").Build();
  cFlowBuilder tenCommands;
  for (int i = 0; i < 10; ++i) tenCommands.Cmd(code);
  const cFlow hugeLoop = cFlowBuilder().Cmd(loop(65536, 1)).Cmd(code).Build();
  cFlowBuilder manyNestedLoops;
  // Each of these loops covers everything after it. Unrolling them fully would run far past 32
  // bits, so the charge and the bounds below use 64-bit counts.
  for (int i = 0; i < 200000; ++i) manyNestedLoops.Cmd(loop(1, 1 << 30));
  manyNestedLoops.Cmd(code);
  struct cCase {
    const char* name;
    std::vector<cFlow> flows;
    int loops;  // loop commands in all the flows
  };
  const std::vector<cCase> cases = {
      {"three flows of ten commands", {tenCommands.Build(), tenCommands.Build(), tenCommands.Build()}, 0},
      {"a loop of 60000 over one command", {cFlowBuilder().Cmd(loop(60000, 1)).Cmd(code).Build()}, 1},
      {"a loop of 250 over a loop of 250", {cFlowBuilder().Cmd(loop(250, 2)).Cmd(loop(250, 1)).Cmd(code).Build()}, 2},
      {"a loop of 3 over a loop of 2 over two commands",
       {cFlowBuilder().Cmd(loop(3, 3)).Cmd(loop(2, 2)).Cmd(code).Cmd(code).Cmd(code).Build()},
       2},
      {"two loops in a row",
       {cFlowBuilder().Cmd(loop(300, 1)).Cmd(code).Cmd(loop(40, 2)).Cmd(code).Cmd(code).Build()},
       2},
      {"a flow of a 65536-fold loop", {hugeLoop}, 1},
      {"200000 loops, each over all that follows it", {manyNestedLoops.Build()}, 200000},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTestWorld world;
    cCharaData data = cTestWorld::Definition();
    cCharaBase& chara = world.AddChara(data);
    cCmdBuilder builder = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({0, 0});
    for (const cFlow& flow : c.flows) builder.Flow(flow);
    cCommand change = builder.Build();
    // The charge comes from the command alone, before the change runs.
    const int64_t charge = ItemCommandCharge(change);
    CmdChangeFlow(chara, change, 0);
    int64_t installed = 0;
    // The installed count is the commands actually present afterwards. The upper bound also allows
    // for each loop command being counted once more.
    for (const cFlow& flow : chara.m_Data.m_Flows) installed += static_cast<int64_t>(flow.m_Commands.size());
    EXPECT_GE(charge, kMakeCharge + installed * kInstalledCommandCharge);
    EXPECT_LE(charge, kMakeCharge + (installed + c.loops) * kInstalledCommandCharge);
  }
  cCmdBuilder four = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({0, 0});
  for (int i = 0; i < 4; ++i) four.Flow(hugeLoop);
  // One 65536-fold loop already installs about 65536 commands. Four of them exceed a frame's work
  // budget.
  EXPECT_GT(ItemCommandCharge(four.Build()), kItemWorkPerFrame);
}

TEST(ChangeFlowTest, TheHerosOwnFlowsChangeAfterItsFlowsHaveRun) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  // The hero's flow gives it an item whose list changes its flows; the item
  // runs inside the hero's flow pass through the item-command table.
  cCommand change = cCmdBuilder::Item(ITEM_CMD_CHANGE_FLOW).Params({0, 0}).Flow(IdFlow(5));
  data.m_Flows.push_back(IdFlow(1));
  cHero& hero = world.AddHero(data);
  hero.FireTrigger(TRIGGER_DAMAGED);
  // Making the hero the running character is what routes its own change into the queue instead of
  // applying it at once.
  world.Scene().m_pCurChara = &hero;
  EXPECT_EQ(RunItemCommand(hero, change), 0);
  EXPECT_EQ(hero.m_FlowStates.size(), 1u);  // queued
  EXPECT_EQ(hero.m_ChangeFlowQueue.size(), 1u);
  // The queued change is applied only after the hero's flows have stepped. Flow 1 runs first (C1
  // becomes 1), and flow 5 is then appended and the queue emptied.
  hero.RunFlowPass(0);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(FlowIds(hero), (std::vector<int>{1, 5}));
  EXPECT_TRUE(hero.m_ChangeFlowQueue.empty());

  // Another character running the item list changes the hero at once.
  cCharaBase& other = world.AddChara();
  // With another character running, the same change bypasses the hero's queue and appends a
  // further flow 5 immediately.
  world.Scene().m_pCurChara = &other;
  RunItemCommand(hero, change);
  EXPECT_EQ(FlowIds(hero), (std::vector<int>{1, 5, 5}));
}

TEST(FlowRemoveTest, RemovingByIdZeroEmptiesEverything) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(0), IdFlow(3), IdFlow(3)};
  cCharaBase& chara = world.AddChara(data);
  // An animation entry is added so that clearing the list on ID 0 can be observed.
  chara.m_AnimeList.emplace_back();
  // The return codes: -1 when no flow has the ID, 1 when matching flows were removed, 0 when ID 0
  // clears every flow, state and animation.
  EXPECT_EQ(RemoveFlowsById(chara, 4), -1);
  EXPECT_EQ(RemoveFlowsById(chara, 3), 1);
  EXPECT_EQ(FlowIds(chara), (std::vector<int>{0}));
  EXPECT_EQ(chara.m_AnimeList.size(), 1u);
  EXPECT_EQ(RemoveFlowsById(chara, 0), 0);
  EXPECT_TRUE(chara.m_FlowStates.empty());
  EXPECT_TRUE(chara.m_Data.m_Flows.empty());
  EXPECT_TRUE(chara.m_AnimeList.empty());
}

TEST(FlowRemoveTest, RemovingARunningGroupFlowReleasesItsGroup) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_ALWAYS).Group(4).Cmd(WaitCmd(9)));
  data.m_Flows.push_back(IdFlow(2));
  cCharaBase& chara = world.AddChara(data);
  // One frame starts the always-triggered flow, which claims group 4.
  world.Frame();
  EXPECT_EQ(chara.m_GroupRunning[4], 1);
  // Removing a running group flow by index only flags the group as ended. The next flow pass then
  // clears the running switch.
  chara.RemoveFlow(0);
  chara.RemoveFlow(5);  // no such flow: nothing
  EXPECT_EQ(FlowIds(chara), (std::vector<int>{2}));
  EXPECT_EQ(chara.m_bGroupEndedPending, 1);
  chara.RunFlowPass(0);
  EXPECT_EQ(chara.m_GroupRunning[4], 0);
}

TEST(FlowRemoveTest, TheRunningCharactersOwnFlowsAreRemovedAtTheEndOfItsPass) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(1), IdFlow(2)};
  cCharaBase& chara = world.AddChara(data);
  cCharaBase& other = world.AddChara(data);
  chara.FireTrigger(TRIGGER_DAMAGED);

  world.Scene().m_pCurChara = &chara;
  // Another character's flows can be removed immediately. The running character's own state is
  // kept until its pass ends, because the pass may be stepping it.
  RequestFlowRemoval(other, 0);  // another character's: at once
  EXPECT_EQ(FlowIds(other), (std::vector<int>{2}));
  RequestFlowRemoval(chara, 0);  // its own: the state it may be stepping stays
  EXPECT_EQ(FlowIds(chara), (std::vector<int>{1, 2}));
  // The pass still runs flow 1 (C1 becomes 1) before applying the deferred removal.
  chara.RunFlowPass(0);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(FlowIds(chara), (std::vector<int>{2}));
}

// ---- the flow pass --------------------------------------------------------------------

TEST(FlowPassTest, InDeathModeOnlyTheDeathFlowsRun) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(1, TRIGGER_DAMAGED), IdFlow(2, TRIGGER_DEATH)};
  cCharaBase& chara = world.AddChara(data);
  chara.FireTrigger(TRIGGER_DAMAGED);
  chara.FireTrigger(TRIGGER_DEATH);
  chara.m_Hp = 0;
  // In death mode only death-triggered flows are stepped. The damaged flow stays marked as running
  // but does not execute, and zero HP does not end the pass.
  EXPECT_EQ(chara.RunFlowPass(1), 0);
  EXPECT_EQ(cTestWorld::CommonVar(1), 0);
  EXPECT_EQ(cTestWorld::CommonVar(2), 1);
  EXPECT_EQ(chara.m_FlowStates[0].m_Running, 1);
}

TEST(FlowPassTest, AFlowThatKillsOrRemovesItsCharacterEndsTheUpdate) {
  struct cCase {
    const char* name;
    const char* code;
    int deathMode;
    int result;
    int laterRuns;
  };
  // Outside death mode, a flow that drops HP to 0 makes the pass return 1 and skip later flows. In
  // death mode the pass carries on, so flow 1 still runs.
  const std::vector<cCase> cases = {
      {"hp dropped to 0", "my.hp = 0", 0, 1, 0},
      {"hp 0 in death mode goes on", "my.hp = 0", 1, 0, 1},
  };
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.name);
    cTestWorld world;
    cCharaData data = cTestWorld::Definition();
    const int trigger = c.deathMode != 0 ? TRIGGER_DEATH : TRIGGER_DAMAGED;
    data.m_Flows.push_back(cFlowBuilder().Trigger(trigger).Cmd(CodeCmd(c.code)));
    data.m_Flows.push_back(IdFlow(1, trigger));
    cCharaBase& chara = world.AddChara(data);
    chara.FireTrigger(trigger);
    EXPECT_EQ(chara.RunFlowPass(c.deathMode), c.result);
    EXPECT_EQ(cTestWorld::CommonVar(1), c.laterRuns);
  }
  // A vanished character ends its update after the flow that removed it.
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(1), IdFlow(2)};
  cCharaBase& chara = world.AddChara(data);
  chara.FireTrigger(TRIGGER_DAMAGED);
  // The vanished flag is checked after each flow: flow 1 runs, then the pass returns 1 and flow 2
  // is skipped.
  chara.m_bVanished = 1;
  EXPECT_EQ(chara.RunFlowPass(0), 1);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(cTestWorld::CommonVar(2), 0);
}

TEST(FlowPassTest, DeletionsPausesAndStopsForGood) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows = {IdFlow(1, TRIGGER_ALWAYS), IdFlow(2, TRIGGER_ALWAYS), IdFlow(3, TRIGGER_ALWAYS)};
  cCharaBase& chara = world.AddChara(data);
  // A delete request needs both the state's flag and the character's pending flag. The flagged
  // state still runs this pass and is removed at its end.
  chara.m_FlowStates[0].m_DeleteRequest = 1;
  chara.m_bDeletePending = 1;
  chara.m_FlowStates[1].Pause();
  chara.m_FlowStates[2].StopForever(chara);
  world.Frame();
  EXPECT_EQ(FlowIds(chara), (std::vector<int>{2, 3}));  // deleted at the end of the pass, after it ran
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(cTestWorld::CommonVar(2), 0);  // paused: not started
  EXPECT_EQ(cTestWorld::CommonVar(3), 0);  // stopped for good
  // After the removal the indices have shifted, so index 0 is now the paused flow with ID 2.
  chara.m_FlowStates[0].Resume();
  world.Frame();
  EXPECT_EQ(cTestWorld::CommonVar(2), 1);
  // The pending flag is cleared once the deletion has been carried out.
  EXPECT_EQ(chara.m_bDeletePending, 0);
}

TEST(FlowPassTest, ARunningFlowWithoutCommandsIsStopped) {
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  // A flow with a group but no commands: the pass stops it instead of stepping anything.
  data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_DAMAGED).Group(2));
  cCharaBase& chara = world.AddChara(data);
  chara.FireTrigger(TRIGGER_DAMAGED);
  EXPECT_EQ(chara.m_FlowStates[0].m_Running, 1);
  chara.RunFlowPass(0);
  EXPECT_EQ(chara.m_FlowStates[0].m_Running, 0);
}

TEST(FlowPassTest, ACommandTypeOutsideTheTableRunsNothing) {
  cTestWorld world;
  cCommand strange = WaitCmd(0);
  strange.m_nType = 77;
  cCommand negative = WaitCmd(0);
  negative.m_nType = -3;
  cCharaData data = cTestWorld::Definition();
  // Command types 77 and -3 lie outside the command table and step as no-ops. The code command
  // behind them still runs within four passes.
  data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_DAMAGED).Cmd(strange).Cmd(negative).Cmd(CodeCmd("C1 = 1")));
  cCharaBase& chara = world.AddChara(data);
  chara.FireTrigger(TRIGGER_DAMAGED);
  for (int step = 0; step < 4; ++step) chara.RunFlowPass(0);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  cCommand item = cCmdBuilder::Item(0);
  // Type 30 lies outside the item-command table, so the item command does nothing and returns 0.
  item.m_nType = 30;
  EXPECT_EQ(RunItemCommand(chara, item), 0);
}

TEST(FlowPassTest, AGroupFlowStartedForAnotherCharacterClaimsThatCharactersGroup) {
  // A flow started on a target (as the flow operation does) raises the
  // target's group switches, not those of the character that runs.
  cTestWorld world;
  cCharaData data = cTestWorld::Definition();
  data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_ALWAYS).Group(6).Cmd(WaitCmd(1)));
  cCharaBase& target = world.AddChara(data);
  cCharaBase& runner = world.AddChara();
  world.Scene().m_pCurChara = &runner;
  // The group switches belong to the character passed in, not to the current character, so the
  // target claims group 6.
  StartFlow(target.m_FlowStates[0], target);
  EXPECT_EQ(target.m_GroupRunning[6], 1);
  EXPECT_EQ(runner.m_GroupRunning[6], 0);
  // Stopping the flow marks group 6 as ended on the target only.
  target.m_FlowStates[0].Stop(target);
  EXPECT_EQ(target.m_GroupEnded[6], 1);
  EXPECT_EQ(runner.m_GroupEnded[6], 0);
}

}  // namespace
