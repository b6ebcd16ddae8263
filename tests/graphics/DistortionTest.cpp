/*
 * Runs the split, wave, burst and depth-rotation distortions once on each drawing road and checks
 * where each source pixel lands. SetUp starts a 128x48 layer, fills the back buffer with
 * kBackground and builds a 128x48 source whose every pixel is a distinct marker. Each check reads
 * one back-buffer pixel and expects either the marker of the source column and row that should
 * arrive there, or the untouched background. Untouched scans the whole buffer for tests where
 * nothing may be drawn, and TearDown checks that no sprite batch is left active.
 */
#include "graphics/Distortion.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "DrawLayerTestSupport.h"

namespace {

using drawtest::cTestLayer;
using drawtest::eRoad;
using drawtest::Marker;
using drawtest::PixelAt;
using drawtest::kBackground;

// Two distinct opaque colours, so a scan of the result can tell which face of the card is showing.
constexpr std::uint32_t kFront = 0xFF00C000, kBack = 0xFF0000C0;

class DistortionTest : public testing::TestWithParam<eRoad> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Layer.Started());
    drawtest::FillAll(BackBuffer, kBackground);
    drawtest::MakeMarkedSurface(m_Src, 128, 48);
  }
  // Each distortion must close any sprite batch it opens before returning.
  void TearDown() override { EXPECT_FALSE(g_SpriteBatch.bActive); }

  bool Untouched() const {
    const plat::cPixelSurface& px = drawtest::PixelsOf(BackBuffer);
    for (int y = 0; y < px.Height(); ++y)
      for (int x = 0; x < px.Width(); ++x)
        if (px.GetPixel(x, y) != kBackground) return false;
    return true;
  }

  // Declared before m_Src so that the source surface is destroyed before the layer stops.
  cTestLayer m_Layer{GetParam(), 128, 48};
  DDSURFACEDATA m_Src;
};

TEST_P(DistortionTest, SplitColumnsMoveOddStripsUpAndEvenStripsDown) {
  // Columns 10..109 are cut into strips of 30, which gives three whole strips. Even strips move
  // down by 2 and odd strips up by 2, so source row 0 of strip 0 lands at y 12. The 10-column
  // remainder is not drawn.
  DDSplit(&BackBuffer, 10, 10, 100, 8, 30, 2, &m_Src, 0, 0, 0, 1);
  EXPECT_EQ(PixelAt(BackBuffer, 15, 12), Marker(5, 0));   // strip 0, lower
  EXPECT_EQ(PixelAt(BackBuffer, 45, 8), Marker(35, 0));   // strip 1, higher
  EXPECT_EQ(PixelAt(BackBuffer, 75, 12), Marker(65, 0));  // strip 2, lower
  EXPECT_EQ(PixelAt(BackBuffer, 105, 12), kBackground);   // the last 10 columns are not drawn
  EXPECT_EQ(PixelAt(BackBuffer, 15, 11), kBackground);
}

TEST_P(DistortionTest, SplitRowsMoveOddStripsLeftAndEvenStripsRight) {
  // Forty rows in bands of 10 give four bands, moved alternately right and left by 3. Source row
  // 10 begins band 1 and lands at x 10 - 3 = 7.
  DDSplit(&BackBuffer, 10, 4, 20, 40, 10, 3, &m_Src, 0, 0, 0, 0);
  EXPECT_EQ(PixelAt(BackBuffer, 13, 4), Marker(0, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 7, 14), Marker(0, 10));
  EXPECT_EQ(PixelAt(BackBuffer, 13, 24), Marker(0, 20));
  EXPECT_EQ(PixelAt(BackBuffer, 7, 34), Marker(0, 30));
}

TEST_P(DistortionTest, SplitBandZeroIsAPlainCopyAndANegativeBandDrawsNothing) {
  // A negative band draws nothing at all. A band of 0 copies the 20x8 block unmoved, so the far
  // corner (29,17) holds Marker(19,7).
  DDSplit(&BackBuffer, 10, 10, 20, 8, -4, 2, &m_Src, 0, 0, 0, 1);
  EXPECT_TRUE(Untouched());
  DDSplit(&BackBuffer, 10, 10, 20, 8, 0, 2, &m_Src, 0, 0, 0, 1);
  EXPECT_EQ(PixelAt(BackBuffer, 10, 10), Marker(0, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 29, 17), Marker(19, 7));
}

