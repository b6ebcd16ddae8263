// Message windows: the '#' escapes, the countdown, anchoring and the clamp
// into the view.

#include <gtest/gtest.h>

#include <climits>

#include <string>

#include "WorldTestSupport.h"
#include "world/Chara.h"
#include "world/Message.h"

namespace {

using worldtest::cWorldFixture;

int32_t Vars(char kind, int number) {
  if (kind == 'C' && number == 5) return 42;
  if (kind == 'S' && number == 3) return 7;
  if (kind == 'S' && number == 4) return -7;
  if (kind == 'C' && number == 6) return -2147483647 - 1;
  return 0;
}

struct sEscapeCase {
  const char* text;
  const char* expanded;
};

TEST(MessageEscapes, ExpandAsTheTableSays) {
  const sEscapeCase cases[] = {
      {"#C5.", "42"},
      {"#C5_4.", "  42"},
      {"#C5_4Z.", "0042"},
      {"#S3_3P.", "+  7"},
      {"#S4_3.", "-  7"},
      {"#s3_p.", "+7"},
      {"#5C.", "42"},             // the kind may stand among the digits
      {"a#C5b", "a42b"},          // any other byte ends the escape and stays
      {"#C5#C5", "4242"},         // scanning goes on after the inserted text
      {"#C5_4z9.", "000000042"},  // each further digit replaces the count
      {"#C6.", "-2147483648"},
      {"#X5", "#X5"},
      {"#C0", "#C0"},
      {"#C1001", "#C1001"},
      {"#C", "#C"},
      {"#", "#"},
      {"#C99999999999999999999.", "#C99999999999999999999."},  // huge numbers are out of range, not wrapped
      {"\x83\x5C#C5.",
       "\x83\x5C"
       "42"},                  // a trail byte never starts anything
      {"#C5.\x82", "42\x82"},  // a lead byte at the very end
      {"\x82", "\x82"},
  };
  for (const sEscapeCase& c : cases) {
    std::string text = c.text;
    ExpandMessageVars(text, Vars);
    EXPECT_EQ(text, c.expanded) << "for " << c.text;
  }
}

TEST(MessageEscapes, DoubleByteCharacterSkippedAsAPair) {
  // 0x81 0x23 would end in '#' if the pair were split.
  std::string text = "\x81#C5.";
  ExpandMessageVars(text, Vars);
  EXPECT_EQ(text, "\x81#C5.");
}

class MessageTest : public cWorldFixture {};

cMessageSetup Timed(int countdown) {
  cMessageSetup s;
  s.waitMode = 2;
  s.countdown = countdown;
  s.noSurface = 1;
  s.text = "x";
  return s;
}

TEST_F(MessageTest, TimedMessageOfCountdownZeroShowsOneFrame) {
  MakeScene();
  cMessage message(Timed(0));
  EXPECT_EQ(message.Update(nullptr, 0), 0);
  EXPECT_EQ(message.Update(nullptr, 0), 1);
}

TEST_F(MessageTest, FrozenFramesDoNotCountUnlessAsked) {
  MakeScene();
  cMessage held(Timed(0));
  EXPECT_EQ(held.Update(nullptr, 1), 0);
  EXPECT_EQ(held.Update(nullptr, 1), 0);
  cMessageSetup setup = Timed(0);
  setup.countWhenFrozen = 1;
  cMessage counted(setup);
  EXPECT_EQ(counted.Update(nullptr, 1), 0);
  EXPECT_EQ(counted.Update(nullptr, 1), 1);
}

TEST_F(MessageTest, CentredMessageScrollsWithTheStageUnlessFixed) {
  cGameScene& scene = MakeScene(40, 30, 1, 320, 320);
  cMessageSetup free;
  free.noSurface = 1;
  free.text = "ab";
  cMessage scrolling(free);
  free.fixedPos = 1;
  cMessage fixed(free);
  int x1, y1, x2, y2;
  ASSERT_TRUE(scrolling.ScreenPosition(x1, y1));
  ASSERT_TRUE(fixed.ScreenPosition(x2, y2));
  EXPECT_EQ(x1, x2);
  scene.m_ScrollX.m_Position += 10;
  scene.m_ScrollY.m_Position += 4;
  int x3, y3, x4, y4;
  ASSERT_TRUE(scrolling.ScreenPosition(x3, y3));
  ASSERT_TRUE(fixed.ScreenPosition(x4, y4));
  EXPECT_EQ(x3, x1 - 10);
  EXPECT_EQ(y3, y1 - 4);
  EXPECT_EQ(x4, x2);
  EXPECT_EQ(y4, y2);
}

TEST_F(MessageTest, TallWindowClampedToTheBottomEvenAboveTheBar) {
  MakeScene();
  cMessageSetup setup;
  setup.noSurface = 1;
  setup.keepOnScreen = 1;
  setup.posMode = 7;
  cMessage message(setup);
  message.m_Height = 500;
  message.m_Width = 700;
  int x, y;
  ASSERT_TRUE(message.ScreenPosition(x, y));
  EXPECT_EQ(y, 480 - 500);
  EXPECT_EQ(x, 640 - 700);
}

// A 16 x 16 window following a character whose 32 x 32 graphic stands at
// (200, 192) on the screen, with its 16 x 24 collision box 8 dots in and 8
// down: above the graphic, below it or on its middle, centred across it.
TEST_F(MessageTest, AFollowingWindowSitsOnTheGraphicNotOnTheBox) {
  MakeScene();  // the camera at (320, 320)
  cChara& chara = g_CharaList.Emplace();
  chara.m_Key = 7;
  chara.m_X = 320 + 208;
  chara.m_Y = 320 + 200;
  chara.m_BoxW = 16;
  chara.m_BoxH = 24;
  chara.m_DrawOffX = 8;
  chara.m_DrawOffY = 8;
  chara.m_GfxW = 32;
  chara.m_GfxH = 32;
  struct sCase {
    int mode, x, y;
  } cases[] = {
      {1, 208, 176}, {4, 208, 176},  // above: 192 - 16
      {2, 208, 225}, {5, 208, 225},  // below: 192 + 32 + 1
      {3, 208, 200}, {6, 208, 200},  // on its middle: 192 + 16 - 8
  };
  for (const sCase& c : cases) {
    cMessageSetup setup;
    setup.noSurface = 1;
    setup.text = "a";
    setup.posMode = c.mode;
    setup.followKey = 7;
    cMessage message(setup);
    message.m_Width = 16;
    message.m_Height = 16;
    int x = 0, y = 0;
    ASSERT_TRUE(message.ScreenPosition(x, y)) << "mode " << c.mode;
    EXPECT_EQ(x, c.x) << "mode " << c.mode;
    EXPECT_EQ(y, c.y) << "mode " << c.mode;
  }
  g_CharaList.Clear();
}

TEST_F(MessageTest, TextWindowFollowingAMissingCharacterFinishes) {
  MakeScene();
  cMessageSetup setup;
  setup.noSurface = 1;
  setup.text = "a";
  setup.posMode = 1;
  setup.followKey = 12345;
  cMessage message(setup);
  EXPECT_EQ(message.Update(nullptr, 0), 1);
}

TEST_F(MessageTest, ExpandsWithTheGameVariables) {
  cGameScene& scene = MakeScene();
  g_Progress.m_CommonVars[5] = 42;
  scene.m_StageVars[3] = 7;
  cMessageSetup setup;
  setup.noSurface = 1;
  setup.expand = 1;
  setup.text = "#C5_4Z.:#S3_3P.";
  cMessage message(setup);
  EXPECT_EQ(message.m_Text, "0042:+  7");
  EXPECT_EQ(message.m_Source, "#C5_4Z.:#S3_3P.");
}

// Cells and offsets at the ends of the 32-bit range: the place wraps as the
// 32-bit build's sums did, and a window kept on the screen is pulled back
// onto it. A 16 x 16 window; the camera at (320, 320); the character's
// graphic at (200, 192) on the screen.
TEST_F(MessageTest, CellsAndOffsetsAtTheEndsOfTheRangeWrap) {
  MakeScene();
  cChara& chara = g_CharaList.Emplace();
  chara.m_Key = 7;
  chara.m_X = 320 + 208;
  chara.m_Y = 320 + 200;
  chara.m_DrawOffX = 8;
  chara.m_DrawOffY = 8;
  chara.m_GfxW = 32;
  chara.m_GfxH = 32;
  struct sCase {
    const char* what;
    int mode, cellX, cellY, offX, offY, keep;
    int x, y;
  };
  const sCase cases[] = {
      {"centred", 0, 0, 0, 0, 0, 0, 312, 232},
      {"centred, moved by INT_MAX", 0, 0, 0, INT_MAX, INT_MAX, 0, INT_MIN + 311, INT_MIN + 231},
      {"on a cell", 7, 2, 1, 4, 5, 0, 68, 37},
      {"on cell INT_MAX", 7, INT_MAX, INT_MAX, 0, 0, 0, -32, -32},
      {"on cell INT_MAX, kept on the screen", 7, INT_MAX, INT_MAX, 0, 0, 1, 0, 20},
      {"moved by INT_MAX, kept on the screen", 7, 0, 0, INT_MAX, INT_MAX, 1, 624, 464},
      {"above the character, moved by INT_MAX", 1, 0, 0, 0, INT_MAX, 0, 208, INT_MIN + 175},
      {"on the character, moved by INT_MAX", 3, 0, 0, 0, INT_MAX, 0, 208, INT_MIN + 199},
      {"below the character", 2, 0, 0, 0, 0, 0, 208, 225},
      {"below the character, moved by INT_MAX", 2, 0, 0, INT_MAX, INT_MAX, 0, INT_MIN + 207, INT_MIN + 224},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cMessageSetup setup;
    setup.noSurface = 1;
    setup.text = "a";
    setup.posMode = c.mode;
    setup.followKey = 7;
    setup.cellX = c.cellX;
    setup.cellY = c.cellY;
    setup.offX = c.offX;
    setup.offY = c.offY;
    setup.keepOnScreen = c.keep;
    cMessage message(setup);
    message.m_Width = 16;
    message.m_Height = 16;
    int x = 0, y = 0;
    ASSERT_TRUE(message.ScreenPosition(x, y));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // On the stage's cells, INT_MIN times 32 wraps to cell 0.
  int x0 = 0, y0 = 0, x1 = 1, y1 = 1;
  for (const int cell : {0, INT_MIN}) {
    cMessageSetup setup;
    setup.noSurface = 1;
    setup.text = "a";
    setup.posMode = 8;
    setup.cellX = cell;
    setup.cellY = cell;
    cMessage message(setup);
    ASSERT_TRUE(cell == 0 ? message.ScreenPosition(x0, y0) : message.ScreenPosition(x1, y1));
  }
  EXPECT_EQ(x0, x1);
  EXPECT_EQ(y0, y1);
  g_CharaList.Clear();
}

}  // namespace
