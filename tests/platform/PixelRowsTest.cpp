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

}  // namespace
