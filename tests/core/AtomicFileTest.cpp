#include "core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using coretest::ReadWholeFile;
using coretest::WriteWholeFile;

class AtomicFileTest : public ::testing::Test {
 protected:
  // Names in the folder other than the ones given: temporary files left over.
  std::vector<std::string> Leftovers(const fs::path& folder, std::vector<std::string> expected) const {
    std::vector<std::string> extra;
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
    }
    return extra;
  }
  coretest::cTempWorkingFolder m_Folder;
};

// A player killed in the middle of a save, between writing its temporary
// file and renaming it: a child process whose file-size limit stops it with
// SIGXFSZ part way through the write (as kill -9 would at that moment).
// True when it died so.
bool KilledWhileSaving(const fs::path& target) {
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    rlimit small{};
    ::getrlimit(RLIMIT_FSIZE, &small);
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ::signal(SIGXFSZ, SIG_DFL);
    const std::vector<std::uint8_t> big(64 * 1024, 's');
    plat::WriteFileAtomically(target.string(), big);
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}

TEST_F(AtomicFileTest, WritesNewFileAndReplacesOldOne) {
  fs::create_directory(m_Folder.Path() / "user_data");
  const std::string bytes("\x00\x01save\xFF", 7);
  EXPECT_TRUE(WriteFileAtomic("user_data\\Option.dat", bytes));
  EXPECT_EQ(ReadWholeFile(m_Folder.Path() / "user_data" / "Option.dat"), bytes);

  const std::vector<std::uint8_t> shorter{1, 2};
  EXPECT_TRUE(WriteFileAtomic("user_data\\Option.dat", shorter));
  EXPECT_EQ(ReadWholeFile(m_Folder.Path() / "user_data" / "Option.dat"), std::string("\x01\x02", 2));

  EXPECT_TRUE(WriteFileAtomic("user_data\\Empty.dat", nullptr, 0));
  EXPECT_EQ(ReadWholeFile(m_Folder.Path() / "user_data" / "Empty.dat"), "");
  EXPECT_TRUE(Leftovers(m_Folder.Path() / "user_data", {"Option.dat", "Empty.dat"}).empty());
}

TEST_F(AtomicFileTest, FullProgramPathAndCaseInsensitiveFolder) {
  fs::create_directory(m_Folder.Path() / "User_Data");
  EXPECT_TRUE(WriteFileAtomic(plat::CurrentDirectory() + "\\user_data\\Window.dat", std::string_view("w")));
  EXPECT_EQ(ReadWholeFile(m_Folder.Path() / "User_Data" / "Window.dat"), "w");
}

TEST_F(AtomicFileTest, MissingFolderFails) {
  EXPECT_FALSE(WriteFileAtomic("no_folder\\Option.dat", std::string_view("x")));
  EXPECT_TRUE(Leftovers(m_Folder.Path(), {}).empty());
  EXPECT_FALSE(WriteFileAtomic("", std::string_view("x")));
}

TEST_F(AtomicFileTest, FailedRenameRemovesTemporaryAndKeepsTarget) {
  // A folder where the file should go: everything is written, then the rename fails.
  fs::create_directories(m_Folder.Path() / "Save.dat" / "inside");
  EXPECT_FALSE(WriteFileAtomic("Save.dat", std::string_view("new")));
  EXPECT_TRUE(fs::is_directory(m_Folder.Path() / "Save.dat" / "inside"));
  EXPECT_TRUE(Leftovers(m_Folder.Path(), {"Save.dat"}).empty());
}

TEST_F(AtomicFileTest, WriteThatRunsOutOfSpaceKeepsPreviousFile) {
  WriteWholeFile(m_Folder.Path() / "Story01.dat", "previous save");
  const std::string big(64 * 1024, 's');

  // A file-size limit makes the write fail part way, as a full disk would.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  rlimit previousLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
  rlimit small = previousLimit;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileAtomic("Story01.dat", big);
  ::setrlimit(RLIMIT_FSIZE, &previousLimit);
  ::sigaction(SIGXFSZ, &previousAction, nullptr);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadWholeFile(m_Folder.Path() / "Story01.dat"), "previous save");
  EXPECT_TRUE(Leftovers(m_Folder.Path(), {"Story01.dat"}).empty());
}

