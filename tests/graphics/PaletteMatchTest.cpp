// The palette matcher against a search of all 256 entries, on palettes of
// many shapes and across palette changes.

#include "graphics/PaletteMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/PaletteSearch.h"

namespace palette_match_test {

using palettesearch::Entry;
using palettesearch::SearchAll;
using palettesearch::SpreadPalette;

struct sPaletteCase {
  std::string name;
  plat::DisplayPalette palette;
};

std::vector<sPaletteCase> PaletteCases() {
  std::vector<sPaletteCase> cases;
  cases.push_back({"a colour cube and greys", SpreadPalette()});
  cases.push_back({"the same faded to a tenth, many entries alike", SpreadPalette(0.1)});
  plat::DisplayPalette faded{};
  for (int i = 0; i < 256; ++i) faded[i] = Entry(255 - (255 - i) / 10, 255 - i % 7 / 3, 255 - i % 11 / 4);
  cases.push_back({"faded toward white", faded});
  plat::DisplayPalette fresh{};
  for (int i = 0; i < 256; ++i) fresh[i] = Entry(i, i, 0);
  fresh[0].blue = 255;
  cases.push_back({"a fresh display's", fresh});
  plat::DisplayPalette grey{};
  for (int i = 0; i < 256; ++i) grey[i] = Entry(i, i, i);
  cases.push_back({"256 greys", grey});
  // Colours of 0, 85, 170 and 255: a colour halfway between two is as near
  // to both, and many colours are as near to four or eight.
  plat::DisplayPalette lattice{};
  for (int i = 0; i < 256; ++i) lattice[i] = Entry(i % 4 * 85, i / 4 % 4 * 85, i / 16 % 4 * 85);
  cases.push_back({"a lattice, each colour four times", lattice});
  plat::DisplayPalette crowded{};
  for (int i = 0; i < 256; ++i) crowded[i] = Entry(120 + i % 7, 120 + i / 7 % 7, 120 + i / 49);
  cases.push_back({"crowded into a box of 7 x 7 x 6", crowded});
  plat::DisplayPalette corners{};
  for (int i = 0; i < 256; ++i) corners[i] = Entry(i % 2 * 255, i / 2 % 2 * 255, 255 - i);
  cases.push_back({"on the cube's edges", corners});
  plat::DisplayPalette scattered{};
  std::uint32_t state = 7;
  for (plat::sPaletteEntry& e : scattered) {
    state = state * 1103515245u + 12345u;
    e = Entry(static_cast<int>(state >> 8 & 0xFF), static_cast<int>(state >> 16 & 0xFF), static_cast<int>(state >> 24));
  }
  cases.push_back({"scattered", scattered});
  cases.push_back({"a ring of hues", palettesearch::HuePalette()});
  cases.push_back({"all black", plat::DisplayPalette{}});
  return cases;
}

// Colours at and beside the boxes' edges on every axis, and colours spread
// over the whole cube.
std::vector<std::uint32_t> TestColours() {
  const int levels[] = {0, 1, 7, 8, 9, 15, 16, 42, 63, 64, 85, 86, 119, 120, 127, 128, 129, 170, 192, 247, 248, 254, 255};
  std::vector<std::uint32_t> colours;
  for (int red : levels) {
    for (int green : levels) {
      for (int blue : levels) colours.push_back(static_cast<std::uint32_t>(red << 16 | green << 8 | blue));
    }
  }
  std::uint32_t state = 1;
  for (int i = 0; i < 40000; ++i) {
    state = state * 214013u + 2531011u;
    colours.push_back(state >> 8 & 0xFFFFFFu);
  }
  return colours;
}

// A component at 6 bits widened back to 8, its top two bits repeated.
int Widened(int component) { return (component >> 2) << 2 | component >> 6; }
std::uint32_t AtSixBits(std::uint32_t rgb) {
  return static_cast<std::uint32_t>(Widened(static_cast<int>(rgb >> 16 & 0xFF)) << 16 |
                                    Widened(static_cast<int>(rgb >> 8 & 0xFF)) << 8 |
                                    Widened(static_cast<int>(rgb & 0xFF)));
}
// The first entry of the colour, or -1.
int FirstOfColour(const plat::DisplayPalette& palette, std::uint32_t rgb) {
  for (int i = 0; i < 256; ++i) {
    const plat::sPaletteEntry& e = palette[i];
    if ((static_cast<std::uint32_t>(e.red) << 16 | static_cast<std::uint32_t>(e.green) << 8 | e.blue) == rgb) return i;
  }
  return -1;
}
double Distance(const plat::sPaletteEntry& e, std::uint32_t rgb) {
  const double dr = static_cast<int>(rgb >> 16) - e.red, dg = static_cast<int>(rgb >> 8 & 0xFF) - e.green,
               db = static_cast<int>(rgb & 0xFF) - e.blue;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

// A colour of the palette takes its first entry, any other the entry nearest
// to it at 6 bits, which is never more than twice the 6 bits' error
// (3 in each component) farther from it than the nearest entry.
TEST(PaletteMatchTest, EveryColourTakesTheNearestEntryAtSixBits) {
  const std::vector<std::uint32_t> colours = TestColours();
  const double slack = 2 * std::sqrt(27.0);
  cPaletteMatcher matcher;
  for (const sPaletteCase& c : PaletteCases()) {
    SCOPED_TRACE(c.name);
    matcher.Use(c.palette);
    int mismatches = 0;
    for (std::uint32_t rgb : colours) {
      const int own = FirstOfColour(c.palette, rgb);
      const int expected = own >= 0 ? own : SearchAll(c.palette, AtSixBits(rgb));
      const int found = matcher.IndexOf(rgb);
      const bool near = Distance(c.palette[found], rgb) <= Distance(c.palette[SearchAll(c.palette, rgb)], rgb) + slack;
      if ((found != expected || !near) && ++mismatches <= 5) {
        ADD_FAILURE() << std::hex << rgb << std::dec << ": " << found << " for " << expected;
      }
    }
    EXPECT_EQ(mismatches, 0);
    for (int i = 0; i < 256; ++i) {
      const plat::sPaletteEntry& e = c.palette[i];
      const std::uint32_t rgb = static_cast<std::uint32_t>(e.red << 16 | e.green << 8 | e.blue);
      EXPECT_EQ(matcher.IndexOf(rgb), FirstOfColour(c.palette, rgb)) << i;
    }
  }
}

TEST(PaletteMatchTest, TiesGoToTheLowestIndex) {
  plat::DisplayPalette palette{};
  for (plat::sPaletteEntry& e : palette) e = Entry(255, 255, 255);
  palette[9] = Entry(200, 0, 0);
  palette[4] = Entry(200, 0, 0);   // the same colour as entry 9, earlier
  palette[7] = Entry(0, 0, 100);
  palette[12] = Entry(0, 100, 0);  // as near to black as entry 7
  palette[30] = Entry(60, 60, 60);
  const struct {
    std::uint32_t rgb;
    int index;
  } rows[] = {
      {0xC80000, 4},   // the colour of entries 4 and 9
      {0xCB0000, 4},   // as near to both
      {0x000000, 7},   // 7 and 12 at 100^2; 30 farther (3 x 60^2)
      {0x000032, 7},   // nearer to 7
      {0x003200, 12},  // nearer to 12
      {0x3C3C3C, 30},
      {0xFFFFFF, 0},   // the white entries: the first
  };
  cPaletteMatcher matcher;
  matcher.Use(palette);
  for (const auto& row : rows) EXPECT_EQ(matcher.IndexOf(row.rgb), row.index) << std::hex << row.rgb;
}

TEST(PaletteMatchTest, AnswersForThePaletteInUseAfterAChange) {
  const plat::DisplayPalette spread = SpreadPalette();
  plat::DisplayPalette changed = spread;
  changed[200] = Entry(10, 200, 90);  // nearest to the colours below now
  const std::uint32_t colours[] = {0x0AC85A, 0x0CC65C, 0x08CA58};
  cPaletteMatcher matcher;
  const plat::DisplayPalette* turns[] = {&spread, &changed, &spread, &changed};
  for (const plat::DisplayPalette* palette : turns) {
    matcher.Use(*palette);
    for (std::uint32_t rgb : colours) {
      EXPECT_EQ(matcher.IndexOf(rgb), SearchAll(*palette, AtSixBits(rgb))) << std::hex << rgb;
    }
  }
  matcher.Use(changed);
  EXPECT_EQ(matcher.IndexOf(0x0CC65C), 200);
}

}  // namespace palette_match_test
