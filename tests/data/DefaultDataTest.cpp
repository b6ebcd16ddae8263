// The default-data copy: when data\ is missing, default\ becomes data\ after
// asking, all or nothing.

#include "data/DefaultData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/RecordTestSupport.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct cBoxCall {
  std::string text;
  std::string caption;
  UINT type;
};

class DefaultData : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetMessageBoxSink([this](const std::string& text, const std::string& caption, UINT type) {
      m_Calls.push_back({text, caption, type});
      return m_nAnswer;
    });
  }
  void TearDown() override { plat::SetMessageBoxSink(nullptr); }

  // A default\ tree with nested folders and files of several sizes.
  void MakeDefaultTree() {
    fs::create_directories("default/database");
    fs::create_directories("default/stg4/empty");
    recordtest::WriteFileBytes("default/System.dat", {1, 2, 3});
    recordtest::WriteFileBytes("default/database/Anime.dat", std::vector<std::uint8_t>(70000, 0xAB));
    recordtest::WriteFileBytes("default/stg4/a.stg4_781", {});
  }

  // Every path below the folder, relative to it, with the contents of files.
  static std::vector<std::pair<std::string, std::string>> Listing(const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> listing;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string relative = entry.path().lexically_relative(root).string();
      listing.emplace_back(relative, entry.is_regular_file() ? recordtest::ReadFileText(entry.path()) : "<dir>");
    }
    std::sort(listing.begin(), listing.end());
    return listing;
  }

  // What is in the working folder besides the report.
  static std::vector<std::string> TopLevel() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name != "Report_Game.txt") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  recordtest::cTempFolder m_Folder;
  std::vector<cBoxCall> m_Calls;
  int m_nAnswer = IDYES;
};

TEST_F(DefaultData, WithDataPresentNothingIsAsked) {
  fs::create_directory("data");
  EXPECT_TRUE(CreateDefaultData(nullptr));
  EXPECT_TRUE(m_Calls.empty());

  fs::create_directory("default");  // whatever default\ holds
  EXPECT_TRUE(CreateDefaultData(nullptr));
  EXPECT_TRUE(m_Calls.empty());
}

TEST_F(DefaultData, WithNeitherFolderNothingIsAskedAndItFails) {
  EXPECT_FALSE(CreateDefaultData(nullptr));
  EXPECT_TRUE(m_Calls.empty());
  EXPECT_TRUE(TopLevel().empty());
}

TEST_F(DefaultData, AnsweringNoLeavesTheDiskUnchanged) {
  MakeDefaultTree();
  const auto before = Listing(".");
  m_nAnswer = IDNO;
  EXPECT_FALSE(CreateDefaultData(nullptr));
  ASSERT_EQ(m_Calls.size(), 1u);
  EXPECT_EQ(m_Calls[0].text, "データが存在しません！デフォルトデータを作成しますか？\n");
  EXPECT_EQ(m_Calls[0].caption, "デフォルトデータ作成の確認");
  EXPECT_EQ(m_Calls[0].type, MB_YESNO);
  EXPECT_EQ(Listing("."), before);
}

TEST_F(DefaultData, AnsweringYesCopiesTheWholeTree) {
  MakeDefaultTree();
  fs::create_directories("data.copying/stale");  // left over by an interrupted run
  EXPECT_TRUE(CreateDefaultData(nullptr));
  EXPECT_EQ(m_Calls.size(), 1u);
  EXPECT_EQ(Listing("data"), Listing("default"));
  EXPECT_EQ(TopLevel(), (std::vector<std::string>{"data", "default"}));
}

// A copy that cannot finish leaves no data\ and no scratch folder behind, and
// default\ as it was.
TEST_F(DefaultData, ACopyThatFailsHalfWayLeavesNothingBehind) {
  MakeDefaultTree();
  fs::create_directories("default/zz/deeper");
  recordtest::WriteFileBytes("default/zz/deeper/before.dat", {9});
  fs::create_symlink("does_not_exist", "default/zz/deeper/broken.dat");
  const auto before = Listing("default");

  EXPECT_FALSE(CreateDefaultData(nullptr));
  EXPECT_EQ(m_Calls.size(), 1u);
  EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default"}));
  EXPECT_EQ(Listing("default"), before);
  EXPECT_NE(recordtest::ReportText().find("broken.dat"), std::string::npos);
}

