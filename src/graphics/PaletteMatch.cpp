#include "graphics/PaletteMatch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int BoxesBefore(int level) {
  int boxes = 0;
  for (int k = 0, perLevel = 1; k < level; ++k, perLevel *= 8) boxes += perLevel;
  return boxes;
}

int Squared(int value) { return value * value; }

// How far a component lies outside the box's range [low, low + side - 1].
int AxisGap(int value, int low, int side) {
  if (value < low) return low - value;
  const int high = low + side - 1;
  return value > high ? value - high : 0;
}

// How far a component lies from the farther end of the box's range.
int AxisFarEnd(int value, int low, int side) { return std::max(std::abs(value - low), std::abs(value - (low + side - 1))); }

// Whether `nearer` is strictly nearer than `other` to every colour of the
// box. The difference of their squared distances to a colour c,
// 2 c.(nearer - other) + |other|^2 - |nearer|^2, is linear in c, so it is
// least at the corner that takes each component's low end where nearer's
// component is larger and its high end where it is smaller.
bool AlwaysNearer(const plat::sPaletteEntry& nearer, const plat::sPaletteEntry& other, int lowRed, int lowGreen,
                  int lowBlue, int side) {
  const auto leastTerm = [side](int low, int a, int b) {
    const int step = a - b;
    return 2 * step * (step > 0 ? low : low + side - 1) + b * b - a * a;
  };
  return leastTerm(lowRed, nearer.red, other.red) + leastTerm(lowGreen, nearer.green, other.green) +
             leastTerm(lowBlue, nearer.blue, other.blue) > 0;
}

}  // namespace

cPaletteMatcher::cPaletteMatcher()
    : m_Boxes(static_cast<std::size_t>(BoxesBefore(kLastLevel + 1))), m_Recent(std::size_t{1} << kRecentBits) {
  Forget();  // the palette of all black until Use gives one
}

cPaletteMatcher& cPaletteMatcher::OfThisThread() {
  static thread_local cPaletteMatcher matcher;
  return matcher;
}

void cPaletteMatcher::Use(const plat::DisplayPalette& palette) {
  const bool same = m_HasPalette && std::equal(palette.begin(), palette.end(), m_Palette.begin(),
                                               [](const plat::sPaletteEntry& a, const plat::sPaletteEntry& b) {
                                                 return a.red == b.red && a.green == b.green && a.blue == b.blue;
                                               });
  if (same) return;
  m_Palette = palette;
  m_HasPalette = true;
  Forget();
}

void cPaletteMatcher::Forget() {
  if (++m_Generation == 0) {
    // After four billion palettes a stamp could match again.
    std::fill(m_Boxes.begin(), m_Boxes.end(), sBox{});
    std::fill(m_Recent.begin(), m_Recent.end(), sRecent{});
    m_Generation = 1;
  }
  m_Entries.clear();
}

std::uint8_t cPaletteMatcher::NearestIndex(std::uint32_t rgb) {
  rgb &= 0x00FFFFFFu;
  sRecent& recent = m_Recent[(rgb * 2654435761u) >> (32 - kRecentBits)];
  if (recent.made == m_Generation && recent.rgb == rgb) return recent.index;
  const int red = static_cast<int>(rgb >> 16), green = static_cast<int>(rgb >> 8 & 0xFF),
            blue = static_cast<int>(rgb & 0xFF);
  const std::uint8_t index = SearchBox(MadeBox(kLastLevel, red, green, blue), red, green, blue);
  recent = {rgb, m_Generation, index};
  return index;
}

int cPaletteMatcher::BoxOf(int level, int red, int green, int blue) {
  const int shift = 8 - level;
  return BoxesBefore(level) + ((red >> shift) << (2 * level) | (green >> shift) << level | (blue >> shift));
}

const cPaletteMatcher::sBox& cPaletteMatcher::MadeBox(int level, int red, int green, int blue) {
  sBox& box = m_Boxes[static_cast<std::size_t>(BoxOf(level, red, green, blue))];
  if (box.made == m_Generation) return box;
  std::uint8_t candidates[256];
  int count = 0;
  if (level == 0) {
    // Of entries of one colour only the first can be nearest.
    std::int32_t seen[512];
    std::fill(std::begin(seen), std::end(seen), -1);
    for (int i = 0; i < 256; ++i) {
      const plat::sPaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
      const std::int32_t colour = e.red << 16 | e.green << 8 | e.blue;
      std::uint32_t slot = (static_cast<std::uint32_t>(colour) * 2654435761u) >> 23;
      while (seen[slot] >= 0 && seen[slot] != colour) slot = (slot + 1) & 511;
      if (seen[slot] == colour) continue;
      seen[slot] = colour;
      candidates[count++] = static_cast<std::uint8_t>(i);
    }
    box.first = static_cast<std::uint32_t>(m_Entries.size());
    m_Entries.insert(m_Entries.end(), candidates, candidates + count);
    box.count = static_cast<std::uint16_t>(count);
  } else {
    // Copied out first: keeping entries for this box may move the list.
    const sBox& parent = MadeBox(level - 1, red, green, blue);
    count = parent.count;
    std::copy_n(m_Entries.begin() + parent.first, count, candidates);
    box.first = static_cast<std::uint32_t>(m_Entries.size());
    KeepPossibleNearest(candidates, count, level, red, green, blue);
    box.count = static_cast<std::uint16_t>(m_Entries.size() - box.first);
  }
  box.made = m_Generation;
  return box;
}

