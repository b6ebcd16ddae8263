// The ranking boards: placement and insertion, the ranking file (round trip,
// old versions, damaged, forged and oversized files, paths), and the number
// and time texts of the board and results drawing.

#include "world/Ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/SceneManager.h"
#include "platform/PathResolver.h"

namespace {

// Puts the values into rows 0, 1, 2… in the order given, each marked used and named "p", without
// sorting. A test can therefore build any board state, including ones that Insert would not
// produce.
cRankBoard MakeBoard(int higherWins, const std::vector<std::int32_t>& values) {
  cRankBoard board;
  board.m_bHigherWins = higherWins;
  for (std::size_t i = 0; i < values.size(); ++i) board.m_Entries[static_cast<int>(i)] = cRankEntry(1, "p", values[i]);
  return board;
}

// Gives one value per row, with -1 for an unused row. Comparing the result with a vector of the
// same length checks both the order of the values and which rows are used.
std::vector<std::int32_t> Values(const cRankBoard& board) {
  std::vector<std::int32_t> values;
  for (const cRankEntry& entry : board.m_Entries) values.push_back(entry.m_bUsed != 0 ? entry.m_nValue : -1);
  return values;
}

// Bytes of a ranking file in the record form, board by board, so a test can
// write versions and counts the player never writes.
struct cRankFileBytes {
  // The words are collected in the order the calls make them, so the layout follows the
  // constructor and the Board calls exactly.
  cByteWriter out;
  // Writes the header: the version, two zero words, then the board count that the loader must
  // either honour or refuse.
  explicit cRankFileBytes(std::uint32_t version, std::uint32_t boards) {
    out.WriteU32(version);
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteU32(boards);
  }
  // A board claiming `entries` rows and holding `written` of them (all by default).
  void Board(std::int32_t order, std::uint32_t entries, std::int32_t firstValue = 0, std::uint32_t written = ~0u) {
    // Writes one board record: a 1 word, the order flag, a zero word, then the claimed row count.
    // Each row written is a 2 word, the used flag 1, a value and the name "abc". Values count up
    // from firstValue, so firstValue 10 gives rows of 10, 11, 12 and so on.
    out.WriteU32(1);
    out.WriteI32(order);
    out.WriteU32(0);
    out.WriteU32(entries);
    // With the default written of ~0u, every claimed row is written. With entries 0xFFFFFFF0 and
    // written 2, only two rows follow a count far beyond the end of the file.
    for (std::uint32_t i = 0; i < std::min(entries, written); ++i) {
      out.WriteU32(2);
      out.WriteI32(1);
      out.WriteI32(firstValue + static_cast<std::int32_t>(i));
      out.WriteU32(1);
      out.WriteString("abc");
    }
  }
  std::vector<std::uint8_t> Bytes() const { return out.Bytes(); }
};

// Clears the global g_RankFile before and after each test, so boards inserted by one test never
// reach the next. TearDown also puts the play mode back to 0.
class RankingTest : public worldtest::cWorldFixture {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    g_RankFile.Reset();
  }
  void TearDown() override {
    g_RankFile.Reset();
    g_SceneManager.m_nPlayMode = 0;
    cWorldFixture::TearDown();
  }

  // The working folder as start-up leaves it: the ranking folders exist.
  void EnterGameFolder() {
    // Ranking files go under user_data/<mode>, so all three mode folders must exist before a save
    // can succeed.
    EnterTempFolder();
    for (const char* folder : {"user_data/story", "user_data/challenge", "user_data/free"}) {
      std::filesystem::create_directories(folder);
    }
  }

  // Creates the parent folder, then replaces any earlier contents with the raw bytes. This lets a
  // test plant damaged files where LoadRanking looks.
  static void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
};

