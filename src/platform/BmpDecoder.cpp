/*
 * Decodes bitmap files into an sBmpImage, and writes uncompressed 8-, 24- and 32-bit bitmap files.
 * The files may use the core header or info headers of 40 to 124 bytes, at 1, 4, 8, 16, 24 or 32
 * bits, and may be uncompressed, RLE8, RLE4 or bit-field coded. The image holds one 0x00RRGGBB
 * value per pixel, plus an index plane for depths up to 8. ReadInfoHeader checks what the headers
 * alone can tell. ReadHeaders then adds the masks, the colour table and the pixel bounds. Decode
 * allocates the planes, fills them through DecodeRows or DecodeRle, and turns indices into colours
 * with ResolveIndices. BmpHeaderPicture runs only the first check, on the start of a file.
 */
#include "platform/BmpDecoder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/FileBytes.h"
#include "platform/PathResolver.h"

namespace plat {
namespace {

// The file header holds the signature, the file size and the pixel data offset; the info header
// starts right after it, at byte 14.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;

// Fields are read little-endian, as the format stores them. The caller keeps `at` within the span.
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
// Signed, so that a negative height, which marks a top-down file, comes through.
std::int32_t ReadI32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(ReadU32(b, at));
}

// Everything the headers say, checked against the file.
struct sLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // positive
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t compression = kCompressionRgb;
  std::size_t pixelOffset = 0;
  std::size_t pixelBytes = 0;  // bytes available from pixelOffset
  // Red, green and blue, in that order. They are set only for 16 and 32 bits.
  std::uint32_t masks[3] = {0, 0, 0};
  std::vector<sPaletteEntry> palette;
};

// One colour channel taken out with a mask and scaled to 0..255.
struct sMaskChannel {
  // Example: the mask 0x7C00 gives shift 10 and max 31. A field value of 16 then scales to (16 *
  // 255 + 15) / 31 = 132, and 31 scales to 255.
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  explicit sMaskChannel(std::uint32_t m) : mask(m) {
    if (m != 0) {
      shift = std::countr_zero(m);
      max = m >> shift;
    }
  }
  std::uint32_t Extract(std::uint32_t pixel) const {
    if (max == 0) return 0;
    // The product is done in 64 bits, because a 32-bit field times 255 would overflow. The masked
    // value never exceeds max, so the result stays within 0..255.
    const std::uint64_t value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>((value * 255 + max / 2) / max);
  }
};

class cBmpReader {
 public:
  cBmpReader(std::span<const std::uint8_t> file, std::string* error) : m_File(file), m_Error(error) {}

  // `out` is assigned only on success. A failed decode leaves it as it was, with the reason in the
  // error string.
  bool Decode(sBmpImage& out) {
    sLayout layout;
    if (!ReadHeaders(layout)) return false;
    sBmpImage image;
    image.width = static_cast<int>(layout.width);
    image.height = static_cast<int>(layout.height);
    image.bitsPerPixel = layout.bitsPerPixel;
    image.topDown = layout.topDown;
    image.palette = layout.palette;
    // The count cannot overflow: ReadInfoHeader bounded width * height by kMaxSurfacePixels.
    const std::size_t count = static_cast<std::size_t>(layout.width * layout.height);
    const bool rle = layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4;
    try {
      // Every pixel of the planes is written below, but for the pixels an RLE
      // file skips, which keep index 0.
      image.rgb = BmpPlane<std::uint32_t>(count, cPixelAllocator<std::uint32_t>(ePixelInit::Unset));
      // At depths up to 8 the file's pixels go into the index plane. ResolveIndices then fills the
      // colour plane from it.
      if (layout.bitsPerPixel <= 8) {
        image.indices = BmpPlane<std::uint8_t>(
            count, cPixelAllocator<std::uint8_t>(rle ? ePixelInit::Zeroed : ePixelInit::Unset));
      }
    } catch (const std::bad_alloc&) {
      // Allocation failure is reported like a bad file rather than thrown to the caller.
      return Fail("not enough memory for the picture");
    }
    bool ok = false;
    if (rle) {
      ok = DecodeRle(layout, image);
    } else {
      ok = DecodeRows(layout, image);
    }
    if (!ok) return false;
    if (layout.bitsPerPixel <= 8) ResolveIndices(image);
    out = std::move(image);
    return true;
  }