// Appends those of the parent box's entries that can be nearest to some
// colour of this box, in their order. Three tests drop an entry:
// - every colour of the box lies within the smallest far-corner distance
//   of any entry, so an entry whose nearest point of the box is farther
//   than that is never nearest;
// - leaving out the colour's own squared length, which every entry shares,
//   an entry is as near as 2 c.e - |e|^2 is large; that grows with each
//   component of c, so an entry whose value at the box's far corner is
//   below another entry's value at its near corner is never nearest;
// - one entry is nearer than it at every colour of the box.
// None drops an entry that ties with the nearest at some colour.
void cPaletteMatcher::KeepPossibleNearest(const std::uint8_t* parents, int count, int level, int red, int green,
                                          int blue) {
  const int shift = 8 - level;
  const int side = 1 << shift;
  const int lowRed = red >> shift << shift, lowGreen = green >> shift << shift, lowBlue = blue >> shift << shift;
  int nearestDistance[256];
  int highestNearness[256];
  int farCornerBound = INT_MAX;
  int nearCornerBest = INT_MIN;
  for (int k = 0; k < count; ++k) {
    const plat::sPaletteEntry& e = m_Palette[parents[k]];
    nearestDistance[k] = Squared(AxisGap(e.red, lowRed, side)) + Squared(AxisGap(e.green, lowGreen, side)) +
                         Squared(AxisGap(e.blue, lowBlue, side));
    farCornerBound = std::min(farCornerBound, Squared(AxisFarEnd(e.red, lowRed, side)) +
                                                  Squared(AxisFarEnd(e.green, lowGreen, side)) +
                                                  Squared(AxisFarEnd(e.blue, lowBlue, side)));
    const int nearCorner = 2 * (lowRed * e.red + lowGreen * e.green + lowBlue * e.blue) -
                           (Squared(e.red) + Squared(e.green) + Squared(e.blue));
    highestNearness[k] = nearCorner + 2 * (side - 1) * (e.red + e.green + e.blue);
    nearCornerBest = std::max(nearCornerBest, nearCorner);
  }
  // The entry nearest to the box's middle is nearer than most others at
  // every colour of the box.
  const int middleRed = lowRed + side / 2, middleGreen = lowGreen + side / 2, middleBlue = lowBlue + side / 2;
  const plat::sPaletteEntry* middleNearest = nullptr;
  int middleDistance = INT_MAX;
  for (int k = 0; k < count; ++k) {
    const plat::sPaletteEntry& e = m_Palette[parents[k]];
    const int distance = Squared(middleRed - e.red) + Squared(middleGreen - e.green) + Squared(middleBlue - e.blue);
    if (distance < middleDistance) {
      middleDistance = distance;
      middleNearest = &e;
    }
  }
  for (int k = 0; k < count; ++k) {
    if (nearestDistance[k] > farCornerBound || highestNearness[k] < nearCornerBest) continue;
    if (AlwaysNearer(*middleNearest, m_Palette[parents[k]], lowRed, lowGreen, lowBlue, side)) continue;
    m_Entries.push_back(parents[k]);
  }
}

std::uint8_t cPaletteMatcher::SearchBox(const sBox& box, int red, int green, int blue) const {
  // Distance and index in one key: the least key is the nearest entry and,
  // among equally near ones, the first (a distance is at most 3 x 255^2, so
  // the key fits).
  const std::uint8_t* entries = m_Entries.data() + box.first;
  int leastKey = INT_MAX;
  for (int k = 0; k < box.count; ++k) {
    const plat::sPaletteEntry& e = m_Palette[entries[k]];
    const int distance = Squared(red - e.red) + Squared(green - e.green) + Squared(blue - e.blue);
    leastKey = std::min(leastKey, distance << 8 | entries[k]);
  }
  return static_cast<std::uint8_t>(leastKey & 0xFF);
}
