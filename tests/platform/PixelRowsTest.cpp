// The shared row loops against their per-pixel rules, for every width up to
// a few vector steps, so the vector body and the scalar tail both show.

#include "platform/PixelRows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kKey = 0x00FF00FFu;

// Picture pixels whose alpha bytes hold junk, some of them the key colour,
// one a step off it.
std::vector<std::uint32_t> Pixels(int count) {
  std::vector<std::uint32_t> in(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    const std::uint32_t junk = static_cast<std::uint32_t>(k * 37) << 24;
    if (k % 3 == 0) {
      in[k] = junk | kKey;
    } else if (k % 5 == 1) {
      in[k] = junk | (kKey + 1);
    } else {
      in[k] = junk | (0x00103050u + static_cast<std::uint32_t>(k) * 0x010101u);
    }
  }
  return in;
}

TEST(PixelRowsTest, KeyedTexelsAndColoursFollowTheirRuleAtEveryWidth) {
  for (int count = 0; count <= 19; ++count) {
    SCOPED_TRACE(count);
    const std::vector<std::uint32_t> in = Pixels(count);
    // One pixel more than asked, which must stay as it was.
    std::vector<std::uint32_t> texels(in.size() + 1, 0x5A5A5A5Au), colours(in.size() + 1, 0x5A5A5A5Au);
    plat::KeyedTexelRow(texels.data(), in.data(), count, kKey);
    plat::StoreColourRow(colours.data(), in.data(), count);
    for (int k = 0; k < count; ++k) {
      const std::uint32_t rgb = in[k] & 0x00FFFFFFu;
      EXPECT_EQ(texels[k], rgb == kKey ? 0u : 0xFF000000u | rgb) << k;
      EXPECT_EQ(colours[k], rgb) << k;
    }
    EXPECT_EQ(texels[count], 0x5A5A5A5Au);
    EXPECT_EQ(colours[count], 0x5A5A5A5Au);
  }
}

// The fade's rule, byte by byte: the colour bytes of in weighed against the
// colour's by level / 256, the alpha byte out's own.
std::uint32_t Faded(std::uint32_t out, std::uint32_t in, std::uint32_t rgb, int level) {
  std::uint32_t result = out & 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const int colour = static_cast<int>(rgb >> shift & 0xFF);
    const int source = static_cast<int>(in >> shift & 0xFF);
    result |= static_cast<std::uint32_t>((colour * (256 - level) + level * source) >> 8) << shift;
  }
  return result;
}

// Pixels with 0x00 and 0xFF in every byte somewhere, and a different mix at
// every place of a vector step, so a swapped or shifted byte shows.
std::vector<std::uint32_t> FadeSources(int count) {
  static constexpr std::uint32_t kSeeds[] = {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0xFF00FF00u,
                                             0x7F80017Eu, 0x12FEDC01u, 0xA5C3E10Fu};
  std::vector<std::uint32_t> in(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) in[k] = kSeeds[k % 7] ^ (static_cast<std::uint32_t>(k / 7) * 0x01030507u);
  return in;
}

// What out holds before the fade: colour junk to be replaced, and alpha
// bytes of every sort, 0x00 and 0xFF among them, to be kept.
std::vector<std::uint32_t> FadeTargets(int count) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(count) + 1);
  for (int k = 0; k <= count; ++k) {
    out[k] = static_cast<std::uint32_t>(k % 3 == 0 ? 0xFF : k % 3 == 1 ? 0x00 : k * 53) << 24 | 0x00ABCDEFu;
  }
  return out;
}

TEST(PixelRowsTest, FadeRowFollowsTheRuleAtEveryLevelColourAndWidth) {
  const int levels[] = {0, 1, 128, 255, 256};
  const std::uint32_t colours[] = {0x000000u, 0xFFFFFFu, 0x10FF00u, 0x8001FEu};
  for (int level : levels) {
    for (std::uint32_t rgb : colours) {
      for (int count = 0; count <= 19; ++count) {
        SCOPED_TRACE(testing::Message() << "level " << level << " colour " << std::hex << rgb << std::dec
                                        << " count " << count);
        const std::vector<std::uint32_t> in = FadeSources(count);
        std::vector<std::uint32_t> out = FadeTargets(count);
        const std::vector<std::uint32_t> before = out;
        plat::FadeRowToward(out.data(), in.data(), count, rgb, level);
        for (int k = 0; k < count; ++k) EXPECT_EQ(out[k], Faded(before[k], in[k], rgb, level)) << k;
        EXPECT_EQ(out[count], before[count]);  // one past the row stays
      }
    }
  }
}

// A row faded in place reads each pixel before writing it.
TEST(PixelRowsTest, FadeRowInPlaceKeepsEachPixelsOwnAlpha) {
  for (int count : {4, 7, 13}) {
    SCOPED_TRACE(count);
    const std::vector<std::uint32_t> in = FadeSources(count);
    std::vector<std::uint32_t> row = in;
    plat::FadeRowToward(row.data(), row.data(), count, 0x10FF00u, 181);
    for (int k = 0; k < count; ++k) EXPECT_EQ(row[k], Faded(in[k], in[k], 0x10FF00u, 181)) << k;
  }
}

}  // namespace