// Ranks are zero-based row indexes, and -1 means no place. On the full board, 19 rows hold 500 and
// the last holds 100. A higher-wins 100 ties the last row and goes below it, which is outside the
// twenty rows, so the result is -1. A value of 101 beats 100 and takes index 19. Lower-wins 3000
// ties the first row and goes below it, to index 1. Higher-wins 1 on {9, 8} lands after both used
// rows, at index 2.
TEST_F(RankingTest, PlacementFollowsOrderAndTiesGoBelow) {
  std::vector<std::int32_t> full(kRankEntryCount, 500);
  full.back() = 100;
  struct Case {
    const char* name;
    cRankBoard board;
    std::int32_t value;
    int rank;
  };
  const Case cases[] = {
      {"empty board: place 1", MakeBoard(1, {}), 42, 0},
      {"full higher-wins board: equal to the last does not enter", MakeBoard(1, full), 100, -1},
      {"full higher-wins board: above the last takes place 20", MakeBoard(1, full), 101, 19},
      {"lower-wins: between the two takes place 2", MakeBoard(0, {3000, 4000}), 3500, 1},
      {"lower-wins: a tie goes below the one there", MakeBoard(0, {3000, 4000}), 3000, 1},
      {"lower-wins: a better time takes place 1", MakeBoard(0, {3000, 4000}), 2999, 0},
      {"higher-wins: below every used entry takes the first empty", MakeBoard(1, {9, 8}), 1, 2},
  };
  // FindRank is only asked for a place here; each Case board is const and stays unchanged.
  for (const Case& c : cases) EXPECT_EQ(c.board.FindRank(c.value), c.rank) << c.name;
}

// The board runs from 1000 down to 810 in steps of 10. A value of 805 is below the last row, so
// Insert returns -1 and leaves every row as it was. A value of 995 falls between 1000 and 990, so
// it takes index 1. The rows below shift down by one, which pushes 810 off the end and leaves 820
// last.
TEST_F(RankingTest, InsertKeepsTwentyRowsAndDropsTheLast) {
  std::vector<std::int32_t> full(kRankEntryCount);
  for (int i = 0; i < kRankEntryCount; ++i) full[i] = 1000 - i * 10;  // 1000 .. 810
  cRankBoard board = MakeBoard(1, full);

  EXPECT_EQ(board.Insert("new", 805), -1);
  EXPECT_EQ(Values(board), full);

  EXPECT_EQ(board.Insert("new", 995), 1);
  ASSERT_EQ(board.m_Entries.size(), static_cast<std::size_t>(kRankEntryCount));
  EXPECT_EQ(board.m_Entries[1].m_strName, "new");
  EXPECT_EQ(board.m_Entries[1].m_nValue, 995);
  EXPECT_EQ(board.m_Entries[2].m_nValue, 990);
  EXPECT_EQ(board.m_Entries[kRankEntryCount - 1].m_nValue, 820);  // 810 fell off
}

TEST_F(RankingTest, FileRoundTripsThroughTheAtomicWriter) {
  EnterGameFolder();
  // Boards 0 and 2 get one entry each. The round trip then has to keep both which board holds an
  // entry and how many boards there are.
  g_RankFile.m_Boards[0].Insert("ab", 1200);
  g_RankFile.m_Boards[2].Insert("cd", 4321);
  // For the stage name "data\\stg4\\boss." in challenge mode, the file lands at
  // user_data/challenge/boss.rkg. The folders are dropped and "rkg" follows the trailing dot.
  ASSERT_TRUE(SaveRanking(g_RankFile, PLAY_MODE_CHALLENGE, "data\\stg4\\boss.", 0, 0, 0));
  EXPECT_TRUE(std::filesystem::exists("user_data/challenge/boss.rkg"));

  cRankFile loaded;
  // The stale "zz" entry has to disappear. Equal bytes then show that loading replaces the boards
  // instead of merging into them.
  loaded.m_Boards[0].Insert("zz", 1);
  ASSERT_TRUE(LoadRanking(loaded, PLAY_MODE_CHALLENGE, "data\\stg4\\boss.", 0, 0, 0));
  EXPECT_EQ(loaded.MakeFileBytes(), g_RankFile.MakeFileBytes());
  EXPECT_EQ(loaded.m_Boards[2].m_Entries[0].m_strName, "cd");
}

