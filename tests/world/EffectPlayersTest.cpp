// The effect players: chara-effect and screen-effect progress in their
// modes, the reverse templates, hit-effect placement, and the effect and
// picture commands' sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "data/CharaEffect.h"
#include "data/Command.h"
#include "data/Database.h"
#include "data/Effect.h"
#include "flow/FlowCommands.h"
#include "graphics/DrawLayerTestSupport.h"
#include "graphics/SurfaceTable.h"
#include "world/Chara.h"
#include "world/CharaEffectPlayer.h"
#include "world/EffectPlayer.h"
#include "world/Hero.h"
#include "world/PicturePlayer.h"
#include "world/SceneDraw.h"
#include "world/ScrEffectPlayer.h"
#include "world/StageGraphics.h"

namespace {

class EffectPlayersTest : public worldtest::cWorldFixture {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    m_Saved = g_Database;
    g_Database = cDatabase();
  }
  void TearDown() override {
    g_Database = m_Saved;
    for (auto& t : g_CharaEffectTemplates) t.clear();
    for (auto& t : g_ScrEffectTemplates) t.clear();
    cWorldFixture::TearDown();
  }

  // Chara effect 1: `kind` over `time` tenths from `start` to `end`.
  static void SetCharaEffect(int kind, int time, int start, int end) {
    g_Database.m_CharaEffects.resize(2);
    g_Database.m_CharaEffects[0].m_nKind = 0;
    cCharaEffect& e = g_Database.m_CharaEffects[1];
    e.m_nKind = kind;
    e.m_Params[0] = time;
    e.m_Params[1] = start;
    e.m_Params[2] = end;
    BuildEffectTemplates();
  }

  // Frames until Progress reports the end (at most `limit`), with the value
  // each frame left.
  static int RunToEnd(cCharaEffectPlayer& player, std::vector<int>* values = nullptr, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      const int ended = player.Progress();
      if (values != nullptr) values->push_back(static_cast<int>(player.m_Current));
      if (ended != 0) return frame;
    }
    return -1;
  }

  cDatabase m_Saved;
};

TEST_F(EffectPlayersTest, CharaEffectModes) {
  // From 0 to 6 in 1 tenth: a step of 1 per frame; the run ends once the
  // value passes the end.
  SetCharaEffect(1, 1, 0, 6);
  struct sCase {
    int mode, frames, first;
  } cases[] = {
      {0, 7, 1},   // start to end once
      {1, 7, 5},   // end to start once
      {2, 14, 1},  // start to end, then back, then done
      {3, 7, 1},   // any other mode runs forward once
  };
  for (const sCase& c : cases) {
    cCharaEffectPlayer player;
    player.Start(1, c.mode, 0);
    std::vector<int> values;
    EXPECT_EQ(RunToEnd(player, &values), c.frames) << "mode " << c.mode;
    EXPECT_EQ(values.front(), c.first) << "mode " << c.mode;
  }
}

TEST_F(EffectPlayersTest, LoopingCharaEffectNeverEndsAndTurnsInModeTwo) {
  SetCharaEffect(1, 1, 0, 6);
  cCharaEffectPlayer forward;
  forward.Start(1, 0, 1);
  EXPECT_EQ(RunToEnd(forward, nullptr, 100), -1);
  cCharaEffectPlayer both;
  both.Start(1, 2, 1);
  std::vector<int> values;
  EXPECT_EQ(RunToEnd(both, &values, 30), -1);
  // Forward up to 6, then the reverse template from 6 down.
  EXPECT_EQ(values[5], 6);
  EXPECT_EQ(values[6], 6);
  EXPECT_EQ(values[7], 5);
}