  // The file header and the info header, checked as far as they tell alone:
  // a decode makes pixels for the size and depth they give unless the colour
  // table, the masks or the pixel data let it down.
  bool ReadInfoHeader(sLayout& layout, std::uint32_t& headerSize, std::uint32_t& colourCount) {
    const std::size_t size = m_File.size();
    // Eighteen bytes are needed to read the info header's size at byte 14.
    if (size < kFileHeaderSize + 4) return Fail("the file is too short for a bitmap header");
    if (m_File[0] != 'B' || m_File[1] != 'M') return Fail("not a bitmap file (no \"BM\" signature)");
    headerSize = ReadU32(m_File, 14);
    // A core header (12 bytes) stores width and height as unsigned 16-bit values, so it cannot be
    // top-down. It also has no compression field and no colour count.
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
      return Fail("unsupported bitmap header size " + std::to_string(headerSize));
    }
    // Every field read below lies inside a header that fits in the file, so no read goes past the
    // span.
    if (kFileHeaderSize + headerSize > size) return Fail("the file ends inside the bitmap header");

    std::int64_t width = 0;
    std::int64_t height = 0;
    colourCount = 0;
    if (core) {
      width = ReadU16(m_File, 18);
      height = ReadU16(m_File, 20);
      layout.bitsPerPixel = ReadU16(m_File, 24);
    } else {
      width = ReadI32(m_File, 18);
      height = ReadI32(m_File, 22);
      layout.bitsPerPixel = ReadU16(m_File, 28);
      layout.compression = ReadU32(m_File, 30);
      colourCount = ReadU32(m_File, 46);
    }
    const int bpp = layout.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
      return Fail("unsupported depth of " + std::to_string(bpp) + " bits per pixel");
    }
    if (core && bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
      return Fail("unsupported depth of " + std::to_string(bpp) + " bits per pixel in a core header");
    }
    if (width < 1) return Fail("bad width " + std::to_string(width));
    if (height == 0) return Fail("bad height 0");
    // Example: a stored height of -480 gives a top-down picture of 480 rows.
    layout.topDown = height < 0;
    height = height < 0 ? -height : height;
    // The short-circuit keeps width * height from being formed until both sides are bounded.
    if (width > kMaxSurfaceSide || height > kMaxSurfaceSide || width * height > kMaxSurfacePixels) {
      return Fail("picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
    }
    layout.width = width;
    layout.height = height;
    switch (layout.compression) {
      case kCompressionRgb:
        break;
      case kCompressionRle8:
        if (bpp != 8) return Fail("RLE8 compression needs 8 bits per pixel");
        break;
      case kCompressionRle4:
        if (bpp != 4) return Fail("RLE4 compression needs 4 bits per pixel");
        break;
      case kCompressionBitfields:
        if (bpp != 16 && bpp != 32) return Fail("bit-field masks need 16 or 32 bits per pixel");
        break;
      default:
        return Fail("unsupported compression " + std::to_string(layout.compression));
    }
    const bool rle = layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4;
    // RLE rows always run bottom-up.
    if (rle && layout.topDown) return Fail("a compressed bitmap cannot be stored top-down");
    return true;
  }

 private:
  bool Fail(const std::string& reason) {
    if (m_Error != nullptr) *m_Error = reason;
    return false;
  }

  bool ReadHeaders(sLayout& layout) {
    std::uint32_t headerSize = 0;
    std::uint32_t colourCount = 0;
    if (!ReadInfoHeader(layout, headerSize, colourCount)) return false;
    const std::size_t size = m_File.size();
    const bool core = headerSize == 12;
    const int bpp = layout.bitsPerPixel;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    // The pixel data offset is stored at byte 10 of the file header.
    const std::uint32_t pixelOffset = ReadU32(m_File, 10);
    const bool rle = layout.compression == kCompressionRle8 || layout.compression == kCompressionRle4;

    // Where the colour table starts. ReadMasks moves it 12 bytes on when the masks follow a
    // 40-byte header.
    std::size_t tableOffset = kFileHeaderSize + headerSize;
    if (!ReadMasks(layout, headerSize, tableOffset)) return false;

    if (bpp <= 8) {
      // 2, 16 or 256 entries for 1, 4 or 8 bits.
      const std::uint32_t maxColours = 1u << bpp;
      if (colourCount > maxColours) {
        return Fail("colour count " + std::to_string(colourCount) + " too large for " + std::to_string(bpp) +
                    " bits per pixel");
      }
      // A count of 0 means a full table.
      if (colourCount == 0) colourCount = maxColours;
      const std::size_t entrySize = core ? 3 : 4;
      // Example: a core table at 26 with pixels at 74 holds (74 - 26) / 3 = 16 entries. An 8-bit
      // core file is then given 16 colours, not 256.
      if (core && pixelOffset >= tableOffset) {
        // Core files have no colour count: the table runs up to the pixels.
        colourCount = static_cast<std::uint32_t>(
            std::min<std::size_t>(colourCount, (pixelOffset - tableOffset) / entrySize));
      }
      // colourCount is at most 256 here, so the product stays small.
      if (tableOffset + std::size_t{colourCount} * entrySize > size) return Fail("the file ends inside the colour table");
      layout.palette.resize(colourCount);
      for (std::uint32_t i = 0; i < colourCount; ++i) {
        const std::size_t at = tableOffset + i * entrySize;
        // Each entry is stored blue, green, red, so the bytes are taken in reverse.
        layout.palette[i] = sPaletteEntry{m_File[at + 2], m_File[at + 1], m_File[at], 0};
      }
    }

    if (pixelOffset < tableOffset) return Fail("the pixel data offset points into the headers");
    // Rejecting an offset at the end of the file leaves at least one pixel byte, so pixelBytes is
    // never 0.
    if (pixelOffset >= size) return Fail("the pixel data offset lies beyond the end of the file");
    layout.pixelOffset = pixelOffset;
    layout.pixelBytes = size - pixelOffset;

    if (!rle) {
      // Rows are padded to whole 4-byte words. Example: 3 pixels at 24 bits are 9 bytes, padded to
      // a 12-byte pitch. Two such rows then need 12 + 9 = 21 bytes.
      const std::int64_t pitch = ((width * bpp + 31) / 32) * 4;
      const std::int64_t lastRow = (width * bpp + 7) / 8;  // the final row may lack its padding
      const std::int64_t needed = pitch * (height - 1) + lastRow;
      if (needed > static_cast<std::int64_t>(layout.pixelBytes)) {
        return Fail("the pixel data is truncated (" + std::to_string(layout.pixelBytes) + " of " +
                    std::to_string(needed) + " bytes)");
      }
    }
    return true;
  }

  // Without bit-field compression, 16-bit pixels are taken as 5-5-5 and 32-bit pixels as 8-8-8,
  // with the top byte unused.
  bool ReadMasks(sLayout& layout, std::uint32_t headerSize, std::size_t& tableOffset) {
    if (layout.bitsPerPixel == 16) {
      layout.masks[0] = 0x7C00;
      layout.masks[1] = 0x03E0;
      layout.masks[2] = 0x001F;
    } else if (layout.bitsPerPixel == 32) {
      layout.masks[0] = 0x00FF0000;
      layout.masks[1] = 0x0000FF00;
      layout.masks[2] = 0x000000FF;
    }
    if (layout.compression != kCompressionBitfields) return true;
    // The masks sit at byte 54 in every case: after a 40-byte header, or inside any larger header,
    // which the header-size check already found in the file.
    std::size_t at = kFileHeaderSize + 40;
    if (headerSize == 40) {
      // The three masks follow the header.
      if (at + 12 > m_File.size()) return Fail("the file ends inside the bit-field masks");
      tableOffset += 12;
    }
    for (int c = 0; c < 3; ++c) layout.masks[c] = ReadU32(m_File, at + 4 * c);
    // A mask with bits above the pixel's depth would read bits the pixel does not have.
    const std::uint64_t limit = layout.bitsPerPixel == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (std::uint32_t mask : layout.masks) {
      if (mask > limit) return Fail("a bit-field mask reaches beyond the pixel");
    }
    return true;
  }

  // Every byte read here was counted by the size check in ReadHeaders, so no row runs past the
  // file. In a bottom-up file, the first stored row becomes the image's last row.
  bool DecodeRows(const sLayout& layout, sBmpImage& image) {
    const int bpp = layout.bitsPerPixel;
    const std::size_t pitch = static_cast<std::size_t>(((layout.width * bpp + 31) / 32) * 4);
    const sMaskChannel red(layout.masks[0]);
    const sMaskChannel green(layout.masks[1]);
    const sMaskChannel blue(layout.masks[2]);
    const int width = image.width;
    for (int row = 0; row < image.height; ++row) {
      const std::uint8_t* src = m_File.data() + layout.pixelOffset + static_cast<std::size_t>(row) * pitch;
      const int y = layout.topDown ? row : image.height - 1 - row;
      const std::size_t base = static_cast<std::size_t>(y) * width;
      switch (bpp) {
        case 1:
          // The leftmost pixel is the highest bit. Example: x = 10 reads byte 1 at bit 5.
          for (int x = 0; x < width; ++x) image.indices[base + x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
          break;
        case 4:
          // The high nibble is the left pixel.
          for (int x = 0; x < width; ++x) image.indices[base + x] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
          break;
        case 8:
          // The colours are looked up from the indices afterwards.
          std::memcpy(&image.indices[base], src, static_cast<std::size_t>(width));
          break;
        case 16:
          for (int x = 0; x < width; ++x) {
            // 16-bit pixels are little-endian. Without bit-field masks, the top bit is ignored.
            const std::uint32_t p = src[2 * x] | src[2 * x + 1] << 8;
            image.rgb[base + x] = red.Extract(p) << 16 | green.Extract(p) << 8 | blue.Extract(p);
          }
          break;
        case 24:
          Rgb24Row(src, &image.rgb[base], width);
          break;
        case 32:
          for (int x = 0; x < width; ++x) {
            const std::uint8_t* q = src + 4 * x;
            // All four bytes go through the masks, so a bit-field file may place its channels in
            // any byte.
            const std::uint32_t p = q[0] | q[1] << 8 | q[2] << 16 | std::uint32_t{q[3]} << 24;
            image.rgb[base + x] = red.Extract(p) << 16 | green.Extract(p) << 8 | blue.Extract(p);
          }
          break;
      }
    }
    return true;
  }

  // RLE8 and RLE4. Rows run bottom-up; every run, copy and skip is checked
  // against the picture and the data left. Pixels the file skips keep index 0.
  bool DecodeRle(const sLayout& layout, sBmpImage& image) {
    const bool four = layout.compression == kCompressionRle4;
    const std::uint8_t* data = m_File.data() + layout.pixelOffset;
    const std::size_t size = layout.pixelBytes;
    std::size_t at = 0;
    std::int64_t x = 0;
    std::int64_t row = 0;  // counted from the bottom
    const std::int64_t width = image.width;
    const std::int64_t height = image.height;
    auto put = [&](std::uint8_t index) {
      // Rows are counted from the bottom, so row 0 is the image's last row.
      const std::size_t y = static_cast<std::size_t>(height - 1 - row);
      image.indices[y * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = index;
      ++x;
    };
    while (true) {
      if (at + 2 > size) return Fail("the RLE data ends without an end-of-bitmap mark");
      const std::uint8_t count = data[at];
      const std::uint8_t value = data[at + 1];
      at += 2;
      // An encoded run repeats its value `count` times. In RLE4 the high and low nibbles
      // alternate. Example: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      if (count > 0) {
        if (row >= height) return Fail("an RLE run lies above the picture");
        if (x + count > width) return Fail("an RLE run runs past the end of its row");
        for (int k = 0; k < count; ++k) {
          put(four ? static_cast<std::uint8_t>((k & 1) ? value & 0xF : value >> 4) : value);
        }
        continue;
      }
      switch (value) {
        // The row may now reach the height. That is harmless unless another run follows, which
        // then fails.
        case 0:  // end of row
          x = 0;
          ++row;
          break;
        case 1:  // end of bitmap
          return true;
        case 2: {  // move right and up
          // The offsets are unsigned, so a skip moves only right and up. It may end exactly at a
          // row's end, or at the top of the picture in column 0, where no pixel is written.
          if (at + 2 > size) return Fail("the RLE data ends inside a skip");
          x += data[at];
          row += data[at + 1];
          at += 2;
          if (x > width || row > height || (row == height && x > 0)) {
            return Fail("an RLE skip moves outside the picture");
          }
          break;
        }
        default: {  // a literal run of `value` pixels, padded to a 16-bit boundary
          // Example: an RLE4 literal of 5 pixels takes 3 bytes, padded to 4. An RLE8 literal of 3
          // pixels also takes 3 bytes, padded to 4.
          const std::size_t bytes = four ? (value + 1u) / 2 : value;
          const std::size_t padded = (bytes + 1) & ~std::size_t{1};
          // Only the pixel bytes must be present. The pad byte may be missing at the end of the
          // data, so the position is clamped to the size below.
          if (at + bytes > size) return Fail("the RLE data ends inside a literal run");
          if (row >= height) return Fail("an RLE literal run lies above the picture");
          if (x + value > width) return Fail("an RLE literal run runs past the end of its row");
          for (int k = 0; k < value; ++k) {
            const std::uint8_t byte = data[at + (four ? k / 2 : k)];
            put(four ? static_cast<std::uint8_t>((k & 1) ? byte & 0xF : byte >> 4) : byte);
          }
          // After clamping, a missing mark is caught by the check at the top of the loop.
          at = std::min(size, at + padded);
          break;
        }
      }
    }
  }

  // Blue, green, red bytes to 0x00RRGGBB. All but the last pixel are read as
  // four bytes, little-endian, whose top byte (the next pixel's blue) is
  // dropped; the last one byte by byte, as it may end the file.
  static void Rgb24Row(const std::uint8_t* __restrict src, std::uint32_t* __restrict out, int width) {
    int x = 0;
    // Pixel x reads bytes 3x to 3x + 3. The fourth byte is the next pixel's blue, so the read
    // stays inside the row. Example: bytes 10 20 30 40 read as 0x40302010 and keep 0x302010.
    for (; x + 1 < width; ++x) {
      std::uint32_t p;
      std::memcpy(&p, src + 3 * x, 4);
      // On big-endian machines the bytes are swapped so that they are still taken little-endian.
      if constexpr (std::endian::native == std::endian::big) p = __builtin_bswap32(p);
      out[x] = p & 0x00FFFFFFu;
    }
    if (x < width) {
      const std::uint8_t* p = src + 3 * x;
      out[x] = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
  }

  static void ResolveIndices(sBmpImage& image) {
    // The table covers every possible byte, so no index reads outside it. An index past the file's
    // palette gives black.
    std::uint32_t colours[256] = {};
    for (std::size_t i = 0; i < image.palette.size() && i < 256; ++i) {
      const sPaletteEntry& e = image.palette[i];
      colours[i] = std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
    }
    const std::uint8_t* __restrict in = image.indices.data();
    std::uint32_t* __restrict out = image.rgb.data();
    const std::size_t count = image.indices.size();
    for (std::size_t i = 0; i < count; ++i) out[i] = colours[in[i]];
  }

  std::span<const std::uint8_t> m_File;
  std::string* m_Error;
};

// ---------------------------------------------------------------------------
// Writing

void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Headers for an uncompressed file; returns the buffer sized for the pixels.
std::vector<std::uint8_t> MakeFile(int width, int height, int bpp, std::size_t colours, bool topDown,
                                   std::size_t& pitch) {
  pitch = static_cast<std::size_t>(((std::int64_t{width} * bpp + 31) / 32) * 4);
  const std::size_t offset = kFileHeaderSize + 40 + colours * 4;
  const std::size_t total = offset + pitch * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> out(total, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out, 2, static_cast<std::uint32_t>(total));
  PutU32(out, 10, static_cast<std::uint32_t>(offset));
  PutU32(out, 14, 40);
  PutU32(out, 18, static_cast<std::uint32_t>(width));
  // A negative height marks the file as top-down, as the reader expects.
  PutU32(out, 22, static_cast<std::uint32_t>(topDown ? -height : height));
  PutU16(out, 26, 1);
  PutU16(out, 28, static_cast<std::uint32_t>(bpp));
  PutU32(out, 30, kCompressionRgb);
  PutU32(out, 34, static_cast<std::uint32_t>(pitch * static_cast<std::size_t>(height)));
  PutU32(out, 38, 2835);  // 72 dots per inch
  PutU32(out, 42, 2835);
  PutU32(out, 46, static_cast<std::uint32_t>(colours));
  return out;
}

// Only the sides are bounded here, not their product. The pixel span must hold exactly width *
// height values.
bool WriterSizeOk(int width, int height, std::size_t pixels) {
  return width >= 1 && height >= 1 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide &&
         pixels == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The caller's row 0 is the top row. Example: with height 2 in a bottom-up file, row 0 is stored
// second.
std::size_t RowOffset(int row, int height, bool topDown, std::size_t pitch, std::size_t offset) {
  const int stored = topDown ? row : height - 1 - row;
  return offset + static_cast<std::size_t>(stored) * pitch;
}

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> file, sBmpImage& out, std::string* error) {
  return cBmpReader(file, error).Decode(out);
}

// Needs only the file header and the info header. On any failure it returns a default value and
// gives no reason.
sBmpHeaderPicture BmpHeaderPicture(std::span<const std::uint8_t> start) {
  sLayout layout;
  std::uint32_t headerSize = 0;
  std::uint32_t colourCount = 0;
  if (!cBmpReader(start, nullptr).ReadInfoHeader(layout, headerSize, colourCount)) return {};
  // Example: a top-down file with height -480 and width 640 reports 307200 pixels, since the
  // height is already positive here.
  return {layout.width * layout.height, layout.bitsPerPixel};
}

// The read is capped at kMaxBmpFileBytes. Every error names the file by its native path. Example:
// a missing file gives "cannot open <path> (no such file)", and a decode failure gives "<path>:
// <reason>".
bool LoadBmpFile(std::string_view programPath, sBmpImage& out, std::string* error) {
  auto fail = [&](const char* before, const std::string& after) {
    if (error != nullptr) *error = before + NativePath(programPath) + after;
    return false;
  };
  std::vector<std::uint8_t> bytes;
  switch (ReadFileBytes(programPath, static_cast<std::uintmax_t>(kMaxBmpFileBytes), bytes)) {
    case eReadFile::Read:
      break;
    case eReadFile::Missing:
      return fail("cannot open ", " (no such file)");
    case eReadFile::NotRegular:
      return fail("cannot open ", " (not a regular file)");
    case eReadFile::TooLarge:
      return fail("", " is too large");
    case eReadFile::Failed:
      return fail("cannot read ", "");
  }
  std::string reason;
  if (!DecodeBmp(bytes, out, &reason)) return fail("", ": " + reason);
  return true;
}

// The indices come top row first, width per row with no padding. An empty result means the size or
// the palette (1 to 256 entries) was refused.
std::vector<std::uint8_t> EncodeBmp8(int width, int height, std::span<const std::uint8_t> indices,
                                     std::span<const sPaletteEntry> palette, bool topDown) {
  if (!WriterSizeOk(width, height, indices.size()) || palette.empty() || palette.size() > 256) return {};
  std::size_t pitch = 0;
  std::vector<std::uint8_t> out = MakeFile(width, height, 8, palette.size(), topDown, pitch);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const std::size_t at = kFileHeaderSize + 40 + i * 4;
    out[at] = palette[i].blue;
    out[at + 1] = palette[i].green;
    out[at + 2] = palette[i].red;
  }
  // The pixel offset is read back from the header MakeFile wrote, so the two cannot disagree.
  const std::size_t offset = ReadU32(out, 10);
  for (int row = 0; row < height; ++row) {
    std::memcpy(&out[RowOffset(row, height, topDown, pitch, offset)],
                &indices[static_cast<std::size_t>(row) * width], static_cast<std::size_t>(width));
  }
  return out;
}

