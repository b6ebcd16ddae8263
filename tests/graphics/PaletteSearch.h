#pragma once
// What the palette matcher's tests and bench hold it against: a search of
// all 256 entries, the first of the nearest winning, and the palettes they
// share.

#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/PixelSurface.h"

namespace palettesearch {

inline plat::sPaletteEntry Entry(int red, int green, int blue) {
  return {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue), 0};
}

inline int SearchAll(const plat::DisplayPalette& palette, std::uint32_t rgb) {
  const int red = static_cast<int>(rgb >> 16 & 0xFF), green = static_cast<int>(rgb >> 8 & 0xFF),
            blue = static_cast<int>(rgb & 0xFF);
  int best = 0, bestDistance = INT_MAX;
  for (int i = 0; i < 256; ++i) {
    const int dr = red - palette[i].red, dg = green - palette[i].green, db = blue - palette[i].blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

// A 6 x 6 x 6 colour cube and 40 greys, the kind of palette games draw
// with, at `level` of its brightness.
inline plat::DisplayPalette SpreadPalette(double level = 1.0) {
  plat::DisplayPalette palette{};
  const auto at = [level](int value) { return static_cast<int>(value * level); };
  for (int i = 0; i < 216; ++i) palette[i] = Entry(at(i / 36 * 51), at(i / 6 % 6 * 51), at(i % 6 * 51));
  for (int i = 216; i < 256; ++i) palette[i] = Entry(at((i - 216) * 6), at((i - 216) * 6), at((i - 216) * 6));
  return palette;
}

// A ring of 256 hues of radius 100 around the grey axis: every entry is
// about as near to each grey.
inline plat::DisplayPalette HuePalette() {
  plat::DisplayPalette palette{};
  for (int i = 0; i < 256; ++i) {
    const double angle = i * 2 * 3.14159265358979 / 256;
    const double u = 100 * std::cos(angle), w = 100 * std::sin(angle);
    palette[i] = Entry(static_cast<int>(128 + u * 0.8165), static_cast<int>(128 - u * 0.4082 + w * 0.7071),
                       static_cast<int>(128 - u * 0.4082 - w * 0.7071));
  }
  return palette;
}

}  // namespace palettesearch