TEST_F(EffectPlayersTest, TimedCharaEffectRunsUntilItsTimeIsPassed) {
  // Equal start and end: progress grows by 1/6 and must exceed 3 tenths.
  SetCharaEffect(13, 3, 2, 2);
  cCharaEffectPlayer player;
  player.Start(1, 0, 0);
  const int frames = RunToEnd(player);
  EXPECT_GE(frames, 18);
  EXPECT_LE(frames, 19);
}

TEST_F(EffectPlayersTest, IntervalKindsCountTheirTime) {
  SetCharaEffect(6, 2, 10, 0);
  const cCharaEffectPlayer& t = g_CharaEffectTemplates[0][1];
  EXPECT_EQ(t.m_nStartValue, 0);
  EXPECT_EQ(t.m_nEndValue, 2);
  // The interval is not a start value: the reverse copy keeps it.
  EXPECT_EQ(g_Database.m_RunCharaEffects[1].m_Params[1], 10);
}

TEST_F(EffectPlayersTest, ReverseScreenTemplatesSwapStartAndEnd) {
  g_Database.m_ScrEffects.resize(3);
  g_Database.m_ScrEffects[0].m_nKind = 0;
  cScrEffect& move = g_Database.m_ScrEffects[1];
  move.m_nKind = 1;
  move.m_Params[0] = 10;
  move.m_Params[1] = 1;
  move.m_Params[2] = 2;
  move.m_Params[3] = 3;
  move.m_Params[4] = 4;
  cScrEffect& rotate = g_Database.m_ScrEffects[2];
  rotate.m_nKind = 9;
  rotate.m_Params[0] = 1;
  rotate.m_Params[1] = 0;
  rotate.m_Params[2] = 60;
  BuildEffectTemplates();
  EXPECT_EQ(g_ScrEffectTemplates[1][1].m_nWorkA, 3);
  EXPECT_EQ(g_ScrEffectTemplates[1][1].m_nWorkB, 4);
  EXPECT_EQ(g_ScrEffectTemplates[0][1].m_nWorkA, 1);
  EXPECT_EQ(g_ScrEffectTemplates[1][2].m_Current, 60);
  EXPECT_DOUBLE_EQ(g_ScrEffectTemplates[1][2].m_Step, 10.0);

  cScrEffectPlayer player;
  player.Start(2, 0, 0);
  int frames = 0;
  while (player.Progress(player.Param(2), player.Param(3), player.m_Step) == 0 && frames < 100) ++frames;
  // 0, 10, ..., 60 drawn; the run ends when the whole part passes 60.
  EXPECT_EQ(frames, 6);
}

// Screen effect 1 of the database made of `kind` and its five parameters,
// started in `mode` on the scene.
void StartScreenEffect(cGameScene& scene, int kind, const std::array<int, 5>& params, int mode) {
  g_Database.m_ScrEffects.resize(2);
  cScrEffect& e = g_Database.m_ScrEffects[1];
  e.m_nKind = kind;
  for (std::size_t i = 0; i < params.size(); ++i) e.m_Params[i] = params[i];
  BuildEffectTemplates();
  scene.m_ScrEffect.Start(1, mode, 0);
}

