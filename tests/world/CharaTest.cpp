// Ordinary characters, the hero and items: set-up from their definitions,
// activity, motion codes, the jumps and the item command list.

#include "world/Chara.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/Numeric.h"
#include "support/CharaSim.h"
#include "support/FlowBuilder.h"
#include "support/WorldFakes.h"
#include "world/CharaMotion.h"
#include "world/Hero.h"
#include "world/Item.h"

namespace {


// A jump command's state as installation leaves it, for a command of `params`.
struct cJumpCommand {
  cCommand m_Command;
  cCmdState m_State;
  // Builds the command from `params` and points the state at this object's own m_Command, so the
  // state is only valid while this object stays where it was built; a copy's state would still
  // point at the first object's command. m_Remaining starts equal to m_Duration, as a freshly
  // installed jump has used none of its sub-steps.
  cJumpCommand(std::initializer_list<int32_t> params, int durationSubSteps) {
    m_Command = cCmdBuilder(FLOW_CMD_JUMP).Params(params);
    m_State.m_pCommand = &m_Command;
    m_State.m_Duration = durationSubSteps;
    m_State.m_Remaining = durationSubSteps;
  }
};

// ---- ordinary characters ------------------------------------------------------------------------

class CharaTest : public ::testing::Test {
 protected:
  // Every test gets a fresh world with four sub-steps per frame, the count the jump tests below
  // rely on when they step sub-steps 1 to 4.
  cTestWorld m_World{WithSubSteps(4)};
  cCharaSim m_Sim{m_World};
};

TEST_F(CharaTest, TheBoxesComeFromTheStageOrTheWholeCellOfABlock) {
  // With the bottom flag 0 the walking box is centred in the 32-dot cell: (32 - 20) / 2 = 6 across
  // and (32 - 28) / 2 = 2 down, as the first row expects.
  g_Stage.m_CharaBlockBox = {20, 28};
  g_Stage.m_CharaBlockBoxBottom = 0;
  // The flying box has bottom flag 1, so it sits on the cell's floor: 32 - 12 = 20 down, (32 - 10)
  // / 2 = 11 across, which is the second row for m_nFlying 2.
  g_Stage.m_CharaBlockBoxFly = {10, 12};
  g_Stage.m_CharaBlockBoxFlyBottom = 1;
  const struct {
    int flying;
    int block;
    int offX, offY, w, h;
  } cases[] = {{0, 0, 6, 2, 20, 28}, {2, 0, 11, 20, 10, 12}, {0, 1, 0, 0, 32, 32}, {2, 1, 0, 0, 32, 32}};
  for (const auto& c : cases) {
    cCharaData data = cTestWorld::Definition();
    data.m_nFlying = static_cast<uint8_t>(c.flying);
    data.m_bBlockChara = static_cast<uint8_t>(c.block);
    const cChara& chara = m_Sim.AddChara(data, 3, 3);
    // Streaming both fields into the message tells which row failed, since all rows share one
    // assertion.
    EXPECT_EQ(chara.m_DrawOffX, c.offX) << c.flying << c.block;
    EXPECT_EQ(chara.m_DrawOffY, c.offY);
    EXPECT_EQ(chara.m_BoxW, c.w);
    EXPECT_EQ(chara.m_BoxH, c.h);
    // A block character takes the whole 32 by 32 cell whatever its flying kind, and its shot
    // rectangle is the full cell width too.
    if (c.block != 0) {
      EXPECT_EQ(chara.m_ShotRect.m_Width, 32);
    }
  }
}

TEST_F(CharaTest, TheAttackRectangleFollowsTheHitRange) {
  // The walking box: 16 x 24 on the cell's bottom (offsets 8, 8).
  g_Stage.m_CharaCharaBox = {12, 20};
  // Range 1 takes this 30 by 30 box centred on the cell: 16 - 8 - 15 = -7 on each axis, measured
  // from the body offset of 8.
  g_Stage.m_CharaShotBox = {30, 30};
  // Range 2 takes the computer shot box instead, so 10 by 6 gives 16 - 8 - 5 = 3 across and 16 - 8
  // - 3 = 5 down.
  g_Stage.m_ComputerShotBox = {10, 6};
  const struct {
    int range;
    int offX, offY, w, h;
  } cases[] = {
      {0, 16 - 8 - 6, 32 - 8 - 20, 12, 20},  // the character box, on the bottom
      {1, 16 - 8 - 15, 16 - 8 - 15, 30, 30},
      {2, 16 - 8 - 5, 16 - 8 - 3, 10, 6},
      {3, 16 - 8 - 8, 16 - 8 - 12, 16, 24},
  };
  for (const auto& c : cases) {
    cCharaData data = cTestWorld::Definition();
    data.m_nHitRange = static_cast<uint8_t>(c.range);
    const cChara& chara = m_Sim.AddChara(data, 3, 3);
    const cHitRect& rect = chara.m_AttackRect;
    EXPECT_EQ(rect.m_OffX, c.offX) << c.range;
    EXPECT_EQ(rect.m_OffY, c.offY) << c.range;
    EXPECT_EQ(rect.m_Width, c.w);
    EXPECT_EQ(rect.m_Height, c.h);
    // The shot rectangle comes from the shot box in every row, whatever the hit range: 16 - 15 - 8
    // = -7.
    EXPECT_EQ(chara.m_ShotRect.m_OffX, 16 - 15 - 8);
    // The left edge is taken from the position truncated to a whole dot before the offset is
    // added, so a fractional x never shifts the rectangle.
    EXPECT_DOUBLE_EQ(rect.m_Left, static_cast<double>(TruncToI32(chara.m_X) + rect.m_OffX));
  }
}

// The rectangles placed in the cell from the stage header's box sizes. The
// header's defaults play as before; any 32-bit size a damaged stage holds
// gives the offsets 32-bit arithmetic gives, wrapped instead of overflowing.
struct cBoxOffsets {
  int32_t offX, offY;
};

// Adds the rectangle's label and the row index to each failure, as the rows differ only in their
// data.
void ExpectOffsets(const cHitRect& rect, cBoxOffsets want, const char* what, int row) {
  EXPECT_EQ(rect.m_OffX, want.offX) << what << ", case " << row;
  EXPECT_EQ(rect.m_OffY, want.offY) << what << ", case " << row;
}

TEST_F(CharaTest, TheHeaderBoxesOfAnySizePlaceTheRectanglesAsThirtyTwoBitArithmeticDoes) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const struct {
    cBoxSize block, chara, shot;
    cBoxOffsets body, attack, shotRect;
  } cases[] = {
      // The header's defaults, each box on the cell's bottom.
      {{16, 24}, {12, 24}, {30, 30}, {8, 8}, {16 - 8 - 6, 32 - 8 - 24}, {16 - 15 - 8, 16 - 15 - 8}},
      // (32 + 2^31) / 2 across; 32 + 2^31 wraps to -2^31 + 32 down.
      {{kMin, kMin}, {kMin, kMin}, {kMin, kMin}, {1073741840, -2147483616}, {0, 0}, {0, -1073741840}},
      {{kMax, kMax}, {kMax, kMax}, {kMax, kMax}, {-1073741807, -2147483615}, {0, 0}, {0, 1073741808}},
      {{16, 24}, {kMin, kMin}, {kMax, kMax}, {8, 8}, {1073741832, -2147483624}, {-1073741815, -1073741815}},
  };
  int row = 0;
  for (const auto& c : cases) {
    g_Stage.m_CharaBlockBox = c.block;
    g_Stage.m_CharaCharaBox = c.chara;
    g_Stage.m_CharaShotBox = c.shot;
    // Both bottom flags are 1, so every vertical offset follows the floor rule 32 - height; in the
    // kMax row that is 32 - INT32_MAX = -2147483615.
    g_Stage.m_CharaBlockBoxBottom = g_Stage.m_CharaCharaBoxBottom = 1;
    cCharaData data = cTestWorld::Definition();
    // Hit range 0 makes the attack rectangle use the character box, so the attack offsets read
    // that box against the body offsets.
    data.m_nHitRange = 0;
    cChara& chara = m_Sim.AddChara(data, 3, 3);
    EXPECT_EQ(chara.m_DrawOffX, c.body.offX) << "body, case " << row;
    EXPECT_EQ(chara.m_DrawOffY, c.body.offY) << "body, case " << row;
    // The box keeps the header's raw width even where the offsets wrapped.
    EXPECT_EQ(chara.m_BoxW, c.block.m_nWidth);
    ExpectOffsets(chara.m_AttackRect, c.attack, "attack", row);
    ExpectOffsets(chara.m_ShotRect, c.shotRect, "shot", row);
    EXPECT_EQ(chara.m_ShotRect.m_Width, c.shot.m_nWidth);
    ++row;
  }
}