TEST_F(DefaultData, ADataFileInThePlaceOfTheFolderIsRefusedAndKept) {
  MakeDefaultTree();
  recordtest::WriteFileBytes("data", {'k', 'e', 'e', 'p'});
  EXPECT_FALSE(CreateDefaultData(nullptr));
  EXPECT_TRUE(m_Calls.empty());
  EXPECT_EQ(recordtest::ReadFileText("data"), "keep");
  EXPECT_FALSE(fs::exists("data.copying"));
}

// Links in default\: what one leads to is copied only when it lies in the
// game folder. A link out of it (the whole disk could lie behind one) or one
// that loops back to a folder holding it fails the copy with a report line
// naming the link, and leaves nothing behind; a link within is followed as
// before.
TEST_F(DefaultData, LinksAreFollowedOnlyWithinTheGameFolder) {
  const testsupport::cTempFolder outside("kestrova_outside");
  fs::create_directories(outside.Path() / "doc");
  recordtest::WriteFileBytes(outside.Path() / "doc" / "big.txt", std::vector<std::uint8_t>(1000, 'o'));
  struct Case {
    const char* name;
    fs::path linkTarget;  // the link is default/stg4/ext
    bool copied;
    const char* reported;  // in the report line naming the link, when refused
  };
  const Case cases[] = {
      {"a folder outside", outside.Path() / "doc", false, "leading out of the game folder"},
      {"a file outside", outside.Path() / "doc" / "big.txt", false, "leading out of the game folder"},
      {"the folder holding the link", "..", false, "loops"},
      {"the game folder", "../..", false, "loops"},
      {"a folder in the game folder", "../../shared", true, ""},
      {"a file in default", "../System.dat", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all("default", ec);
    fs::remove_all("data", ec);
    recordtest::WriteFileBytes("Report_Game.txt", {});
    MakeDefaultTree();
    fs::create_directories("shared");
    recordtest::WriteFileBytes("shared/common.dat", {'c'});
    fs::create_symlink(c.linkTarget, "default/stg4/ext");

    EXPECT_EQ(c.copied, CreateDefaultData(nullptr));
    if (c.copied) {
      EXPECT_FALSE(fs::is_symlink("data/stg4/ext")) << "what the link leads to is copied";
      if (fs::is_directory("default/stg4/ext")) {
        EXPECT_EQ(Listing("default/stg4/ext"), Listing("data/stg4/ext"));
      } else {
        EXPECT_EQ(recordtest::ReadFileText("default/stg4/ext"), recordtest::ReadFileText("data/stg4/ext"));
      }
    } else {
      EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default", "shared"}));
      const std::string report = recordtest::ReportText();
      EXPECT_NE(report.find("ext"), std::string::npos) << report;
      EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
  }
  EXPECT_EQ(recordtest::ReadFileText("data/stg4/ext"), recordtest::ReadFileText("default/System.dat"));
}

// Links that never loop can still multiply what is copied: here every level
// holds two links to the next, so the last level is reached 2^depth times.
// Up to eight copies of a folder through links copy whole; a deeper chain is
// refused, with nothing left behind, before it can fill the disk.
TEST_F(DefaultData, LinksThatMultiplyAFolderAreCopiedOnlyAFewTimes) {
  const struct {
    int depth;
    bool copied;
  } cases[] = {{1, true}, {3, true}, {4, false}, {12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    std::error_code ec;
    fs::remove_all("default", ec);
    fs::remove_all("data", ec);
    fs::remove_all("levels", ec);
    recordtest::WriteFileBytes("Report_Game.txt", {});
    MakeDefaultTree();
    for (int level = 1; level <= c.depth; ++level) fs::create_directories("levels/" + std::to_string(level));
    recordtest::WriteFileBytes("levels/" + std::to_string(c.depth) + "/leaf.dat", {'x'});
    fs::create_symlink("../levels/1", "default/a");
    fs::create_symlink("../levels/1", "default/b");
    for (int level = 1; level < c.depth; ++level) {
      const std::string next = "../" + std::to_string(level + 1);
      fs::create_symlink(next, "levels/" + std::to_string(level) + "/a");
      fs::create_symlink(next, "levels/" + std::to_string(level) + "/b");
    }

    EXPECT_EQ(c.copied, CreateDefaultData(nullptr));
    if (c.copied) {
      std::size_t leaves = 0;
      for (const auto& entry : fs::recursive_directory_iterator("data")) leaves += entry.path().filename() == "leaf.dat";
      EXPECT_EQ(leaves, std::size_t{1} << c.depth) << "every path to the leaf is copied";
    } else {
      EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default", "levels"}));
      EXPECT_NE(recordtest::ReportText().find("more than 8 times"), std::string::npos) << recordtest::ReportText();
    }
  }
}

}  // namespace