// Move, the shakes and the blink count their time from 0 up to T: T tenths
// last T x 6 drawn frames (twice that there and back), and the moved frame
// never passes its end point.
TEST_F(EffectPlayersTest, ScreenEffectsThatCountTheirTimeLastTheirTenths) {
  drawtest::cTestLayer layer(drawtest::eRoad::Direct3D, 640, 480);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA* work = TableSurface(SURF_WORK);
  ASSERT_TRUE(DDCreateSurface(work, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  cGameScene& scene = MakeScene();
  struct sCase {
    const char* what;
    int kind, tenths, p2, p3, p4, p5, mode;
    int frames;
  };
  const sCase cases[] = {
      {"move", 1, 10, 0, 0, 160, 80, 0, 60},
      {"move in place", 1, 2, 40, 20, 40, 20, 0, 12},
      {"move there and back", 1, 3, -30, 0, 0, -60, 2, 36},
      {"shake across", 2, 10, 8, 4, 0, 0, 0, 60},
      {"shake up and down", 3, 1, 8, 4, 0, 0, 0, 6},
      {"blink", 8, 10, 10, 0, 0, 0, 0, 60},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartScreenEffect(scene, c.kind, {c.tenths, c.p2, c.p3, c.p4, c.p5}, c.mode);
    int frames = 0;
    while (scene.m_ScrEffect.m_nEffect != 0 && frames < 1000) {
      if (c.kind == 1) {
        // The position this frame is drawn at.
        const int x = scene.m_ScrEffect.m_nWorkA, y = scene.m_ScrEffect.m_nWorkB;
        EXPECT_TRUE(x >= std::min(c.p2, c.p4) && x <= std::max(c.p2, c.p4)) << "frame " << frames << " x " << x;
        EXPECT_TRUE(y >= std::min(c.p3, c.p5) && y <= std::max(c.p3, c.p5)) << "frame " << frames << " y " << y;
      }
      DrawScreenEffect(scene, 0);
      ++frames;
    }
    EXPECT_EQ(c.frames, frames);
  }
  DDSetVirtualBackBuffer(0);
  DDReleaseSurface(work);
}

TEST_F(EffectPlayersTest, HitEffectBetweenSeparateRectanglesIsCentredOnTheOrigin) {
  g_Database.m_Effects.resize(2);
  g_Database.m_Effects[1].m_nCellWidth = 20;
  g_Database.m_Effects[1].m_nCellHeight = 10;
  g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, 1));
  BuildEffectScripts(g_EffectScripts);
  for (int i = 0; i < 20; ++i) {
    const cEffectPlayer hit(1, cEffectRect{0, 0, 9, 9}, cEffectRect{100, 100, 120, 120}, 1);
    EXPECT_GE(hit.m_X, -10 - 4);
    EXPECT_LE(hit.m_X, -10 + 4);
    EXPECT_GE(hit.m_Y, -5 - 4);
    EXPECT_LE(hit.m_Y, -5 + 4);
  }
  const cEffectPlayer overlap(1, cEffectRect{0, 0, 31, 31}, cEffectRect{10, 20, 40, 40}, 1);
  // Overlap (10, 20)-(31, 31): centre x 10 + 11 - 10, y 20 + 6 - 5, jittered.
  EXPECT_NEAR(overlap.m_X, 11, 4);
  EXPECT_NEAR(overlap.m_Y, 21, 4);
}

TEST_F(EffectPlayersTest, EffectEndsWithItsScript) {
  MakeScene();
  g_Database.m_Effects.resize(2);
  g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, 1));
  BuildEffectScripts(g_EffectScripts);
  cEffectPlayer effect(1, 0, 0, 32, 32, 0);
  // One frame of a tenth: the draw of the sixth frame finds the end.
  int draws = 1;
  while (effect.Draw(nullptr, 0) == 0 && draws < 100) ++draws;
  EXPECT_EQ(draws, 6);
  // Frozen, it only draws.
  cEffectPlayer held(1, 0, 0, 32, 32, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(held.Draw(nullptr, 1), 0);
}

TEST_F(EffectPlayersTest, EffectCommandRoundsItsSizeHalfAway) {
  cGameScene& scene = MakeScene();
  g_Database.m_Effects.resize(2);
  g_Database.m_Effects[1].m_nCellWidth = 33;
  g_Database.m_Effects[1].m_nCellHeight = 32;
  g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, 1));
  BuildEffectScripts(g_EffectScripts);
  cChara chara;
  cCommand command;
  command.m_Params.assign(8, 0);
  command.m_Params[0] = 1;
  command.m_Params[6] = 150;
  CmdRunEffect(chara, command);
  ASSERT_EQ(scene.m_Effects.size(), 1u);
  EXPECT_EQ(scene.m_Effects.back().m_nWidth, 50);
  EXPECT_EQ(scene.m_Effects.back().m_nHeight, 48);
  EXPECT_EQ(scene.m_Effects.back().m_bScaled, 1);
  command.m_Params[0] = 0;
  CmdRunEffect(chara, command);
  EXPECT_TRUE(scene.m_Effects.empty());
}