TEST_F(CharaTest, ScaleZeroCountsAsOneAndAScaledCharacterKeepsItsFeet) {
  cCharaData data = cTestWorld::Definition();
  data.m_nScale = 0;
  const cChara& small = m_Sim.AddChara(data, 3, 3);
  // A zero scale is stored back as 1, so later multiplications never give a zero-sized box.
  EXPECT_EQ(small.m_Data.m_nScale, 1);
  EXPECT_EQ(small.m_BoxH, 24);
  data.m_nScale = 2;
  const cChara& big = m_Sim.AddChara(data, 6, 3);
  // Scale 2 doubles the default 16 by 24 block box to 32 by 48.
  EXPECT_EQ(big.m_BoxW, 32);
  EXPECT_EQ(big.m_BoxH, 48);
  // Both stand on the bottom of their cell: the big one grew upward.
  EXPECT_DOUBLE_EQ(big.m_Bottom, small.m_Bottom);
  // The attack rectangle keeps its unscaled width in m_BaseWidth and the scaled one in m_Width.
  EXPECT_EQ(big.m_AttackRect.m_Width, 2 * big.m_AttackRect.m_BaseWidth);
}

TEST_F(CharaTest, ACarriedItemIsDroppedAndNoneIsNone) {
  cItem prototype;
  prototype.Init(7, cItemData(), 1);
  cChara& carrier = g_CharaList.Emplace();
  // The third argument passes the item prototype the character carries; GetDropItem then returns
  // an item with the prototype's key 7.
  carrier.Init(1, cTestWorld::Definition(), &prototype, 0, 0, 0, nullptr);
  ASSERT_NE(carrier.GetDropItem(), nullptr);
  EXPECT_EQ(carrier.GetDropItem()->m_Key, 7);
  // A character added through the simulator carries nothing, so GetDropItem gives null.
  cChara& empty = m_Sim.AddChara(cTestWorld::Definition(), 3, 3);
  EXPECT_EQ(empty.GetDropItem(), nullptr);
}

