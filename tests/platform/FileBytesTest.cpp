// Reading a file whole or its start: only a regular file is read, and what
// stands where a file should (a folder, a named pipe nobody writes to) is
// refused at once instead of making the player wait.

#include "platform/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/BmpDecoder.h"
#include "platform/PathResolver.h"
#include "support/NamedPipe.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class FileBytesTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(m_Folder.Path() / name, std::ios::binary) << text;
  }
  std::string ProgramPath(const std::string& name) const {
    return plat::ProgramPath((m_Folder.Path() / name).string());
  }
  testsupport::cTempFolder m_Folder{"kestrova_filebytes"};
};

TEST_F(FileBytesTest, AFileIsReadWholeOrFromItsStart) {
  Write("ten.dat", "0123456789");
  Bytes bytes;
  ASSERT_EQ(plat::eReadFile::Read, plat::ReadFileBytes(ProgramPath("ten.dat"), 10, bytes));
  EXPECT_EQ(Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}), bytes);
  EXPECT_EQ(plat::eReadFile::TooLarge, plat::ReadFileBytes(ProgramPath("ten.dat"), 9, bytes));
  EXPECT_TRUE(bytes.empty());

  ASSERT_EQ(plat::eReadFile::Read, plat::ReadFileStart(ProgramPath("ten.dat"), 4, bytes));
  EXPECT_EQ(Bytes({'0', '1', '2', '3'}), bytes);
  ASSERT_EQ(plat::eReadFile::Read, plat::ReadFileStart(ProgramPath("ten.dat"), 100, bytes));
  EXPECT_EQ(10u, bytes.size());
  Write("empty.dat", "");
  EXPECT_EQ(plat::eReadFile::Read, plat::ReadFileStart(ProgramPath("empty.dat"), 4, bytes));
  EXPECT_TRUE(bytes.empty());
}

// A folder or a named pipe where a file should be is refused at once, and
// told apart from no file at all.
TEST_F(FileBytesTest, WhatIsNoRegularFileIsRefusedAtOnceAndToldApartFromNoFile) {
  fs::create_directories(m_Folder.Path() / "folder.dat");
  testsupport::MakeNamedPipe(m_Folder.Path() / "pipe.dat");
  const std::pair<const char*, plat::eReadFile> cases[] = {
      {"none.dat", plat::eReadFile::Missing},
      {"folder.dat", plat::eReadFile::NotRegular},
      {"pipe.dat", plat::eReadFile::NotRegular},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    Bytes bytes{1, 2, 3};
    plat::eReadFile whole = plat::eReadFile::Read;
    plat::eReadFile start = plat::eReadFile::Read;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(m_Folder.Path() / name, [&] {
      whole = plat::ReadFileBytes(ProgramPath(name), 1000, bytes);
      start = plat::ReadFileStart(ProgramPath(name), 1000, bytes);
    }));
    EXPECT_EQ(expected, whole);
    EXPECT_EQ(expected, start);
    EXPECT_TRUE(bytes.empty());
  }
}

// The bitmap loader's message says what stands in the bitmap's place.
TEST_F(FileBytesTest, ABitmapThatIsNoFileFailsAtOnceAndSaysWhy) {
  fs::create_directories(m_Folder.Path() / "Folder.bmp");
  testsupport::MakeNamedPipe(m_Folder.Path() / "Palette.bmp");
  const std::pair<const char*, const char*> cases[] = {
      {"None.bmp", "(no such file)"},
      {"Folder.bmp", "(not a regular file)"},
      {"Palette.bmp", "(not a regular file)"},
  };
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    bool loaded = true;
    std::string error;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(m_Folder.Path() / name, [&] {
      plat::sBmpImage image;
      loaded = plat::LoadBmpFile(ProgramPath(name), image, &error);
    }));
    EXPECT_FALSE(loaded);
    EXPECT_NE(std::string::npos, error.find("cannot open ")) << error;
    EXPECT_NE(std::string::npos, error.find(reason)) << error;
  }
}

}  // namespace