TEST_F(EffectPlayersTest, PictureOfRatioHundredIsNotScaled) {
  MakeScene();
  cPicturePlayer picture;
  picture.Set(1, 0, 0, 50, 50, 0, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture.m_bScaled, 0);
  picture.Set(1, 0, 0, 50, 50, 0, 0, 150, 0, 0, 0, 0, 0);
  EXPECT_EQ(picture.m_bScaled, 1);
}

TEST_F(EffectPlayersTest, ScreenFixedPictureKeepsItsFirstScreenPosition) {
  cGameScene& scene = MakeScene(40, 30, 1, 320, 320);
  cPicturePlayer picture;
  picture.Set(1, 400, 350, 10, 10, 1, 0, 100, 2, 5, 0, 0, 0);
  EXPECT_EQ(picture.m_nScreenX, 80);
  EXPECT_EQ(picture.m_nScreenY, 30);
  scene.m_ScrollX.m_Position = 0;
  // Timed: countdown 5 draws 6 frames... the picture counts down first.
  int frames = 0;
  while (picture.Draw(nullptr, nullptr, 0) == 0 && frames < 100) ++frames;
  EXPECT_EQ(frames, 5);
}

// Start and end values at the ends of the 32-bit range run the way 0 to 6
// does: a step of a sixth of the distance, the run ending on the frame the
// value passes its end; a time of 0 ends in one frame.
TEST_F(EffectPlayersTest, CharaEffectAcrossTheWholeRangeEndsLikeAShortOne) {
  struct sCase {
    int time, start, end, frames;
  } cases[] = {
      {1, 0, 6, 7},
      {1, INT_MIN, INT_MAX, 7},
      {1, INT_MAX, INT_MIN, 7},
      {0, 0, 6, 1},
      {0, INT_MAX, INT_MIN, 1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " in " + std::to_string(c.time));
    SetCharaEffect(1, c.time, c.start, c.end);
    cCharaEffectPlayer player;
    player.Start(1, 0, 0);
    EXPECT_EQ(RunToEnd(player), c.frames);
  }
}