TEST_F(CharaTest, TheActivityRangeDecidesWhoActs) {
  // The camera shows world x 320 to 959 and y 320 to 799.
  const struct {
    int range;
    int stay;
    int cellX, cellY;
    int jumped;
    int flying;
    int acts;
  } cases[] = {
      {0, 0, 5, 5, 0, 0, 1},    // on screen
      {0, 0, 25, 5, 0, 0, 0},   // right of the view
      {1, 0, 5, 18, 0, 0, 1},   // below the view, y unrestricted
      {1, 0, 25, 5, 0, 0, 0},   // right of the view, x restricted
      {2, 0, 25, 5, 0, 0, 1},   // x unrestricted
      {3, 0, 25, 18, 0, 0, 1},  // anywhere
      {0, 0, 25, 5, 1, 0, 1},   // a walker in the middle of a jump
      {0, 0, 25, 5, 1, 2, 0},   // a flyer never
  };
  for (const auto& c : cases) {
    cCharaData data = cTestWorld::Definition();
    data.m_nActiveRange = static_cast<uint8_t>(c.range);
    data.m_nFlying = static_cast<uint8_t>(c.flying);
    cChara& chara = m_Sim.AddChara(data, c.cellX, c.cellY);
    // m_bJumped marks a walker in mid-jump, which keeps it acting off screen; the last row shows a
    // flyer gets no such exception.
    chara.m_bJumped = c.jumped;
    // All activation switches are off, so only the range, the jump and the flying kind decide each
    // row.
    cSafeVector<uint8_t> switches(kActivationSwitchCount, 0);
    // CheckActive runs before CheckStart in every test here, and CheckStart reads the same switch
    // vector it was given.
    chara.CheckActive(switches);
    EXPECT_EQ(chara.CheckStart(switches), c.acts) << c.range << " " << c.cellX << " " << c.cellY;
  }
}

TEST_F(CharaTest, AStayActiveCharacterKeepsActingAfterLeavingTheScreen) {
  cCharaData data = cTestWorld::Definition();
  data.m_bStayActive = 1;
  cChara& chara = m_Sim.AddChara(data, 5, 5);
  cSafeVector<uint8_t> switches(kActivationSwitchCount, 0);
  chara.CheckActive(switches);
  ASSERT_EQ(chara.CheckStart(switches), 1);
  // Cell 40 is far right of the view, yet m_bStayActive keeps the earlier activation.
  chara.SetCell(40, 5);
  chara.CheckActive(switches);
  EXPECT_EQ(chara.CheckStart(switches), 1);

  // An activation switch wakes another character out of range.
  cCharaData sleeper = cTestWorld::Definition();
  sleeper.m_bSwitchOnActive = 1;
  sleeper.m_nActiveSwitch = 7;
  // Out of range, this sleeper stays idle while switch 7 is still 0.
  cChara& far = m_Sim.AddChara(sleeper, 25, 5);
  far.CheckActive(switches);
  EXPECT_EQ(far.CheckStart(switches), 0);
  cChara& near = m_Sim.AddChara(sleeper, 5, 5);
  // Activating the near sleeper sets switch 7 in the shared vector; the far one then acts on
  // CheckStart alone, with no new CheckActive call.
  near.CheckActive(switches);
  EXPECT_EQ(switches[7], 1);
  EXPECT_EQ(far.CheckStart(switches), 1);
}

