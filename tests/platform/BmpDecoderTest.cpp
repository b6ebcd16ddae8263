/*
 * Tests for the bitmap decoder and encoders. Files are made either by the `plat` encoders or byte
 * by byte with `cBmpBuilder`, then passed to `DecodeBmp`; each test checks the size, depth,
 * orientation, palette indices and RGB values that come out. Further tests cover damaged files,
 * which must be refused with a reason in the error text and leave the image untouched. Others
 * cover the size a decode will need as judged from the headers alone, every truncated prefix of a
 * valid file, and loading through `ProgramPath`/`LoadBmpFile` after `WriteFileAtomically`. The
 * tests share no state; the file tests each use a temporary folder named with the process id and
 * remove it at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/BmpDecoder.h"
#include "platform/PathResolver.h"

namespace {

using plat::sBmpImage;
using plat::sPaletteEntry;
using Bytes = std::vector<std::uint8_t>;

// Builds bitmap files byte by byte, so that tests can write every header
// form and every kind of damage.
struct cBmpBuilder {
  // 12 selects the core header, which has 16-bit width and height and no compression or
  // colour-count fields; 40 adds bit-field masks after the header; 52 or more places the first
  // three masks inside the header.
  std::uint32_t headerSize = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bpp = 8;
  std::uint32_t compression = 0;
  std::uint32_t colourCount = 0;        // the header's field
  std::vector<sPaletteEntry> palette;   // entries written (4 bytes each, 3 for a core header)
  std::vector<std::uint32_t> masks;     // written after a 40-byte header, or inside a larger one
  Bytes pixels;                         // the pixel data as stored
  // Negative means the pixel data starts straight after the colour table; any other value is
  // written as the offset even if it points outside the file or into the headers.
  std::int64_t pixelOffsetOverride = -1;

  // Layout: a 14-byte file header, then the info header at offset 14, then masks (40-byte header
  // only), then the colour table, then the pixels. The offset field at 10 and the size field at 2
  // are written last, once those sizes are known.
  Bytes Build() const {
    // Room for every field even when a damaged header claims to be shorter.
    Bytes out(14 + std::max<std::uint32_t>(headerSize, 40), 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
      out[at] = static_cast<std::uint8_t>(v);
      out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) out[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(14, headerSize);
    // Core header: 16-bit width and height, planes and depth at 18–24; negative sizes are simply
    // truncated to their low 16 bits.
    if (headerSize == 12) {
      put16(18, static_cast<std::uint32_t>(width));
      put16(20, static_cast<std::uint32_t>(height));
      put16(22, 1);
      put16(24, bpp);
    } else {
      put32(18, static_cast<std::uint32_t>(width));
      put32(22, static_cast<std::uint32_t>(height));
      put16(26, 1);
      put16(28, bpp);
      put32(30, compression);
      // The image-size field is always the stored pixel byte count, so it matches the data even
      // when other fields are damaged.
      put32(34, static_cast<std::uint32_t>(pixels.size()));
      put32(46, colourCount);
      if (headerSize >= 52) {
        // Masks go at 54, 58 and 62, inside the header; with a 108-byte header this is the V4
        // layout the 16-bit case uses.
        for (std::size_t c = 0; c < masks.size() && c < 3; ++c) put32(54 + 4 * c, masks[c]);
      }
    }
    // Shrinks back to exactly `14 + headerSize`, dropping any field that lies past a short header.
    out.resize(14 + headerSize);
    // With a 40-byte header, the masks follow it as separate little-endian words, as bit-field
    // compression expects.
    if (headerSize == 40) {
      for (std::uint32_t m : masks) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(m >> (8 * k)));
      }
    }
    for (const sPaletteEntry& e : palette) {
      out.push_back(e.blue);
      out.push_back(e.green);
      out.push_back(e.red);
      // Entries are blue, green, red plus a zero byte, except the core form, which stores three
      // bytes per entry.
      if (headerSize != 12) out.push_back(0);
    }
    const std::size_t offset = pixelOffsetOverride >= 0 ? static_cast<std::size_t>(pixelOffsetOverride) : out.size();
    put32(10, static_cast<std::uint32_t>(offset));
    out.insert(out.end(), pixels.begin(), pixels.end());
    // The file-size field counts every byte built, including pixels, even when the offset has been
    // overridden.
    put32(2, static_cast<std::uint32_t>(out.size()));
    return out;
  }
};

std::vector<sPaletteEntry> GreyPalette(int count) {
  std::vector<sPaletteEntry> p;
  for (int i = 0; i < count; ++i) {
    // Spreads red over 0..255. For `count` 16, entry 3 is red 51, green 204, blue 3. The `max`
    // keeps a count of 1 from dividing by zero; for 256 entries, red equals the index.
    const auto v = static_cast<std::uint8_t>(i * 255 / std::max(1, count - 1));
    p.push_back({v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i), 0});
  }
  return p;
}

// Packs as 0xRRGGBB with a zero top byte, the form `RgbAt` is compared against.
std::uint32_t Rgb(const sPaletteEntry& e) { return std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue; }

// ---------------------------------------------------------------------------
// Depths

TEST(BmpDecoderTest, WriterRoundTripsEightTwentyFourAndThirtyTwoBits) {
  // At 5 pixels, an 8-bit row is 5 bytes padded to 8 and a 24-bit row is 15 padded to 16; a 32-bit
  // row is 20 bytes and needs no padding.
  const int w = 5, h = 3;  // odd width: rows need padding at 8 and 24 bits
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> indices;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The top byte is kept at zero so the RGB check also covers 32-bit files. The largest
      // values, 160 red and 140 green, still fit in one byte.
      pixels.push_back(0x00000000u | static_cast<std::uint32_t>(x * 40) << 16 | static_cast<std::uint32_t>(y * 70) << 8 | 7);
      // Indices run 0..14, all within the 16-entry palette, and each pixel's index differs, so a
      // swapped row or column would show.
      indices.push_back(static_cast<std::uint8_t>(y * w + x));
    }
  const std::vector<sPaletteEntry> palette = GreyPalette(16);
  // Each depth is checked with both row orders: bottom-up (positive height) and top-down (negative
  // height).
  for (bool topDown : {false, true}) {
    struct Case {
      int bpp;
      Bytes file;
    };
    const Case cases[] = {{8, plat::EncodeBmp8(w, h, indices, palette, topDown)},
                          {24, plat::EncodeBmp24(w, h, pixels, topDown)},
                          {32, plat::EncodeBmp32(w, h, pixels, topDown)}};
    for (const Case& c : cases) {
      sBmpImage image;
      std::string error;
      ASSERT_TRUE(plat::DecodeBmp(c.file, image, &error)) << c.bpp << ": " << error;
      EXPECT_EQ(image.width, w);
      EXPECT_EQ(image.height, h);
      EXPECT_EQ(image.bitsPerPixel, c.bpp);
      EXPECT_EQ(image.topDown, topDown);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * w + x);
          if (c.bpp == 8) {
            EXPECT_EQ(image.IndexAt(x, y), indices[i]);
            EXPECT_EQ(image.RgbAt(x, y), Rgb(palette[indices[i]]));
          } else {
            EXPECT_EQ(image.RgbAt(x, y), pixels[i]) << c.bpp << " at " << x << "," << y;
          }
        }
      }
      if (c.bpp == 8) {
        ASSERT_EQ(image.palette.size(), 16u);  // the colour table is kept as the file has it
        EXPECT_EQ(image.palette[3].red, palette[3].red);
        EXPECT_EQ(image.palette[3].green, palette[3].green);
        EXPECT_EQ(image.palette[3].blue, palette[3].blue);
      } else {
        EXPECT_TRUE(image.indices.empty());
      }
    }
  }
}

TEST(BmpDecoderTest, OneAndFourBitRowsUnpackHighBitsFirst) {
  cBmpBuilder one;
  one.width = 10;
  one.height = 2;
  one.bpp = 1;
  one.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // Bottom row first; each row is 4 bytes.
  one.pixels = {0b10100000, 0b01000000, 0, 0,   // row 1 (bottom): x0, x2, x9
                0b00000001, 0b10000000, 0, 0};  // row 0 (top): x7, x8
  // `image` and `error` are reused by the 4-bit case below; that decode replaces the earlier
  // result.
  sBmpImage image;
  std::string error;
  // Image rows are indexed top first, so the first stored row becomes y = 1 in the checks below.
  ASSERT_TRUE(plat::DecodeBmp(one.Build(), image, &error)) << error;
  const std::vector<int> bottom = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<int> top = {0, 0, 0, 0, 0, 0, 0, 1, 1, 0};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(image.IndexAt(x, 1), bottom[x]) << x;
    EXPECT_EQ(image.IndexAt(x, 0), top[x]) << x;
  }
  // (0, 1) has index 1, and palette entry 1 is white.
  EXPECT_EQ(image.RgbAt(0, 1), 0xFFFFFFu);

  cBmpBuilder four;
  four.width = 3;
  four.height = 1;
  four.bpp = 4;
  four.palette = GreyPalette(16);
  // Three 4-bit pixels fill two bytes, padded to a 4-byte row. 0xA5 gives A then 5, and 0xF0 gives
  // F; its low nibble lies past the width.
  four.pixels = {0xA5, 0xF0, 0, 0};
  ASSERT_TRUE(plat::DecodeBmp(four.Build(), image, &error)) << error;
  EXPECT_EQ(image.IndexAt(0, 0), 0xA);
  EXPECT_EQ(image.IndexAt(1, 0), 0x5);
  EXPECT_EQ(image.IndexAt(2, 0), 0xF);
}

TEST(BmpDecoderTest, SixteenBitsDefaultAndBitFields) {
  struct Case {
    const char* name;
    std::uint32_t headerSize;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
    std::uint16_t pixel;
    std::uint32_t expected;
  };
  // With no compression, 16 bits means 5-5-5. 0x7C00 sets all five red bits, 31 of 31, so red is
  // 255. In the half-red case the red field is 16, and 16 × 255 / 31 ≈ 131.6 is expected as 0x84 =
  // 132.
  const Case cases[] = {
      {"555 default", 40, 0, {}, 0x7C00, 0xFF0000},
      {"555 default green", 40, 0, {}, 0x03E0, 0x00FF00},
      {"565 bit fields after the header", 40, 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0x00FF00},
      {"565 half red", 40, 3, {0xF800, 0x07E0, 0x001F}, 0x8000, 0x840000},  // 16/31 of 255
      {"565 in a V4 header", 108, 3, {0xF800, 0x07E0, 0x001F}, 0x001F, 0x0000FF},
  };
  for (const Case& c : cases) {
    cBmpBuilder b;
    b.headerSize = c.headerSize;
    b.bpp = 16;
    b.compression = c.compression;
    b.masks = c.masks;
    // The 16-bit pixel is stored low byte first, followed by two bytes of row padding.
    b.pixels = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8), 0, 0};
    sBmpImage image;
    std::string error;
    ASSERT_TRUE(plat::DecodeBmp(b.Build(), image, &error)) << c.name << ": " << error;
    EXPECT_EQ(image.RgbAt(0, 0), c.expected) << c.name;
  }
}

TEST(BmpDecoderTest, CoreHeaderWithThreeByteColourTable) {
  cBmpBuilder b;
  b.headerSize = 12;
  b.width = 2;
  b.height = 1;
  b.bpp = 8;
  // The core header has no colour-count field, so these two three-byte entries are all that lie
  // between the header and the pixel offset; the test expects exactly two.
  b.palette = {{1, 2, 3, 0}, {10, 20, 30, 0}};
  b.pixels = {1, 0, 0, 0};
  sBmpImage image;
  std::string error;
  ASSERT_TRUE(plat::DecodeBmp(b.Build(), image, &error)) << error;
  EXPECT_EQ(image.palette.size(), 2u);
  // Pixel 0 has index 1 → red 10, green 20, blue 30 → 0x0A141E.
  EXPECT_EQ(image.RgbAt(0, 0), 0x0A141Eu);
  EXPECT_EQ(image.RgbAt(1, 0), 0x010203u);
}

// ---------------------------------------------------------------------------
// RLE

TEST(BmpDecoderTest, Rle8RunsLiteralsSkipsAndLineEnds) {
  cBmpBuilder b;
  b.width = 6;
  b.height = 3;
  b.compression = 1;
  b.palette = GreyPalette(256);
  // Height 3 in bottom-up order: the first pixels go to image row 2, and after the end-of-row mark
  // the cursor is at the start of row 1.
  b.pixels = {
      3, 7,              // bottom row: 7 7 7
      0, 3, 1, 2, 3, 0,  // literal 1 2 3, padded to an even count
      0, 0,              // end of row
      0, 2, 2, 1,        // skip 2 right, 1 up: to the top row, x = 2
      2, 9,              // 9 9
      0, 1,              // end of bitmap
  };
  sBmpImage image;
  std::string error;
  ASSERT_TRUE(plat::DecodeBmp(b.Build(), image, &error)) << error;
  // Pixels never written by a run or literal are expected to decode as index 0.
  const std::vector<std::vector<int>> expected = {
      {0, 0, 9, 9, 0, 0},  // top
      {0, 0, 0, 0, 0, 0},  // middle: skipped
      {7, 7, 7, 1, 2, 3},  // bottom
  };
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.IndexAt(x, y), expected[y][x]) << x << "," << y;
  EXPECT_EQ(image.RgbAt(2, 0), Rgb(b.palette[9]));
}

TEST(BmpDecoderTest, Rle4AlternatesNibbles) {
  cBmpBuilder b;
  b.width = 7;
  b.height = 1;
  b.bpp = 4;
  b.compression = 2;
  b.palette = GreyPalette(16);
  // A run repeats its two nibbles in turn, and a literal of four takes both nibbles of each byte.
  // The end-of-bitmap mark follows directly, since the single row is full.
  b.pixels = {
      3, 0x12,             // 1 2 1
      0, 4, 0x34, 0x56,    // literal 3 4 5 6
      0, 1,
  };
  sBmpImage image;
  std::string error;
  ASSERT_TRUE(plat::DecodeBmp(b.Build(), image, &error)) << error;
  const int expected[7] = {1, 2, 1, 3, 4, 5, 6};
  for (int x = 0; x < 7; ++x) EXPECT_EQ(image.IndexAt(x, 0), expected[x]) << x;
}

// ---------------------------------------------------------------------------
// Malformed files

cBmpBuilder ValidEightBit() {
  // 4 × 2 at 8 bits: 4-byte rows need no padding, so 8 pixel bytes. The colour count of 4 matches
  // the 4 entries written, so each damaged case below changes one thing from a file that decodes.
  cBmpBuilder b;
  b.width = 4;
  b.height = 2;
  b.palette = GreyPalette(4);
  b.colourCount = 4;
  b.pixels = Bytes(8, 1);
  return b;
}

// The RLE8 counterpart of `ValidEightBit`: the same size and palette, with run-length pixel data
// ending in an end-of-bitmap mark.
cBmpBuilder ValidRle8() {
  cBmpBuilder b;
  b.width = 4;
  b.height = 2;
  b.compression = 1;
  b.palette = GreyPalette(4);
  b.colourCount = 4;
  b.pixels = {4, 1, 0, 0, 0, 2, 1, 2, 3, 4, 0, 1};
  return b;
}

TEST(BmpDecoderTest, MalformedFilesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    Bytes file;
    const char* reasonPart;
  };
  // Takes the builder by value, applies one change, and builds, so each case differs from a valid
  // base in a single field.
  auto with = [](cBmpBuilder b, auto change) {
    change(b);
    return b.Build();
  };
  // Each reason is matched as a substring of the error text, so the wording around it can change
  // without breaking the test.
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"not BM", [] {
         Bytes f = ValidEightBit().Build();
         f[0] = 'X';
         return f;
       }(), "signature"},
      {"truncated pixels", [] {
         Bytes f = ValidEightBit().Build();
         f.resize(f.size() - 5);
         return f;
       }(), "truncated"},
      {"huge width", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = 100000; }), "too large"},
      {"huge height", with(ValidEightBit(), [](cBmpBuilder& b) { b.height = -20000; }), "too large"},
      {"too many pixels", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = 16384; b.height = 16384; }), "too large"},
      {"zero width", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = 0; }), "width"},
      {"negative width", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = -4; }), "width"},
      {"zero height", with(ValidEightBit(), [](cBmpBuilder& b) { b.height = 0; }), "height"},
      {"depth 2", with(ValidEightBit(), [](cBmpBuilder& b) { b.bpp = 2; }), "depth"},
      {"header size 20", with(ValidEightBit(), [](cBmpBuilder& b) { b.headerSize = 20; }), "header size"},
      {"colour count too large", with(ValidEightBit(), [](cBmpBuilder& b) { b.colourCount = 1000; }), "colour count"},
      {"colour table cut off", [] {
         cBmpBuilder b = ValidEightBit();
         // 256 four-byte entries need 1024 bytes, more than all the bytes that follow the header.
         b.colourCount = 256;  // claims 256 entries, has 4 and 8 pixel bytes
         return b.Build();
       }(), "colour table"},
      {"offset beyond the end", with(ValidEightBit(), [](cBmpBuilder& b) { b.pixelOffsetOverride = 5000; }), "beyond"},
      {"offset into the headers", with(ValidEightBit(), [](cBmpBuilder& b) { b.pixelOffsetOverride = 20; }), "headers"},
      {"unknown compression", with(ValidEightBit(), [](cBmpBuilder& b) { b.compression = 4; }), "compression"},
      {"RLE8 at 4 bits", with(ValidRle8(), [](cBmpBuilder& b) { b.bpp = 4; b.colourCount = 0; }), "RLE8"},
      {"RLE top-down", with(ValidRle8(), [](cBmpBuilder& b) { b.height = -2; }), "top-down"},
      {"RLE run past the row", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels[0] = 5; }), "past the end"},
      {"RLE literal past the row", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}; }), "past the end"},
      {"RLE literal past the data", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {0, 4, 1, 2}; }), "literal"},
      {"RLE skip outside", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {0, 2, 9, 0, 0, 1}; }), "skip"},
      {"RLE skip above", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {0, 2, 1, 5, 0, 1}; }), "skip"},
      {"RLE rows above the picture", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {0, 0, 0, 0, 1, 1, 0, 1}; }), "above"},
      {"RLE without end mark", with(ValidRle8(), [](cBmpBuilder& b) { b.pixels = {4, 1, 0, 0}; }), "end-of-bitmap"},
      {"bit-field mask too wide", with(cBmpBuilder{}, [](cBmpBuilder& b) {
         b.bpp = 16;
         b.compression = 3;
         // 0x1F0000 has bits above the 16 a pixel holds. The default builder's 40-byte header puts
         // the masks after the header.
         b.masks = {0x1F0000, 0x7E0, 0x1F};
         b.pixels = Bytes(4, 0);
       }), "mask"},
  };
  for (const Case& c : cases) {
    sBmpImage image;
    // A sentinel width, so the checks below can show that a refused decode leaves the output image
    // as it was.
    image.width = 77;  // untouched on failure
    std::string error;
    EXPECT_FALSE(plat::DecodeBmp(c.file, image, &error)) << c.name;
    EXPECT_NE(error.find(c.reasonPart), std::string::npos) << c.name << ": \"" << error << "\"";
    EXPECT_EQ(image.width, 77) << c.name;
  }
}

// The headers alone tell the pixels and depth a decode makes: the same from
// the file's first bytes as from the whole file, nothing for a file refused
// before any pixels are made, and the picture's pixels for one whose colour
// table or pixel data is found wanting only later.
TEST(BmpDecoderTest, TheHeadersTellThePictureADecodeMakesPixelsFor) {
  struct Case {
    const char* name;
    Bytes file;
    std::int64_t pixels;
    int bitsPerPixel;
  };
  // Same helper as in the malformed-files test: a valid base with one field changed.
  auto with = [](cBmpBuilder b, auto change) {
    change(b);
    return b.Build();
  };
  cBmpBuilder core;
  core.headerSize = 12;
  core.width = 2;
  core.bpp = 24;
  // Core header, 2 × 1 at 24 bits: 6 bytes padded to an 8-byte row.
  core.pixels = Bytes(8, 0);
  const Case cases[] = {
      {"8 bits", ValidEightBit().Build(), 8, 8},
      {"RLE8", ValidRle8().Build(), 8, 8},
      {"RLE8 of 2048 x 2048 in a few bytes", with(ValidRle8(), [](cBmpBuilder& b) {
         // The headers claim 4,194,304 pixels while the data is only an end-of-bitmap mark, so the
         // count must come from the headers and not from the data.
         b.width = b.height = 2048;
         b.pixels = {0, 1};
       }), 2048 * 2048, 8},
      {"24 bits", plat::EncodeBmp24(3, 3, std::vector<std::uint32_t>(9, 0x123456)), 9, 24},
      {"32 bits, top-down", plat::EncodeBmp32(2, 5, std::vector<std::uint32_t>(10, 0), true), 10, 32},
      {"core header", core.Build(), 2, 24},
      {"truncated pixels", [] {
         Bytes f = ValidEightBit().Build();
         f.resize(f.size() - 5);
         return f;
       }(), 8, 8},
      {"colour table cut off", with(ValidEightBit(), [](cBmpBuilder& b) { b.colourCount = 256; }), 8, 8},
      {"empty", {}, 0, 0},
      {"not BM", [] {
         Bytes f = ValidEightBit().Build();
         f[0] = 'X';
         return f;
       }(), 0, 0},
      {"header size 20", with(ValidEightBit(), [](cBmpBuilder& b) { b.headerSize = 20; }), 0, 0},
      {"depth 2", with(ValidEightBit(), [](cBmpBuilder& b) { b.bpp = 2; }), 0, 0},
      {"zero width", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = 0; }), 0, 0},
      {"too many pixels", with(ValidEightBit(), [](cBmpBuilder& b) { b.width = 16384; b.height = 16384; }), 0, 0},
      {"unknown compression", with(ValidEightBit(), [](cBmpBuilder& b) { b.compression = 4; }), 0, 0},
      {"RLE top-down", with(ValidRle8(), [](cBmpBuilder& b) { b.height = -2; }), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The `min` keeps files shorter than the header block, such as the empty one, whole rather
    // than reading past their end.
    const std::size_t headers = std::min(c.file.size(), plat::kBmpInfoHeadersBytes);
    const Bytes start(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(headers));
    // Both the whole file and its header-only prefix must give the same answer.
    for (const Bytes& bytes : {c.file, start}) {
      const plat::sBmpHeaderPicture picture = plat::BmpHeaderPicture(bytes);
      EXPECT_EQ(picture.pixels, c.pixels);
      EXPECT_EQ(picture.bitsPerPixel, c.bitsPerPixel);
    }
  }
}

// Every shorter prefix of a valid file is refused (or, for the last row's
// padding alone, decoded) without reading outside the buffer; run under
// AddressSanitizer this catches any read past the end.
TEST(BmpDecoderTest, TruncationSweepNeverReadsPastTheEnd) {
  // 24-bit rows are read four bytes at a time but for their last pixel:
  // widths 1 and 2 end the file right after that pixel's three bytes.
  const Bytes files[] = {ValidEightBit().Build(), ValidRle8().Build(),
                         plat::EncodeBmp24(3, 3, std::vector<std::uint32_t>(9, 0x123456)),
                         plat::EncodeBmp24(1, 2, std::vector<std::uint32_t>(2, 0x123456)),
                         plat::EncodeBmp24(2, 2, std::vector<std::uint32_t>(4, 0x123456))};
  for (const Bytes& file : files) {
    // `size` stops one short of the full length, so every prefix tested is missing at least one
    // byte.
    for (std::size_t size = 0; size < file.size(); ++size) {
      // A copy of exactly `size` bytes, so a read past it is a heap overflow.
      const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      sBmpImage image;
      std::string error;
      if (!plat::DecodeBmp(prefix, image, &error)) {
        EXPECT_FALSE(error.empty()) << "prefix " << size;
      } else {
        // Only the unpadded end of the last row may be missing.
        EXPECT_GE(size, file.size() - 3) << "prefix " << size << " of " << file.size() << " decoded";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Files

TEST(BmpDecoderTest, LoadsThroughTheProgramPathAndWritesAtomically) {
  // The process id keeps parallel runs from sharing a folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrova_bmp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "bmp" / "plt");
  const std::string native = (folder / "bmp" / "plt" / "Palette.bmp").string();
  const Bytes file = plat::EncodeBmp8(2, 1, std::vector<std::uint8_t>{1, 0}, GreyPalette(256));
  std::string error;
  ASSERT_TRUE(plat::WriteFileAtomically(native, file, &error)) << error;
  // After the write, the folder must hold exactly the target file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "bmp" / "plt"),
                          std::filesystem::directory_iterator{}),
            1);  // no temporary file left

  sBmpImage image;
  // Program form, with the letter case of the data authored elsewhere.
  const std::string programPath = plat::ProgramPath((folder / "BMP" / "plt" / "palette.BMP").string());
  ASSERT_TRUE(plat::LoadBmpFile(programPath, image, &error)) << error;
  EXPECT_EQ(image.palette.size(), 256u);
  EXPECT_EQ(image.IndexAt(0, 0), 1);

  EXPECT_FALSE(plat::LoadBmpFile(plat::ProgramPath((folder / "missing.bmp").string()), image, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  // The parent folders do not exist, so the write must fail.
  EXPECT_FALSE(plat::WriteFileAtomically((folder / "no" / "such" / "x.bmp").string(), file, &error));
  std::filesystem::remove_all(folder);
}

// A file read from disk decodes to what its bytes decode to in memory, to the
// last pixel of its last row, whatever the heap held where they are read to.
TEST(BmpDecoderTest, AFileLoadsAsItsBytesDecode) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kestrova_bmpload_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::vector<std::uint32_t> pixels(7 * 5);
  std::vector<std::uint8_t> indices(7 * 5);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Values differ per pixel and indices per position, so any misplaced row or byte shows in the
    // comparison.
    pixels[i] = 0x00102030u * static_cast<std::uint32_t>(i + 1) + 0x00050709u;
    indices[i] = static_cast<std::uint8_t>(255 - i * 3);
  }
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"8 bits", plat::EncodeBmp8(7, 5, indices, GreyPalette(256))},
      {"24 bits", plat::EncodeBmp24(7, 5, pixels)},
      {"32 bits, top down", plat::EncodeBmp32(7, 5, pixels, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path native = folder / "picture.bmp";
    std::string error;
    ASSERT_TRUE(plat::WriteFileAtomically(native.string(), c.file, &error)) << error;
    sBmpImage expected;
    ASSERT_TRUE(plat::DecodeBmp(c.file, expected, &error)) << error;
    {
      // Memory of the file's size, written and freed, for the load to reuse.
      std::unique_ptr<std::uint8_t[]> earlier(new std::uint8_t[c.file.size()]);
      // The block is freed at the end of this scope. Any bytes a later load left unwritten in
      // reused memory would then read as 0xA5 rather than zero, and the comparison would catch
      // them.
      std::memset(earlier.get(), 0xA5, c.file.size());
      // The empty asm statement takes the pointer and clobbers memory, so the fill counts as used
      // before the block is freed.
      asm volatile("" : : "r"(earlier.get()) : "memory");  // the writes are kept
    }
    sBmpImage loaded;
    ASSERT_TRUE(plat::LoadBmpFile(plat::ProgramPath(native.string()), loaded, &error)) << error;
    EXPECT_EQ(loaded.width, expected.width);
    EXPECT_EQ(loaded.height, expected.height);
    // The four-iterator form of `std::equal` also compares lengths, so a shorter or longer decode
    // fails the check.
    EXPECT_TRUE(std::equal(loaded.rgb.begin(), loaded.rgb.end(), expected.rgb.begin(), expected.rgb.end()));
    EXPECT_TRUE(std::equal(loaded.indices.begin(), loaded.indices.end(), expected.indices.begin(),
                           expected.indices.end()));
  }
  std::filesystem::remove_all(folder);
}

TEST(BmpDecoderTest, WritersRefuseBadArguments) {
  // Only 3 pixels for a 2 × 2 image. Each call here is refused by returning an empty byte vector.
  EXPECT_TRUE(plat::EncodeBmp24(2, 2, std::vector<std::uint32_t>(3, 0)).empty());
  EXPECT_TRUE(plat::EncodeBmp8(1, 1, std::vector<std::uint8_t>(1, 0), {}).empty());
  // 257 entries is one more than an 8-bit index can address.
  EXPECT_TRUE(plat::EncodeBmp8(1, 1, std::vector<std::uint8_t>(1, 0), GreyPalette(257)).empty());
  EXPECT_TRUE(plat::EncodeBmp32(0, 0, {}).empty());
}

}  // namespace
