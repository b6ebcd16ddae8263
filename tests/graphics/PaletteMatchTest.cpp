// The palette matcher against a search of all 256 entries, on palettes of
// many shapes, over the whole colour cube on the sample game's palette and on
// a ring of hues, and across palette changes.

#include "graphics/PaletteMatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SampleBitmaps.h"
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

// The first entry of the colour, or -1.
int FirstOfColour(const plat::DisplayPalette& palette, std::uint32_t rgb) {
  for (int i = 0; i < 256; ++i) {
    const plat::sPaletteEntry& e = palette[i];
    if ((static_cast<std::uint32_t>(e.red) << 16 | static_cast<std::uint32_t>(e.green) << 8 | e.blue) == rgb) return i;
  }
  return -1;
}

// Every colour takes the nearest entry, the first of equally near ones, so a
// colour of the palette takes its first entry of that colour. Each colour is
// asked several times in a row: the matcher works more out for a part of the
// cube the more colours it is asked there, and every answer must agree.
TEST(PaletteMatchTest, EveryColourTakesTheNearestEntry) {
  const std::vector<std::uint32_t> colours = TestColours();
  cPaletteMatcher matcher;
  for (const sPaletteCase& c : PaletteCases()) {
    SCOPED_TRACE(c.name);
    matcher.Use(c.palette);
    int mismatches = 0;
    for (std::uint32_t rgb : colours) {
      const int expected = SearchAll(c.palette, rgb);
      for (int ask = 0; ask < 6; ++ask) {
        const int found = matcher.IndexOf(rgb);
        if (found != expected && ++mismatches <= 5) {
          ADD_FAILURE() << std::hex << rgb << std::dec << " asked " << ask + 1 << " times: " << found << " for "
                        << expected;
        }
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

// All 16,777,216 colours, a slice of reds per case, on the sample game's
// palette (entry 0 its transparent colour) and on a ring of hues, whose
// entries are all about as near to every grey. Each colour is asked twice:
// what a cell keeps from the first answer must give the second.
struct sCubeSlice {
  const char* palette;
  int firstRed;
};
constexpr int kRedsPerSlice = 16;

plat::DisplayPalette NamedPalette(const std::string& name) {
  return name == "Sample" ? samplegame::MakeGamePalette() : palettesearch::HuePalette();
}

void PrintTo(const sCubeSlice& slice, std::ostream* out) {
  *out << slice.palette << " reds " << slice.firstRed << " to " << slice.firstRed + kRedsPerSlice - 1;
}

class PaletteMatchCubeTest : public ::testing::TestWithParam<sCubeSlice> {};

TEST_P(PaletteMatchCubeTest, EveryColourOfTheSliceTakesTheNearestEntry) {
  const plat::DisplayPalette palette = NamedPalette(GetParam().palette);
  const bool zeroIsTransparent = std::string(GetParam().palette) == "Sample";
  cPaletteMatcher matcher;
  matcher.Use(palette);
  std::vector<std::uint8_t> first(std::size_t{kRedsPerSlice} << 16);
  int mismatches = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::uint32_t k = 0; k < first.size(); ++k) {
      const std::uint32_t rgb = static_cast<std::uint32_t>(GetParam().firstRed) << 16 | k;
      const int found = matcher.IndexOf(rgb);
      const int expected = pass == 0 ? SearchAll(palette, rgb) : first[k];
      if (pass == 0) first[k] = static_cast<std::uint8_t>(found);
      if (found != expected && ++mismatches <= 5) {
        ADD_FAILURE() << "pass " << pass << ": " << std::hex << rgb << std::dec << " took " << found
                      << (found == 0 && zeroIsTransparent ? " (the transparent colour's)" : "") << " for "
                      << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

std::vector<sCubeSlice> CubeSlices() {
  std::vector<sCubeSlice> slices;
  for (const char* palette : {"Sample", "Hues"}) {
    for (int red = 0; red < 256; red += kRedsPerSlice) slices.push_back({palette, red});
  }
  return slices;
}

INSTANTIATE_TEST_SUITE_P(AllColours, PaletteMatchCubeTest, ::testing::ValuesIn(CubeSlices()),
                         [](const ::testing::TestParamInfo<sCubeSlice>& info) {
                           return std::string(info.param.palette) + "Reds" + std::to_string(info.param.firstRed);
                         });

// Entry 0, the transparent colour, beside a colour a little darker: a colour
// between them takes entry 0, and so is not drawn, only where entry 0 is
// the nearer or as near.
TEST(PaletteMatchTest, TheTransparentEntryIsTakenOnlyWhereItIsNearest) {
  plat::DisplayPalette palette = SpreadPalette();
  palette[0] = Entry(255, 0, 255);
  palette[1] = Entry(250, 0, 250);
  const struct {
    std::uint32_t rgb;
    int index;
  } rows[] = {
      {0xFF00FF, 0},  // the transparent colour itself
      {0xFD00FD, 0},  // 8 from entry 0, 18 from entry 1
      {0xFC00FC, 1},  // 18 from entry 0, 8 from entry 1
      {0xFB00FB, 1},  // 32 and 2
      {0xFE00F9, 1},  // 1 + 36 = 37 from entry 0, 16 + 1 = 17 from entry 1
      {0xFC00FD, 0},  // 13 from both: the first
      {0xFE02FB, 0},  // 1 + 4 + 16 = 21 from both
  };
  cPaletteMatcher matcher;
  matcher.Use(palette);
  for (const auto& row : rows) {
    EXPECT_EQ(matcher.IndexOf(row.rgb), row.index) << std::hex << row.rgb;
    EXPECT_EQ(SearchAll(palette, row.rgb), row.index) << std::hex << row.rgb;  // the row itself is right
  }

  // On the sample game's palette (entry 0 its transparent (255, 0, 255)),
  // purples a little nearer a shade of pink than the transparent colour.
  const plat::DisplayPalette sample = samplegame::MakeGamePalette();
  matcher.Use(sample);
  for (const std::uint32_t rgb : {0xC800B4u, 0xC803B4u, 0xC802B6u}) {
    const int nearest = SearchAll(sample, rgb);
    ASSERT_NE(nearest, 0) << std::hex << rgb;
    EXPECT_EQ(matcher.IndexOf(rgb), nearest) << std::hex << rgb;
  }
  EXPECT_EQ(matcher.IndexOf(0xFD00FD), 0);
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

  // (7, 7, 7) is as near to both, and is the corner of its cell farthest
  // from the second and nearest to the first, which is nearer everywhere
  // else in the cell.
  plat::DisplayPalette corner = palette;
  corner[2] = Entry(14, 14, 14);
  corner[3] = Entry(0, 0, 0);
  matcher.Use(corner);
  EXPECT_EQ(matcher.IndexOf(0x070707), 2);
  EXPECT_EQ(matcher.IndexOf(0x060707), 3);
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
      EXPECT_EQ(matcher.IndexOf(rgb), SearchAll(*palette, rgb)) << std::hex << rgb;
    }
  }
  // One colour asked just before and just after a change.
  matcher.Use(spread);
  EXPECT_NE(matcher.IndexOf(0x0CC65C), 200);
  matcher.Use(changed);
  EXPECT_EQ(matcher.IndexOf(0x0CC65C), 200);
}

}  // namespace palette_match_test