// Each 0x00RRGGBB value is written as blue, green, red bytes; its top byte is dropped.
std::vector<std::uint8_t> EncodeBmp24(int width, int height, std::span<const std::uint32_t> pixels, bool topDown) {
  if (!WriterSizeOk(width, height, pixels.size())) return {};
  std::size_t pitch = 0;
  std::vector<std::uint8_t> out = MakeFile(width, height, 24, 0, topDown, pitch);
  const std::size_t offset = ReadU32(out, 10);
  for (int row = 0; row < height; ++row) {
    std::uint8_t* dst = &out[RowOffset(row, height, topDown, pitch, offset)];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(row) * width + x];
      dst[3 * x] = static_cast<std::uint8_t>(p);
      dst[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
      dst[3 * x + 2] = static_cast<std::uint8_t>(p >> 16);
    }
  }
  return out;
}

// Each value is written as four little-endian bytes, so 0x00RRGGBB lands as blue, green, red and a
// zero byte. No masks are written, so the reader applies its default 8-8-8 layout.
std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::span<const std::uint32_t> pixels, bool topDown) {
  if (!WriterSizeOk(width, height, pixels.size())) return {};
  std::size_t pitch = 0;
  std::vector<std::uint8_t> out = MakeFile(width, height, 32, 0, topDown, pitch);
  const std::size_t offset = ReadU32(out, 10);
  for (int row = 0; row < height; ++row) {
    std::uint8_t* dst = &out[RowOffset(row, height, topDown, pitch, offset)];
    for (int x = 0; x < width; ++x) {
      PutU32(out, static_cast<std::size_t>(dst - out.data()) + 4 * static_cast<std::size_t>(x),
             pixels[static_cast<std::size_t>(row) * width + x]);
    }
  }
  return out;
}

}  // namespace plat