TEST_F(CharaTest, MotionCodesSayWhenACharacterLeavesTheGrid) {
  cCharaData flyer = cTestWorld::Definition();
  flyer.m_nFlying = 1;
  cChara& up = m_Sim.AddChara(flyer, 3, -9);
  up.m_VY = 0;
  // Only the commanded speed moves it: from y 2 up by 40 it leaves above the grid, and a flyer
  // gets the remove code for that axis.
  up.m_CmdVY = -40;
  up.m_Y = 2;
  EXPECT_EQ(up.MoveY(), CHARA_MOVE_REMOVE_Y);
  cChara& walker = m_Sim.AddChara(cTestWorld::Definition(), 3, 19);
  walker.m_VY = 5;
  // A walker dropping past the bottom rows gets the fell-out code rather than a plain removal.
  EXPECT_EQ(walker.MoveY(), CHARA_MOVE_FELL_OUT);
  cChara& left = m_Sim.AddChara(cTestWorld::Definition(), 0, 3);
  left.m_X = 2;
  // From x 2 a step of -5 crosses the left edge of the grid, giving the horizontal remove code.
  left.m_CmdVX = -5;
  EXPECT_EQ(left.MoveX(), CHARA_MOVE_REMOVE_X);
}

TEST_F(CharaTest, TheScrollCarriesOnlySyncedCharactersUnlessTheOldRuleHolds) {
  // The horizontal scroll moves half a dot per step, the speed a synced character should inherit.
  m_World.Scene().m_ScrollX.m_Speed = 0.5;
  const struct {
    int sync;
    int oldRule;
    double vx;
  } cases[] = {{1, 0, 0.5}, {0, 0, 0.0}, {1, 1, 0.0}};
  for (const auto& c : cases) {
    g_System.m_bScrollSwitch = c.oldRule;
    cCharaData data = cTestWorld::Definition();
    data.m_bScrollSync = static_cast<uint8_t>(c.sync);
    cChara& chara = m_Sim.AddChara(data, 3, 3);
    // Update replaces the starting 9 in every row: a synced character ends with the scroll speed
    // 0.5, an unsynced one with 0, and with m_bScrollSwitch set even a synced one gets 0.
    chara.m_VX = 9;
    chara.Update(0);
    EXPECT_EQ(chara.m_VX, c.vx) << c.sync << c.oldRule;
  }
  // Held at a limit, the axis carries nothing.
  g_System.m_bScrollSwitch = 0;
  // An axis held at its limit does not move, so a synced character receives 0 from it.
  m_World.Scene().m_ScrollX.m_AtLimit = 1;
  cCharaData data = cTestWorld::Definition();
  data.m_bScrollSync = 1;
  cChara& chara = m_Sim.AddChara(data, 3, 3);
  chara.Update(0);
  EXPECT_EQ(chara.m_VX, 0.0);
}

TEST_F(CharaTest, AJumpTakesOffOnceAndEndsOnLanding) {
  cChara& chara = m_Sim.AddChara(cTestWorld::Definition(), 3, 3);
  chara.m_bAirborne = 0;
  // Parameters with first value 0 make a plain jump at the state's own speed over a 60-sub-step
  // command.
  cJumpCommand jump({0, 0, 4, 0, 0}, 60);
  jump.m_State.m_Speed = -2.5;
  // On the ground, the first call takes off: the velocity is set from m_Speed and both the
  // character and the command record the jump.
  chara.Jump(jump.m_State);
  EXPECT_EQ(chara.m_VY, -2.5);
  EXPECT_EQ(chara.m_bJumped, 1);
  EXPECT_EQ(jump.m_State.m_TakenOff, 1);
  chara.m_VY = -1.0;
  // Once m_TakenOff is set, further calls in the air leave the velocity to the physics.
  chara.Jump(jump.m_State);  // in the air: nothing
  EXPECT_EQ(chara.m_VY, -1.0);
  chara.m_bRiding = 1;  // on ground again
  chara.m_bCeilingHit = 1;
  // Riding again after take-off counts as landing: the command ends with m_Remaining 0 and the
  // ceiling flag is cleared for the next jump.
  chara.Jump(jump.m_State);
  EXPECT_EQ(jump.m_State.m_Remaining, 0);
  EXPECT_EQ(chara.m_bCeilingHit, 0);
}