// Screen effects whose values lie at the ends of the 32-bit range end after
// as many frames as their short twins, and none runs on.
TEST_F(EffectPlayersTest, ScreenEffectsAtTheEndsOfTheRangeEndLikeShortOnes) {
  drawtest::cTestLayer layer(drawtest::eRoad::Direct3D, 640, 480);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA* work = TableSurface(SURF_WORK);
  ASSERT_TRUE(DDCreateSurface(work, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  cGameScene& scene = MakeScene();
  struct sCase {
    const char* what;
    int kind, tenths, p2, p3, p4, p5;
    int frames;
  };
  const sCase cases[] = {
      {"split 0 to 6", 4, 1, 0, 6, 2, 0, 7},
      {"split 0 to INT_MAX", 4, 1, 0, INT_MAX, 2, 0, 7},
      {"split INT_MIN to INT_MAX", 4, 1, INT_MIN, INT_MAX, 2, 0, 7},
      {"split INT_MAX to INT_MIN", 4, 1, INT_MAX, INT_MIN, 2, 0, 7},
      {"split into INT_MAX bands", 4, 1, 0, 6, INT_MAX, 0, 7},
      {"split into INT_MAX columns", 5, 1, 0, 6, INT_MAX, 0, 7},
      {"wave 0 to INT_MAX", 6, 1, 0, INT_MAX, 4, 8, 7},
      {"move", 1, 1, 0, 0, 160, 80, 6},
      {"move across the whole range", 1, 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 6},
      {"shake of 8", 2, 1, 8, 4, 0, 0, 6},
      {"shake of INT_MIN", 2, 1, INT_MIN, 4, 0, 0, 6},
      {"shake of INT_MIN, swinging the other way", 2, 1, INT_MIN, -4, 0, 0, 6},
      {"shake of INT_MAX", 3, 1, INT_MAX, 4, 0, 0, 6},
      {"lens", 12, 1, 1500, 5, 0, 0, 7},
      {"lens moved by INT_MAX", 12, 1, 1500, 5, INT_MAX, INT_MAX, 7},
      {"lens moved by INT_MIN", 12, 1, 1500, 5, INT_MIN, INT_MIN, 7},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    StartScreenEffect(scene, c.kind, {c.tenths, c.p2, c.p3, c.p4, c.p5}, 0);
    int frames = 0;
    while (scene.m_ScrEffect.m_nEffect != 0 && frames < 1000) {
      DrawScreenEffect(scene, 0);
      ++frames;
    }
    EXPECT_EQ(c.frames, frames);
  }
  DDSetVirtualBackBuffer(0);
  DDReleaseSurface(work);
}

// The frame a screen-effect test starts from: every pixel its own colour,
// x and y in the colour bits, opaque.
std::uint32_t FramePixel(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x) << 10 | static_cast<std::uint32_t>(y);
}

DDSURFACEDATA* ShownBackBuffer() {
  DDSURFACEDATA* target = &BackBuffer;
  DDMapBackBuffer(target);
  return target;
}

void PaintFrame() {
  plat::cPixelSurface& pixels = drawtest::PixelsOf(*ShownBackBuffer());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) pixels.SetPixel(x, y, FramePixel(x, y));
}

std::uint32_t ShownRgb(int x, int y) { return drawtest::Rgb(drawtest::PixelAt(*ShownBackBuffer(), x, y)); }

