// Decoded pictures kept from one scene start to the next: a file is decoded
// again exactly when its bytes changed, one that cannot be read is never
// kept, and the bound drops the least recently used first.

#include "graphics/PictureCache.h"

#include <filesystem>

#include "DrawLayerFixture.h"

namespace gfxtest {
namespace {

class PictureCacheTest : public cDrawLayerFixture {
 protected:
  // Writes the 4 x 4 pictures A, B and C; the bytes one entry of them holds.
  std::size_t WriteThreePictures() {
    for (const char* name : {"A", "B", "C"}) WriteBmp24(std::string("bmp/") + name + ".bmp", 4, 4, DistinctPixels(4, 4));
    cPictureCache measure;
    measure.Load("bmp\\A.bmp");
    return measure.HeldBytes();
  }
};

TEST_F(PictureCacheTest, AFileIsDecodedAgainExactlyWhenItsBytesChanged) {
  cPictureCache cache;
  WriteBmp24("bmp/Sheet.bmp", 2, 1, {0x112233, 0x445566});
  const auto first = cache.Load("bmp\\Sheet.bmp");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Load("bmp\\Sheet.bmp"), first);
  // The same size, written again at once: only the bytes tell it apart.
  WriteBmp24("bmp/Sheet.bmp", 2, 1, {0x112233, 0x778899});
  const auto changed = cache.Load("bmp\\Sheet.bmp");
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed, first);
  EXPECT_EQ(changed->RgbAt(1, 0), 0x778899u);
  EXPECT_EQ(first->RgbAt(1, 0), 0x445566u);  // a picture handed out never changes
  EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(PictureCacheTest, AFileThatCannotBeReadOrDecodedIsNotKept) {
  cPictureCache cache;
  WriteBmp24("bmp/Sheet.bmp", 1, 1, {0x010203});
  ASSERT_NE(cache.Load("bmp\\Sheet.bmp"), nullptr);
  const std::size_t held = cache.HeldBytes();
  EXPECT_GT(held, 0u);

  std::filesystem::remove(m_Dir / "bmp" / "Sheet.bmp");
  EXPECT_EQ(cache.Load("bmp\\Sheet.bmp"), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.HeldBytes(), 0u);

  WriteFile("bmp/Sheet.bmp", {'B', 'M', 1, 2, 3});
  EXPECT_EQ(cache.Load("bmp\\Sheet.bmp"), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(PictureCacheTest, TheLeastRecentlyUsedGoesFirstPastTheBound) {
  const std::size_t oneEntry = WriteThreePictures();
  cPictureCache cache(2 * oneEntry);
  const auto a = cache.Load("bmp\\A.bmp");
  const auto b = cache.Load("bmp\\B.bmp");
  EXPECT_EQ(cache.Load("bmp\\A.bmp"), a);  // A is now used after B
  const auto c = cache.Load("bmp\\C.bmp");
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.HeldBytes(), 2 * oneEntry);
  EXPECT_EQ(cache.Load("bmp\\A.bmp"), a);
  EXPECT_EQ(cache.Load("bmp\\C.bmp"), c);
  EXPECT_NE(cache.Load("bmp\\B.bmp"), b);  // B was dropped and is decoded anew

  cPictureCache tiny(1);
  EXPECT_NE(tiny.Load("bmp\\A.bmp"), nullptr);  // too large to keep, but loaded
  EXPECT_EQ(tiny.Count(), 0u);
}

// Pictures wanted together within a room: each entry takes its bytes from
// it, and one that no longer fits is neither kept nor handed out, and drops
// none of those before it; a file that cannot be read takes nothing.
TEST_F(PictureCacheTest, PicturesWantedTogetherAreKeptWhileTheyFitAndDropNoneForTheRest) {
  const std::size_t oneEntry = WriteThreePictures();
  cPictureCache cache(2 * oneEntry);
  std::size_t room = 2 * oneEntry;
  const auto a = cache.LoadWithin("bmp\\A.bmp", room);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(room, oneEntry);
  EXPECT_EQ(cache.LoadWithin("bmp\\Missing.bmp", room), nullptr);
  EXPECT_EQ(room, oneEntry);
  const auto b = cache.LoadWithin("bmp\\B.bmp", room);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(room, 0u);
  EXPECT_EQ(cache.LoadWithin("bmp\\C.bmp", room), nullptr);
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_EQ(cache.Load("bmp\\A.bmp"), a);
  EXPECT_EQ(cache.Load("bmp\\B.bmp"), b);

  // A picture kept already but larger than the room left is not handed out.
  std::size_t small = oneEntry - 1;
  EXPECT_EQ(cache.LoadWithin("bmp\\A.bmp", small), nullptr);
  EXPECT_EQ(small, 0u);
  EXPECT_EQ(cache.Load("bmp\\A.bmp"), a);
}

}  // namespace
}  // namespace gfxtest