TEST_F(CharaTest, AnUnsettledCharacterGivesTheJumpUpAfterFourFrames) {
  for (int oldRule : {0, 1}) {
    g_System.m_bJumpSwitch = oldRule;
    cChara& chara = m_Sim.AddChara(cTestWorld::Definition(), 3, 3);
    // Airborne from the start, the character never stands still long enough to take off, so m_VY
    // stays 0 in both rules.
    chara.m_bAirborne = 1;
    cJumpCommand jump({0, 0, 4, 0, 0}, 200);
    jump.m_State.m_Speed = -2.5;
    int ended = -1;
    for (int step = 0; step < 40 && ended < 0; ++step) {
      // The step counter is fed by hand, one per call, as the command would see it in play.
      jump.m_State.m_StepCounter = step;
      chara.Jump(jump.m_State);
      if (jump.m_State.m_Remaining == 0) ended = step;
    }
    EXPECT_EQ(chara.m_VY, 0.0);
    // Under the newer rule the jump gives up at step 16, four frames of four sub-steps; under the
    // older rule it keeps waiting past all 40 steps.
    EXPECT_EQ(ended, oldRule != 0 ? -1 : 16) << oldRule;
  }
}

// ---- the hero --------------------------------------------------------------------------------------

class HeroTest : public ::testing::Test {
 protected:
  cTestWorld m_World{WithSubSteps(4)};
  cCharaSim m_Sim{m_World};
  // The hero is created once per test at cell 4, 6 and shared by the fixture's tests through this
  // reference.
  cHero& m_Hero = m_Sim.AddHero(cTestWorld::Definition(), 4, 6);
};

TEST_F(HeroTest, LeavingFlightStopsTheHeroDeadAndGivesCrushGrace) {
  // Size kind 2 switches the hero to flight, uses the 16-dot flying body box and sets two frames
  // of crush grace.
  m_Hero.ApplySizeKind(2, 0);
  EXPECT_EQ(m_Hero.m_Flying, 1);
  EXPECT_EQ(m_Hero.m_nCrushGrace, 2);
  EXPECT_EQ(m_Hero.m_BoxH, 16);  // the flying body box
  m_Hero.m_nCrushGrace = 0;
  // Every velocity is set non-zero so the switch back can be seen clearing them.
  m_Hero.m_VX = m_Hero.m_VY = m_Hero.m_CmdVX = m_Hero.m_CmdVY = 3.0;
  // Leaving flight zeroes both the physical and the commanded velocities and gives the crush grace
  // again.
  m_Hero.ApplySizeKind(0, 0);
  EXPECT_EQ(m_Hero.m_nCrushGrace, 2);
  EXPECT_EQ(m_Hero.m_VX, 0.0);
  EXPECT_EQ(m_Hero.m_CmdVY, 0.0);
  EXPECT_EQ(m_Hero.m_BoxH, 24);
  m_Hero.Update(0);
  // Each Update lowers the grace by one, so two frames use up the 2.
  m_Hero.Update(0);
  EXPECT_EQ(m_Hero.m_nCrushGrace, 0);
}

// The hero's rectangles from the header's box sizes, as for the characters;
// a frame of play with them runs too.
TEST_F(HeroTest, TheHeaderBoxesOfAnySizePlaceTheRectanglesAsThirtyTwoBitArithmeticDoes) {
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const struct {
    cBoxSize block, chara, shot, item;
    cBoxOffsets body, attack, shotRect, pickup;
  } cases[] = {
      // The header's defaults.
      {{16, 24}, {16, 24}, {12, 8}, {16, 16}, {8, 8}, {0, 0}, {16 - 6 - 8, 16 - 4 - 8}, {0, 0}},
      {{kMin, kMin}, {16, 24}, {kMin, kMin}, {kMax, kMax},
       {1073741840, -2147483616}, {-1073741832, 2147483624}, {0, -1073741840}, {-2147483647, 1073741809}},
      {{16, 24}, {kMin, kMin}, {kMax, kMax}, {kMin, kMin},
       {8, 8}, {1073741832, -2147483624}, {-1073741815, -1073741815}, {1073741832, 1073741832}},
  };
  int row = 0;
  for (const auto& c : cases) {
    g_Stage.m_HeroBlockBox = c.block;
    g_Stage.m_HeroCharaBox = c.chara;
    g_Stage.m_HeroShotBox = c.shot;
    g_Stage.m_HeroItemBox = c.item;
    g_Stage.m_HeroBlockBoxBottom = g_Stage.m_HeroCharaBoxBottom = 1;
    // Hit range 0 puts the attack rectangle on the character box, as for the other characters.
    m_Hero.m_Data.m_nHitRange = 0;
    // ApplySizeKind recomputes all rectangles from the header just changed; in the second row the
    // attack offset is 16 - 1073741840 - 8 = -1073741832 across and 32 - (-2147483616) - 24 wraps
    // to 2147483624 down.
    m_Hero.ApplySizeKind(0, 0);
    EXPECT_EQ(m_Hero.m_DrawOffX, c.body.offX) << "body, case " << row;
    EXPECT_EQ(m_Hero.m_DrawOffY, c.body.offY) << "body, case " << row;
    EXPECT_EQ(m_Hero.m_BoxH, c.block.m_nHeight);
    ExpectOffsets(m_Hero.m_AttackRect, c.attack, "attack", row);
    ExpectOffsets(m_Hero.m_ShotRect, c.shotRect, "shot", row);
    ExpectOffsets(m_Hero.m_PickupRect, c.pickup, "pickup", row);
    // A frame of play runs with the extreme rectangles in place; only its completion is checked.
    m_Hero.Update(0);
    ++row;
  }
}

