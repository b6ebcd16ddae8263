#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/PathResolver.h"
#include "support/FolderTimes.h"
#include "support/ManyFiles.h"
#include "support/SystemCallFilter.h"
#include "support/Utf8Text.h"

namespace {
namespace fs = std::filesystem;

// Empty files "p0", "p1", ... in `folder`, made if need be, `count` of them,
// their names padded with "x" to `length` bytes.
void MakeFiles(const std::string& folder, std::size_t count, std::size_t length) {
  testsupport::MakeEmptyFiles(folder, "p", count, length);
}

// A game folder in the temporary folder, made the working folder for the
// test; the previous working folder is restored and the folder removed after.
class PathResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    m_Root = fs::temp_directory_path() / ("kestrova_paths_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(m_Root);
    m_Root = fs::canonical(m_Root);
    m_PreviousCwd = fs::current_path();
    fs::current_path(m_Root);

    MakeFile("data/stg4/a.stg4_781");
    MakeFile(Utf8(u8"dir/表.bmp"));
    MakeFile(Utf8(u8"dir/ア.txt"));
    MakeFile(Utf8(u8"dir/Ａ.txt"));
    MakeFile("dir/Readme.txt");
    MakeFile("dir/README.TXT");
  }

  void TearDown() override {
    fs::current_path(m_PreviousCwd);
    std::error_code ec;
    fs::remove_all(m_Root, ec);
  }

  void MakeFile(const std::string& relative) {
    const fs::path path = m_Root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }

  fs::path m_Root;
  fs::path m_PreviousCwd;
};