// One road's run of the test below: the circle, the zoom and the lens drawn
// once each, the camera near the hero or at an end of the range, as the
// scene draws them (under Direct3D through the virtual back buffer).
void DrawCircleZoomAndLensAroundTheHero(drawtest::eRoad road) {
  drawtest::cTestLayer layer(road, 640, 480);
  ASSERT_TRUE(layer.Started());
  DDSURFACEDATA* work = TableSurface(SURF_WORK);
  ASSERT_TRUE(DDCreateSurface(work, 640, 480, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0));
  DDSetVirtualBackBuffer(1);
  cGameScene& scene = *g_GameScene;
  Player.assign(1, cHero());
  cHero& hero = Player[0];
  // A 32 x 32 box whose centre the camera at (320, 320) shows at (400, 200).
  hero.m_X = 320 + 384;
  hero.m_Y = 320 + 184;
  hero.m_BoxW = hero.m_BoxH = 32;

  // A circle of radius 0 draws nothing: the screen's blank colour.
  PaintFrame();
  StartScreenEffect(scene, 10, {10, 0, 0, 1, 0}, 0);
  DrawScreenEffect(scene, 1);
  const std::uint32_t blank = ShownRgb(320, 240);
  ASSERT_NE(blank, drawtest::Rgb(FramePixel(320, 240)));

  constexpr int kCircle = 10, kZoom = 11, kLens = 12;
  constexpr double kNear = 320;
  // Where the camera's far limit less a screen lies at the top of the range.
  constexpr double kLastX = INT_MAX - 640.0, kLastY = INT_MAX - 480.0;
  const std::array<int, 5> circle = {10, 50, 0, 1, 0};     // radius 50 in rows of 1
  const std::array<int, 5> zoom = {10, 1280, 1280, 0, 0};  // twice the size
  const std::array<int, 5> lens = {10, 100, 5, 0, 0};      // distance 100
  struct sProbe {
    int x, y;
    int frameX, frameY;  // the frame pixel shown there; -1: blank
  };
  struct sCase {
    const char* what;
    int kind;
    double cameraX, cameraY;
    std::vector<sProbe> probes;
  };
  // The frame as it was.
  const std::vector<sProbe> frameKept = {{0, 0, 0, 0}, {400, 200, 400, 200}, {639, 479, 639, 479}};
  const sCase cases[] = {
      // Row 0 of a disc of 50 keeps columns [centre - 49, centre + 49).
      {"circle, camera near", kCircle, kNear, kNear,
       {{400, 200, 400, 200}, {351, 200, 351, 200}, {350, 200, -1, -1}, {448, 200, 448, 200}, {449, 200, -1, -1},
        {400, 160, 400, 160}, {0, 0, -1, -1}}},
      {"circle, camera at the lowest x", kCircle, INT_MIN, kNear, {{400, 200, -1, -1}, {639, 200, -1, -1}}},
      {"circle, camera at the last x", kCircle, kLastX, kNear, {{400, 200, -1, -1}, {0, 200, -1, -1}}},
      {"circle, camera at the lowest y", kCircle, kNear, INT_MIN, {{400, 200, -1, -1}, {400, 479, -1, -1}}},
      {"circle, camera at the last y", kCircle, kNear, kLastY, {{400, 200, -1, -1}, {400, 0, -1, -1}}},
      // A 320 x 240 source centred on (400, 200): left 240, top 80, each
      // pixel doubled.
      {"zoom, camera near", kZoom, kNear, kNear, {{0, 0, 240, 80}, {101, 51, 290, 105}, {639, 479, 559, 319}}},
      // Held inside the screen on the hero's side.
      {"zoom, camera at the lowest x", kZoom, INT_MIN, kNear, {{0, 0, 320, 80}, {639, 479, 639, 319}}},
      {"zoom, camera at the last x", kZoom, kLastX, kNear, {{0, 0, 0, 80}, {639, 479, 319, 319}}},
      {"zoom, camera at the lowest y", kZoom, kNear, INT_MIN, {{0, 0, 240, 240}, {639, 479, 559, 479}}},
      {"zoom, camera at the last y", kZoom, kNear, kLastY, {{0, 0, 240, 0}, {639, 479, 559, 239}}},
      // The lens shows its own centre in place; far off the screen it finds
      // nothing of the frame to magnify, which stays as it was.
      {"lens, camera near", kLens, kNear, kNear, {{400, 200, 400, 200}}},
      {"lens, camera at the lowest x", kLens, INT_MIN, kNear, frameKept},
      {"lens, camera at the last x", kLens, kLastX, kNear, frameKept},
      {"lens, camera at the lowest y", kLens, kNear, INT_MIN, frameKept},
      {"lens, camera at the last y", kLens, kNear, kLastY, frameKept},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    scene.m_ScrollX.m_Position = c.cameraX;
    scene.m_ScrollY.m_Position = c.cameraY;
    PaintFrame();
    StartScreenEffect(scene, c.kind, c.kind == kCircle ? circle : c.kind == kZoom ? zoom : lens, 0);
    DrawScreenEffect(scene, 1);
    for (const sProbe& p : c.probes) {
      const std::uint32_t expected = p.frameX < 0 ? blank : drawtest::Rgb(FramePixel(p.frameX, p.frameY));
      EXPECT_EQ(ShownRgb(p.x, p.y), expected) << "at (" << p.x << ", " << p.y << ")";
    }
    if (c.kind == kLens && c.cameraX == kNear && c.cameraY == kNear) {
      // 100 dots right of the centre the lens shows a point nearer to it.
      const std::uint32_t shown = ShownRgb(500, 200);
      EXPECT_EQ(shown & 0x3FF, 200u);
      EXPECT_GT(shown >> 10, 400u);
      EXPECT_LT(shown >> 10, 500u);
    }
  }
  scene.m_ScrEffect.Clear();
  DDSetVirtualBackBuffer(0);
  DDReleaseSurface(work);
}

