/*
 * Keeps a surface's pixels in one of two vectors, chosen by the depth, while the other stays
 * empty. Their allocator takes blocks from a heap that is tuned once to keep freed memory, and
 * hands them out zeroed or unset as asked. A fill can be owed instead of written. Every path to
 * the pixels pays it first, so a surface filled and then wholly overwritten costs no extra pass.
 * Moves, creation, release, owed fills, pixel sets and writable hand-outs all raise the write
 * count, so two equal readings prove nothing wrote in between.
 */
#include "platform/PixelSurface.h"

#include "platform/PixelRows.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

namespace {

void SetUpPixelHeap() {
#if defined(__GLIBC__)
  // glibc maps blocks above its mmap threshold on their own and unmaps them
  // when freed, and trims the freed top of the heap: either way a surface of
  // the next scene faults in every page again. Blocks up to the largest
  // threshold glibc takes (32 MiB) come from the heap instead, and the heap
  // keeps what is freed up to a generous size. Larger surfaces still map.
  static std::once_flag once;
  // call_once applies the settings once per process, whichever thread allocates first; both
  // allocation functions call this, so the heap is tuned before the first pixel block.
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  });
#endif
}

}  // namespace

void* AllocateZeroedPixels(std::size_t count, std::size_t size) {
  SetUpPixelHeap();
  // calloc gives the zeroed block that value-initialised elements keep, since the allocator's
  // construct writes nothing for them.
  return std::calloc(count, size);
}

void* AllocateUnsetPixels(std::size_t count, std::size_t size) {
  SetUpPixelHeap();
  // The product is checked because malloc takes one size: with size 4, a count above SIZE_MAX / 4
  // would wrap to a small block. Null then becomes bad_alloc in the allocator.
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return std::malloc(count * size);
}

// The source ends at 0 x 0 but keeps its depth, and both sides end with a count above the source's
// old reading, so a reader holding either old value sees a change.
cPixelSurface::cPixelSurface(cPixelSurface&& other) noexcept
    : m_Width(std::exchange(other.m_Width, 0)),
      m_Height(std::exchange(other.m_Height, 0)),
      m_Depth(other.m_Depth),
      m_Pixels32(std::move(other.m_Pixels32)),
      m_Pixels8(std::move(other.m_Pixels8)),
      m_bOwedFill(std::exchange(other.m_bOwedFill, false)),
      m_OwedFill(other.m_OwedFill),
      m_WriteCount(other.m_WriteCount + 1) {
  ++other.m_WriteCount;
  // clear() leaves the source's stores empty whatever state the move left them in.
  other.m_Pixels32.clear();
  other.m_Pixels8.clear();
}

cPixelSurface& cPixelSurface::operator=(cPixelSurface&& other) noexcept {
  if (this != &other) {
    m_Width = std::exchange(other.m_Width, 0);
    m_Height = std::exchange(other.m_Height, 0);
    m_Depth = other.m_Depth;
    m_Pixels32 = std::move(other.m_Pixels32);
    m_Pixels8 = std::move(other.m_Pixels8);
    m_bOwedFill = std::exchange(other.m_bOwedFill, false);
    m_OwedFill = other.m_OwedFill;
    // The larger count plus one keeps this surface's count rising even when the source's count was
    // lower, so an earlier reading of this surface never matches again.
    m_WriteCount = std::max(m_WriteCount, other.m_WriteCount) + 1;
    ++other.m_WriteCount;
    other.m_Pixels32.clear();
    other.m_Pixels8.clear();
  }
  return *this;
}

bool cPixelSurface::Create(int width, int height, ePixelDepth depth) {
  return CreateStorage(width, height, depth, ePixelInit::Zeroed);
}

bool cPixelSurface::CreateUnset(int width, int height, ePixelDepth depth) {
  return CreateStorage(width, height, depth, ePixelInit::Unset);
}

