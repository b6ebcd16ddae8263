// The single-instance lock between two processes, and the close request a
// SIGTERM becomes.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/SingleInstance.h"
#include "support/NamedPipe.h"
#include "support/PidNamespace.h"
#include "support/SystemCallFilter.h"

namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrova_lock_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_Folder = pattern;
    m_Path = (m_Folder / plat::InstanceLockFileName()).string();
  }
  void TearDown() override {
    if (m_Child > 0) {
      ::kill(m_Child, SIGKILL);
      ::waitpid(m_Child, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(m_Folder, ec);
  }

  std::string FileText() const {
    std::ifstream in(m_Path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void WriteFileText(const std::string& text) const { std::ofstream(m_Path, std::ios::trunc) << text; }

  // A second process takes the lock and then waits for a close request
  // (SIGTERM), on which it takes `closeMs` to close, then lets the lock go
  // and ends with 0; or, when `ignoreClose`, it ignores SIGTERM and stays
  // until it is killed. With `ownPidNamespace` it is the first process of a
  // pid namespace of its own (its id there is 1).
  void StartHolder(bool ignoreClose, std::uint32_t closeMs = 0, bool ownPidNamespace = false) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto hold = [&]() -> int {
      ::close(ready[0]);
      plat::cInstanceLock lock(m_Path);
      if (!lock.TryAcquire()) return 2;
      if (ignoreClose) {
        ::signal(SIGTERM, SIG_IGN);
      } else {
        plat::InstallCloseRequestHandler();
      }
      if (::write(ready[1], "r", 1) != 1) return 4;
      for (int i = 0; i < 5000; ++i) {
        if (plat::TakeCloseRequest()) {
          ::usleep(closeMs * 1000);
          lock.Release();
          return 0;
        }
        ::usleep(1000);
      }
      return 3;
    };
    if (ownPidNamespace) {
      m_Child = testsupport::StartInOwnPidNamespace(hold);
    } else {
      m_Child = ::fork();
      if (m_Child == 0) ::_exit(hold());
    }
    ASSERT_GE(m_Child, 0);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
  }

  int WaitChild() {
    int status = 0;
    ::waitpid(m_Child, &status, 0);
    m_Child = -1;
    return status;
  }

  fs::path m_Folder;
  std::string m_Path;
  pid_t m_Child = -1;
};

TEST_F(SingleInstanceTest, OneHolderAtATimeAndItsIdIsInTheFile) {
  plat::cInstanceLock first(m_Path);
  plat::cInstanceLock second(m_Path);
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_EQ(FileText(), std::to_string(::getpid()) + "\n");
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(second.HeldByOther());
  EXPECT_EQ(second.OwnerPid(), ::getpid());

  first.Release();
  EXPECT_EQ(second.OwnerPid(), 0) << "a released lock names nobody";
  EXPECT_TRUE(second.TryAcquire());
}

TEST_F(SingleInstanceTest, AFolderWithoutALockFileIsNotAnotherHolder) {
  plat::cInstanceLock lock((m_Folder / "missing" / "x.lock").string());
  EXPECT_FALSE(lock.TryAcquire());
  EXPECT_FALSE(lock.HeldByOther());
}

// A link or a named pipe under the lock file's name: the lock counts as one
// that cannot be created (no guard for the run), a link's target is not
// truncated, and neither taking the lock nor reading its holder waits.
TEST_F(SingleInstanceTest, ALockFileThatIsALinkOrAPipeIsNotTaken) {
  const fs::path precious = m_Folder / "precious.txt";
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "pipe");
    std::ofstream(precious) << "precious\n";
    fs::remove(m_Path);
    if (link) fs::create_symlink(precious, m_Path);
    else testsupport::MakeNamedPipe(m_Path);

    plat::cInstanceLock lock(m_Path);
    bool taken = true;
    int owner = -1;
    EXPECT_TRUE(testsupport::ReturnsWithoutAnyOtherEnd(
        m_Path,
        [&] {
          taken = lock.TryAcquire();
          owner = lock.OwnerPid();
        },
        std::chrono::seconds(5)));
    EXPECT_FALSE(taken);
    EXPECT_FALSE(lock.HeldByOther());
    EXPECT_NE(std::string::npos, lock.OpenError().find(link ? "symbolic link" : "not a regular file"))
        << lock.OpenError();
    EXPECT_EQ(0, owner);
    lock.Release();
    std::ifstream in(precious);
    EXPECT_EQ("precious\n", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
}

TEST_F(SingleInstanceTest, AHolderThatHandlesTheCloseRequestGivesTheLockUp) {
  StartHolder(false);
  plat::cInstanceLock lock(m_Path);
  ASSERT_FALSE(lock.TryAcquire());
  EXPECT_EQ(lock.OwnerPid(), m_Child);

  EXPECT_EQ(plat::CloseOtherInstance(lock, 2000), plat::eCloseOther::kClosed);
  EXPECT_TRUE(lock.IsHeld());
  const int status = WaitChild();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it closed itself, in order";
}

// A close in order that takes longer than a killed process needs to go (a
// player saving its placement and stopping its threads on a busy machine)
// is waited for, not cut short.
TEST_F(SingleInstanceTest, AHolderThatTakesItsTimeToCloseIsNotKilled) {
  StartHolder(false, 1500);
  plat::cInstanceLock lock(m_Path);
  ASSERT_FALSE(lock.TryAcquire());

  EXPECT_EQ(plat::CloseOtherInstance(lock), plat::eCloseOther::kClosed);
  const int status = WaitChild();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed, not killed: " << status;
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotCloseInTimeIsEnded) {
  StartHolder(true);
  plat::cInstanceLock lock(m_Path);
  ASSERT_FALSE(lock.TryAcquire());

  EXPECT_EQ(plat::CloseOtherInstance(lock, 200), plat::eCloseOther::kKilled);
  EXPECT_TRUE(lock.IsHeld());
  const int status = WaitChild();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// A holder lets go of its exclusive lock before it closes the file, which
// takes its record lock with it. A start that comes between the two (made
// here by hand) must not take the folder then: it would hold it without the
// record lock that names it, and every later start would fail to close it.
// It finds the folder still held, and takes it, named, once both are gone.
TEST_F(SingleInstanceTest, AStartBetweenAHoldersTwoUnlocksTakesTheFolderOnlyWhenItCanBeNamed) {
  int ready[2];
  int letGo[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(letGo), 0);
  m_Child = ::fork();
  ASSERT_GE(m_Child, 0);
  if (m_Child == 0) {
    ::close(ready[0]);
    ::close(letGo[1]);
    const int fd = ::open(m_Path.c_str(), O_RDWR | O_CREAT, 0644);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_SETLK, &whole) != 0) ::_exit(2);
    ::flock(fd, LOCK_UN);  // the first of the two steps
    char byte = 'r';
    if (::write(ready[1], &byte, 1) != 1 || ::read(letGo[0], &byte, 1) != 1) ::_exit(3);
    ::close(fd);  // the second
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(letGo[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);

  plat::cInstanceLock lock(m_Path);
  EXPECT_FALSE(lock.TryAcquire()) << "taken while the record lock still named the last holder";
  EXPECT_TRUE(lock.HeldByOther());
  EXPECT_EQ(lock.HolderPid(), m_Child);

  ASSERT_EQ(::write(letGo[1], "g", 1), 1);
  ::close(letGo[1]);
  const int status = WaitChild();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(lock.TryAcquire());

  // A later start names this process through the lock.
  const pid_t later = ::fork();
  ASSERT_GE(later, 0);
  if (later == 0) {
    plat::cInstanceLock probe(m_Path);
    if (probe.TryAcquire()) ::_exit(10);
    ::_exit(probe.HolderPid() == ::getppid() ? 0 : 11);
  }
  int laterStatus = 0;
  ASSERT_EQ(later, ::waitpid(later, &laterStatus, 0));
  EXPECT_TRUE(WIFEXITED(laterStatus) && WEXITSTATUS(laterStatus) == 0)
      << "10: the lock was free; 11: the holder could not be named: " << laterStatus;
}

// A second start on a system that gives it no process descriptor still asks
// the holder it sees to close, by its id, and gets the lock.
TEST_F(SingleInstanceTest, AHolderIsAskedToCloseWhereProcessDescriptorsAreRefused) {
  constexpr int kNoFilters = 125;
  for (const int refusal : {ENOSYS, EPERM}) {
    SCOPED_TRACE(refusal == ENOSYS ? "a kernel without them" : "a sandbox refusing them");
    StartHolder(false);
    const pid_t secondStart = ::fork();
    ASSERT_GE(secondStart, 0);
    if (secondStart == 0) {
      if (!testsupport::RefuseSystemCall(SYS_pidfd_open, refusal)) ::_exit(kNoFilters);
      plat::cInstanceLock lock(m_Path);
      if (lock.TryAcquire()) ::_exit(100);
      const plat::eCloseOther result = plat::CloseOtherInstance(lock, 5000);
      ::_exit(result == plat::eCloseOther::kClosed && lock.IsHeld() ? 0 : 40 + static_cast<int>(result));
    }
    int status = 0;
    ASSERT_EQ(secondStart, ::waitpid(secondStart, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == kNoFilters) GTEST_SKIP() << "this system cannot refuse a call to a process";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "100: the lock was free; 40 + n: result n instead of kClosed";
    const int holder = WaitChild();
    EXPECT_TRUE(WIFEXITED(holder) && WEXITSTATUS(holder) == 0) << "it closed itself, in order: " << holder;
  }
}

// Whatever the file says, no process is signalled when the lock names none
// this process could end (here the holder is this very process), and the
// holder keeps its lock.
TEST_F(SingleInstanceTest, NoProcessButTheNamedHolderIsSignalled) {
  plat::cInstanceLock holder(m_Path);
  ASSERT_TRUE(holder.TryAcquire());
  plat::cInstanceLock second(m_Path);
  ASSERT_FALSE(second.TryAcquire());

  const char* const contents[] = {"", "0\n", "-1\n", "1\n", "garbage\n", "999999999\n"};
  for (const char* text : contents) {
    WriteFileText(text);
    EXPECT_EQ(plat::CloseOtherInstance(second, 10), plat::eCloseOther::kFailed) << text;
  }
  WriteFileText(std::to_string(::getpid()) + "\n");
  EXPECT_EQ(plat::CloseOtherInstance(second, 10), plat::eCloseOther::kFailed) << "never this process";
  EXPECT_TRUE(holder.IsHeld());
  EXPECT_FALSE(second.IsHeld());
}

// Players in containers or sandboxes sharing one folder: the holder is the
// first process of its own pid namespace and wrote its id there, 1, into
// the file. A second start in another pid namespace cannot see the holder;
// it signals nobody, neither what the file's number names in its own
// namespace (itself, or a bystander) nor the holder, and reports that it
// could not close the other player. A start in the namespace above, which
// sees the holder, is told its id through the lock and closes it in order.
TEST_F(SingleInstanceTest, AHolderInAnotherPidNamespaceIsNamedThroughTheLockNotTheFile) {
  if (!testsupport::PidNamespacesAvailable()) {
    GTEST_SKIP() << "this machine refuses new pid namespaces, so a holder in another one cannot be made";
  }
  StartHolder(false, 0, true);
  ASSERT_EQ("1\n", FileText());

  enum eNamed { kItself, kBystander };
  for (const eNamed named : {kItself, kBystander}) {
    SCOPED_TRACE(named == kItself ? "the file names the second start itself" : "the file names a bystander");
    const pid_t secondStart = testsupport::StartInOwnPidNamespace([&]() -> int {
      const pid_t bystander = ::fork();
      if (bystander == 0) {
        ::pause();
        ::_exit(0);
      }
      WriteFileText(std::to_string(named == kItself ? ::getpid() : bystander) + "\n");
      plat::cInstanceLock lock(m_Path);
      if (lock.TryAcquire() || !lock.HeldByOther()) return 20;
      const plat::eCloseOther result = plat::CloseOtherInstance(lock, 200, 200);
      const bool bystanderLives = ::waitpid(bystander, nullptr, WNOHANG) == 0;
      ::kill(bystander, SIGKILL);
      ::waitpid(bystander, nullptr, 0);
      if (!bystanderLives) return 30;
      return result == plat::eCloseOther::kFailed ? 0 : 40 + static_cast<int>(result);
    });
    EXPECT_EQ(0, testsupport::WaitExitCode(secondStart))
        << "20: the lock was not seen taken; 30: a bystander was signalled; 40 + n: result n instead of kFailed";
  }

  WriteFileText("1\n");
  plat::cInstanceLock lock(m_Path);
  ASSERT_FALSE(lock.TryAcquire()) << "the holder kept its lock";
  EXPECT_NE(0, lock.HolderPid());
  EXPECT_EQ(plat::eCloseOther::kClosed, plat::CloseOtherInstance(lock, 5000));
  EXPECT_TRUE(lock.IsHeld());
  const int status = WaitChild();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "it closed itself, in order: " << status;
}

// Only a whole number of milliseconds in range lengthens the close's wait; a
// wait of nothing would end the running player at once, unasked.
TEST(InstanceCloseWaitTest, OnlyAWholeNumberInRangeChangesTheFiveSeconds) {
  struct sCase {
    const char* value;  // null: unset
    std::uint32_t expected;
  };
  const sCase cases[] = {
      {nullptr, 5000},  {"120000", 120000}, {"1", 1},         {"3600000", 3600000}, {"3600001", 5000},
      {"0", 5000},      {"-5", 5000},       {"", 5000},       {"12s", 5000},        {" 100", 5000},
      {"99999999999", 5000},
  };
  for (const sCase& c : cases) {
    if (c.value != nullptr) {
      ::setenv("KESTROVA_CLOSE_WAIT_MS", c.value, 1);
    } else {
      ::unsetenv("KESTROVA_CLOSE_WAIT_MS");
    }
    EXPECT_EQ(c.expected, plat::InstanceCloseWaitMs()) << (c.value != nullptr ? c.value : "(unset)");
  }
  ::unsetenv("KESTROVA_CLOSE_WAIT_MS");
}

TEST(CloseRequestTest, ASigtermBecomesOneCloseRequest) {
  while (plat::TakeCloseRequest()) {
  }
  plat::InstallCloseRequestHandler();
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(plat::TakeCloseRequest());
  EXPECT_FALSE(plat::TakeCloseRequest());
  plat::RaiseCloseRequest();
  EXPECT_TRUE(plat::TakeCloseRequest());
  ::signal(SIGTERM, SIG_DFL);
}

}  // namespace
