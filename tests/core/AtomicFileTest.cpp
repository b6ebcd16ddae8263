#include "core/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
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
#include "support/PidNamespace.h"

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
// the same target removes every one that no writer holds locked, whatever
// id its name bears: this process's own (an earlier player had the same id)
// or that of a process that runs (a player in another pid namespace had
// it). A temporary locked by its writer may yet be renamed and stays, and so
// do those of another target until it is saved.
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
  WriteWholeFile(folder / parents, "left by a player whose id a running process has");
  const std::string inFlight = "Option.dat.tmp" + std::to_string(::getpid()) + "_4000000001";
  WriteWholeFile(folder / inFlight, "in flight");
  const int writer = ::open((folder / inFlight).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(0, ::flock(writer, LOCK_EX | LOCK_NB));
  stay.push_back(inFlight);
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
  ::close(writer);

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
    const auto saveBesideLeftovers = [&]() -> int {
      fs::create_directory("user_data");
      constexpr int kLeftovers = 64;
      const std::string stem = "user_data/Option.dat.tmp" + std::to_string(::getpid()) + "_";
      for (int n = 0; n < kLeftovers; ++n) {
        if (c.folders) fs::create_directory(stem + std::to_string(n));
        else WriteWholeFile(stem + std::to_string(n), "left by a killed player");
      }
      if (!WriteFileAtomic("user_data\\Option.dat", std::string_view("new"))) return 2;
      if (ReadWholeFile("user_data/Option.dat") != "new") return 3;
      const std::size_t left = Leftovers("user_data", {"Option.dat"}).size();
      return left == (c.folders ? kLeftovers : 0) ? 0 : 4;
    };
    EXPECT_EXIT(
        {
          const int result = saveBesideLeftovers();
          // The new process made a working folder of its own, and _Exit runs
          // no destructor that would remove it.
          std::error_code ec;
          fs::remove_all(m_Folder.Path(), ec);
          std::_Exit(result);
        },
        ::testing::ExitedWithCode(0), "");
  }
  GTEST_FLAG_SET(death_test_style, style.c_str());
}

// Two players, each in a pid namespace of its own (so both run as pid 1 and
// neither can see the other), save the same file at the same time, as
// players in two containers sharing one folder do. No save of either is
// lost to the other's clean-up, and the file ends whole.
TEST_F(AtomicFileTest, PlayersInSeparatePidNamespacesSavingOneFileLoseNoSave) {
  if (!testsupport::PidNamespacesAvailable()) {
    GTEST_SKIP() << "this machine refuses new pid namespaces, so two players in separate ones cannot be made";
  }
  const fs::path folder = m_Folder.Path() / "user_data";
  fs::create_directory(folder);
  const std::string target = (folder / "Option.dat").string();
  constexpr int kPlayers = 2;
  constexpr int kSaves = 300;
  int start[2];
  ASSERT_EQ(0, ::pipe(start));
  std::vector<pid_t> players;
  for (int p = 0; p < kPlayers; ++p) {
    players.push_back(testsupport::StartInOwnPidNamespace([&, p] {
      char go = 0;
      if (::read(start[0], &go, 1) != 1) return 101;
      const std::vector<std::uint8_t> bytes(4096, static_cast<std::uint8_t>('a' + p));
      int failed = 0;
      for (int i = 0; i < kSaves; ++i) {
        if (!plat::WriteFileAtomically(target, bytes)) ++failed;
      }
      return std::min(failed, 100);
    }));
  }
  // Both wait at the start, so their saves overlap.
  EXPECT_EQ(ssize_t{kPlayers}, ::write(start[1], "gg", kPlayers));
  for (const pid_t player : players) EXPECT_EQ(0, testsupport::WaitExitCode(player)) << "saves lost (at most 100 counted)";
  ::close(start[0]);
  ::close(start[1]);

  const std::string saved = ReadWholeFile(folder / "Option.dat");
  ASSERT_EQ(4096u, saved.size());
  EXPECT_EQ(std::string(4096, saved[0]), saved);
  EXPECT_TRUE(Leftovers(folder, {"Option.dat"}).empty());
}

}  // namespace
