#include "graphics/PaletteMatch.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int BoxesBefore(int level) {
  int boxes = 0;
  for (int k = 0, perLevel = 1; k < level; ++k, perLevel *= 8) boxes += perLevel;
  return boxes;
}

int Squared(int value) { return value * value; }

// How far a component lies outside the box's range [low, high] (at most
// one of the two is above 0).
int AxisGap(int value, int low, int high) { return std::max(low - value, 0) + std::max(value - high, 0); }

// How far a component lies from the farther end of the box's range.
int AxisFarEnd(int value, int low, int high) { return std::max(value - low, high - value); }

// Distance and index in one key: the least key is the nearest entry and,
// among equally near ones, the first (a distance is at most 3 x 255^2, so
// the key fits).
int NearnessKey(const plat::sPaletteEntry& e, int index, int red, int green, int blue) {
  return (Squared(red - e.red) + Squared(green - e.green) + Squared(blue - e.blue)) << 8 | index;
}

}  // namespace

cPaletteMatcher::cPaletteMatcher()
    : m_Boxes(static_cast<std::size_t>(BoxesBefore(kCellLevel))), m_Cells(std::size_t{1} << (3 * kCellLevel)) {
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

void cPaletteMatcher::Forget() {
  if (++m_Generation == 0) {
    // After four billion palettes a stamp could match again.
    std::fill(m_Boxes.begin(), m_Boxes.end(), sBox{});
    m_Generation = 1;
  }
  m_BoxEntries.clear();
  if (m_CellsTouched) std::fill(m_Cells.begin(), m_Cells.end(), std::uint32_t{0});
  m_CellsTouched = false;
  m_Listed.clear();
  m_LastColour = kNoColour;
}

std::uint8_t cPaletteMatcher::IndexOf(std::uint32_t rgb) {
  rgb &= 0x00FFFFFFu;
  if (rgb == m_LastColour) return m_LastIndex;  // runs of one colour
  m_LastColour = rgb;
  m_LastIndex = CellIndexOf(rgb);
  return m_LastIndex;
}

std::uint8_t cPaletteMatcher::CellIndexOf(std::uint32_t rgb) {
  const int red = static_cast<int>(rgb >> 16 & 0xFF), green = static_cast<int>(rgb >> 8 & 0xFF),
            blue = static_cast<int>(rgb & 0xFF);
  constexpr int kShift = 8 - kCellLevel;
  const std::size_t cell = static_cast<std::size_t>((red >> kShift) << (2 * kCellLevel) |
                                                    (green >> kShift) << kCellLevel | (blue >> kShift));
  std::uint32_t word = m_Cells[cell];
  if (word < kMadeCell) {
    // Making a cell costs about as much as kAskedBeforeMade searches of its
    // box's entries, so a cell is made once it has been asked for that many
    // colours: one few colours fall in (as in noise) is never made.
    m_CellsTouched = true;
    if (word + 1 < kAskedBeforeMade) {
      m_Cells[cell] = word + 1;
      const sBox& box = MadeBox(kCellLevel - 1, red, green, blue);
      return Nearest(m_BoxEntries.data() + box.first, box.count, red, green, blue);
    }
    word = MadeCell(cell, red, green, blue);
  }
  if (word >> 24 == 1) return static_cast<std::uint8_t>(word);
  if ((word & kListedMark) == 0) return NearestHeld(word, red, green, blue);
  return NearestListed(m_Listed.data() + (word & ~kListedMark), red, green, blue);
}

std::uint8_t cPaletteMatcher::NearestHeld(std::uint32_t word, int red, int green, int blue) const {
  int leastKey = INT_MAX;
  for (std::uint32_t k = 0; k < word >> 24; ++k) {
    const int index = static_cast<int>(word >> (8 * k) & 0xFF);
    leastKey = std::min(leastKey, NearnessKey(m_Palette[static_cast<std::size_t>(index)], index, red, green, blue));
  }
  return static_cast<std::uint8_t>(leastKey & 0xFF);
}

std::uint8_t cPaletteMatcher::NearestListed(std::uint8_t* listed, int red, int green, int blue) {
  const int count = listed[0] + 1;
  const std::uint8_t* entries = listed + 1;
  if (count <= kSearchedEachTime) return Nearest(entries, count, red, green, blue);
  std::uint8_t* answers = listed + 1 + count;
  std::uint64_t known;
  std::memcpy(&known, answers + kColoursInCell, sizeof known);
  static_assert(kCellLevel == 6, "a cell holds 4 x 4 x 4 colours");
  const int colour = (red & 3) << 4 | (green & 3) << 2 | (blue & 3);
  if ((known >> colour & 1) != 0) return answers[colour];
  answers[colour] = Nearest(entries, count, red, green, blue);
  known |= std::uint64_t{1} << colour;
  std::memcpy(answers + kColoursInCell, &known, sizeof known);
  return answers[colour];
}

std::uint32_t cPaletteMatcher::MadeCell(std::size_t cell, int red, int green, int blue) {
  const sBox& parent = MadeBox(kCellLevel - 1, red, green, blue);
  std::uint8_t kept[256];
  constexpr int kSide = 1 << (8 - kCellLevel);
  const int count = KeepPossibleNearest(m_BoxEntries.data() + parent.first, parent.count, red & -kSide,
                                        green & -kSide, blue & -kSide, kSide, kept);
  std::uint32_t word;
  if (count <= kHeldInCell) {
    word = static_cast<std::uint32_t>(count) << 24;
    for (int k = 0; k < count; ++k) word |= static_cast<std::uint32_t>(kept[k]) << (8 * k);
  } else {
    // Every cell listed with all 256 entries and its answers still leaves
    // the mark's bit clear.
    static_assert((std::size_t{1} << (3 * kCellLevel)) * (1 + 256 + kColoursInCell + 8) < kListedMark);
    word = kListedMark | static_cast<std::uint32_t>(m_Listed.size());
    m_Listed.push_back(static_cast<std::uint8_t>(count - 1));
    m_Listed.insert(m_Listed.end(), kept, kept + count);
    // Room for the answers and the bits of those known, all unknown.
    if (count > kSearchedEachTime) m_Listed.resize(m_Listed.size() + kColoursInCell + sizeof(std::uint64_t));
  }
  m_Cells[cell] = word;
  return word;
}

const cPaletteMatcher::sBox& cPaletteMatcher::MadeBox(int level, int red, int green, int blue) {
  const int shift = 8 - level;
  const int boxIndex =
      BoxesBefore(level) + ((red >> shift) << (2 * level) | (green >> shift) << level | (blue >> shift));
  sBox& box = m_Boxes[static_cast<std::size_t>(boxIndex)];
  if (box.made == m_Generation) return box;
  std::uint8_t kept[256];
  int count = 0;
  if (level == 0) {
    count = FirstOfEachColour(kept);
  } else {
    const sBox& parent = MadeBox(level - 1, red, green, blue);
    const int side = 1 << shift;
    count = KeepPossibleNearest(m_BoxEntries.data() + parent.first, parent.count, red & -side, green & -side,
                                blue & -side, side, kept);
  }
  box.first = static_cast<std::uint32_t>(m_BoxEntries.size());
  box.count = static_cast<std::uint16_t>(count);
  box.made = m_Generation;
  m_BoxEntries.insert(m_BoxEntries.end(), kept, kept + count);
  return box;
}

// Of entries of one colour only the first can be taken.
int cPaletteMatcher::FirstOfEachColour(std::uint8_t* kept) const {
  constexpr int kSlots = 512;
  std::int32_t seen[kSlots];
  std::fill(std::begin(seen), std::end(seen), -1);
  int count = 0;
  for (int i = 0; i < 256; ++i) {
    const plat::sPaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
    const std::int32_t colour = e.red << 16 | e.green << 8 | e.blue;
    std::uint32_t slot = (static_cast<std::uint32_t>(colour) * 2654435761u) >> 23;
    while (seen[slot] >= 0 && seen[slot] != colour) slot = (slot + 1) % kSlots;
    if (seen[slot] == colour) continue;
    seen[slot] = colour;
    kept[count++] = static_cast<std::uint8_t>(i);
  }
  return count;
}

// Writes those of `from`'s entries that can be taken by some colour of the
// box, in their order, and returns how many. Two tests drop an entry, and
// neither drops one that some colour of the box takes, ties included:
// - every colour of the box lies within the smallest far-corner distance
//   of any entry, so an entry whose nearest point of the box is farther
//   than that is never nearest;
// - the entry taken at the box's middle is taken over most others at every
//   colour of the box (Beats).
int cPaletteMatcher::KeepPossibleNearest(const std::uint8_t* from, int count, int lowRed, int lowGreen, int lowBlue,
                                         int side, std::uint8_t* kept) const {
  int nearestDistance[256];
  int farCornerBound = INT_MAX;
  const int middleRed = lowRed + side / 2, middleGreen = lowGreen + side / 2, middleBlue = lowBlue + side / 2;
  int middleKey = INT_MAX;
  const int highRed = lowRed + side - 1, highGreen = lowGreen + side - 1, highBlue = lowBlue + side - 1;
  for (int k = 0; k < count; ++k) {
    const plat::sPaletteEntry& e = m_Palette[from[k]];
    nearestDistance[k] = Squared(AxisGap(e.red, lowRed, highRed)) + Squared(AxisGap(e.green, lowGreen, highGreen)) +
                         Squared(AxisGap(e.blue, lowBlue, highBlue));
    farCornerBound = std::min(farCornerBound, Squared(AxisFarEnd(e.red, lowRed, highRed)) +
                                                  Squared(AxisFarEnd(e.green, lowGreen, highGreen)) +
                                                  Squared(AxisFarEnd(e.blue, lowBlue, highBlue)));
    middleKey = std::min(middleKey, NearnessKey(e, from[k], middleRed, middleGreen, middleBlue));
  }
  const int middleNearest = middleKey & 0xFF;
  int keptCount = 0;
  for (int k = 0; k < count; ++k) {
    if (nearestDistance[k] > farCornerBound) continue;
    if (from[k] != middleNearest && Beats(middleNearest, from[k], lowRed, lowGreen, lowBlue, side)) continue;
    kept[keptCount++] = from[k];
  }
  return keptCount;
}

// Whether entry `a` is taken over entry `b` at every colour of the box. The
// difference of their squared distances to a colour c,
// |c - b|^2 - |c - a|^2 = 2 c.(a - b) + |b|^2 - |a|^2, is linear in c, so it
// is least at the corner that takes each component's low end where a's
// component is larger and its high end where it is smaller. Where it is 0
// the lower index is taken.
bool cPaletteMatcher::Beats(int a, int b, int lowRed, int lowGreen, int lowBlue, int side) const {
  const plat::sPaletteEntry& ea = m_Palette[static_cast<std::size_t>(a)];
  const plat::sPaletteEntry& eb = m_Palette[static_cast<std::size_t>(b)];
  const auto leastTerm = [side](int low, int ca, int cb) {
    const int step = ca - cb;
    return 2 * step * (step > 0 ? low : low + side - 1) + cb * cb - ca * ca;
  };
  const int least = leastTerm(lowRed, ea.red, eb.red) + leastTerm(lowGreen, ea.green, eb.green) +
                    leastTerm(lowBlue, ea.blue, eb.blue);
  return least > 0 || (least == 0 && a < b);
}

std::uint8_t cPaletteMatcher::Nearest(const std::uint8_t* entries, int count, int red, int green, int blue) const {
  int leastKey = INT_MAX;
  for (int k = 0; k < count; ++k) {
    leastKey = std::min(leastKey, NearnessKey(m_Palette[entries[k]], entries[k], red, green, blue));
  }
  return static_cast<std::uint8_t>(leastKey & 0xFF);
}