// For story mode only, the variant adds "_c" and the two trailing arguments, so 5 and 3 give
// "_c005_3". Challenge mode ignores the variant. Replay mode and an unknown mode have no ranking
// file.
TEST_F(RankingTest, PathsByPlayModeAndVariant) {
  struct Case {
    int mode;
    int variant;
    const char* expected;  // "" = no ranking file
  };
  const Case cases[] = {
      {PLAY_MODE_STORY, 0, "user_data\\story\\abc.rkg"},
      {PLAY_MODE_STORY, 1, "user_data\\story\\abc_c005_3.rkg"},
      {PLAY_MODE_CHALLENGE, 1, "user_data\\challenge\\abc.rkg"},
      {PLAY_MODE_FREE, 0, "user_data\\free\\abc.rkg"},
      {PLAY_MODE_REPLAY, 0, ""},
      {-1, 0, ""},
  };
  for (const Case& c : cases) {
    // Starting from "stale" shows that the path is overwritten even when no file applies, so it
    // becomes empty there.
    std::string path = "stale";
    EXPECT_EQ(MakeRankingPath(path, c.mode, "data\\stg4\\abc.", c.variant, 5, 3), *c.expected != '\0') << c.mode;
    EXPECT_EQ(path, c.expected) << c.mode << " variant " << c.variant;
  }
}

