/*
 * Row loops over 32-bit pixels: fill a row, force alpha opaque, clear alpha, turn a colour key
 * into transparent texels, and fade colour bytes toward one colour. Each public function first
 * runs an SSE2 loop over four pixels at a time, where SSE2 is compiled in. A scalar loop then
 * finishes the last count % 4 pixels, or the whole row without SSE2, so both paths must produce
 * the same bytes. The fade's vector path uses FadeWidened and ColourLanes; its scalar path uses
 * FadeChannel, which applies the header's FadeByte.
 */
#include "platform/PixelRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat {
namespace {

// Takes the byte at `shift` from both the colour and the pixel, fades it with FadeByte, and puts
// the result back at the same shift; shift 8 is green.
std::uint32_t FadeChannel(std::uint32_t rgb, int shift, int level, std::uint32_t pixel) {
  const int colour = static_cast<int>(rgb >> shift & 0xFF);
  const int source = static_cast<int>(pixel >> shift & 0xFF);
  return static_cast<std::uint32_t>(FadeByte(colour, level, source)) << shift;
}

#if defined(__SSE2__)
// Two pixels widened to 16-bit lanes, faded: the lanes hold every sum
// exactly (at most 255 * 256), which passes 32767, so the shift is the
// unsigned one; lanes whose level and colour part are 0 come out 0.
__m128i FadeWidened(__m128i pixels, __m128i levels, __m128i colourPart) {
  // colourPart already holds colour * (256 - level), so each lane is source * level + colour *
  // (256 - level), shifted as FadeByte does. Level 128, source 200, colour 100: 25600 + 12800 =
  // 38400, and 38400 >> 8 = 150.
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pixels, levels), colourPart), 8);
}

// Each colour byte of rgb times scale, in the lanes of two widened pixels
// (blue, green, red, alpha); the alpha lanes 0.
__m128i ColourLanes(std::uint32_t rgb, int scale) {
  const auto lane = [&](int shift) {
    // The product can reach 65280, so it goes through uint16_t and only its bit pattern is kept;
    // the 16-bit multiply and add wrap modulo 65536, which leaves the unsigned sum exact.
    return static_cast<short>(static_cast<std::uint16_t>(static_cast<int>(rgb >> shift & 0xFF) * scale));
  };
  // _mm_set_epi16 lists the highest lane first, so in memory each pixel's lanes run blue, green,
  // red, alpha.
  return _mm_set_epi16(0, lane(16), lane(8), lane(0), 0, lane(16), lane(8), lane(0));
}
#endif

}  // namespace

void FillRow32(std::uint32_t* out, int count, std::uint32_t value) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i lanes = _mm_set1_epi32(static_cast<int>(value));
  for (; k + 4 <= count; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), lanes);
#endif
  // When count is 0 or less, nothing is written.
  for (; k < count; ++k) out[k] = value;
}

void StoreOpaqueRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; k + 4 <= count; k += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_or_si128(s, alpha));
  }
#endif
  for (; k < count; ++k) out[k] = in[k] | 0xFF000000u;
}

void StoreColourRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; k + 4 <= count; k += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_and_si128(s, colour));
  }
#endif
  for (; k < count; ++k) out[k] = in[k] & 0x00FFFFFFu;
}

void KeyedTexelRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count, std::uint32_t keyRgb) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i key = _mm_set1_epi32(static_cast<int>(keyRgb));
  for (; k + 4 <= count; k += 4) {
    const __m128i rgb = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), colour);
    // A match sets the lane to all ones, and andnot turns that pixel to 0. Because rgb is masked
    // to 24 bits, a keyRgb with a nonzero top byte never matches, here and in the scalar loop.
    const __m128i keyed = _mm_cmpeq_epi32(rgb, key);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_andnot_si128(keyed, _mm_or_si128(rgb, alpha)));
  }
#endif
  for (; k < count; ++k) {
    const std::uint32_t rgb = in[k] & 0x00FFFFFFu;
    out[k] = rgb == keyRgb ? 0u : (0xFF000000u | rgb);
  }
}

void FadeRowToward(std::uint32_t* out, const std::uint32_t* in, int count, std::uint32_t rgb, int level) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // Putting level in the three colour lanes and 0 in the alpha lanes makes the faded alpha 0, so
  // only out's own alpha byte survives the OR.
  const __m128i levels = ColourLanes(0x010101u, level);
  const __m128i colourPart = ColourLanes(rgb, 256 - level);
  // Both rows are read before out is written, so in may be out.
  for (; k + 4 <= count; k += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
    // Unpacking against zero widens the bytes to 16 bits: low holds pixels 0 and 1, high holds
    // pixels 2 and 3. Each result is at most 255, so packus never saturates.
    const __m128i low = FadeWidened(_mm_unpacklo_epi8(s, zero), levels, colourPart);
    const __m128i high = FadeWidened(_mm_unpackhi_epi8(s, zero), levels, colourPart);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm_or_si128(_mm_packus_epi16(low, high), _mm_and_si128(d, alpha)));
  }
#endif
  for (; k < count; ++k) {
    const std::uint32_t s = in[k];
    // out[k] is read before it is written, so in may be out here too.
    out[k] = (out[k] & 0xFF000000u) | FadeChannel(rgb, 16, level, s) | FadeChannel(rgb, 8, level, s) |
             FadeChannel(rgb, 0, level, s);
  }
}

}  // namespace plat