TEST_F(HeroTest, AreaMarksAreSortedLargestFirst) {
  // The pickup box is the largest and the shot box the smallest, so the sort places them first and
  // last among the four marks.
  g_Stage.m_HeroItemBox = {40, 40};
  g_Stage.m_HeroShotBox = {4, 4};
  g_Stage.m_BoxColourItem = 3;
  m_Hero.ApplySizeKind(0, 0);
  ASSERT_EQ(m_Hero.m_AreaMarks.size(), 4u);
  EXPECT_EQ(m_Hero.m_AreaMarks[0].m_nType, AREA_MARK_PICKUP);
  EXPECT_EQ(m_Hero.m_AreaMarks[0].m_nColour, 208 + 12);
  EXPECT_EQ(m_Hero.m_AreaMarks[3].m_nType, AREA_MARK_SHOT);
}

TEST_F(HeroTest, TheCameraFollowsTheHeroWithinTheScrollLimits) {
  cScrollAxis& camera = m_World.Scene().m_ScrollX;
  m_Hero.m_X = 900;
  m_Hero.ConstrainX();
  // The camera is placed so the hero stands 320 - 8 = 312 dots right of its position: 900 - 312 =
  // 588.
  EXPECT_EQ(camera.m_Position, 900 - (320 - 8));
  m_Hero.m_X = 340;
  // At 340 the same rule gives 28, below the scroll minimum, so the camera clamps to m_Min.
  m_Hero.ConstrainX();
  EXPECT_EQ(camera.m_Position, camera.m_Min);
  // An axis that scrolls by itself keeps its own position.
  camera.m_Moving = 1;
  camera.m_Position = 500;
  m_Hero.m_X = 900;
  m_Hero.ConstrainX();
  EXPECT_EQ(camera.m_Position, 500);
}

TEST_F(HeroTest, TheHeightOfASpeedJumpFollowsTheWalkingSpeed) {
  const struct {
    double walk;
    int height;
  } cases[] = {{9.0, 4}, {-9.0, 4}, {15.0, 6}, {20.0, 6}, {3.0, 2}, {1.0, 2}, {12.0, 5}};
  for (const auto& c : cases) {
    // m_bJumpHandled is cleared before each call, as Jump only acts once while it is set.
    m_Hero.m_bJumpHandled = 0;
    m_Hero.m_CmdVX = c.walk;
    cJumpCommand jump({2, 600, 6, 120, 2}, 60);
    m_Hero.Jump(jump.m_State);
    // The height is counted in 16-dot units and turned into a take-off speed by JumpSpeedForDots.
    EXPECT_DOUBLE_EQ(jump.m_State.m_Speed, JumpSpeedForDots(c.height * 16, 1)) << c.walk;
  }
}

