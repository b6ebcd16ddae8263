// The default-data copy: when data\ is missing, default\ becomes data\ after
// asking, all or nothing.

#include "data/DefaultData.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "FileLimitSupport.h"
#include "data/DefaultTreeCopy.h"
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

  // Removes what one case of a table made (the report too), keeping the rest.
  static void RemoveForNextCase(std::initializer_list<const char*> names) {
    std::error_code ec;
    for (const char* name : names) fs::remove_all(name, ec);
    recordtest::WriteFileBytes("Report_Game.txt", {});
  }

  // shared\ in the game folder: 4 entries (a file, a folder and a file in it)
  // holding 3 bytes.
  static void MakeSharedFolder() {
    fs::create_directories("shared/sub");
    recordtest::WriteFileBytes("shared/common.dat", {'c'});
    recordtest::WriteFileBytes("shared/sub/x.dat", {'x', 'y'});
  }

  // levels\1 to levels\<depth> in the game folder; default\ and each level but
  // the last hold `fan` links to the next level, the last an empty leaf.dat.
  static void MakeLinkChain(int fan, int depth) {
    for (int level = 1; level <= depth; ++level) fs::create_directories("levels/" + std::to_string(level));
    recordtest::WriteFileBytes("levels/" + std::to_string(depth) + "/leaf.dat", {});
    for (int level = 0; level < depth; ++level) {
      const std::string from = level == 0 ? "default" : "levels/" + std::to_string(level);
      const std::string to = level == 0 ? "../levels/1" : "../" + std::to_string(level + 1);
      for (int link = 0; link < fan; ++link) fs::create_symlink(to, from + "/l" + std::to_string(link));
    }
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
// default\ as it was: a link that leads nowhere is found before anything is
// written; a chain of links whose copy would need a path longer than the
// system takes (4096 bytes; each link is named with 200 letters) fails only
// after twenty levels have been written.
TEST_F(DefaultData, ACopyThatFailsHalfWayLeavesNothingBehind) {
  const struct {
    const char* name;
    void (*make)();
    const char* reported;
  } cases[] = {
      {"a link leading nowhere", [] { fs::create_symlink("does_not_exist", "default/zz/deeper/broken.dat"); },
       "broken.dat"},
      {"a path too long to write",
       [] {
         const std::string name(200, 'n');
         fs::create_symlink("../../../levels/1", "default/zz/deeper/" + name);
         for (int level = 1; level <= 30; ++level) {
           fs::create_directories("levels/" + std::to_string(level));
           fs::create_symlink("../" + std::to_string(level + 1), "levels/" + std::to_string(level) + "/" + name);
         }
         fs::create_directories("levels/31");
       },
       "File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveForNextCase({"default", "levels"});
    m_Calls.clear();
    MakeDefaultTree();
    fs::create_directories("default/zz/deeper");
    recordtest::WriteFileBytes("default/zz/deeper/before.dat", {9});
    c.make();
    const auto before = Listing("default");

    EXPECT_FALSE(CreateDefaultData(nullptr));
    EXPECT_EQ(m_Calls.size(), 1u);
    std::vector<std::string> left = TopLevel();
    left.erase(std::remove(left.begin(), left.end(), "levels"), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"default"}));
    EXPECT_EQ(Listing("default"), before);
    EXPECT_NE(recordtest::ReportText().find(c.reported), std::string::npos) << recordtest::ReportText();
  }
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
    RemoveForNextCase({"default", "data"});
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

// A link's text leads where the system would lead it, whatever the link's own
// path: "." stays, ".." goes to the parent of the folder reached (of a link's
// target, not of the link), a text that starts with "/" starts again at the
// root, a trailing "/" or a name after a file asks for a folder, and a name
// may itself be a link, up to 40 links in all (the link in default\ counts).
// What it leads to is copied as when the link names it directly; where the
// system would lead nowhere, the copy is refused with its reason.
TEST_F(DefaultData, ALinksTextLeadsWhereTheSystemWouldLeadIt) {
  const std::string gameFolder = fs::current_path().string();
  const struct {
    std::string text;    // of the link default/stg4/ext
    const char* copyOf;  // what data/stg4/ext holds, from the game folder; nullptr: refused
    std::string reported = "";  // the reason the report line gives
    const char* naming = "default/stg4/ext";  // the link the report line names
  } cases[] = {
      {"../../shared/", "shared"},
      {".//..//../shared/./sub/", "shared/sub"},
      {"../../hop/..", "shared"},
      {"../../hop/x.dat", "shared/sub/x.dat"},
      {gameFolder + "/shared/sub", "shared/sub"},
      {"../../../" + fs::current_path().filename().string() + "/shared", "shared"},
      {"../../c2", "shared"},
      {"../../c1", nullptr, "Too many levels of symbolic links"},
      {"../../shared/common.dat/", nullptr, "Not a directory"},
      {"../../shared/common.dat/..", nullptr, "Not a directory"},
      {"../../nowhere/x", nullptr, "No such file or directory"},
      {"../../..", nullptr, "leading out of the game folder, to " + fs::current_path().parent_path().string()},
      {".", nullptr, "loops"},
      {"../../loop", nullptr, "loops", "loop/back"},
  };
  MakeSharedFolder();
  fs::create_symlink("shared/sub", "hop");
  fs::create_directory("loop");
  fs::create_symlink("../default/stg4", "loop/back");
  // c1 to c40, each a link to the next, and the last to shared\: from c2 on,
  // 39 links, with ext 40.
  for (int link = 1; link <= 40; ++link) {
    fs::create_symlink(link == 40 ? "shared" : "c" + std::to_string(link + 1), "c" + std::to_string(link));
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RemoveForNextCase({"default", "data"});
    MakeDefaultTree();
    fs::create_symlink(c.text, "default/stg4/ext");

    const bool copied = CreateDefaultData(nullptr);
    EXPECT_EQ(c.copyOf != nullptr, copied) << recordtest::ReportText();
    if (copied && fs::is_directory(c.copyOf)) {
      EXPECT_EQ(Listing("data/stg4/ext"), Listing(c.copyOf));
    } else if (copied) {
      EXPECT_EQ(recordtest::ReadFileText("data/stg4/ext"), recordtest::ReadFileText(c.copyOf));
    } else {
      EXPECT_FALSE(fs::exists("data"));
      const std::string report = recordtest::ReportText();
      EXPECT_NE(report.find(c.reported + " : " + (fs::current_path() / c.naming).string()),
                std::string::npos)
          << report;
    }
  }
}

// What following a link and keeping a folder's measure cost must not grow
// with how deep the folder lies: 500 folders, nested one in another or side
// by side, the innermost (or the first) holding s\ with a file and a link to
// s\ through its own folder. The copy is the same either way but for where
// the folders lie, and so is the work of its walks.
TEST_F(DefaultData, AFolderNestedDeepCostsTheWalkNoMoreThanOneAtTheTop) {
  constexpr int kFolders = 500;
  std::vector<cTreeWalkCost> costs;
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "side by side");
    RemoveForNextCase({"default", "data"});
    fs::path inner = "d";
    for (int folder = 1; folder < kFolders; ++folder) {
      if (nested) {
        inner /= "d";
      } else {
        fs::create_directories("default/e" + std::to_string(folder));
      }
    }
    fs::create_directories("default" / inner / "s");
    recordtest::WriteFileBytes("default" / inner / "s/file.dat", {'s'});
    fs::create_symlink("../d/s", "default" / inner / "ln");

    cTreeWalkCost cost;
    const bool copied = CopyDefaultTree(fs::absolute("default"), fs::absolute("data"), {UINT64_MAX, UINT64_MAX}, cost);
    EXPECT_TRUE(copied) << recordtest::ReportText();
    EXPECT_FALSE(fs::is_symlink("data" / inner / "ln"));
    EXPECT_EQ(recordtest::ReadFileText("data" / inner / "ln/file.dat"), "s");
    costs.push_back(cost);
  }
  EXPECT_GT(costs[0].nLinkLookups, 0u);
  EXPECT_GT(costs[0].nMeasureKeyBytes, 0u);
  EXPECT_EQ(costs[1].nLinkLookups, costs[0].nLinkLookups) << "names looked up to follow the link";
  EXPECT_EQ(costs[1].nLoopComparisons, costs[0].nLoopComparisons) << "open folders the link is compared with";
  EXPECT_EQ(costs[1].nMeasureKeyBytes, costs[0].nMeasureKeyBytes) << "bytes the folders' measures are kept under";
}