// The circle, the zoom and the lens centre on the hero's box. The camera may
// stand at either end of the 32-bit range (a stage's scroll limits put it
// there) while the hero stays within the stage, 2^31 dots away: the effects
// then draw as for a hero far off the screen on that side, and a camera near
// the hero draws them around it.
TEST_F(EffectPlayersTest, CircleZoomAndLensFollowTheHeroWhereverTheCameraStands) {
  MakeScene(40, 30, 1, 320, 320);
  for (const drawtest::eRoad road : {drawtest::eRoad::DirectDraw, drawtest::eRoad::Direct3D}) {
    SCOPED_TRACE(road == drawtest::eRoad::Direct3D ? "Direct3D" : "DirectDraw");
    DrawCircleZoomAndLensAroundTheHero(road);
  }
}

// An effect's frames of one tenth each last six drawn frames; durations past
// what 32 bits hold keep the game waiting the longest time, never a wait that
// ends at once.
TEST_F(EffectPlayersTest, EffectTimeSaturatesAtTheLongestWait) {
  struct sCase {
    std::vector<int> tenths;
    int frames;
  } cases[] = {
      {{1}, 6}, {{1, 2}, 18}, {{INT_MAX}, INT_MAX}, {{INT_MAX, INT_MAX}, INT_MAX}, {{INT_MAX, INT_MIN}, -6},
  };
  for (const sCase& c : cases) {
    g_Database.m_Effects.assign(2, cEffect());
    for (int tenths : c.tenths) g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, tenths));
    BuildEffectScripts(g_EffectScripts);
    const cEffectPlayer effect(1, 0, 0, 32, 32, 0);
    EXPECT_EQ(effect.TotalFrames(), c.frames) << c.tenths.front();
  }
}

// The size of an effect: the command's percentage of the entry's cell, the
// product wrapped to 32 bits before it is scaled; a scalable hit effect's
// cell times the scale, wrapped alike.
TEST_F(EffectPlayersTest, EffectSizesAtTheEndsOfTheRangeWrap) {
  cGameScene& scene = MakeScene();
  struct sCommandCase {
    int cellW, cellH, percent, w, h;
  } commands[] = {
      {33, 32, 150, 50, 48},
      {33, 32, INT_MAX, 21474836, 0},
      {33, 32, INT_MIN, -21474836, 0},
      {INT_MAX, 32, 100, -1, 32},
  };
  for (const sCommandCase& c : commands) {
    SCOPED_TRACE("percent " + std::to_string(c.percent));
    g_Database.m_Effects.assign(2, cEffect());
    g_Database.m_Effects[1].m_nCellWidth = c.cellW;
    g_Database.m_Effects[1].m_nCellHeight = c.cellH;
    g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, 1));
    BuildEffectScripts(g_EffectScripts);
    cChara chara;
    cCommand command;
    command.m_Params.assign(8, 0);
    command.m_Params[0] = 1;
    command.m_Params[6] = c.percent;
    scene.m_Effects.clear();
    CmdRunEffect(chara, command);
    ASSERT_EQ(scene.m_Effects.size(), 1u);
    EXPECT_EQ(scene.m_Effects.back().m_nWidth, c.w);
    EXPECT_EQ(scene.m_Effects.back().m_nHeight, c.h);
  }
  struct sHitCase {
    int cellW, cellH, scale, w, h;
  } hits[] = {{20, 10, 2, 40, 20}, {INT_MAX, 10, 2, -2, 20}, {20, INT_MIN, 3, 60, INT_MIN}};
  for (const sHitCase& c : hits) {
    SCOPED_TRACE("cell " + std::to_string(c.cellW) + " x " + std::to_string(c.cellH));
    g_Database.m_Effects.assign(2, cEffect());
    g_Database.m_Effects[1].m_nCellWidth = c.cellW;
    g_Database.m_Effects[1].m_nCellHeight = c.cellH;
    g_Database.m_Effects[1].m_nValue = 1;
    g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(0, 1));
    BuildEffectScripts(g_EffectScripts);
    const cEffectPlayer hit(1, cEffectRect{0, 0, 31, 31}, cEffectRect{10, 20, 40, 40}, c.scale);
    EXPECT_EQ(hit.m_nWidth, c.w);
    EXPECT_EQ(hit.m_nHeight, c.h);
  }
}