TEST_F(HeroTest, LettingTheKeyGoEarlyCutsTheJumpShortOnce) {
  // Held while the key condition holds: button 1 pressed.
  cFlowState flow;
  cKeyCond key = KeyCondOf({{11, KEY_STATE_PRESSED}});
  flow.m_KeyConds.push_back(&key);
  // The jump reads its key condition through the scene's current flow state, so the local flow is
  // installed here.
  m_World.Scene().m_pCurFlowState = &flow;
  m_Hero.m_bAirborne = 0;
  m_Hero.m_bRiding = 1;
  // No cell below the hero, so nothing under it affects the take-off.
  m_Hero.m_nCellBelow = -1;
  cJumpCommand jump({1, 0, 4, 0, 0}, 30);
  jump.m_State.m_Speed = -3.0;
  // Sub-step 4 is the last of the world's four, where the hero may leave the ground.
  m_World.Scene().m_nSubStep = 4;
  for (int step = 0; step < 3; ++step) {
    cTestWorld::PressKeys(0, 1);
    m_Hero.m_bJumpHandled = 0;
    m_Hero.Jump(jump.m_State);
    // After the first call the hero is no longer riding, so later calls treat it as in the air
    // with the key still held.
    m_Hero.m_bRiding = 0;
  }
  ASSERT_LT(m_Hero.m_VY, 0.0);
  const double rising = m_Hero.m_VY;
  cTestWorld::PressKeys(0, 0);
  m_Hero.m_bJumpHandled = 0;
  m_Hero.Jump(jump.m_State);
  // Releasing the key while rising scales the upward speed to 0.3 of its value.
  EXPECT_DOUBLE_EQ(m_Hero.m_VY, rising * 0.3);
  m_Hero.m_bJumpHandled = 0;
  m_Hero.Jump(jump.m_State);
  // A second call after release does not scale again: the cut applies once per jump.
  EXPECT_DOUBLE_EQ(m_Hero.m_VY, rising * 0.3);
  // The flow state is a local, so the scene's pointer is cleared before it goes out of scope.
  m_World.Scene().m_pCurFlowState = nullptr;
}

TEST_F(HeroTest, FromABlockCharacterTheHeroLeavesOnTheLastSubStepTwoPerCentFaster) {
  m_Hero.m_bAirborne = 0;
  m_Hero.m_bRiding = 1;
  cJumpCommand jump({0, 0, 4, 0, 0}, 30);
  jump.m_State.m_Speed = -3.0;
  for (int subStep = 1; subStep <= 3; ++subStep) {
    m_World.Scene().m_nSubStep = subStep;
    m_Hero.m_bJumpHandled = 0;
    // The hold counter is reset each time so only the sub-step number decides whether the hero
    // leaves.
    m_Hero.m_nJumpHold = 0;
    m_Hero.Jump(jump.m_State);
    EXPECT_EQ(m_Hero.m_VY, 0.0) << subStep;
    EXPECT_EQ(m_Hero.m_bRiding, 1);
  }
  m_World.Scene().m_nSubStep = 4;
  m_Hero.m_bJumpHandled = 0;
  m_Hero.m_nJumpHold = 0;
  m_Hero.Jump(jump.m_State);
  // The factor is 1.02 in single precision widened to double, so the expected value follows float
  // rounding.
  EXPECT_DOUBLE_EQ(m_Hero.m_VY, -3.0 * 1.0199999809265137);
  EXPECT_EQ(m_Hero.m_bRiding, 0);
  EXPECT_EQ(jump.m_State.m_TakenOff, 1);
}

TEST_F(HeroTest, AnItemListStopsWhenACommandKillsTheHero) {
  cSafeVector<cCommand> commands;
  commands.push_back(cCmdBuilder::Item(22).Text("C1 = 1"));
  commands.push_back(cCmdBuilder::Item(22).Text("my.hp = 0"));
  commands.push_back(cCmdBuilder::Item(22).Text("C2 = 1"));
  // The second command sets the hero's hit points to 0; the list stops there, so C1 is set and C2
  // is never run.
  EXPECT_EQ(m_Hero.RunItemCommands(commands), STEP_RESULT_STOP);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(cTestWorld::CommonVar(2), 0);
}

TEST_F(HeroTest, AnItemListStopsAtTheStageClear) {
  cSafeVector<cCommand> commands;
  commands.push_back(cCmdBuilder::Item(22).Text("C1 = 1"));
  // An item command code is the flow command code minus kItemToFlowCmdOffset; this one clears the
  // stage and ends the list.
  commands.push_back(cCmdBuilder::Item(FLOW_CMD_STAGE_CLEAR - kItemToFlowCmdOffset));
  commands.push_back(cCmdBuilder::Item(22).Text("C2 = 1"));
  EXPECT_EQ(m_Hero.RunItemCommands(commands), STEP_RESULT_STAGE_CLEAR);
  EXPECT_EQ(cTestWorld::CommonVar(1), 1);
  EXPECT_EQ(cTestWorld::CommonVar(2), 0);
}