TEST_F(PathResolverTest, ResolvesRelativePathsAgainstTheWorkingFolder) {
  struct Case {
    std::string program;
    std::string native;
  };
  const Case cases[] = {
      {"data\\stg4\\a.stg4_781", "data/stg4/a.stg4_781"},
      {"DATA\\Stg4\\a.STG4_781", "data/stg4/a.stg4_781"},
      // 表 ends in the byte 0x5C, which must not split the name.
      {"dir\\表.bmp", Utf8(u8"dir/表.bmp")},
      {"DIR\\表.BMP", Utf8(u8"dir/表.bmp")},
      {"Dir\\ア.TXT", Utf8(u8"dir/ア.txt")},
      // ア is 83 41 and ヂ is 83 61: folding raw CP932 would take one for the other.
      {"dir\\ヂ.txt", Utf8(u8"dir/ヂ.txt")},
      // Only ASCII letters fold: full-width ａ does not match the existing Ａ.
      {"dir\\ａ.txt", Utf8(u8"dir/ａ.txt")},
      // An exact name wins over another spelling; otherwise the choice is stable.
      {"dir\\Readme.txt", "dir/Readme.txt"},
      {"dir\\readme.txt", "dir/README.TXT"},
      // Missing components stay as written, so new files can be created.
      {"DATA\\New\\File.TXT", "data/New/File.TXT"},
      {"Missing\\DATA", "Missing/DATA"},
      {"data\\stg4\\b.stg4_781", "data/stg4/b.stg4_781"},
      // A drive prefix is dropped.
      {"C:DATA\\STG4", "data/stg4"},
      {"c:data", "data"},
      // "." goes and ".." takes the name before it away, before any folder
      // is looked at; leading ".." stay.
      {".\\DATA\\..\\Data\\STG4", "data/stg4"},
      {"DATA\\Missing\\..\\.\\STG4\\.\\a.STG4_781", "data/stg4/a.stg4_781"},
      {"..\\..\\DATA", "../../DATA"},
      {"DATA\\..\\..\\x", "../x"},
      {"DATA\\..", "."},
      {".\\", "./"},
      // Doubled separators collapse; a trailing one is kept.
      {"DATA\\\\STG4\\", "data/stg4/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::NativePath(c.program), c.native) << c.program;
}

TEST_F(PathResolverTest, ResolvesAbsolutePaths) {
  const std::string root = m_Root.string();
  const std::string programRoot = plat::ProgramPath(root);
  ASSERT_EQ(programRoot.front(), '\\');

  struct Case {
    std::string program;
    std::string native;
  };
  const Case cases[] = {
      {programRoot + "\\DATA\\STG4\\A.stg4_781", root + "/data/stg4/a.stg4_781"},
      {"C:" + programRoot + "\\Dir\\表.BMP", root + Utf8(u8"/dir/表.bmp")},
      {programRoot + "\\data\\Nothing", root + "/data/Nothing"},
      {"\\", "/"},
      {"C:\\", "/"},
      {"\\..\\..", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::NativePath(c.program), c.native) << c.program;

  // The same file is found from any working folder.
  fs::current_path(m_Root / "dir");
  EXPECT_EQ(plat::NativePath(programRoot + "\\DATA\\STG4"), root + "/data/stg4");
}

TEST_F(PathResolverTest, ProgramPathIsTheCp932FormWithBackslashes) {
  EXPECT_EQ(plat::ProgramPath(Utf8(u8"dir/表.bmp")), "dir\\表.bmp");
  EXPECT_EQ(plat::ProgramPath("/home/a/game"), "\\home\\a\\game");
  EXPECT_EQ(plat::CurrentDirectory(), plat::ProgramPath(m_Root.string()));
  // The program form of the working folder leads back to it.
  EXPECT_EQ(plat::NativePath(plat::CurrentDirectory()), m_Root.string());
}

TEST_F(PathResolverTest, TellsFilesFromFolders) {
  struct Case {
    std::string program;
    bool file;
    bool folder;
  };
  const Case cases[] = {
      {"DATA\\STG4\\A.STG4_781", true, false},
      {"Dir\\表.bmp", true, false},
      {"DATA\\STG4", false, true},
      {"data\\stg4\\", false, true},
      {"data\\none", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::FileExists(c.program), c.file) << c.program;
    EXPECT_EQ(plat::DirectoryExists(c.program), c.folder) << c.program;
  }
}

// One reading of the folder must answer as FileExists asks name by name.
TEST_F(PathResolverTest, FirstExistingFileAnswersAsFileExistsInTurn) {
  fs::create_directories(m_Root / "data" / "stg4" / "b.stg4_900");
  struct Case {
    std::vector<std::string> candidates;
    int first;
  };
  const Case cases[] = {
      {{"data\\stg4\\a.stg4_999", "DATA\\STG4\\A.STG4_781", "data\\stg4\\a.stg4_000"}, 1},
      // A folder of the right name is not a file.
      {{"data\\stg4\\b.stg4_900", "data\\stg4\\a.stg4_781"}, 1},
      {{"dir\\none.bmp", "dir\\表.bmp"}, 1},
      // Two names that differ in case only: either answers.
      {{"dir\\readme.txt"}, 0},
      {{"data\\stg4\\a.stg4_780", "data\\stg4\\a.stg4_782"}, -1},
      {{"none\\a.stg4_781", "none\\b.stg4_781"}, -1},
      {{"", "data\\stg4\\a.stg4_781"}, 1},
      {{}, -1},
  };
  for (const Case& c : cases) {
    int oneByOne = -1;
    for (std::size_t i = 0; i < c.candidates.size() && oneByOne < 0; ++i) {
      if (plat::FileExists(c.candidates[i])) oneByOne = static_cast<int>(i);
    }
    const std::string first = c.candidates.empty() ? "(none)" : c.candidates.front();
    EXPECT_EQ(oneByOne, c.first) << first;
    EXPECT_EQ(plat::FirstExistingFile(c.candidates), c.first) << first;
  }
}

// A name in another letter case is found in a folder of any size, as a
// program on the game's own platform finds it there: of more than 32768
// names, of more than 1 MB of names in fewer, and down a path of big
// folders, by every look-up a loader makes: the path of a picture, whether
// a file is there, and the newest of a stage file's numbered versions.
TEST_F(PathResolverTest, FindsANameInAnotherCaseInAFolderOfAnySize) {
  for (const testsupport::sCrowdedFolder& crowd : testsupport::kCrowdedFolders) {
    SCOPED_TRACE(crowd.name);
    const std::string folder = crowd.japanese ? "wide" : "many";
    testsupport::MakeCrowdedFolder(folder, crowd);
    MakeFile(folder + "/Title.bmp");
    MakeFile(folder + "/Stage.stg4_005");
    std::size_t entries = 0, nameBytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      ++entries;
      nameBytes += entry.path().filename().string().size();
    }
    EXPECT_TRUE(entries > 32768 || (entries < 32768 && nameBytes > (1u << 20))) << entries << " " << nameBytes;

    EXPECT_EQ(plat::NativePath(folder + "\\TITLE.BMP"), folder + "/Title.bmp");
    EXPECT_TRUE(plat::FileExists(folder + "\\title.BMP"));
    EXPECT_FALSE(plat::FileExists(folder + "\\Missing.bmp"));
    const std::vector<std::string> versions = {folder + "\\STAGE.stg4_006", folder + "\\STAGE.stg4_005",
                                               folder + "\\STAGE.stg4_004"};
    EXPECT_EQ(plat::FirstExistingFile(versions), 1);
  }
  // Two folders of 16500 names, the second in the first, and a third in
  // it, each named in another case: 33000 names listed by one look-up
  // before it lists the last.
  MakeFiles("deep", 16500, 0);
  MakeFiles("deep/Sub", 16500, 0);
  MakeFile("deep/Sub/Low/Title.bmp");
  EXPECT_EQ(plat::NativePath("DEEP\\SUB\\LOW\\title.bmp"), "deep/Sub/Low/Title.bmp");
  EXPECT_EQ(plat::FirstExistingFile({"DEEP\\SUB\\LOW\\Title.BMP"}), 0);
}

// A look-up of a missing name may be answered from the listing kept of its
// folder; every change to the folder made since must show in the next one,
// whether its times are fresh or its modification time was set far back
// before the first look-up and put back after the change.
TEST_F(PathResolverTest, SeesEntriesChangedAfterALookUp) {
  struct Case {
    const char* change;
    std::function<void(const fs::path&)> make;
    std::string asked;   // the last component of the program path
    std::string native;  // what it resolves to after the change
    bool exists;
  };
  const Case cases[] = {
      {"create", [](const fs::path& f) { std::ofstream(f / "Character2.bmp") << "x"; }, "CHARACTER2.BMP",
       "Character2.bmp", true},
      {"create in another case", [](const fs::path& f) { std::ofstream(f / "character2.BMP") << "x"; },
       "CHARACTER2.BMP", "character2.BMP", true},
      {"rename", [](const fs::path& f) { fs::rename(f / "Character1.bmp", f / "Character2.bmp"); }, "CHARACTER2.BMP",
       "Character2.bmp", true},
      {"remove", [](const fs::path& f) { fs::remove(f / "Character1.bmp"); }, "CHARACTER1.BMP", "CHARACTER1.BMP",
       false},
  };
  int made = 0;
  for (const Case& c : cases) {
    for (const bool timeSetBack : {false, true}) {
      const std::string name = "bmp" + std::to_string(made++);
      const fs::path folder = m_Root / name;
      MakeFile(name + "/Character1.bmp");
      const timespec longAgo{std::time(nullptr) - 3600, 0};
      if (timeSetBack) testsupport::SetModifiedTime(folder, longAgo);

      const std::string program = name + "\\" + c.asked;
      const std::string before = plat::NativePath(program);
      const int firstBefore = plat::FirstExistingFile({program});
      c.make(folder);
      if (timeSetBack) testsupport::SetModifiedTime(folder, longAgo);
      const std::string what = std::string(c.change) + (timeSetBack ? ", time set back" : "");
      EXPECT_NE(plat::NativePath(program), before) << what;
      EXPECT_EQ(plat::NativePath(program), name + "/" + c.native) << what;
      EXPECT_NE(plat::FirstExistingFile({program}), firstBefore) << what;
      EXPECT_EQ(plat::FirstExistingFile({program}), c.exists ? 0 : -1) << what;
    }
  }
}

// While listings are held, a folder searched once answers again from its
// listing, counted once, even after an entry was made in it; once they are
// let go, the folder is searched, and counted, anew.
TEST_F(PathResolverTest, AHeldListingAnswersAgainAndCountsOnce) {
  MakeFile("held/Character1.bmp");
  const plat::sFolderSearches start = plat::FolderSearchesOfThisThread();
  {
    const plat::cFolderListingsHeld held;
    EXPECT_EQ(plat::NativePath("HELD\\character1.BMP"), "held/Character1.bmp");
    MakeFile("held/Character2.bmp");
    EXPECT_EQ(plat::NativePath("HELD\\character2.BMP"), "held/character2.BMP");
    {
      const plat::cFolderListingsHeld nested;
      EXPECT_EQ(plat::NativePath("HELD\\character2.BMP"), "held/character2.BMP");
    }
    EXPECT_EQ(plat::NativePath("held\\character2.BMP"), "held/character2.BMP");
  }
  const plat::sFolderSearches held = plat::FolderSearchesOfThisThread();
  // The working folder for "HELD", and held for the name.
  EXPECT_EQ(held.folders - start.folders, 2u);
  EXPECT_EQ(plat::NativePath("HELD\\character2.BMP"), "held/Character2.bmp");
  EXPECT_EQ(plat::FolderSearchesOfThisThread().folders - held.folders, 2u);
  const auto rootEntries = static_cast<std::uint64_t>(std::distance(fs::directory_iterator(m_Root), {}));
  EXPECT_EQ(plat::FolderSearchesOfThisThread().entries - held.entries, rootEntries + 2);
}

// Held listings hold a bounded number of names and bytes: one piece of work
// can search many spellings of a big folder, through links to it, and past
// that bound a folder is listed anew each time, and counted so, as a search
// whose listing must be read again. A folder larger than the bound alone is
// never held, and answers each time.
TEST_F(PathResolverTest, HeldListingsHoldNoMoreNamesThanTheirBound) {
  // Folders read and read without room to hold them, by one look-up.
  const auto searchesOf = [](const std::string& program) {
    const plat::sFolderSearches read = plat::FolderSearchesOfThisThread();
    const plat::sFolderSearches unheld = plat::UnheldFolderSearchesOfThisThread();
    plat::NativePath(program);
    return std::make_pair(plat::FolderSearchesOfThisThread().folders - read.folders,
                          plat::UnheldFolderSearchesOfThisThread().folders - unheld.folders);
  };
  using sCounts = std::pair<std::uint64_t, std::uint64_t>;
  struct sCase {
    const char* name;
    std::size_t files, length;  // in each of three folders, a little over a third of the bound
  };
  const sCase cases[] = {
      {"names", plat::cFolderListingsHeld::kMaxEntries / 3 + 1, 0},
      {"bytes", plat::cFolderListingsHeld::kMaxNameBytes / 3 / 255 + 1, 255},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string top = c.name;
    for (const char* folder : {"/a", "/b", "/c"}) MakeFiles(top + folder, c.files, c.length);
    const plat::cFolderListingsHeld held;
    EXPECT_EQ(searchesOf(top + "\\a\\Missing.bmp"), sCounts(1, 0));
    EXPECT_EQ(searchesOf(top + "\\b\\Missing.bmp"), sCounts(1, 0));
    EXPECT_EQ(searchesOf(top + "\\c\\Missing.bmp"), sCounts(1, 1));
    // "a" and "b" are held; "c" did not fit and is listed again.
    EXPECT_EQ(searchesOf(top + "\\a\\Missing.bmp"), sCounts(0, 0));
    EXPECT_EQ(searchesOf(top + "\\b\\Missing.bmp"), sCounts(0, 0));
    EXPECT_EQ(searchesOf(top + "\\c\\Missing.bmp"), sCounts(1, 1));
  }
  MakeFiles("huge", plat::cFolderListingsHeld::kMaxEntries + 1, 0);
  const plat::cFolderListingsHeld held;
  EXPECT_EQ(searchesOf("huge\\Missing.bmp"), sCounts(1, 1));
  EXPECT_EQ(searchesOf("huge\\Missing.bmp"), sCounts(1, 1));
  EXPECT_EQ(plat::NativePath("HUGE\\P32768"), "huge/p32768");
}

// While an allowance stands, a folder is read only as long as it allows: it
// is asked before the folder is read and after each name, with what was
// searched since it stood and the look-up under way, and once it refuses,
// the look-up answers as if the name were missing, having read no more than
// one name past what it allowed, and no later look-up under it reads a
// folder. The search stopped counts its folder and no entries. Both sides:
// exactly the folder's names, or their bytes, find the name; one less stops.
// A second reading of the folder comes to more than the first, and stops.
TEST_F(PathResolverTest, AnAllowanceStopsTheReadingOfAFolderItDoesNotAllow) {
  MakeFile("bmp/Title.bmp");
  MakeFiles("bmp", 2000, 0);
  std::uint64_t names = 0, nameBytes = 0;
  for (const auto& entry : fs::directory_iterator("bmp")) {
    ++names;
    nameBytes += entry.path().filename().string().size();
  }
  constexpr std::uint64_t kAny = ~std::uint64_t{0};
  struct sCase {
    const char* name;
    std::uint64_t entries, nameBytes;  // allowed
    bool found;
  };
  const sCase cases[] = {
      {"all the names", names, kAny, true},
      {"one name fewer", names - 1, kAny, false},
      {"all the bytes", kAny, nameBytes, true},
      {"one byte fewer", kAny, nameBytes - 1, false},
      {"no name", 0, kAny, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<plat::sFolderSearches> asked;
    const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
    {
      const plat::cLookUpAllowance allowance([&](const plat::sFolderSearches& searched) {
        asked.push_back(searched);
        return searched.entries <= c.entries && searched.nameBytes <= c.nameBytes;
      });
      EXPECT_EQ(plat::NativePath("bmp\\TITLE.BMP"), c.found ? "bmp/Title.bmp" : "bmp/TITLE.BMP");
      EXPECT_EQ(allowance.Stopped(), !c.found);
      ASSERT_FALSE(asked.empty());
      // The path's two components checked, "bmp" walked, and listed twice
      // (its stamp and its listing).
      EXPECT_EQ(asked.front().folders, 1u);
      EXPECT_EQ(asked.front().entries, 0u);
      EXPECT_EQ(asked.front().componentsChecked, 2u);
      EXPECT_EQ(asked.front().componentsWalked, 1u);
      EXPECT_EQ(asked.front().componentsListed, 2u);
      EXPECT_LE(asked.back().entries, std::min(c.entries, names - 1) + 1);
      const std::size_t asks = asked.size();
      EXPECT_FALSE(plat::FileExists("bmp\\title.bmp"));
      EXPECT_TRUE(allowance.Stopped());
      if (!c.found) {
        EXPECT_EQ(asked.size(), asks);
      }
    }
    const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
    EXPECT_EQ(after.folders - before.folders, c.found ? 2u : 1u);
    EXPECT_EQ(after.entries - before.entries, c.found ? names : 0u);
  }
  EXPECT_EQ(plat::NativePath("bmp\\TITLE.BMP"), "bmp/Title.bmp");
}

// A listing held answers under an allowance unasked: it was paid for when
// it was read. A folder not held is asked for.
TEST_F(PathResolverTest, AHeldListingAnswersUnderAnAllowanceUnasked) {
  MakeFile("bmp/Title.bmp");
  const plat::cFolderListingsHeld held;
  EXPECT_EQ(plat::NativePath("bmp\\TITLE.BMP"), "bmp/Title.bmp");
  int asks = 0;
  const plat::cLookUpAllowance refusing([&](const plat::sFolderSearches&) {
    ++asks;
    return false;
  });
  EXPECT_EQ(plat::NativePath("bmp\\TITLE.BMP"), "bmp/Title.bmp");
  EXPECT_EQ(asks, 0);
  EXPECT_FALSE(refusing.Stopped());
  EXPECT_EQ(plat::NativePath("BMP\\Title.bmp"), "BMP/Title.bmp");
  EXPECT_EQ(asks, 1);
  EXPECT_TRUE(refusing.Stopped());
}

// Under an allowance that refuses every folder, stopped by an earlier
// look-up or by the reading of the candidates' own folder, the first of
// several candidates answers as FileExists does for each in turn under
// such an allowance: a name there as written is found without reading a
// folder, one in another case is missing. Once stopped, no folder is read.
TEST_F(PathResolverTest, FirstExistingFileUnderAStoppedAllowanceAnswersAsFileExistsInTurn) {
  MakeFile("bmp/Title.bmp");
  MakeFile("other/Back.bmp");
  struct sCase {
    std::vector<std::string> candidates;
    int first;
  };
  const sCase cases[] = {
      {{"bmp\\Title.bmp"}, 0},
      {{"bmp\\TITLE.BMP"}, -1},
      {{"bmp\\Missing.bmp", "bmp\\Title.bmp"}, 1},
      {{"bmp\\TITLE.BMP", "bmp\\Title.bmp"}, 1},
      {{"bmp\\Missing.bmp", "bmp\\title.bmp"}, -1},
  };
  const auto refusing = [](const plat::sFolderSearches&) { return false; };
  for (const bool stoppedBefore : {true, false}) {
    SCOPED_TRACE(stoppedBefore ? "stopped by an earlier look-up" : "stopped by the candidates' folder");
    for (const sCase& c : cases) {
      SCOPED_TRACE(c.candidates.front());
      int oneByOne = -1;
      {
        const plat::cLookUpAllowance allowance(refusing);
        if (stoppedBefore) {
          EXPECT_FALSE(plat::FileExists("OTHER\\back.bmp"));
        }
        for (std::size_t i = 0; i < c.candidates.size() && oneByOne < 0; ++i) {
          if (plat::FileExists(c.candidates[i])) oneByOne = static_cast<int>(i);
        }
      }
      EXPECT_EQ(oneByOne, c.first);
      const plat::cLookUpAllowance allowance(refusing);
      if (stoppedBefore) {
        EXPECT_FALSE(plat::FileExists("OTHER\\back.bmp"));
        ASSERT_TRUE(allowance.Stopped());
      }
      const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
      EXPECT_EQ(plat::FirstExistingFile(c.candidates), c.first);
      const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
      // The candidates' folder is counted once if this look-up stopped on
      // it, with no names; not at all if the allowance had stopped before.
      EXPECT_EQ(after.folders - before.folders, stoppedBefore ? 0u : 1u);
      EXPECT_EQ(after.entries - before.entries, 0u);
      EXPECT_TRUE(allowance.Stopped());
    }
  }
}

// A game folder whose paths go through links: names are matched through
// them as through folders, a link's ".." goes to the parent of its target,
// and a path meets at most 40 links, as the system resolves it.
class PathResolverLinkTest : public PathResolverTest {
 protected:
  void SetUp() override {
    PathResolverTest::SetUp();
    MakeFile("real/sub/File.bmp");
    fs::create_directory_symlink("real", "lnk");
    fs::create_directory_symlink(m_Root / "real", "abs");
    fs::create_directory_symlink("..", "real/sub/up");
    fs::create_directory_symlink("lnk", "chain");
    fs::create_directory_symlink("loop", "loop");
    fs::create_symlink("nowhere", "dangling");
    fs::create_symlink("real/sub/File.bmp", "file");
    std::string dots;
    while (dots.size() < 4000) dots += "./";
    fs::create_directory_symlink(dots + "real", "long");
    fs::create_symlink(dots + "real/sub/File.bmp", "far");
    fs::create_symlink("real/sub/File.bmp/", "slashed");
    // A target of the longest length a link holds, 4095 bytes, ending in "/".
    std::string fullDots;
    while (fullDots.size() < 4090) fullDots += "./";
    fs::create_directory_symlink(fullDots + "real/", "full");
    // Chains of 40 and 41 links to "real": c40 -> c40_2 -> ... -> real.
    for (const int length : {40, 41}) {
      const std::string name = "c" + std::to_string(length);
      for (int link = 1; link <= length; ++link) {
        const std::string from = link == 1 ? name : name + "_" + std::to_string(link);
        const std::string to = link == length ? "real" : name + "_" + std::to_string(link + 1);
        fs::create_directory_symlink(to, from);
      }
    }
  }

  struct sCase {
    const char* program;
    const char* native;
    bool exists;
  };
  static constexpr sCase kCases[] = {
      {"lnk\\sub\\File.bmp", "lnk/sub/File.bmp", true},
      {"LNK\\SUB\\file.BMP", "lnk/sub/File.bmp", true},
      {"ABS\\Sub\\file.bmp", "abs/sub/File.bmp", true},
      {"real\\sub\\UP\\SUB\\file.bmp", "real/sub/up/sub/File.bmp", true},
      {"CHAIN\\sub\\FILE.bmp", "chain/sub/File.bmp", true},
      {"LONG\\SUB\\file.bmp", "long/sub/File.bmp", true},
      {"C40\\SUB\\file.bmp", "c40/sub/File.bmp", true},
      {"C41\\SUB\\file.bmp", "c41/SUB/file.bmp", false},
      {"c41", "c41", true},
      {"LOOP", "loop", true},
      {"loop\\x", "loop/x", false},
      {"DANGLING", "dangling", true},
      {"dangling\\x", "dangling/x", false},
      {"File", "file", true},
      {"file\\x", "file/x", false},
      {"FAR", "far", true},
      {"far\\x", "far/x", false},
      {"SLASHED", "slashed", true},
      {"FULL\\SUB\\file.bmp", "full/sub/File.bmp", true},
      {"full\\sub\\File.bmp", "full/sub/File.bmp", true},
  };

  // Each case's result and what its look-up counted, one a line.
  static std::string Transcript() {
    std::string transcript;
    for (const sCase& c : kCases) {
      const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
      const std::string native = plat::NativePath(c.program);
      const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
      transcript += std::string(c.program) + " -> " + native + ": " + std::to_string(after.folders - before.folders) +
                    " folders, " + std::to_string(after.entries - before.entries) + " entries, " +
                    std::to_string(after.componentsChecked - before.componentsChecked) + " checked, " +
                    std::to_string(after.componentsWalked - before.componentsWalked) + " walked, " +
                    std::to_string(after.linksFollowed - before.linksFollowed) + " links, " +
                    std::to_string(after.componentsListed - before.componentsListed) + " listed\n";
    }
    return transcript;
  }

  // What an allowance that allows everything is asked before each folder a
  // case's look-up reads, one case a line.
  static std::string AllowanceTranscript() {
    std::string transcript;
    for (const sCase& c : kCases) {
      transcript += c.program;
      const plat::cLookUpAllowance allowance([&](const plat::sFolderSearches& searched) {
        if (searched.entries == 0) {
          transcript += ": " + std::to_string(searched.folders) + " folders, " +
                        std::to_string(searched.componentsChecked) + " checked, " +
                        std::to_string(searched.componentsWalked) + " walked, " +
                        std::to_string(searched.linksFollowed) + " links, " +
                        std::to_string(searched.componentsListed) + " listed";
        }
        return true;
      });
      plat::NativePath(c.program);
      transcript += "\n";
    }
    return transcript;
  }

  // The cases that resolve otherwise than listed, and those whose result the
  // system answers otherwise for, one a line.
  static std::string Mismatches() {
    std::string mismatches;
    for (const sCase& c : kCases) {
      const std::string native = plat::NativePath(c.program);
      struct stat status;
      const bool exists = ::lstat(native.c_str(), &status) == 0;
      if (native != c.native || exists != c.exists) mismatches += std::string(c.program) + " -> " + native + "\n";
    }
    return mismatches;
  }
};

TEST_F(PathResolverLinkTest, FollowsLinksAsTheSystemDoes) { EXPECT_EQ(Mismatches(), ""); }

// A system that cannot be asked to open a path without following links, or
// a sandbox that refuses it, is walked otherwise, to the same names and the
// same counts, and an allowance is asked the same: what a look-up counts is
// what item work pays by, and a replay must run alike on every system.
TEST_F(PathResolverLinkTest, FollowsLinksAsTheSystemDoesWhereItCannotBeAskedToFollowNone) {
  ASSERT_EQ(Mismatches(), "");
  const std::string asked = Transcript() + AllowanceTranscript();
  for (const int error : {ENOSYS, EPERM}) {
    SCOPED_TRACE(error);
    const std::optional<std::string> refused = testsupport::AnswerWithSystemCallRefused(
        SYS_openat2, error, [] { return Mismatches() + Transcript() + AllowanceTranscript(); });
    if (!refused) GTEST_SKIP() << "this system has no system-call filters";
    EXPECT_EQ(*refused, asked);
  }
}

// A path through a link costs what its target holds: the system walks the
// target in full each time it meets the link. A look-up counts those
// components, through a link to its own folder as much as 39 times over.
TEST_F(PathResolverLinkTest, CountsTheComponentsOfEveryLinksTarget) {
  struct sCount {
    std::string program;
    std::uint64_t atLeast, atMost;
  };
  std::string selfLinked = "real";
  fs::create_directory_symlink(".", "real/self");
  fs::create_directory_symlink("../..", "real/sub/top");
  for (int link = 0; link < 39; ++link) selfLinked += "\\self";
  const sCount counts[] = {
      {"real\\sub\\File.bmp", 3, 3},
      {"lnk\\sub\\File.bmp", 4, 40},
      {"long\\sub\\File.bmp", 2000, 10000},
      {"LONG\\SUB\\file.bmp", 2000, 20000},
      {"long\\sub\\Missing.bmp", 2000, 10000},
      {"long\\sub\\top\\long\\sub\\top\\long\\sub\\File.bmp", 6000, 30000},
      {selfLinked + "\\sub\\File.bmp", 80, 400},
      {"far", 2000, 10000},
      {"FAR", 2000, 10000},
  };
  for (const sCount& c : counts) {
    SCOPED_TRACE(c.program);
    const plat::sFolderSearches before = plat::FolderSearchesOfThisThread();
    plat::NativePath(c.program);
    const plat::sFolderSearches after = plat::FolderSearchesOfThisThread();
    const std::uint64_t counted = after.componentsChecked + after.componentsWalked + after.componentsListed -
                                  before.componentsChecked - before.componentsWalked - before.componentsListed;
    EXPECT_GE(counted, c.atLeast);
    EXPECT_LE(counted, c.atMost);
  }
}

// A look-up matches names in another case as far as anyone writes them:
// through links whose targets hold thousands of components, down hundreds of
// folders each named in another case, in folders of tens of thousands of
// files, listed whole however often a path reaches them, to the longest path
// the system takes. Past that it stops matching, the rest kept as written,
// so that no name can make one look-up walk for long.
TEST_F(PathResolverLinkTest, MatchesNamesAsFarAsAnyoneWritesThem) {
  fs::create_directory_symlink("../..", "real/sub/top");
  MakeFile("big/File.bmp");
  MakeFiles("big", 15000, 0);
  fs::create_directory_symlink(".", "big/l");
  MakeFile("wide/File.bmp");
  MakeFiles("wide", 1500, 255);
  fs::create_directory_symlink(".", "wide/l");
  const auto cycles = [](int count, const char* separator) {
    std::string path;
    for (int cycle = 0; cycle < count; ++cycle) (path += separator) += "long" + std::string(separator) + "sub" + separator + "top";
    return path.substr(1);
  };
  std::string deep;
  for (int level = 0; level < 258; ++level) deep += "d/";
  fs::create_directories(deep);
  const auto folders = [](int count, const std::string& name, char separator) {
    std::string path = name;
    for (int level = 1; level < count; ++level) (path += separator) += name;
    return path;
  };
  // "real" and names of 255 bytes, `length` bytes in all.
  const auto named = [](std::size_t length, char separator) {
    std::string path = "real";
    while (path.size() + 256 <= length) (path += separator) += std::string(255, 'x');
    if (path.size() + 1 < length) (path += separator) += std::string(length - path.size() - 1, 'x');
    return path;
  };
  struct sCase {
    std::string program, native;
  };
  const sCase cases[] = {
      // Each cycle walks a link of 2001 components, one of 2 and the names
      // (2006 in all) back to the top: a cycle and "long\\sub\\File.bmp" walk
      // 4010 and match every name, two cycles pass the walk's 4096.
      {cycles(1, "\\") + "\\long\\SUB\\file.BMP", cycles(1, "/") + "/long/sub/File.bmp"},
      {cycles(2, "\\") + "\\long\\SUB\\file.BMP", cycles(2, "/") + "/long/SUB/file.BMP"},
      // A folder named in another case is listed by its path: 257 levels of
      // them are matched, and the system walks 65792 components to list them.
      {folders(257, "D", '\\'), folders(257, "d", '/')},
      {folders(258, "D", '\\'), folders(257, "d", '/') + "/D"},
      // A link to its own folder makes the folder of 15000 files another
      // path, listed again: five listings of it, 75010 entries, match every
      // name.
      {"BIG\\L\\L\\file.BMP", "big/l/l/File.bmp"},
      {"BIG\\L\\L\\L\\L\\file.BMP", "big/l/l/l/l/File.bmp"},
      // So with 1500 names of 255 bytes: five listings of it, 1.9 MB of
      // names.
      {"WIDE\\L\\L\\file.BMP", "wide/l/l/File.bmp"},
      {"WIDE\\L\\L\\L\\L\\file.BMP", "wide/l/l/l/l/File.bmp"},
      {"REAL" + named(4095, '\\').substr(4), named(4095, '/')},
      {"REAL" + named(4096, '\\').substr(4), "REAL" + named(4096, '/').substr(4)},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.program.substr(0, 80));
    EXPECT_EQ(plat::NativePath(c.program), c.native);
  }
}

}  // namespace