// Columns of a 4-wide picture, one cycle: the angle grows before the first
// strip, so the strips sit at 90, 180, 270 and 360 degrees; offsets are
// truncated toward zero.
TEST_P(DistortionTest, WaveColumns) {
  // Amplitude 10.5 at 90 degrees truncates to 10, so column 0 drops to y 30 and column 2 rises to
  // y 10. At 180 and 360 degrees the sine is only near zero, and it truncates to an offset of 0.
  DDWave(&BackBuffer, 10, 20, 4, 4, 1, 10.5, 0, 1, &m_Src, 0, 0, 0, 1);
  EXPECT_EQ(PixelAt(BackBuffer, 10, 30), Marker(0, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 11, 20), Marker(1, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 12, 10), Marker(2, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 13, 20), Marker(3, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 10, 20), kBackground);
}

TEST_P(DistortionTest, WaveRowsInBands) {
  // Eight rows in bands of 2 give four bands at 90, 180, 270 and 360 degrees. They land at x 20 +
  // 10, 20, 10 and 20.
  DDWave(&BackBuffer, 20, 4, 4, 8, 1, 10.5, 0, 2, &m_Src, 0, 0, 0, 0);
  EXPECT_EQ(PixelAt(BackBuffer, 30, 4), Marker(0, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 30, 5), Marker(0, 1));
  EXPECT_EQ(PixelAt(BackBuffer, 20, 6), Marker(0, 2));
  EXPECT_EQ(PixelAt(BackBuffer, 10, 8), Marker(0, 4));
  EXPECT_EQ(PixelAt(BackBuffer, 20, 10), Marker(0, 6));
}

TEST_P(DistortionTest, WaveLastBandIsNarrower) {
  // With amplitude 0 nothing moves. Eight columns in bands of 3 leave a last band two wide, and it
  // still reaches column 7.
  DDWave(&BackBuffer, 10, 10, 8, 4, 1, 0.0, 0, 3, &m_Src, 0, 0, 0, 1);
  EXPECT_EQ(PixelAt(BackBuffer, 17, 10), Marker(7, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 18, 10), kBackground);
}

TEST_P(DistortionTest, WaveWithoutABandDrawsNothing) {
  DDWave(&BackBuffer, 10, 10, 8, 4, 1, 5.0, 0, 0, &m_Src, 0, 0, 0, 1);
  DDWave(&BackBuffer, 10, 10, 8, 4, 1, 5.0, 0, -2, &m_Src, 0, 0, 0, 0);
  EXPECT_TRUE(Untouched());
}

TEST_P(DistortionTest, BurstMovesTheQuartersApart) {
  // The 8x8 picture splits into 4x4 quarters, each pushed 3 pixels diagonally outward. The
  // top-left quarter starts at (17,17), the bottom-right one ends at (30,30), and a 6-pixel gap
  // opens at x and y 21..26.
  DDBurst(&BackBuffer, 20, 20, 8, 8, &m_Src, 0, 0, 3, 0);
  EXPECT_EQ(PixelAt(BackBuffer, 17, 17), Marker(0, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 27, 17), Marker(4, 0));
  EXPECT_EQ(PixelAt(BackBuffer, 17, 27), Marker(0, 4));
  EXPECT_EQ(PixelAt(BackBuffer, 30, 30), Marker(7, 7));
  EXPECT_EQ(PixelAt(BackBuffer, 21, 21), kBackground);
}

// A 64-wide card: which side shows and how wide, phase by phase.
TEST_P(DistortionTest, RotateDepthAlternatesSidesWhereTheCardIsThinnest) {
  DDSURFACEDATA front, back;
  drawtest::MakeFilledSurface(front, 64, 16, kFront);
  drawtest::MakeFilledSurface(back, 64, 16, kBack);
  struct sCase {
    int phase;
    std::uint32_t side;
    int width;
  };
  // A turn has 128 phases. The front shrinks over 0..31, the back shows over 32..95, and the front
  // returns over 96..127. INT_MAX is 16777215 x 128 + 127.
  const sCase cases[] = {{0, kFront, 64},  {31, kFront, 2}, {32, kBack, 2},  {63, kBack, 64},
                         {64, kBack, 64},  {95, kBack, 2},  {96, kFront, 2}, {127, kFront, 64},
                         // The largest phase lies where 127 does on the 128-phase turn.
                         {INT_MAX, kFront, 64}};
  for (const sCase& c : cases) {
    drawtest::FillAll(BackBuffer, kBackground);
    DDRotateDepth(&BackBuffer, 0, 0, 64, 16, &front, 0, 0, &back, 0, 0, 64, 16, 0, c.phase, 0);
    int first = -1, count = 0;
    for (int x = 0; x < 128; ++x) {
      const std::uint32_t p = PixelAt(BackBuffer, x, 8);
      if (p == kBackground) continue;
      EXPECT_EQ(p, c.side) << "phase " << c.phase << " x " << x;
      if (first < 0) first = x;
      ++count;
    }
    EXPECT_EQ(count, c.width) << "phase " << c.phase;
    // Whatever its width, the visible strip stays centred on the 64-wide card.
    EXPECT_EQ(first, (64 - c.width) / 2) << "phase " << c.phase;
  }
}

