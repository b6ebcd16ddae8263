// File stamps: what tells one state of a file from another without reading
// it, and when equal stamps may be trusted.

#include "platform/FileStamp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("kestrova_stamp_" + std::to_string(::getpid()));
    fs::create_directories(m_Root);
    m_PreviousCwd = fs::current_path();
    fs::current_path(m_Root);
  }
  void TearDown() override {
    fs::current_path(m_PreviousCwd);
    std::error_code ignored;
    fs::remove_all(m_Root, ignored);
  }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

  fs::path m_Root;
  fs::path m_PreviousCwd;
};

TEST_F(FileStampTest, AFileJustChangedIsNeverSettledAndEveryKindOfChangeShows) {
  Write("a.bmp", "12345");
  plat::sFileStamp first;
  ASSERT_TRUE(plat::StampFile("A.BMP", first));  // found whatever its letter case
  EXPECT_EQ(first.size, 5u);
  EXPECT_FALSE(first.settled);

  // Its times set far back by a program: the status change is still now.
  const timespec old[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "a.bmp", old, 0), 0);
  plat::sFileStamp backdated;
  ASSERT_TRUE(plat::StampFile("a.bmp", backdated));
  EXPECT_FALSE(backdated.settled);
  EXPECT_FALSE(backdated.SameFileState(first));

  // Another size, and another file renamed over it.
  Write("a.bmp", "123456");
  plat::sFileStamp longer;
  ASSERT_TRUE(plat::StampFile("a.bmp", longer));
  EXPECT_FALSE(longer.SameFileState(backdated));
  Write("b.bmp", "654321");
  fs::rename("b.bmp", "a.bmp");
  plat::sFileStamp replaced;
  ASSERT_TRUE(plat::StampFile("a.bmp", replaced));
  EXPECT_NE(replaced.inode, longer.inode);
  EXPECT_FALSE(replaced.SameFileState(longer));

  plat::sFileStamp none;
  EXPECT_FALSE(plat::StampFile("missing.bmp", none));
  fs::create_directories("folder");
  EXPECT_FALSE(plat::StampFile("folder", none));
}

}  // namespace