// A world map names its stages; the ranking file is named after the stage
// without its folders, at either separator, so it stays in the ranking
// folder wherever the stage lies.
TEST_F(RankingTest, RankingFilesStayInTheirFolderWhateverTheStageIsNamed) {
  struct Case {
    const char* stage;
    const char* expected;  // "" = no ranking file
  };
  const Case cases[] = {
      {"data\\stg4\\c01-1.stg4", "user_data\\story\\c01.rkg"},
      {"data/stg4/c01-1.stg4", "user_data\\story\\c01.rkg"},
      {"..\\other\\c01-1.stg4_781", "user_data\\story\\c01.rkg"},
      {"../../../X/c01-1.stg4", "user_data\\story\\c01.rkg"},
      {"data\\..\\..\\X\\c01-1.stg4", "user_data\\story\\c01.rkg"},
      {"stages\\..", "user_data\\story\\..rkg"},  // a file name, not a step up
      {"stages/.", "user_data\\story\\.rkg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    // The stage name is first turned into the form that MakeRankingPath takes. The trailing zeros
    // are the variant arguments, so no variant suffix appears.
    g_Progress.SetStageName(c.stage, 0, 0, 0);
    std::string path = "stale";
    EXPECT_EQ(*c.expected != '\0', MakeRankingPath(path, PLAY_MODE_STORY, g_Progress.m_strStageName, 0, 0, 0));
    EXPECT_EQ(c.expected, path);
  }
}

// A stage file beside the working folder, named on the command line by its
// full path, is played under the relative path "..\other\c01.stg4_781": its
// results are ranked, and the ranking file lies in the game's own folder.
TEST_F(RankingTest, AStageFromOutsideTheWorkingFolderIsRankedInsideIt) {
  // Builds temp/other beside temp/game, which holds the free-mode ranking folder, and works from
  // inside game. The report log is opened there, as at start-up.
  EnterTempFolder();
  const std::filesystem::path outside = m_Folder / "other";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(m_Folder / "game" / "user_data" / "free");
  std::filesystem::current_path(m_Folder / "game");
  ASSERT_TRUE(ReportInit("Report_Game.txt"));

  // CurrentDirectory gives a backslash path. Cutting it at its last backslash gives the temp
  // folder, and appending \other\c01.stg4_781 names the outside stage by its full path.
  const std::string game = plat::CurrentDirectory();
  std::string stage = game.substr(0, game.rfind('\\')) + "\\other\\c01.stg4_781";
  ASSERT_TRUE(ToRelativePath(stage));
  ASSERT_EQ("..\\other\\c01.stg4_781", stage);
  g_Progress.SetStageName(stage, 0, 0, 0);
  g_RankFile.m_Boards[0].Insert("ab", 5);
  EXPECT_TRUE(SaveRanking(g_RankFile, PLAY_MODE_FREE, g_Progress.m_strStageName, 0, 0, 0));
  EXPECT_TRUE(std::filesystem::is_regular_file("user_data/free/c01.rkg"));
  // Nothing may be written beside the stage; only the game's own free folder gains a file.
  EXPECT_TRUE(std::filesystem::is_empty(outside));

  cRankFile loaded;
  EXPECT_TRUE(LoadRanking(loaded, PLAY_MODE_FREE, g_Progress.m_strStageName, 0, 0, 0));
  EXPECT_EQ(loaded.MakeFileBytes(), g_RankFile.MakeFileBytes());
  // Steps back out of game to the folder the fixture entered.
  std::filesystem::current_path(m_Folder);
}

// The game two folders below the test's, with a folder X beside it: a stage
// named "../../../X/c01-1.stg4" on the world map must not make the ranking
// entry write X/c01.rkg there; its ranking is the story's c01.rkg.
TEST_F(RankingTest, AStageNameThatClimbsOutOfTheGameWritesItsRankingInsideIt) {
  EnterTempFolder();
  const std::filesystem::path outside = m_Folder / "X";
  std::filesystem::create_directories(outside);
  const std::filesystem::path story = m_Folder / "game" / "user_data" / "story";
  std::filesystem::create_directories(story);
  std::filesystem::current_path(m_Folder / "game");
  ASSERT_TRUE(ReportInit("Report_Game.txt"));

  g_RankFile.m_Boards[0].Insert("ab", 5);
  g_Progress.SetStageName("../../../X/c01-1.stg4", 0, 0, 0);
  EXPECT_TRUE(SaveRanking(g_RankFile, PLAY_MODE_STORY, g_Progress.m_strStageName, 0, 0, 0));
  // The climbing name must not create X/c01.rkg; X stays empty and the story folder holds c01.rkg.
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_TRUE(std::filesystem::is_regular_file(story / "c01.rkg"));

  // Even a name that ends in a folder keeps its ranking inside the story's.
  g_Progress.SetStageName("../../../X/..", 0, 0, 0);
  EXPECT_TRUE(SaveRanking(g_RankFile, PLAY_MODE_STORY, g_Progress.m_strStageName, 0, 0, 0));
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  // Exactly two files in the story folder: c01.rkg and the one made from the name ending in "..".
  // Nothing escaped to a parent folder.
  EXPECT_EQ(2, std::distance(std::filesystem::directory_iterator(story), std::filesystem::directory_iterator()));
  std::filesystem::current_path(m_Folder);
}

TEST_F(RankingTest, NoRankingFileForReplaysLoadsEmptyAndSavesNothing) {
  EnterGameFolder();
  // The "ab" entry makes the reset visible: after the refused load, the boards equal a default
  // cRankFile.
  g_RankFile.m_Boards[0].Insert("ab", 5);
  EXPECT_FALSE(LoadRanking(g_RankFile, PLAY_MODE_REPLAY, "abc.", 0, 0, 0));
  EXPECT_EQ(g_RankFile.MakeFileBytes(), cRankFile().MakeFileBytes());
  EXPECT_FALSE(SaveRanking(g_RankFile, PLAY_MODE_REPLAY, "abc.", 0, 0, 0));
}

TEST_F(RankingTest, OldFilesBecomeFiveBoardsWithTheirOrders) {
  // A version-150 file holds three boards, with orders 1, 1, 0 and board 0's first value 10. The
  // loader pads to five boards. Boards 3 and 4 take their default orders and have no used rows.
  cRankFileBytes file(150, 3);
  file.Board(1, 20, 10);
  file.Board(1, 20);
  file.Board(0, 20);
  cRankFile loaded;
  // LoadFromBytes parses the bytes directly, so the upgrade is tested without any file on disk.
  ASSERT_TRUE(cDataRecord::LoadFromBytes(loaded, file.Bytes()));
  ASSERT_EQ(loaded.m_Boards.size(), static_cast<std::size_t>(kRankBoardCount));
  const std::int32_t orders[] = {1, 1, 0, 1, 1};
  for (int i = 0; i < kRankBoardCount; ++i) EXPECT_EQ(loaded.m_Boards[i].m_bHigherWins, orders[i]) << i;
  EXPECT_EQ(loaded.m_Boards[0].m_Entries[0].m_nValue, 10);
  EXPECT_EQ(loaded.m_Boards[3].m_Entries[0].m_bUsed, 0);
}

TEST_F(RankingTest, FilesAreBroughtToFiveBoardsOfTwentyRows) {
  struct Case {
    const char* name;
    std::uint32_t boards;
    std::uint32_t entries;
    std::int32_t order;
  };
  const Case cases[] = {
      {"seven boards of 25 rows", 7, 25, 1},
      {"two boards of 3 rows", 2, 3, 1},
      {"an order flag other than 0 or 1", 5, 20, 7},
  };
  // Seven boards of 25 rows are cut down, and two boards of 3 rows are padded, to five boards of
  // twenty rows each. An order flag of 7 is brought to 0 or 1.
  for (const Case& c : cases) {
    cRankFileBytes file(DATA_VERSION, c.boards);
    for (std::uint32_t b = 0; b < c.boards; ++b) file.Board(c.order, c.entries);
    cRankFile loaded;
    ASSERT_TRUE(cDataRecord::LoadFromBytes(loaded, file.Bytes())) << c.name;
    ASSERT_EQ(loaded.m_Boards.size(), static_cast<std::size_t>(kRankBoardCount)) << c.name;
    for (const cRankBoard& board : loaded.m_Boards) {
      EXPECT_EQ(board.m_Entries.size(), static_cast<std::size_t>(kRankEntryCount)) << c.name;
      EXPECT_TRUE(board.m_bHigherWins == 0 || board.m_bHigherWins == 1) << c.name;
    }
    // Boards the file lacked keep their genre's order.
    if (c.boards < 3) {
      // The default order of board 2 is lower-wins, as the version-150 case also shows.
      EXPECT_EQ(loaded.m_Boards[2].m_bHigherWins, 0) << c.name;
    }
  }
}

TEST_F(RankingTest, TruncatedLyingAndOversizedFilesAreRefusedAndReset) {
  EnterGameFolder();
  cRankFile good;
  good.m_Boards[1].Insert("abc", 77);
  const std::vector<std::uint8_t> bytes = good.MakeFileBytes();

  // The damaged cases are these. A file cut three bytes short. A million boards claimed with only
  // one written. A board claiming 0xFFFFFFF0 rows with only two written. The first version bytes
  // raised. Zeros added up to one byte past kMaxRankFileBytes, so the size limit is hit at its
  // very edge.
  std::vector<std::uint8_t> truncated(bytes.begin(), bytes.end() - 3);
  cRankFileBytes lyingBoards(DATA_VERSION, 1000000);
  lyingBoards.Board(1, 20);
  cRankFileBytes lyingEntries(DATA_VERSION, 5);
  lyingEntries.Board(1, 0xFFFFFFF0u, 0, 2);
  std::vector<std::uint8_t> newer = bytes;
  newer[0] = 0x0F;  // version 783
  newer[1] = 0x03;
  std::vector<std::uint8_t> oversized = bytes;
  oversized.resize(kMaxRankFileBytes + 1, 0);

  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"truncated", truncated},       {"a board count beyond the file", lyingBoards.Bytes()},
      {"an entry count beyond the file", lyingEntries.Bytes()}, {"a newer version", newer},
      {"oversized", oversized},
  };
  for (const auto& [name, data] : cases) {
    WriteFile("user_data/free/abc.rkg", data);
    // A stale entry before each load shows that each refusal also resets g_RankFile to default
    // boards.
    g_RankFile.m_Boards[0].Insert("old", 1);
    EXPECT_FALSE(LoadRanking(g_RankFile, PLAY_MODE_FREE, "abc.", 0, 0, 0)) << name;
    EXPECT_EQ(g_RankFile.MakeFileBytes(), cRankFile().MakeFileBytes()) << name;
  }

  // The same bytes, whole, load.
  WriteFile("user_data/free/abc.rkg", bytes);
  // The same file whole loads and gives back 77, so the refusals came from the damage and not from
  // the folder or the path.
  EXPECT_TRUE(LoadRanking(g_RankFile, PLAY_MODE_FREE, "abc.", 0, 0, 0));
  EXPECT_EQ(g_RankFile.m_Boards[1].m_Entries[0].m_nValue, 77);
}

