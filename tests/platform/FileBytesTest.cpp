// Reading a file whole or its start: only a regular file is read, and what
// stands where a file should (a folder, a named pipe nobody writes to) reads
// as missing at once instead of making the player wait.

#include "platform/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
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

TEST_F(FileBytesTest, WhatIsNoRegularFileReadsAsMissingAtOnce) {
  fs::create_directories(m_Folder.Path() / "folder.dat");
  testsupport::MakeNamedPipe(m_Folder.Path() / "pipe.dat");
  for (const char* name : {"none.dat", "folder.dat", "pipe.dat"}) {
    SCOPED_TRACE(name);
    Bytes bytes{1, 2, 3};
    plat::eReadFile whole = plat::eReadFile::Read;
    plat::eReadFile start = plat::eReadFile::Read;
    EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(m_Folder.Path() / name, [&] {
      whole = plat::ReadFileBytes(ProgramPath(name), 1000, bytes);
      start = plat::ReadFileStart(ProgramPath(name), 1000, bytes);
    }));
    EXPECT_EQ(plat::eReadFile::Missing, whole);
    EXPECT_EQ(plat::eReadFile::Missing, start);
    EXPECT_TRUE(bytes.empty());
  }
}

TEST_F(FileBytesTest, ABitmapThatIsANamedPipeFailsToLoadAtOnce) {
  testsupport::MakeNamedPipe(m_Folder.Path() / "Palette.bmp");
  bool loaded = true;
  std::string error;
  EXPECT_TRUE(testsupport::ReturnsWithoutAWriter(m_Folder.Path() / "Palette.bmp", [&] {
    plat::sBmpImage image;
    loaded = plat::LoadBmpFile(ProgramPath("Palette.bmp"), image, &error);
  }));
  EXPECT_FALSE(loaded);
  EXPECT_NE(std::string::npos, error.find("cannot open")) << error;
}

}  // namespace
