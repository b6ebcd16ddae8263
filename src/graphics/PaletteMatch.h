#pragma once
// cPaletteMatcher: the entry of a 256-colour palette nearest to a colour,
// the way true-colour pictures take their colours on an 8-bit display:
// the smallest sum of squared differences of red, green and blue, and among
// equally near entries the lowest index.
//
// Looking through all 256 entries costs about 300 ns, which for each colour
// of a photograph-like picture of the screen's size is about 100 ms. So the
// colour cube is cut into boxes, halving each side from the whole cube down
// to boxes of 8 x 8 x 8 colours, and each box keeps only the entries that
// can be nearest to some colour inside it, picked from its parent box's
// entries the first time a colour falls in it (KeepPossibleNearest: its
// tests drop only entries that cannot be nearest). A box of 8 then keeps one
// to three of a spread palette's entries on average and about fifteen of a
// grey ramp's; a box keeps many only where many entries lie inside it or
// close by, and it holds just 512 colours. The colours last matched are
// remembered as well: pictures repeat them. Matching a screen of colour
// noise takes 5 ms (a spread palette) to 30 ms (a grey ramp, its boxes made
// anew), a photograph-like screen 1.5 to 3 ms, where looking through every
// entry takes 90 to 100 ms (bench/PaletteMatchBench.cpp).
//
// Not safe to share between threads; each thread has its own (OfThisThread),
// kept from copy to copy so that its boxes serve every picture loaded while
// the palette stays the same.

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

  // The index of the entry nearest to 0x00RRGGBB (higher bits ignored).
  std::uint8_t NearestIndex(std::uint32_t rgb);

  static cPaletteMatcher& OfThisThread();

 private:
  // Boxes of each level: level 0 is the whole cube, each next level halves
  // the sides, down to sides of 8 at kLastLevel.
  static constexpr int kLastLevel = 5;
  static constexpr int kRecentBits = 12;

  struct sBox {
    std::uint32_t made = 0;  // the palette generation it was made for
    std::uint32_t first = 0;  // into m_Entries
    std::uint16_t count = 0;
  };
  struct sRecent {
    std::uint32_t rgb = 0;
    std::uint32_t made = 0;  // the palette generation it was matched in
    std::uint8_t index = 0;
  };

  static int BoxOf(int level, int red, int green, int blue);
  const sBox& MadeBox(int level, int red, int green, int blue);
  void KeepPossibleNearest(const std::uint8_t* parents, int count, int level, int red, int green, int blue);
  std::uint8_t SearchBox(const sBox& box, int red, int green, int blue) const;
  void Forget();

  std::array<plat::sPaletteEntry, 256> m_Palette{};
  bool m_HasPalette = false;
  std::uint32_t m_Generation = 0;
  std::vector<sBox> m_Boxes;           // every level's boxes, level by level
  std::vector<std::uint8_t> m_Entries;  // the boxes' entry indices, each box's in ascending order
  std::vector<sRecent> m_Recent;
};
