#include "graphics/Frame.h"

#include <cstdint>

#include "core/Numeric.h"
#include "graphics/Blit.h"
#include "graphics/FillBatch.h"
#include "graphics/SurfaceFill.h"

namespace {

// A coordinate or size moved by `by`. Boxes may stand anywhere a caller's
// data puts them: the sum wraps as the 32-bit build's did, and the fills and
// blits clip what lands off the surface.
int Moved(int at, std::int64_t by) { return WrapToI32(at + by); }

}  // namespace

void DDFrameRect(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, int thickness, std::uint32_t dwPalNum) {
  DDBeginFillBatch();
  DDFillRectPal(lpDst, x, y, nWidth, thickness, dwPalNum);
  DDFillRectPal(lpDst, x, Moved(y, std::int64_t{nHeight} - thickness), nWidth, thickness, dwPalNum);
  DDFillRectPal(lpDst, x, y, thickness, nHeight, dwPalNum);
  DDFillRectPal(lpDst, Moved(x, std::int64_t{nWidth} - thickness), y, thickness, nHeight, dwPalNum);
  DDFlushFillBatch();
}

void DDDrawBox(DDSURFACEDATA* lpDst, int x, int y, int nWidth, int nHeight, DDSURFACEDATA* lpPattern, int thickness,
               std::uint32_t dwFrameColor) {
  DDBlt(lpDst, x, y, nWidth, nHeight, lpPattern, 0, 0, 0);
  const std::int64_t both = std::int64_t{thickness} * 2;
  DDFrameRect(lpDst, Moved(x, -std::int64_t{thickness}), Moved(y, -std::int64_t{thickness}), Moved(nWidth, both),
              Moved(nHeight, both), thickness, dwFrameColor);
}