// Cell p of an effect's row of cells starts at p times the cell width, the
// product wrapped to 32 bits as the 32-bit build's was: cell 2 of a cell
// width of INT_MAX starts at -2, where a plain blit cuts the source to the
// picture (all 64 columns) and a stretched one finds nothing.
TEST_F(EffectPlayersTest, EffectCellsPastTheRangeWrap) {
  drawtest::cTestLayer layer(drawtest::eRoad::Direct3D, 640, 480);
  ASSERT_TRUE(layer.Started());
  MakeScene(40, 30, 1, 0, 0);
  g_EffectImages.m_Surfaces.resize(4);
  g_EffectImages.m_Defs.resize(4);
  drawtest::MakeMarkedSurface(g_EffectImages.m_Surfaces[0], 64, 32, 1);
  struct sCase {
    int pattern, cellW, width, drawnWidth;
  } cases[] = {{1, 32, 32, 32}, {1, 32, 64, 64}, {2, INT_MAX, INT_MAX, 64}, {2, INT_MAX, 32, 0}};
  for (const sCase& c : cases) {
    SCOPED_TRACE("cell width " + std::to_string(c.cellW) + ", width " + std::to_string(c.width));
    g_Database.m_Effects.assign(2, cEffect());
    g_Database.m_Effects[1].m_nCellWidth = c.cellW;
    g_Database.m_Effects[1].m_nCellHeight = 32;
    g_Database.m_Effects[1].m_Frames.push_back(cEffectFrame(c.pattern, 1));
    BuildEffectScripts(g_EffectScripts);
    drawtest::FillAll(BackBuffer, drawtest::kBackground);
    cEffectPlayer effect(1, 100, 100, c.width, 32, 0);
    EXPECT_EQ(effect.Draw(&BackBuffer, 0), 0);
    int drawn = 0;
    for (int x = 0; x < 640; ++x) drawn += drawtest::PixelAt(BackBuffer, x, 110) != drawtest::kBackground ? 1 : 0;
    EXPECT_EQ(drawn, c.drawnWidth);
  }
  g_EffectImages = cImageSurfaces();
}

// A timed picture counts down before it draws; a countdown already below 0
// ends at once, down to INT_MIN. A screen-fixed picture far outside the
// range keeps the x86 conversion of its place.
TEST_F(EffectPlayersTest, PictureCountdownAndPlaceAtTheEndsOfTheRange) {
  MakeScene(40, 30, 1, 320, 320);
  struct sCase {
    int countdown, frames;
  } cases[] = {{5, 5}, {0, 0}, {-1, 0}, {INT_MIN, 0}};
  for (const sCase& c : cases) {
    cPicturePlayer picture;
    picture.Set(1, 400, 350, 10, 10, 0, 0, 100, 2, c.countdown, 0, 0, 0);
    int frames = 0;
    while (picture.Draw(nullptr, nullptr, 0) == 0 && frames < 100) ++frames;
    EXPECT_EQ(frames, c.frames) << "countdown " << c.countdown;
  }
  cPicturePlayer far;
  far.Set(1, 1e10, -1e10, 10, 10, 1, 0, 100, 0, 0, 0, 0, 0);
  EXPECT_EQ(far.m_nScreenX, INT_MIN);
  EXPECT_EQ(far.m_nScreenY, INT_MIN);
}

}  // namespace