// Players killed while saving leave their temporary files; the next save of
// the same target removes those whose process is gone, and those that bear
// this process's own id without being its writes in flight (an earlier
// player had the same id). Temporaries of another process that still runs
// may yet be renamed and stay, and so do those of another target until it is
// saved.
TEST_F(AtomicFileTest, ALaterWriteRemovesTheTemporariesOfPlayersKilledWhileSaving) {
  const fs::path folder = m_Folder.Path() / "user_data";
  fs::create_directory(folder);
  ASSERT_TRUE(KilledWhileSaving(folder / "Option.dat"));
  ASSERT_TRUE(KilledWhileSaving(folder / "Window.dat"));
  std::vector<std::string> left = Leftovers(folder, {});
  ASSERT_EQ(2u, left.size());
  std::vector<std::string> stay;
  std::copy_if(left.begin(), left.end(), std::back_inserter(stay),
               [](const std::string& name) { return name.rfind("Window.dat.tmp", 0) == 0; });
  ASSERT_EQ(1u, stay.size());
  const std::string windowTemporary = stay.front();
  // A number this process's own writes do not reach in a test run.
  const std::string ownLeftover = "Option.dat.tmp" + std::to_string(::getpid()) + "_4000000000";
  WriteWholeFile(folder / ownLeftover, "left by a player that had this id");
  const std::string parents = "Option.dat.tmp" + std::to_string(::getppid()) + "_4000000000";
  WriteWholeFile(folder / parents, "in flight");
  stay.push_back(parents);
  for (const char* name : {"Option.dat.tmp", "Option.dat.tmpx_1", "Option.dat.tmp12_", "Option.dat.bak"}) {
    WriteWholeFile(folder / name, "not a temporary of the writer");
    stay.push_back(name);
  }

  EXPECT_TRUE(WriteFileAtomic("user_data\\Option.dat", std::string_view("new")));
  left = Leftovers(folder, {"Option.dat"});
  std::sort(left.begin(), left.end());
  std::sort(stay.begin(), stay.end());
  EXPECT_EQ(stay, left);
  EXPECT_EQ("new", ReadWholeFile(folder / "Option.dat"));

  EXPECT_TRUE(WriteFileAtomic("user_data\\Window.dat", std::string_view("w")));
  EXPECT_FALSE(fs::exists(folder / windowTemporary));
}

// Threads of one player saving the same file at once: each write's
// temporary bears the process's id, and none is taken for a leftover by
// another thread's write.
TEST_F(AtomicFileTest, ThreadsSavingTheSameFileAtOnceAllSucceed) {
  fs::create_directory(m_Folder.Path() / "user_data");
  constexpr int kThreads = 4;
  constexpr int kWrites = 50;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const std::string bytes(4096, static_cast<char>('a' + t));
      for (int i = 0; i < kWrites; ++i) {
        if (!WriteFileAtomic("user_data\\Option.dat", std::string_view(bytes))) failures.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  const std::string saved = ReadWholeFile(m_Folder.Path() / "user_data" / "Option.dat");
  ASSERT_EQ(4096u, saved.size());
  EXPECT_EQ(std::string(4096, saved[0]), saved);
  EXPECT_TRUE(Leftovers(m_Folder.Path() / "user_data", {"Option.dat"}).empty());
}

// A player in a fresh pid namespace has the same id at every start, and its
// first save's temporary has the same name as the one its killed forerunner
// left. Leftovers with our own id are removed before the save, and a name
// taken by one that cannot be removed (a folder) passes to the next number:
// the save succeeds either way. Each case runs in a new process of this test
// program, whose temporaries are numbered from 0 again.
TEST_F(AtomicFileTest, ASaveSucceedsBesideTheLeftoversOfAnEarlierPlayerWithTheSameId) {
  struct Case {
    const char* name;
    bool folders;  // leftovers that no unlink removes
  };
  const Case cases[] = {{"files", false}, {"folders", true}};
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          fs::create_directory("user_data");
          constexpr int kLeftovers = 64;
          const std::string stem = "user_data/Option.dat.tmp" + std::to_string(::getpid()) + "_";
          for (int n = 0; n < kLeftovers; ++n) {
            if (c.folders) fs::create_directory(stem + std::to_string(n));
            else WriteWholeFile(stem + std::to_string(n), "left by a killed player");
          }
          if (!WriteFileAtomic("user_data\\Option.dat", std::string_view("new"))) std::_Exit(2);
          if (ReadWholeFile("user_data/Option.dat") != "new") std::_Exit(3);
          const std::size_t left = Leftovers("user_data", {"Option.dat"}).size();
          std::_Exit(left == (c.folders ? kLeftovers : 0) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style.c_str());
}

}  // namespace
