#pragma once
// cPaletteMatcher: the entry of a 256-colour palette nearest to a colour,
// the way true-colour pictures take their colours on an 8-bit display: the
// smallest sum of squared differences of red, green and blue, and among
// equally near entries the lowest index. So a colour of the palette takes
// its first entry of that colour, and a colour takes the colour key's entry
// (and is not drawn) only where no other entry is nearer.
//
// Looking at all 256 entries costs about 300 ns a colour, 85 to 175 ms for a
// picture of the screen's size. So the colour cube is cut into boxes,
// halving each side from the whole cube down to cells of 4 x 4 x 4 colours,
// and each box keeps only the entries that can be nearest to some colour
// inside it, picked from its parent box's entries the first time a colour
// falls in it (KeepPossibleNearest: its tests drop only entries that cannot
// be taken). A colour is found by a search of its cell's entries; as making
// a cell costs about as much as kAskedBeforeMade searches of the entries of
// the box of 8 x 8 x 8 around it, a cell is made only once it has been
// asked for that many colours, and before that the box is searched. On the
// palettes games draw with most cells keep one to three entries, held in
// their word; near the grey axis of a palette of hues, where every entry is
// about as near, a cell keeps up to all 256, so a cell of more than
// kSearchedEachTime keeps the answers its colours were given. So a colour
// costs at most one search of its box's or cell's entries, and each box and
// cell is made at most once for each palette; the colour last asked is
// answered again at once (runs of one colour).
//
// A picture of the screen's size (bench/PaletteMatchBench.cpp, processor
// time over three runs at a load of 12 to 16 on 8 cores: the ratios are
// what hold), on the sample game's palette: colour noise 15 to 22 ms with
// the palette just changed and 3.4 to 5.5 ms again, a photograph 3.2 to
// 4.6 ms, where looking at every entry takes 86 to 173 ms and the matcher
// at 6 bits a component this one replaced took 71 to 103 ms and 0.7 to
// 1.5 ms for noise and 1.9 to 2.6 ms for the photograph. On a ring of
// hues: noise 35 to 60 ms and 8.7 to 14 ms again, a photograph 4.2 to
// 5.9 ms, and greys with grain near the ring's axis 22 to 30 ms anew and
// 3.7 to 6.1 ms again. The slowest is noise on 256 greys: 38 to 72 ms anew,
// about as slow as on the ring of hues, and 15 to 19 ms again, the most of
// any palette and picture (side by side in one run, five times each: 44
// and 19 ms, against 40 and 10 ms on the ring of hues). The matcher holds
// 1.4 MB (the cells' words and the boxes), 2.3 MB after 16 screens of noise
// on the ring of hues and 4.1 MB on 256 greys.
//
// Not safe to share between threads; each thread has its own (OfThisThread),
// kept from copy to copy so that what it worked out serves every picture
// loaded while the palette stays the same.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/PixelSurface.h"

class cPaletteMatcher {
 public:
  cPaletteMatcher();

  // Answers for `palette` from now on; what was worked out for another
  // palette is forgotten.
  void Use(const plat::DisplayPalette& palette);

  // The index of the entry 0x00RRGGBB takes (higher bits ignored).
  std::uint8_t IndexOf(std::uint32_t rgb);

  static cPaletteMatcher& OfThisThread();

 private:
  // Boxes of each level: level 0 is the whole cube, each next level halves
  // the sides; the cells are the boxes of kCellLevel, sides of 4.
  static constexpr int kCellLevel = 6;
  static constexpr int kColoursInCell = 64;  // 4 x 4 x 4
  // A cell word: below kMadeCell until made, counting the colours asked of
  // the cell; once made, the count of its entries (1 to kHeldInCell) in the
  // top byte above the entries themselves, or kListedMark above its place in
  // m_Listed.
  static constexpr std::uint32_t kMadeCell = 1u << 24;
  static constexpr std::uint32_t kAskedBeforeMade = 4;
  static constexpr int kHeldInCell = 3;
  static constexpr std::uint32_t kListedMark = 0x80000000u;
  // A cell of more entries keeps the answers its colours were given when it
  // has more than this.
  static constexpr int kSearchedEachTime = 8;
  static constexpr std::uint32_t kNoColour = 0xFFFFFFFFu;

  struct sBox {
    std::uint32_t made = 0;   // the palette generation it was made for
    std::uint32_t first = 0;  // into m_BoxEntries
    std::uint16_t count = 0;
  };

  std::uint8_t CellIndexOf(std::uint32_t rgb);
  std::uint32_t MadeCell(std::size_t cell, int red, int green, int blue);
  std::uint8_t NearestHeld(std::uint32_t word, int red, int green, int blue) const;
  std::uint8_t NearestListed(std::uint8_t* listed, int red, int green, int blue);
  const sBox& MadeBox(int level, int red, int green, int blue);
  int FirstOfEachColour(std::uint8_t* kept) const;
  int KeepPossibleNearest(const std::uint8_t* from, int count, int lowRed, int lowGreen, int lowBlue, int side,
                          std::uint8_t* kept) const;
  bool Beats(int a, int b, int lowRed, int lowGreen, int lowBlue, int side) const;
  std::uint8_t Nearest(const std::uint8_t* entries, int count, int red, int green, int blue) const;
  void Forget();

  std::array<plat::sPaletteEntry, 256> m_Palette{};
  std::uint32_t m_Generation = 0;
  std::vector<sBox> m_Boxes;                // every level's boxes above the cells, level by level
  std::vector<std::uint8_t> m_BoxEntries;   // the boxes' entry indices, each box's in ascending order
  std::vector<std::uint32_t> m_Cells;       // cell words
  bool m_CellsTouched = false;
  // Each cell of more than kHeldInCell entries: the count less 1, the
  // entries, and for more than kSearchedEachTime the answers of its colours
  // and 64 bits telling those known.
  std::vector<std::uint8_t> m_Listed;
  std::uint32_t m_LastColour = kNoColour;  // the colour last asked, and its answer
  std::uint8_t m_LastIndex = 0;
};