TEST_F(HeroTest, EachPickupSoundsItsFirstKeyWaitMessageOnce) {
  // The log records each sound played while it exists.
  cSoundLog log;
  cSafeVector<cCommand> commands;
  // Two messages that stop the game until the key.
  for (int i = 0; i < 2; ++i) commands.push_back(cCmdBuilder::Item(4).Params({0, 0, 0, 0, 0, 0, 0, 0, 1}).Text("hi"));
  EXPECT_EQ(m_Hero.RunItemCommands(commands), STEP_RESULT_NONE);
  // Two waiting messages in one list give the sound 11 only once.
  EXPECT_EQ(log.Sounds(), std::vector<int>{11});
  m_Hero.RunItemCommands(commands);  // the next pickup
  // A new run of the list is a new pickup, so the sound plays again.
  EXPECT_EQ(log.Sounds(), (std::vector<int>{11, 11}));
}

TEST_F(HeroTest, TakenObjectsAreRememberedByKey) {
  m_Hero.m_Taken.push_back(5);
  m_Hero.m_Taken.push_back(5);
  // HasTaken gives 0 for a key already remembered and 1 for one not yet taken.
  EXPECT_EQ(m_Hero.HasTaken(5), 0);
  EXPECT_EQ(m_Hero.HasTaken(6), 1);
  m_Hero.ForgetTaken(5);
  // ForgetTaken removes every copy of the key, since both pushes of 5 are gone afterwards.
  EXPECT_EQ(m_Hero.HasTaken(5), 1);
}

// ---- items --------------------------------------------------------------------------------------------

class ItemTest : public ::testing::Test {
 protected:
  cTestWorld m_World{WithSubSteps(2)};
  cCharaSim m_Sim{m_World};
};

TEST_F(ItemTest, AnItemIsCentredInItsCellAndAlternatesTwoPatterns) {
  g_Stage.m_ItemBox = {20, 12};
  cItem item;
  item.Init(3, cItemData(), 0);
  // The item box is centred on both axes: (32 - 20) / 2 = 6 and (32 - 12) / 2 = 10.
  EXPECT_EQ(item.m_DrawOffX, 6);
  EXPECT_EQ(item.m_DrawOffY, 10);
  EXPECT_EQ(item.m_Flying, 1);
  EXPECT_EQ(item.m_FlyContact, FLY_CONTACT_PASS);
  std::vector<int> patterns;
  // Thirty-one updates sample the animation across its changes: pattern 0 up to frame 13, 1 at
  // frame 14, and 0 again at frame 29.
  for (int frame = 0; frame < 31; ++frame) patterns.push_back(item.m_Anime.Update());
  EXPECT_EQ(patterns[13], 0);
  EXPECT_EQ(patterns[14], 1);
  EXPECT_EQ(patterns[29], 0);
}

TEST_F(ItemTest, ScaleZeroIsOneAndACarriedItemIsActiveAtItsOwnSize) {
  cItemData data;
  data.m_nScale = 0;
  cItem plain;
  plain.Init(1, data, 0);
  EXPECT_EQ(plain.m_Data.m_nScale, 1);
  EXPECT_EQ(plain.m_BoxW, 28);

  data.m_nScale = 3;
  cItem carried;
  // The third argument 1 marks an item being carried; it is active at once and keeps the unscaled
  // 28-dot box despite scale 3.
  carried.Init(2, data, 1);
  EXPECT_EQ(carried.m_Active, 1);
  EXPECT_EQ(carried.m_BoxW, 28);
  cItem& placed = g_ItemList.Emplace();
  placed.Init(3, data, 0);
  // Placed on the grid, the item waits inactive and takes the scaled box 3 * 28 = 84.
  placed.PlaceOnGrid(4, 4);
  EXPECT_EQ(placed.m_Active, 0);
  EXPECT_EQ(placed.m_BoxW, 84);
  // It grows upward from its cell.
  EXPECT_DOUBLE_EQ(placed.m_Y, (4 + 10) * 32 + 2 - 2 * (28 + 2));
}

TEST_F(ItemTest, TheCommandListIsUnrolled) {
  cItemData data;
  // Command 24 with parameters 3 and 2 repeats the next two commands three times.
  data.m_Commands.push_back(cCmdBuilder::Item(24).Params({3, 2}));
  data.m_Commands.push_back(cCmdBuilder::Item(22).Text("C1 = C1 + 1"));
  data.m_Commands.push_back(cCmdBuilder::Item(22).Text("C2 = C2 + 1"));
  cItem item;
  item.Init(1, data, 0);
  // Init replaces the list with its unrolled form: 3 * 2 = 6 commands with the repeat command
  // itself gone, so entries 4 and 5 are the third copy of the pair.
  ASSERT_EQ(item.m_Data.m_Commands.size(), 6u);
  EXPECT_EQ(item.m_Data.m_Commands[4].m_strText, "C1 = C1 + 1");
  EXPECT_EQ(item.m_Data.m_Commands[5].m_strText, "C2 = C2 + 1");
}

}  // namespace
