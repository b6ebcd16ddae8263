// The palette entries the pixels of a picture of the screen's size take, as
// true-colour pictures take their colours on an 8-bit display: through the
// palette matcher (the nearest entry, exactly), beside the search of all 256
// entries for each pixel (the reference: the same answers) and beside the
// matcher this one replaced, which matched each colour at 6 bits a component
// once for each palette (an approximation: 7 % of all colours took another
// entry than the nearest on the sample game's palette), side by side in one
// run. Figures are per picture.
//
//   palettes  Sample: the sample game's; Spread: a 6 x 6 x 6 colour cube and
//             a grey ramp; Grey: 256 greys (with Noise the matcher's
//             slowest: as slow as Hues anew, the slowest of all warm);
//             Dark: the spread palette faded to a tenth; Hues: a ring of
//             256 hues around the grey axis, every entry about as near to
//             each grey (a cell near the axis keeps up to all 256)
//   pictures  Photo: colours that drift from pixel to pixel; Noise: a
//             colour of its own at every pixel; Flat: one colour;
//             GreyGrain: greys with grain of +-8 in each component
//   Cold      the colours matched anew for the picture (a palette just
//             changed); Warm: what was worked out kept from the picture before
//   heldMB    (Cold) the memory the matcher holds after matching the
//             picture 16 times, its table of cells included
//
//   BM_FullSearch/<palette>/<picture>
//   BM_Matcher/<palette>/<picture>/<Cold|Warm>
//   BM_SixBitMatcher/<palette>/<picture>/<Cold|Warm>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SampleBitmaps.h"
#include "graphics/PaletteMatch.h"
#include "graphics/PaletteSearch.h"

namespace {

constexpr int kPixels = 640 * 480;

using palettesearch::Entry;
using palettesearch::HuePalette;
using palettesearch::SpreadPalette;

plat::DisplayPalette GreyPalette() {
  plat::DisplayPalette palette{};
  for (int i = 0; i < 256; ++i) palette[i] = Entry(i, i, i);
  return palette;
}
enum ePicture { PHOTO, NOISE, FLAT, GREY_GRAIN };
std::vector<std::uint32_t> Picture(ePicture kind) {
  std::vector<std::uint32_t> pixels(kPixels);
  std::uint32_t state = 1;
  int red = 128, green = 128, blue = 128;
  for (std::uint32_t& pixel : pixels) {
    state = state * 214013u + 2531011u;
    if (kind == NOISE) {
      pixel = state >> 8 & 0xFFFFFFu;
    } else if (kind == GREY_GRAIN) {
      const int grey = static_cast<int>(state >> 24);
      const auto grain = [&](int shift) {
        return static_cast<std::uint32_t>(std::min(255, std::max(0, grey + static_cast<int>(state >> shift & 15) - 8)));
      };
      pixel = grain(4) << 16 | grain(8) << 8 | grain(12);
    } else if (kind == PHOTO) {
      const auto drift = [&](int& value, int shift) {
        value = std::min(255, std::max(0, value + static_cast<int>(state >> shift & 7) - 3));
      };
      drift(red, 8);
      drift(green, 12);
      drift(blue, 16);
      pixel = static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
    } else {
      pixel = 0x336699u;
    }
  }
  return pixels;
}

// The matcher replaced: a colour of the palette takes its first entry
// (through a small hash); any other takes the entry nearest to its colour at
// 6 bits a component, each such colour matched once for each palette by
// looking at every entry.
class cSixBitMatcher {
 public:
  cSixBitMatcher() : m_Cells(1 << 18) { Forget(); }
  // Only ever given a palette other than the one in use here.
  void Use(const plat::DisplayPalette& palette) {
    m_Palette = palette;
    Forget();
  }
  std::uint8_t IndexOf(std::uint32_t rgb) {
    rgb &= 0x00FFFFFFu;
    std::uint16_t& cell = m_Cells[Coarse(rgb)];
    if ((cell & kHoldsPaletteColour) != 0) {
      for (std::uint32_t slot = Slot(rgb); m_Exact[slot].rgbAndOne != 0; slot = (slot + 1) % kSlots) {
        if (m_Exact[slot].rgbAndOne == rgb + 1) return m_Exact[slot].index;
      }
    }
    if ((cell & kMatched) == 0) {
      const int coarse = static_cast<int>(Coarse(rgb));
      const std::uint32_t rgbAtSixBits = static_cast<std::uint32_t>(
          Widened(coarse >> 12) << 16 | Widened(coarse >> 6 & 0x3F) << 8 | Widened(coarse & 0x3F));
      cell = static_cast<std::uint16_t>(cell | kMatched | palettesearch::SearchAll(m_Palette, rgbAtSixBits));
    }
    return static_cast<std::uint8_t>(cell & 0xFF);
  }

