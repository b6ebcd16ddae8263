// A second start beside a running player asks whether to restart in one of
// the player's own boxes, drawn in its window, which the keys answer as any
// other box of the player: Return presses the chosen button, the arrow keys
// move the choice between Yes and No. A start that ends leaves the running
// player and its report as they are; one that takes over begins its report
// once the running player has let go of the folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainWnd.h"
#include "app/WinMain.h"
#include "data/SystemData.h"
#include "platform/CommandLine.h"
#include "platform/SdlWindow.h"
#include "platform/SingleInstance.h"
#include "platform/VirtualKeys.h"
#include "support/Utf8Text.h"

namespace {

using plat::sDialogInput;

constexpr int kHolderLifeMs = 300000;

class SecondStartTest : public apptest::cAppFixture {
 protected:
  void SetUp() override {
    cAppFixture::SetUp();
    // The question must reach the box the player draws, not a recorder.
    plat::SetMessageBoxSink({});
  }
  void TearDown() override {
    EndHolder(SIGKILL);
    cAppFixture::TearDown();
  }

  // Another process holds the working folder's instance lock, as a running
  // player does, until it is asked to close (SIGTERM): then it appends
  // `closingLine` (when given) to the report, as a player's close does, lets
  // the lock go and ends with 0.
  void StartHolder(const char* closingLine = nullptr) {
    // Made before the fork: the child only takes the lock and waits.
    auto lock = std::make_unique<plat::cInstanceLock>(plat::InstanceLockFileName());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    m_Holder = ::fork();
    ASSERT_GE(m_Holder, 0);
    if (m_Holder == 0) {
      ::close(ready[0]);
      if (!lock->TryAcquire()) ::_exit(2);
      plat::InstallCloseRequestHandler();
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      // Never asked: it goes by itself after a few minutes, so that a test
      // that waits for it cannot hang.
      for (int ms = 0; ms < kHolderLifeMs; ++ms) {
        if (plat::TakeCloseRequest()) {
          if (closingLine != nullptr) std::ofstream("Report_Game.txt", std::ios::app) << closingLine << "\n";
          lock->Release();
          ::_exit(0);
        }
        ::usleep(1000);
      }
      ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the holder did not take the lock";
    ::close(ready[0]);
  }

  bool HolderRuns() const { return m_Holder > 0 && ::waitpid(m_Holder, nullptr, WNOHANG) == 0; }

  // Waits for the holder to end: its exit status, or -1 when a signal ended
  // it.
  int HolderExitStatus() {
    int status = 0;
    if (m_Holder <= 0 || ::waitpid(m_Holder, &status, 0) != m_Holder) return -1;
    m_Holder = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void EndHolder(int signal) {
    if (m_Holder <= 0) return;
    ::kill(m_Holder, signal);
    ::waitpid(m_Holder, nullptr, 0);
    m_Holder = -1;
  }

  pid_t m_Holder = -1;
};

TEST_F(SecondStartTest, TheArrowKeysChooseInThePlayersOwnBox) {
  struct sCase {
    const char* name;
    std::vector<int> keys;  // virtual-key codes, pressed in turn
    bool restart;           // Yes: the running player is asked to close
  };
  const sCase cases[] = {
      {"Return takes Yes, the first button", {plat::VK_RETURN}, true},
      {"Right moves to No", {plat::VK_RIGHT, plat::VK_RETURN}, false},
      {"Right and Left come back to Yes", {plat::VK_RIGHT, plat::VK_LEFT, plat::VK_RETURN}, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartHolder();
    for (const int key : c.keys) plat::PushDialogInput(sDialogInput::KeyPress(key));

    EXPECT_EQ(0, WinMain(plat::sCommandLine{}));  // after No, or start-up stops at the missing data

    EXPECT_FALSE(plat::HasDialogInput()) << "the box took every key";
    if (c.restart) {
      EXPECT_EQ(0, HolderExitStatus()) << "the running player was asked to close";
    } else {
      EXPECT_TRUE(HolderRuns()) << "the running player was left alone";
      plat::cInstanceLock probe(plat::InstanceLockFileName());
      EXPECT_FALSE(probe.TryAcquire());
      EXPECT_TRUE(probe.HeldByOther()) << "and keeps its lock";
    }
    EXPECT_EQ(nullptr, g_MainWnd.GetHandle()) << "the second start's window is gone";
    EndHolder(SIGKILL);
    plat::ClearDialogScript();
    plat::SetDialogScriptOnly(true);
  }
}

// The running player's report as it stands while it runs.
const char* const kRunningReport = "App : ver 781\nOS : the running player's system\nthe running player's line\n";

TEST_F(SecondStartTest, AStartThatEndsLeavesTheRunningPlayerAndItsReportWhole) {
  struct sCase {
    const char* name;
    std::vector<int> keys;  // virtual-key codes, pressed in turn; none: nobody answers
    bool unseen;            // nobody could see the question
  };
  const sCase cases[] = {
      {"No chosen in the box", {plat::VK_RIGHT, plat::VK_RETURN}, false},
      {"nobody can see the question (no display)", {}, true},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartHolder();
    WriteFile("Report_Game.txt", kRunningReport);
    for (const int key : c.keys) plat::PushDialogInput(sDialogInput::KeyPress(key));

    testing::internal::CaptureStderr();
    EXPECT_EQ(0, WinMain(plat::sCommandLine{}));
    const std::string said = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(HolderRuns()) << "the running player was left alone";
    EXPECT_EQ(kRunningReport, ReadFile("Report_Game.txt")) << "and its report whole";
    if (c.unseen) {
      EXPECT_NE(std::string::npos, said.find("Running this program now. Restart?")) << said;
      EXPECT_NE(std::string::npos, said.find("answered no")) << said;
    }
    EXPECT_EQ(nullptr, g_MainWnd.GetHandle());
    EndHolder(SIGKILL);
    plat::ClearDialogScript();
    plat::SetDialogScriptOnly(true);
  }
}

// The check that a report could be begun makes nothing: where the running
// player has no report, a start that ends leaves none.
TEST_F(SecondStartTest, AStartThatEndsMakesNoReportWhereTheRunningPlayerHadNone) {
  StartHolder();
  std::filesystem::remove("Report_Game.txt");
  plat::PushDialogInput(sDialogInput::KeyPress(plat::VK_RIGHT));  // No
  plat::PushDialogInput(sDialogInput::KeyPress(plat::VK_RETURN));

  EXPECT_EQ(0, WinMain(plat::sCommandLine{}));

  EXPECT_FALSE(plat::HasDialogInput()) << "the question was asked and answered";
  EXPECT_TRUE(HolderRuns());
  EXPECT_FALSE(std::filesystem::exists("Report_Game.txt"));
  plat::ClearDialogScript();
}

// A start that could not begin its report once the running player had
// closed would leave nobody running: it ends before it asks.
TEST_F(SecondStartTest, AStartThatCouldNotBeginItsReportEndsBeforeItAsks) {
  StartHolder();
  std::filesystem::remove("Report_Game.txt");
  std::filesystem::create_directory("Report_Game.txt");  // no report can be made under this name
  plat::PushDialogInput(sDialogInput::KeyPress(plat::VK_RETURN));  // Yes, were it asked

  testing::internal::CaptureStderr();
  EXPECT_EQ(0, WinMain(plat::sCommandLine{}));
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(plat::HasDialogInput()) << "nothing was asked";
  EXPECT_TRUE(HolderRuns()) << "the running player was left alone";
  EXPECT_NE(std::string::npos, said.find("cannot create the report file")) << said;
  EXPECT_TRUE(std::filesystem::is_directory("Report_Game.txt"));
  plat::ClearDialogScript();
}

// The running player writes its last lines as it closes; the start that
// replaces it begins the report only after that, so the report holds this
// start's lines alone, its version line first.
TEST_F(SecondStartTest, AStartThatTakesOverBeginsTheReportOnceTheRunningPlayerHasClosed) {
  StartHolder("the running player's closing line");
  WriteFile("Report_Game.txt", kRunningReport);
  plat::PushDialogInput(sDialogInput::KeyPress(plat::VK_RETURN));

  EXPECT_EQ(0, WinMain(plat::sCommandLine{}));  // start-up stops at the missing data

  EXPECT_EQ(0, HolderExitStatus()) << "the running player was asked to close";
  const std::vector<std::string> report = ReadLines("Report_Game.txt");
  ASSERT_GT(report.size(), 1u);
  EXPECT_EQ("App : ver 781", report[0]);
  for (const std::string& line : report) {
    EXPECT_EQ(std::string::npos, line.find("the running player's")) << "a line of the closed player: " << line;
  }
}

// The window of a second start opens over the running player's and bears
// its title, the game's, while it asks.
TEST_F(SecondStartTest, TheWindowThatAsksBearsTheRunningGamesTitle) {
  cSystemData system;
  system.m_strTitle = "走れ！テスト";
  WriteFile("data/System.dat", apptest::AsString(system.MakeFileBytes()));
  StartHolder();
  std::string title = "(not asked)";
  plat::SetMessageBoxSink([&title](const std::string&, const std::string&, UINT) {
    const auto* window = dynamic_cast<const plat::cSdlWindow*>(g_MainWnd.Host());
    title = window != nullptr ? window->TitleUtf8() : "(no window)";
    return IDNO;
  });

  EXPECT_EQ(0, WinMain(plat::sCommandLine{}));

  EXPECT_EQ(Utf8(u8"走れ！テスト"), title);
  EXPECT_TRUE(HolderRuns());
}

}  // namespace
