// A fill owed by a surface: written by whatever reaches the pixels first,
// replaced whole by a later fill while nothing has, and carried by a move.

#include "platform/PixelSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SoftwareDevice.h"

namespace {

using plat::cPixelSurface;
using plat::ePixelDepth;

TEST(PixelSurfaceTest, AnOwedFillIsWrittenByWhateverReachesThePixelsFirst) {
  struct sReach {
    std::string name;
    std::function<std::uint32_t(cPixelSurface&)> firstPixel;
  };
  const std::vector<sReach> reaches = {
      {"GetPixel", [](cPixelSurface& s) { return s.GetPixel(0, 0); }},
      {"const Pixels32", [](cPixelSurface& s) { return static_cast<const cPixelSurface&>(s).Pixels32()[0]; }},
      {"Pixels32", [](cPixelSurface& s) { return s.Pixels32()[0]; }},
      {"const Lock", [](cPixelSurface& s) { return static_cast<const cPixelSurface&>(s).Lock().Row32(0)[0]; }},
      {"Lock", [](cPixelSurface& s) { return s.Lock().Row32(0)[0]; }},
      {"Clone", [](cPixelSurface& s) { return s.Clone().GetPixel(0, 0); }},
      {"SetPixel elsewhere", [](cPixelSurface& s) {
         s.SetPixel(1, 1, 7);
         return s.Pixels32()[0];
       }},
  };
  for (const sReach& reach : reaches) {
    SCOPED_TRACE(reach.name);
    cPixelSurface surface;
    ASSERT_TRUE(surface.CreateUnset(3, 2, ePixelDepth::Argb32));
    surface.OweFill(0x11223344u);
    EXPECT_TRUE(surface.ReplaceOwedFill(0xAABBCCDDu));
    EXPECT_EQ(reach.firstPixel(surface), 0xAABBCCDDu);
    EXPECT_FALSE(surface.OwesFill());
    EXPECT_FALSE(surface.ReplaceOwedFill(0x01010101u));  // too late: the pixels were reached
    EXPECT_EQ(surface.GetPixel(2, 1), 0xAABBCCDDu);
  }
}

TEST(PixelSurfaceTest, AnOwedFillMovesWithThePixelsAndGoesWithANewSize) {
  cPixelSurface indexed;
  ASSERT_TRUE(indexed.CreateUnset(4, 1, ePixelDepth::Indexed8));
  indexed.OweFill(0x1234u);
  cPixelSurface moved(std::move(indexed));
  EXPECT_FALSE(indexed.OwesFill());
  ASSERT_TRUE(moved.OwesFill());
  plat::FillRect(moved, 1, 0, 2, 1, 9);  // a partial fill lays the owed one first
  const std::vector<std::uint32_t> row = {moved.GetPixel(0, 0), moved.GetPixel(1, 0), moved.GetPixel(2, 0),
                                          moved.GetPixel(3, 0)};
  EXPECT_EQ(row, (std::vector<std::uint32_t>{0x34, 9, 9, 0x34}));  // the low byte at 8 bits

  cPixelSurface remade;
  ASSERT_TRUE(remade.Create(2, 2, ePixelDepth::Argb32));
  remade.OweFill(5);
  ASSERT_TRUE(remade.Create(2, 2, ePixelDepth::Argb32));
  EXPECT_FALSE(remade.OwesFill());
  EXPECT_EQ(remade.GetPixel(1, 1), 0u);
  remade.Release();
  remade.OweFill(5);  // an empty surface owes nothing
  EXPECT_FALSE(remade.OwesFill());
}

}  // namespace
