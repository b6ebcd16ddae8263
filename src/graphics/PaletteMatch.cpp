#include "graphics/PaletteMatch.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kCoarseColours = 1 << 18;

std::uint32_t ExactSlot(std::uint32_t rgb) { return (rgb * 2654435761u) >> 23; }

// The colour at 6 bits a component, as 18 bits: red's above green's above blue's.
std::uint32_t Coarse(std::uint32_t rgb) {
  return (rgb >> 18 & 0x3F) << 12 | (rgb >> 10 & 0x3F) << 6 | (rgb >> 2 & 0x3F);
}

// A component at 6 bits widened back to 8, its top two bits repeated below.
int Widened(std::uint32_t component) { return static_cast<int>(component << 2 | component >> 4); }

}  // namespace

cPaletteMatcher::cPaletteMatcher() : m_Cells(kCoarseColours) {
  Forget();  // the palette of all black until Use gives one
}

cPaletteMatcher& cPaletteMatcher::OfThisThread() {
  static thread_local cPaletteMatcher matcher;
  return matcher;
}

void cPaletteMatcher::Use(const plat::DisplayPalette& palette) {
  const bool same = std::equal(palette.begin(), palette.end(), m_Palette.begin(),
                               [](const plat::sPaletteEntry& a, const plat::sPaletteEntry& b) {
                                 return a.red == b.red && a.green == b.green && a.blue == b.blue;
                               });
  if (same) return;
  m_Palette = palette;
  Forget();
}

// Forgets every colour matched, and marks the colours at 6 bits that hold
// one of the palette's, which take their first entry by the hash.
void cPaletteMatcher::Forget() {
  std::fill(m_Cells.begin(), m_Cells.end(), std::uint16_t{0});
  m_Exact.fill(sExact{});
  for (int i = 0; i < 256; ++i) {
    const plat::sPaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
    const std::uint32_t rgb = static_cast<std::uint32_t>(e.red) << 16 | static_cast<std::uint32_t>(e.green) << 8 | e.blue;
    std::uint32_t slot = ExactSlot(rgb);
    while (m_Exact[slot].rgbAndOne != 0 && m_Exact[slot].rgbAndOne != rgb + 1) slot = (slot + 1) % kExactSlots;
    if (m_Exact[slot].rgbAndOne == 0) m_Exact[slot] = {rgb + 1, static_cast<std::uint8_t>(i)};
    m_Cells[Coarse(rgb)] |= kHoldsPaletteColour;
  }
}

std::uint8_t cPaletteMatcher::IndexOf(std::uint32_t rgb) {
  rgb &= 0x00FFFFFFu;
  std::uint16_t& cell = m_Cells[Coarse(rgb)];
  if ((cell & kHoldsPaletteColour) != 0) {
    for (std::uint32_t slot = ExactSlot(rgb); m_Exact[slot].rgbAndOne != 0; slot = (slot + 1) % kExactSlots) {
      if (m_Exact[slot].rgbAndOne == rgb + 1) return m_Exact[slot].index;
    }
  }
  if ((cell & kMatched) == 0) cell = static_cast<std::uint16_t>(cell | kMatched | NearestToCoarse(Coarse(rgb)));
  return static_cast<std::uint8_t>(cell & 0xFF);
}

std::uint8_t cPaletteMatcher::NearestToCoarse(std::uint32_t coarse) const {
  const int red = Widened(coarse >> 12), green = Widened(coarse >> 6 & 0x3F), blue = Widened(coarse & 0x3F);
  int best = 0;
  int bestDistance = INT_MAX;
  for (int i = 0; i < 256; ++i) {
    const plat::sPaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
    const int dr = red - e.red, dg = green - e.green, db = blue - e.blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}