TEST_P(DistortionTest, RotateDepthAboutTheHorizontalAxis) {
  DDSURFACEDATA front, back;
  drawtest::MakeFilledSurface(front, 16, 32, kFront);
  drawtest::MakeFilledSurface(back, 16, 32, kBack);
  // About the horizontal axis the height narrows instead: at phase 16 the back face shows two
  // rows, starting at (32 - 2) / 2 = 15.
  DDRotateDepth(&BackBuffer, 0, 0, 16, 32, &front, 0, 0, &back, 0, 0, 16, 32, 0, 16, 1);
  EXPECT_EQ(PixelAt(BackBuffer, 5, 15), kBack);
  EXPECT_EQ(PixelAt(BackBuffer, 5, 16), kBack);
  EXPECT_EQ(PixelAt(BackBuffer, 5, 14), kBackground);
  EXPECT_EQ(PixelAt(BackBuffer, 5, 17), kBackground);
}

TEST_P(DistortionTest, RotateDepthOtherAxesAndThinCardsDrawNothing) {
  // An axis value of 2, and a card one pixel wide, both leave the buffer as it was.
  DDRotateDepth(&BackBuffer, 0, 0, 16, 16, &m_Src, 0, 0, &m_Src, 0, 0, 16, 16, 0, 3, 2);
  DDRotateDepth(&BackBuffer, 0, 0, 1, 16, &m_Src, 0, 0, &m_Src, 0, 0, 16, 16, 0, 3, 0);
  EXPECT_TRUE(Untouched());
}

// Offsets, amplitudes and spreads at the ends of the 32-bit range: the moved
// pieces land off the surface (the sums wrap as 32-bit ones do), the pieces
// that do not move still draw in place.
TEST_P(DistortionTest, ShiftsAtTheEndsOfTheRangeLandOffTheSurface) {
  struct sCase {
    const char* what;
    std::function<void()> draw;
    std::vector<std::pair<int, int>> kept;  // columns of row 20 that still show their own column
  };
  const sCase cases[] = {
      {"split rows by INT_MIN", [&] { DDSplit(&BackBuffer, 10, 4, 20, 40, 10, INT_MIN, &m_Src, 0, 0, 0, 0); }, {}},
      {"split rows by INT_MAX", [&] { DDSplit(&BackBuffer, 10, 4, 20, 40, 10, INT_MAX, &m_Src, 0, 0, 0, 0); }, {}},
      {"split columns by INT_MAX", [&] { DDSplit(&BackBuffer, 10, 10, 100, 8, 30, INT_MAX, &m_Src, 0, 0, 0, 1); }, {}},
      // Only the strips at 180 and 360 degrees keep their place.
      {"wave of amplitude INT_MAX",
       [&] { DDWave(&BackBuffer, 10, 20, 4, 4, 1, 2147483647.0, 0, 1, &m_Src, 0, 0, 0, 1); },
       {{11, 1}, {13, 3}}},
      {"burst by INT_MIN", [&] { DDBurst(&BackBuffer, 20, 20, 8, 8, &m_Src, 0, 0, INT_MIN, 0); }, {}},
      {"burst by INT_MAX", [&] { DDBurst(&BackBuffer, 20, 20, 8, 8, &m_Src, 0, 0, INT_MAX, 0); }, {}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    drawtest::FillAll(BackBuffer, kBackground);
    c.draw();
    int drawn = 0;
    const plat::cPixelSurface& px = drawtest::PixelsOf(BackBuffer);
    for (int y = 0; y < px.Height(); ++y)
      for (int x = 0; x < px.Width(); ++x) drawn += px.GetPixel(x, y) != kBackground ? 1 : 0;
    // Each kept strip is one source column four rows high, so it adds 4 drawn pixels. Everything
    // that moved must lie wholly off the surface.
    EXPECT_EQ(drawn, static_cast<int>(c.kept.size()) * 4);
    for (const auto& [x, column] : c.kept) EXPECT_EQ(PixelAt(BackBuffer, x, 20), Marker(column, 0));
  }
}

// Every test runs once per road, and the road's name is added to the test name.
INSTANTIATE_TEST_SUITE_P(Roads, DistortionTest, testing::Values(eRoad::Direct3D, eRoad::DirectDraw),
                         drawtest::RoadName);

}  // namespace