 private:
  static constexpr int kSlots = 512;
  static constexpr std::uint16_t kMatched = 0x100;
  static constexpr std::uint16_t kHoldsPaletteColour = 0x200;
  struct sExact {
    std::uint32_t rgbAndOne = 0;
    std::uint8_t index = 0;
  };
  static std::uint32_t Slot(std::uint32_t rgb) { return (rgb * 2654435761u) >> 23; }
  static std::uint32_t Coarse(std::uint32_t rgb) {
    return (rgb >> 18 & 0x3F) << 12 | (rgb >> 10 & 0x3F) << 6 | (rgb >> 2 & 0x3F);
  }
  static int Widened(int component) { return component << 2 | component >> 4; }
  void Forget() {
    std::fill(m_Cells.begin(), m_Cells.end(), std::uint16_t{0});
    m_Exact.fill(sExact{});
    for (int i = 0; i < 256; ++i) {
      const plat::sPaletteEntry& e = m_Palette[static_cast<std::size_t>(i)];
      const std::uint32_t rgb =
          static_cast<std::uint32_t>(e.red) << 16 | static_cast<std::uint32_t>(e.green) << 8 | e.blue;
      std::uint32_t slot = Slot(rgb);
      while (m_Exact[slot].rgbAndOne != 0 && m_Exact[slot].rgbAndOne != rgb + 1) slot = (slot + 1) % kSlots;
      if (m_Exact[slot].rgbAndOne == 0) m_Exact[slot] = {rgb + 1, static_cast<std::uint8_t>(i)};
      m_Cells[Coarse(rgb)] |= kHoldsPaletteColour;
    }
  }
  plat::DisplayPalette m_Palette{};
  std::array<sExact, kSlots> m_Exact{};
  std::vector<std::uint16_t> m_Cells;
};

void BM_FullSearch(benchmark::State& state, plat::DisplayPalette palette, ePicture kind) {
  const std::vector<std::uint32_t> pixels = Picture(kind);
  std::vector<std::uint8_t> out(kPixels);
  for (auto _ : state) {
    for (int i = 0; i < kPixels; ++i) out[i] = static_cast<std::uint8_t>(palettesearch::SearchAll(palette, pixels[i]));
    benchmark::DoNotOptimize(out.data());
  }
}

// What the heap holds for a matcher that has matched the picture anew and
// then again as often as a frame of such pictures would.
template <typename tMatcher>
double HeldMegabytes(const plat::DisplayPalette& palette, const std::vector<std::uint32_t>& pixels) {
  malloc_trim(0);
  const std::size_t before = mallinfo2().uordblks;
  auto matcher = std::make_unique<tMatcher>();
  matcher->Use(palette);
  for (int k = 0; k < 16; ++k) {
    for (std::uint32_t pixel : pixels) benchmark::DoNotOptimize(matcher->IndexOf(pixel));
  }
  return static_cast<double>(mallinfo2().uordblks - before) / (1 << 20);
}

template <typename tMatcher>
void BM_Matching(benchmark::State& state, plat::DisplayPalette palette, ePicture kind, bool cold) {
  const std::vector<std::uint32_t> pixels = Picture(kind);
  std::vector<std::uint8_t> out(kPixels);
  plat::DisplayPalette other = palette;
  other[0].red ^= 1;
  auto matcher = std::make_unique<tMatcher>();
  matcher->Use(palette);
  for (int i = 0; i < kPixels; ++i) out[i] = matcher->IndexOf(pixels[i]);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      matcher->Use(other);
      state.ResumeTiming();
      matcher->Use(palette);
    }
    for (int i = 0; i < kPixels; ++i) out[i] = matcher->IndexOf(pixels[i]);
    benchmark::DoNotOptimize(out.data());
  }
  if (cold) state.counters["heldMB"] = HeldMegabytes<tMatcher>(palette, pixels);
}

const bool kRegistered = [] {
  const std::pair<const char*, plat::DisplayPalette> palettes[] = {{"Sample", samplegame::MakeGamePalette()},
                                                                   {"Hues", HuePalette()},
                                                                   {"Spread", SpreadPalette()},
                                                                   {"Grey", GreyPalette()},
                                                                   {"Dark", SpreadPalette(0.1)}};
  const std::pair<const char*, ePicture> pictures[] = {
      {"Noise", NOISE}, {"Photo", PHOTO}, {"GreyGrain", GREY_GRAIN}, {"Flat", FLAT}};
  for (const auto& [paletteName, palette] : palettes) {
    for (const auto& [pictureName, kind] : pictures) {
      const std::string name = std::string(paletteName) + "/" + pictureName;
      benchmark::RegisterBenchmark(("BM_FullSearch/" + name).c_str(), BM_FullSearch, palette, kind)
          ->Unit(benchmark::kMillisecond);
      for (const bool cold : {true, false}) {
        const std::string temperature = cold ? "/Cold" : "/Warm";
        benchmark::RegisterBenchmark(("BM_Matcher/" + name + temperature).c_str(), BM_Matching<cPaletteMatcher>,
                                     palette, kind, cold)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SixBitMatcher/" + name + temperature).c_str(),
                                     BM_Matching<cSixBitMatcher>, palette, kind, cold)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
