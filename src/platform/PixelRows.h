#pragma once
// Row loops over 32-bit pixels shared by the drawing device and the
// presenters, four pixels at a time where SSE2 is there. The build targets
// plain x86-64, where the compiler leaves such loops scalar at -O2.

#include <cstdint>

namespace plat {

// Writes `value` into count pixels.
void FillRow32(std::uint32_t* out, int count, std::uint32_t value);

// Copies count pixels with their alpha byte set to 255 (in and out must not
// overlap).
void StoreOpaqueRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count);

// Copies count pixels with their alpha byte cleared (in and out must not
// overlap).
void StoreColourRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count);

// Turns count picture pixels into texels: a pixel whose colour (its low 24
// bits) is keyRgb becomes transparent black, any other its colour, opaque
// (in and out must not overlap).
void KeyedTexelRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict in, int count, std::uint32_t keyRgb);

// One colour byte of a fade: `source` weighed by level / 256, the colour by
// the rest (level 0..256, colour and source 0..255; the sum stays within
// 255 * 256).
constexpr int FadeByte(int colour, int level, int source) { return (colour * (256 - level) + level * source) >> 8; }

// Writes the colour bytes of count pixels of `in` faded toward rgb (its low
// 24 bits) by level, byte by byte as FadeByte; each out pixel keeps its own
// alpha byte. in may be out itself, but must not overlap it otherwise.
void FadeRowToward(std::uint32_t* out, const std::uint32_t* in, int count, std::uint32_t rgb, int level);

}  // namespace plat
