#pragma once
// cPaletteMatcher: the entry of a 256-colour palette a colour takes, the way
// true-colour pictures take their colours on an 8-bit display. A colour of
// the palette takes its first entry of that colour. Any other colour takes
// the entry nearest (the smallest sum of squared differences of red, green
// and blue; among equally near entries the lowest index) to its colour at 6
// bits a component: each component's top six bits, the top two repeated
// below them, so that 0 stays 0 and 255 stays 255. So a colour is at most 3
// from the one matched in each component, and one within 3 of the colour
// key's entry may take it (and so be transparent) where the nearest entry
// is another, or the reverse.
//
// Matching takes time bounded by the pixels, whatever the palette, and once
// for each palette by the colours at 6 bits. Finding the nearest entry
// exactly can take a look at every entry for every colour (about 300 ns,
// where a pixel is priced at 10 ns; near the middle of a palette of hues
// every entry is about as near), and a picture of the screen's size can
// hold 300,000 colours. Here each of the 262,144 colours
// at 6 bits is matched once, the first time a pixel falls on it, by looking
// at every entry; a palette's own colours are found through a small hash.
// A screen of colour noise or a photograph takes 0.5 to 2 ms to match, and
// matching all 262,144 colours about 60 to 95 ms, once for each palette,
// where looking at every entry for every pixel takes 120 to 160 ms a
// screen (bench/PaletteMatchBench.cpp, a load of 1).
//
// Not safe to share between threads; each thread has its own (OfThisThread),
// kept from copy to copy so that what it matched serves every picture loaded
// while the palette stays the same.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/PixelSurface.h"

class cPaletteMatcher {
 public:
  cPaletteMatcher();

  // Answers for `palette` from now on; what was matched for another palette
  // is forgotten.
  void Use(const plat::DisplayPalette& palette);

  // The index of the entry 0x00RRGGBB takes (higher bits ignored).
  std::uint8_t IndexOf(std::uint32_t rgb);

  static cPaletteMatcher& OfThisThread();

 private:
  static constexpr int kExactSlots = 512;
  // A colour at 6 bits: its entry in the low byte once matched.
  static constexpr std::uint16_t kMatched = 0x100;
  static constexpr std::uint16_t kHoldsPaletteColour = 0x200;

  struct sExact {
    std::uint32_t rgbAndOne = 0;  // the colour + 1; 0 for an empty slot
    std::uint8_t index = 0;
  };

  std::uint8_t NearestToCoarse(std::uint32_t coarse) const;
  void Forget();

  std::array<plat::sPaletteEntry, 256> m_Palette{};
  std::array<sExact, kExactSlots> m_Exact{};
  std::vector<std::uint16_t> m_Cells;  // by colour at 6 bits
};