// A chain of single links a thousand deep copies with only a few descriptors
// to spare: no folder is held open while the folders inside it are copied.
TEST_F(DefaultData, ADeepChainCopiesWithoutADescriptorForEachLevel) {
  constexpr int kDepth = 1000;
  MakeDefaultTree();
  MakeLinkChain(1, kDepth);
  bool copied = false;
  {
    const recordtest::cDescriptorLimit limit(16);
    copied = CreateDefaultData(nullptr);
  }
  EXPECT_TRUE(copied) << recordtest::ReportText();
  fs::path leaf = "data";
  for (int level = 0; level < kDepth; ++level) leaf /= "l0";
  EXPECT_TRUE(fs::is_regular_file(leaf / "leaf.dat"));
}

// One folder mounted at two places in default\ (a bind mount) is two
// folders to the copy, as to the system: a link inside it leads from where
// each lies, so each copies what its own link leads to. Run in a child with a
// mount namespace of its own; skipped where the system gives none.
TEST_F(DefaultData, AFolderMountedAtTwoPlacesCopiesWhatEachPlacesLinksLeadTo) {
  constexpr int kNoMountNamespace = 125;
  MakeDefaultTree();
  fs::create_directories("other");
  fs::create_directories("default/m1");
  fs::create_directories("default/sub/m2");
  fs::create_symlink("../f", "other/r");
  recordtest::WriteFileBytes("default/f", std::vector<std::uint8_t>(10, 'a'));
  recordtest::WriteFileBytes("default/sub/f", std::vector<std::uint8_t>(1000, 'b'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("other", "default/m1", nullptr, MS_BIND, nullptr) != 0 ||
        ::mount("other", "default/sub/m2", nullptr, MS_BIND, nullptr) != 0) {
      ::_exit(kNoMountNamespace);
    }
    if (!CreateDefaultData(nullptr)) ::_exit(1);
    const bool eachItsOwn = fs::file_size("data/m1/r") == 10 && fs::file_size("data/sub/m2/r") == 1000;
    ::_exit(eachItsOwn ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoMountNamespace) GTEST_SKIP() << "no mount namespace of its own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: refused, 2: a place copied what the other's link leads to\n"
                                    << recordtest::ReportText();
}

// Links may lead to one shared folder in the game folder any number of times;
// each copies it whole, as a folder of its own.
TEST_F(DefaultData, ManyLinksToOneSharedFolderEachCopyItWhole) {
  for (const int links : {1, 8, 9, 50, 100}) {
    SCOPED_TRACE(links);
    RemoveForNextCase({"default", "data"});
    MakeDefaultTree();
    MakeSharedFolder();
    for (int i = 0; i < links; ++i) fs::create_symlink("../shared", "default/link" + std::to_string(i));

    const bool copied = CreateDefaultData(nullptr);
    EXPECT_TRUE(copied) << recordtest::ReportText();
    if (!copied) continue;
    for (int i = 0; i < links; ++i) {
      const std::string copy = "data/link" + std::to_string(i);
      EXPECT_FALSE(fs::is_symlink(copy));
      EXPECT_EQ(Listing(copy), Listing("shared")) << copy;
    }
    EXPECT_EQ(Listing("data").size(), 6u + 4u * links) << "the tree besides the links, and nothing more";
  }
}

// A chain of folders in the game folder: default\ and every level but the
// last hold `fan` links to the next level, and the last holds an empty file,
// which the copy then holds fan^depth times. A folder shared at two or more
// levels copies whole, every path to it; a chain that doubles at every level
// forty deep, or fans out a thousand times at two levels, would write past a
// million entries and is refused before anything is written (copying it would
// not end), with a report line and nothing left behind. A chain of single
// links nests as deep as a path can name and no deeper.
TEST_F(DefaultData, LinksThatMultiplyAFolderCopyUntilTheCopyWouldPassItsBound) {
  constexpr const char* kTooMany = "would write more than the 1000000 files and folders a copy may write";
  const struct {
    int fan;
    int depth;
    const char* reported;  // nullptr: copied
  } cases[] = {
      {2, 1, nullptr},      {2, 4, nullptr},   {2, 10, nullptr}, {30, 2, nullptr},
      {2, 40, kTooMany},    {1000, 2, kTooMany},
      {1, 1000, nullptr},   {1, 3000, "folders nested more than 2048 deep through links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fan) + " links at each of " + std::to_string(c.depth) + " levels");
    RemoveForNextCase({"default", "data", "levels"});
    MakeDefaultTree();
    MakeLinkChain(c.fan, c.depth);

    const bool copied = CreateDefaultData(nullptr);
    EXPECT_EQ(c.reported == nullptr, copied) << recordtest::ReportText();
    if (copied) {
      std::uint64_t leaves = 0;
      for (const auto& entry : fs::recursive_directory_iterator("data")) {
        leaves += entry.path().filename() == "leaf.dat" && entry.is_regular_file() && !entry.is_symlink();
      }
      std::uint64_t expected = 1;
      for (int level = 0; level < c.depth; ++level) expected *= c.fan;
      EXPECT_EQ(leaves, expected) << "every path to the leaf is copied";
    } else if (c.reported != nullptr) {
      EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default", "levels"}));
      EXPECT_NE(recordtest::ReportText().find(c.reported), std::string::npos) << recordtest::ReportText();
    }
  }
}

// The bound on both sides, set small. default\ here holds 6 entries of its
// own (3 + 70000 bytes) and three links to shared\, each 4 entries (3 bytes):
// 18 entries and 70012 bytes. The copy that measures first refuses past the
// bound; the copy alone, given what was measured, refuses once the tree needs
// more (as it would were default\ to grow after the measure). Either way a
// refusal leaves nothing behind.
TEST_F(DefaultData, TheCopyStaysWithinItsBoundOnBothSides) {
  using tCopy = bool (*)(const fs::path&, const fs::path&, const cTreeSize&);
  const struct {
    const char* name;
    tCopy copy;
    cTreeSize most;
    const char* reported;  // nullptr: copied
  } cases[] = {
      {"measured, at the bound", CopyDefaultTree, {18, 70012}, nullptr},
      {"measured, unbounded", CopyDefaultTree, {UINT64_MAX, UINT64_MAX}, nullptr},
      {"measured, an entry short", CopyDefaultTree, {17, 70012}, "more than the 17 files and folders a copy may write"},
      {"measured, a byte short", CopyDefaultTree, {18, 70011}, "more than the 70011 bytes a copy may write"},
      {"copied alone, at the budget", CopyTreeWithin, {18, 70012}, nullptr},
      {"copied alone, an entry short", CopyTreeWithin, {17, 70012}, "more than the 17 files and folders measured"},
      {"copied alone, a byte short", CopyTreeWithin, {18, 70011}, "more than the 70011 bytes measured"},
  };
  MakeDefaultTree();
  MakeSharedFolder();
  for (const char* link : {"default/s1", "default/database/s2", "default/stg4/empty/s3"}) {
    fs::create_symlink(fs::absolute("shared"), link);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveForNextCase({"data"});

    const bool copied = c.copy(fs::absolute("default"), fs::absolute("data"), c.most);
    EXPECT_EQ(c.reported == nullptr, copied);
    const std::string report = recordtest::ReportText();
    if (copied) {
      EXPECT_EQ(Listing("data/s1"), Listing("shared"));
      EXPECT_EQ(Listing("data/stg4/empty/s3"), Listing("shared"));
      EXPECT_EQ(Listing("data").size(), 18u);
      EXPECT_TRUE(report.empty()) << report;
    } else if (c.reported != nullptr) {
      EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default", "shared"}));
      EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    }
  }
}

// The copy alone stays bounded whatever the tree: a chain doubling forty deep
// stops at the budget.
TEST_F(DefaultData, TheCopyAloneStopsAtItsBudgetEvenOnALinkChain) {
  MakeDefaultTree();
  MakeLinkChain(2, 40);
  EXPECT_FALSE(CopyTreeWithin(fs::absolute("default"), fs::absolute("data"), {1000, UINT64_MAX}));
  EXPECT_EQ(TopLevel(), (std::vector<std::string>{"default", "levels"}));
  EXPECT_NE(recordtest::ReportText().find("more than the 1000 files and folders measured"), std::string::npos);
}

}  // namespace