TEST_F(RankingTest, FailedSaveIsNeverReportedAsSuccess) {
  EnterGameFolder();
  // A folder where the file should go cannot be replaced by the writer.
  std::filesystem::create_directories("user_data/story/abc.rkg/inside");
  g_RankFile.m_Boards[0].Insert("ab", 5);
  // With a non-empty folder at the target path, SaveRanking must return false. The folder and its
  // contents stay in place.
  EXPECT_FALSE(SaveRanking(g_RankFile, PLAY_MODE_STORY, "abc.", 0, 0, 0));
  EXPECT_TRUE(std::filesystem::is_directory("user_data/story/abc.rkg/inside"));
}

TEST_F(RankingTest, NumberAndTimeTexts) {
  struct DigitsCase {
    std::int64_t value;
    int digits;
  };
  // Digits are counted without the sign, so -10 gives 2 and 0 gives 1. INT32_MIN gives 10, and so
  // does 99999999999, which has eleven digits.
  for (const DigitsCase& c : {DigitsCase{999999, 6}, {-10, 2}, {0, 1}, {9, 1}, {10, 2},
                              {INT32_MIN, 10}, {99999999999LL, 10}}) {
    EXPECT_EQ(CountDigits(c.value), c.digits) << c.value;
  }

  struct NumberCase {
    std::int64_t value;
    int width;
    bool zeros;
    bool plus;
    const char* text;
  };
  // The width pads only the digits, after the sign: -5 at width 3 gives "-  5", and 7 with zeros
  // and a plus sign gives "+007". A width below the digit count never cuts the number: 1234 at
  // width 2 stays "1234".
  const NumberCase numbers[] = {
      {-5, 3, false, false, "-  5"}, {7, 3, true, true, "+007"}, {0, 3, false, false, "  0"},
      {1234, 2, false, false, "1234"}, {42, 0, true, false, "42"}, {INT32_MIN, 1, false, false, "-2147483648"},
  };
  for (const NumberCase& c : numbers) EXPECT_EQ(FormatNumber(c.value, c.width, c.zeros, c.plus), c.text) << c.value;

  struct TimeCase {
    std::int64_t hundredths;
    const char* text;
  };
  // The value is in hundredths of a second: 6000 is 60 seconds, which gives "01:00.00". Minutes
  // keep growing past two digits, so 600000 gives "100:00.00". Negative inputs give zero.
  const TimeCase times[] = {
      {5999, "00:59.99"}, {6000, "01:00.00"}, {0, "00:00.00"}, {599999, "99:59.99"},
      {600000, "100:00.00"}, {-1, "00:00.00"}, {INT32_MIN, "00:00.00"},
  };
  for (const TimeCase& c : times) EXPECT_EQ(FormatTime(c.hundredths), c.text) << c.hundredths;
}

}  // namespace
