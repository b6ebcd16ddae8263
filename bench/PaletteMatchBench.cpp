// The palette entries the pixels of a picture of the screen's size take, as
// true-colour pictures take their colours on an 8-bit display, through the
// palette matcher beside the search of all 256 entries for each pixel (the
// exact nearest entry: the reference), side by side in one run. Figures are
// per picture.
//
//   palettes  Spread: a 6 x 6 x 6 colour cube and a grey ramp, the kind of
//             palette games draw with; Grey: 256 greys; Dark: the spread
//             palette faded to a tenth; Hues: a ring of 256 hues around
//             the grey axis, every entry about as near to each grey
//   pictures  Photo: colours that drift from pixel to pixel; Noise: a
//             colour of its own at every pixel; Flat: one colour;
//             GreyGrain: greys with grain of +-8 in each component
//   Cold      the matcher's colours matched anew for the picture (a palette
//             just changed); Warm: kept from the picture before
//
//   BM_FullSearch/<palette>/<picture>
//   BM_Matcher/<palette>/<picture>/<Cold|Warm>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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

void BM_FullSearch(benchmark::State& state, plat::DisplayPalette palette, ePicture kind) {
  const std::vector<std::uint32_t> pixels = Picture(kind);
  std::vector<std::uint8_t> out(kPixels);
  for (auto _ : state) {
    for (int i = 0; i < kPixels; ++i) out[i] = static_cast<std::uint8_t>(palettesearch::SearchAll(palette, pixels[i]));
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Matcher(benchmark::State& state, plat::DisplayPalette palette, ePicture kind, bool cold) {
  const std::vector<std::uint32_t> pixels = Picture(kind);
  std::vector<std::uint8_t> out(kPixels);
  plat::DisplayPalette other = palette;
  other[0].red ^= 1;
  cPaletteMatcher matcher;
  matcher.Use(palette);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      matcher.Use(other);
      state.ResumeTiming();
      matcher.Use(palette);
    }
    for (int i = 0; i < kPixels; ++i) out[i] = matcher.IndexOf(pixels[i]);
    benchmark::DoNotOptimize(out.data());
  }
}

const bool kRegistered = [] {
  const std::pair<const char*, plat::DisplayPalette> palettes[] = {
      {"Spread", SpreadPalette()}, {"Grey", GreyPalette()}, {"Dark", SpreadPalette(0.1)}, {"Hues", HuePalette()}};
  const std::pair<const char*, ePicture> pictures[] = {
      {"Photo", PHOTO}, {"Noise", NOISE}, {"Flat", FLAT}, {"GreyGrain", GREY_GRAIN}};
  for (const auto& [paletteName, palette] : palettes) {
    for (const auto& [pictureName, kind] : pictures) {
      const std::string name = std::string(paletteName) + "/" + pictureName;
      benchmark::RegisterBenchmark(("BM_FullSearch/" + name).c_str(), BM_FullSearch, palette, kind)
          ->Unit(benchmark::kMillisecond);
      for (const bool cold : {true, false}) {
        benchmark::RegisterBenchmark(("BM_Matcher/" + name + (cold ? "/Cold" : "/Warm")).c_str(), BM_Matcher, palette,
                                     kind, cold)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
