/*
 * Draws a source rectangle as several pieces, each one a DDBlt or DDBltEx, to make screen effects.
 * The effects are a sine wave of strips, strips pushed apart in two directions, a flattening turn
 * that switches between a front and a back picture, and four quadrants pushed apart. The effects
 * with many pieces queue them inside one cPieceBatch, so they go out together when the function
 * returns. Every offset passes through Shifted.
 */
#include "graphics/Distortion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Numeric.h"
#include "graphics/Blit.h"
#include "graphics/SpriteBatch.h"

namespace {

// The strips of one call as one sprite batch in queueing order.
class cPieceBatch {
 public:
  // Begins batch 0 on construction and flushes it on destruction. The early returns come before
  // the object is made, so they queue nothing.
  cPieceBatch() { DDBeginSpriteBatch(0); }
  ~cPieceBatch() { DDFlushSpriteBatch(); }
  cPieceBatch(const cPieceBatch&) = delete;
  cPieceBatch& operator=(const cPieceBatch&) = delete;
};

bool IsOdd(std::int64_t value) { return value % 2 != 0; }

// A screen position moved by `by` dots. Offsets and amplitudes come from
// effect data unchecked: the sum wraps as the 32-bit build's did, and the
// blit clips whatever lands off the surface.
int Shifted(int at, std::int64_t by) { return WrapToI32(at + by); }

}  // namespace

void DDWave(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, int cycles, double amplitude, int phase,
            int band, DDSURFACEDATA* lpSrc, int sx, int sy, std::uint32_t dwFlags, int bColumns) {
  if (band <= 0) return;
  const double k = cycles * std::numbers::pi / 180.0;
  const int size = bColumns ? nWidth : nHeight;
  // k turns degrees into radians times cycles, and each strip advances the angle by step, so
  // cycles 1 spans one full period. Example: size 100 and band 10 give step 36, so the ten strips
  // take angles 36, 72 .. 360.
  const double step = 360.0 / size * band;
  const auto displacement = [&](double s) { return TruncToI32(amplitude * std::sin((phase + s) * k)); };
  cPieceBatch batch;
  double s = 0.0;
  // Counted in 64 bits: a band near the 32-bit limit would wrap the count.
  for (std::int64_t next = 0; next < size; next += band) {
    const int offset = static_cast<int>(next);
    s += step;
    // The last strip is cut to what is left: size 105 with band 10 ends with a strip 5 dots wide.
    const int strip = std::min(band, size - offset);
    if (bColumns) {
      DDBlt(lpDst, Shifted(x, offset), Shifted(y, displacement(s)), strip, nHeight, lpSrc, sx + offset, sy, dwFlags);
    } else {
      DDBlt(lpDst, Shifted(x, displacement(s)), Shifted(y, offset), nWidth, strip, lpSrc, sx, sy + offset, dwFlags);
    }
  }
}

void DDSplit(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, int band, int offset, DDSURFACEDATA* lpSrc,
             int sx, int sy, std::uint32_t dwFlags, int bColumns) {
  if (band == 0) {
    DDBlt(lpDst, x, y, nWidth, nHeight, lpSrc, sx, sy, dwFlags);
    return;
  }
  if (band < 0) return;
  // Only whole strips are drawn: height 105 with band 20 gives 5 strips, and the last 5 rows are
  // not drawn.
  const int strips = (bColumns ? nWidth : nHeight) / band;
  const auto drawStrip = [&](int i, int shift) {
    const int at = i * band;
    if (bColumns) {
      DDBlt(lpDst, Shifted(x, at), Shifted(y, shift), band, nHeight, lpSrc, sx + at, sy, dwFlags);
    } else {
      DDBlt(lpDst, Shifted(x, shift), Shifted(y, at), nWidth, band, lpSrc, sx, sy + at, dwFlags);
    }
  };
  cPieceBatch batch;
  // Odd strips move by -offset and are queued before the even strips, which move by +offset.
  // WrapToI32 keeps the negation of the smallest int in range.
  for (int i = 1; i < strips; i += 2) drawStrip(i, WrapToI32(-std::int64_t{offset}));
  for (int i = 0; i < strips; i += 2) drawStrip(i, offset);
}

void DDRotateDepth(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpFront, int frontX,
                   int frontY, DDSURFACEDATA* lpBack, int backX, int backY, int srcW, int srcH, std::uint32_t dwFlags,
                   int phase, int axis) {
  if (axis != 0 && axis != 1) return;
  const int size = axis == 0 ? nWidth : nHeight;
  const int half = size >> 1;
  if (half <= 0) return;
  // A triangle wave 0 .. half - 1 .. 0: how far each edge has moved in.
  const int inset = IsOdd(phase / half) ? half - phase % half - 1 : phase % half;
  // The face changes where the inset peaks: with size 100, phases 0..49 draw the front, 50..149
  // the back and 150..249 the front again.
  const bool back = IsOdd((std::int64_t{phase} + half) / size);
  DDSURFACEDATA* lpSrc = back ? lpBack : lpFront;
  const int sx = back ? backX : frontX;
  const int sy = back ? backY : frontY;
  if (axis == 0) {
    DDBltEx(lpDst, Shifted(x, inset), y, nWidth - 2 * inset, nHeight, lpSrc, sx, sy, srcW, srcH, dwFlags);
  } else {
    DDBltEx(lpDst, x, Shifted(y, inset), nWidth, nHeight - 2 * inset, lpSrc, sx, sy, srcW, srcH, dwFlags);
  }
}

void DDBurst(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpSrc, int sx, int sy,
             int spread, std::uint32_t dwFlags) {
  // An odd size loses its last column or row. Each quadrant moves spread dots away from the
  // centre: width 64 and spread 8 put the left pair at x - 8 and the right pair at x + 40.
  const int hw = nWidth >> 1;
  const int hh = nHeight >> 1;
  const int left = Shifted(x, -std::int64_t{spread}), top = Shifted(y, -std::int64_t{spread});
  const int right = Shifted(x, std::int64_t{hw} + spread), bottom = Shifted(y, std::int64_t{hh} + spread);
  cPieceBatch batch;
  DDBlt(lpDst, left, top, hw, hh, lpSrc, sx, sy, dwFlags);
  DDBlt(lpDst, right, top, hw, hh, lpSrc, sx + hw, sy, dwFlags);
  DDBlt(lpDst, left, bottom, hw, hh, lpSrc, sx, sy + hh, dwFlags);
  DDBlt(lpDst, right, bottom, hw, hh, lpSrc, sx + hw, sy + hh, dwFlags);
}