bool cPixelSurface::CreateStorage(int width, int height, ePixelDepth depth, ePixelInit init) {
  // Limits come before any multiplying. Sides up to 16384 give at most 2^28 in int64, and the
  // pixel cap then refuses, for example, 16384 x 8192 (128 Mi pixels).
  if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  const std::int64_t count = std::int64_t{width} * height;
  if (count > kMaxSurfacePixels) return false;
  if (depth != ePixelDepth::Argb32 && depth != ePixelDepth::Indexed8) return false;
  try {
    // Both stores are built in locals and moved in only after the resize succeeded, so a bad_alloc
    // leaves the old pixels, size and depth untouched. The unused store replaces the old one
    // empty.
    PixelStore<std::uint32_t> pixels32{cPixelAllocator<std::uint32_t>(init)};
    PixelStore<std::uint8_t> pixels8{cPixelAllocator<std::uint8_t>(init)};
    if (depth == ePixelDepth::Argb32) {
      pixels32.resize(static_cast<std::size_t>(count));
    } else {
      pixels8.resize(static_cast<std::size_t>(count));
    }
    m_Pixels32 = std::move(pixels32);
    m_Pixels8 = std::move(pixels8);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_Width = width;
  m_Height = height;
  m_Depth = depth;
  // New storage drops any owed fill, since its pixels are zero or about to be written whole.
  m_bOwedFill = false;
  ++m_WriteCount;
  return true;
}

void cPixelSurface::Release() {
  m_Width = 0;
  m_Height = 0;
  // Assigning empty vectors, unlike clear(), frees the buffers; the depth is kept.
  m_Pixels32 = {};
  m_Pixels8 = {};
  m_bOwedFill = false;
  ++m_WriteCount;
}

void cPixelSurface::OweFill(std::uint32_t value) {
  // An empty surface takes no fill and its count stays unchanged.
  if (Empty()) return;
  m_bOwedFill = true;
  m_OwedFill = value;
  ++m_WriteCount;
}

bool cPixelSurface::ReplaceOwedFill(std::uint32_t value) {
  if (!m_bOwedFill) return false;
  m_OwedFill = value;
  ++m_WriteCount;
  return true;
}

void cPixelSurface::WriteOwedFill() const {
  // The flag is cleared first. The store for the depth is overwritten whole, with m_Width *
  // m_Height pixels at 32 bits (at most 64 Mi, within int) and the low byte of the value at 8
  // bits.
  m_bOwedFill = false;
  auto* self = const_cast<cPixelSurface*>(this);
  if (m_Depth == ePixelDepth::Argb32) {
    FillRow32(self->m_Pixels32.data(), m_Width * m_Height, m_OwedFill);
  } else {
    std::fill(self->m_Pixels8.begin(), self->m_Pixels8.end(), static_cast<std::uint8_t>(m_OwedFill));
  }
}

cPixelSurface cPixelSurface::Clone() const {
  // Paying first lets the copy take the filled pixels and owe nothing. Its write count starts at
  // zero.
  PayOwedFill();
  cPixelSurface copy;
  copy.m_Width = m_Width;
  copy.m_Height = m_Height;
  copy.m_Depth = m_Depth;
  copy.m_Pixels32 = m_Pixels32;
  copy.m_Pixels8 = m_Pixels8;
  return copy;
}

sPixelLock cPixelSurface::Lock() {
  // Only the writable lock counts as a write, before the pixels are handed out.
  ++m_WriteCount;
  return LockPixels();
}

sPixelLock cPixelSurface::Lock() const { return LockPixels(); }

sPixelLock cPixelSurface::LockPixels() const {
  PayOwedFill();
  sPixelLock lock;
  lock.depth = m_Depth;
  lock.width = m_Width;
  lock.height = m_Height;
  lock.pitch = m_Width;
  // An empty surface yields null bits with zero sizes.
  if (!Empty()) {
    // The const lock hands out the same pointer; its callers only read.
    auto* self = const_cast<cPixelSurface*>(this);
    lock.bits = m_Depth == ePixelDepth::Argb32 ? static_cast<void*>(self->m_Pixels32.data())
                                               : static_cast<void*>(self->m_Pixels8.data());
  }
  return lock;
}

std::uint32_t cPixelSurface::GetPixel(int x, int y) const {
  // Bounds come before the fill, so an access outside the surface leaves an owed fill owed.
  if (!Contains(x, y)) return 0;
  PayOwedFill();
  // Row-major: (3, 2) on a 10-wide surface is 2 * 10 + 3 = 23.
  const std::size_t at = static_cast<std::size_t>(y) * m_Width + x;
  return m_Depth == ePixelDepth::Argb32 ? m_Pixels32[at] : m_Pixels8[at];
}

void cPixelSurface::SetPixel(int x, int y, std::uint32_t value) {
  if (!Contains(x, y)) return;
  PayOwedFill();
  ++m_WriteCount;
  const std::size_t at = static_cast<std::size_t>(y) * m_Width + x;
  if (m_Depth == ePixelDepth::Argb32) {
    m_Pixels32[at] = value;
  } else {
    m_Pixels8[at] = static_cast<std::uint8_t>(value);
  }
}

}  // namespace plat
