// The built player, run headless (SDL's dummy drivers) on a minimal game in
// a temporary folder: it starts, runs, and closes in order when asked to
// (SIGTERM, the close request of a second start); and a second start in the
// same folder asks the user before it replaces the first, and leaves it and
// its report alone unless the user says Yes.
//
// Under a sanitizer on a busy machine a player takes many times as long to
// start and to close as it does in use, so nothing here waits for a set
// time: the waits below only end a run that hangs.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SampleGame.h"
#include "data/Database.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "data/DataRecord.h"
#include "data/Palette.h"
#include "platform/BmpDecoder.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"

namespace {

namespace fs = std::filesystem;

using apptest::AsString;

// Long enough for any run on any machine; only a hang takes this long.
constexpr std::uint32_t kHangMs = 300000;

// Looks every 10 ms until `done` holds, for up to kHangMs; whether it held.
template <class Done>
bool WaitUntil(Done done) {
  const std::uint64_t deadline = plat::MonotonicNs() + std::uint64_t{kHangMs} * 1000000u;
  for (;;) {
    if (done()) return true;
    if (plat::MonotonicNs() >= deadline) return false;
    ::usleep(10 * 1000);
  }
}

// One run of the player in the background.
class cPlayerProcess {
 public:
  cPlayerProcess(const fs::path& folder, const std::string& stderrName, const char* boxAnswer) {
    const std::string errPath = (folder / stderrName).string();
    m_Pid = ::fork();
    if (m_Pid == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(120);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = ::open("/dev/null", O_RDWR);
      if (err < 0 || null < 0) ::_exit(121);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      ::setenv("SDL_VIDEODRIVER", "dummy", 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (boxAnswer != nullptr) ::setenv("KESTROVA_MESSAGEBOX_ANSWER", boxAnswer, 1);
      // A second start gives the first the time its close in order takes on
      // this machine (a real start gives it 5 s, then ends it).
      ::setenv("KESTROVA_CLOSE_WAIT_MS", std::to_string(kHangMs).c_str(), 1);
      ::execl(KESTROVA4_EXECUTABLE, KESTROVA4_EXECUTABLE, static_cast<char*>(nullptr));
      ::_exit(122);
    }
  }
  ~cPlayerProcess() {
    if (m_Pid > 0 && !m_Ended) {
      ::kill(m_Pid, SIGKILL);
      ::waitpid(m_Pid, nullptr, 0);
    }
  }

  pid_t Pid() const { return m_Pid; }

  // Waits up to `timeoutMs` for the end (0: only looks); true when it ended,
  // with its status.
  bool WaitEnd(std::uint32_t timeoutMs) {
    if (m_Ended) return true;
    const std::uint64_t deadline = plat::MonotonicNs() + std::uint64_t{timeoutMs} * 1000000u;
    for (;;) {
      if (::waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid) {
        m_Ended = true;
        return true;
      }
      if (plat::MonotonicNs() >= deadline) return false;
      ::usleep(5000);
    }
  }
  bool ExitedWith(int code) const { return m_Ended && WIFEXITED(m_Status) && WEXITSTATUS(m_Status) == code; }
  int Status() const { return m_Status; }

 private:
  pid_t m_Pid = -1;
  int m_Status = 0;
  bool m_Ended = false;
};

class PlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kestrova_run_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_Folder = pattern;
    WriteMinimalGame();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_Folder, ec);
  }

  void WriteFile(const std::string& path, const std::string& bytes) const {
    const fs::path full = m_Folder / path;
    fs::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string ReadFile(const std::string& path) const {
    std::ifstream in(m_Folder / path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::vector<std::string> ReportLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("Report_Game.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The databases, the system data, the world map, the common palette, the
  // palette bitmap, the debug bitmap, the title menu's bitmaps and System.ini:
  // a game with nothing in it that the player starts in a window, on its title.
  void WriteMinimalGame() {
    cDatabase db;
    for (int i = 0; i < kDatabaseFileCount; ++i) {
      WriteFile(std::string("data/database/") + kDatabaseFileNames[i], AsString(samplegame::DatabaseFileBytes(db, i)));
    }
    WriteFile("data/System.dat", AsString(cSystemData().MakeFileBytes()));
    WriteFile("data/WorldMap.dat", AsString(cWorldMap().MakeFileBytes()));
    WriteFile("data/CommonPalette.cplt4", AsString(cPalette().MakeFileBytes()));
    std::vector<plat::sPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i), 0x20, 0x40, 0};
    std::vector<std::uint8_t> indices(16 * 24, 0);
    for (int i = 0; i < 256; ++i) indices[(8 + i / 16) * 16 + i % 16] = static_cast<std::uint8_t>(i);
    WriteFile("bmp/plt/Palette.bmp", AsString(plat::EncodeBmp8(16, 24, indices, palette)));
    WriteFile("bmp/Debug.bmp", AsString(plat::EncodeBmp24(32, 32, std::vector<std::uint32_t>(32 * 32, 0x808080))));
    for (const char* name : {"Title", "Accessory", "Window"}) {
      WriteFile(std::string("bmp/") + name + ".bmp",
                AsString(plat::EncodeBmp24(640, 480, std::vector<std::uint32_t>(640 * 480, 0x304050))));
    }
    WriteFile("System.ini", "Direct3D=1\nWindowMode=1\nExit\n");
  }

  // True once the player's start-up is under way: its report holds more than
  // the version and system lines. A close asked from then on, even during the
  // title's first frame (which loads its pictures), ends the player in order.
  bool WaitForStartUp(cPlayerProcess& player) {
    bool started = false;
    WaitUntil([&] {
      started = ReportLines().size() > 8;
      return started || player.WaitEnd(0);
    });
    return started;
  }

  std::string LockFileText() const { return ReadFile(plat::InstanceLockFileName()); }

  fs::path m_Folder;
};

TEST_F(PlayerRunTest, AHeadlessStartRunsAndClosesInOrderOnSigterm) {
  cPlayerProcess player(m_Folder, "stderr.txt", "ok");
  ASSERT_TRUE(WaitForStartUp(player)) << ReadFile("stderr.txt") << ReadFile("Report_Game.txt");
  EXPECT_EQ(LockFileText(), std::to_string(player.Pid()) + "\n");

  ASSERT_EQ(::kill(player.Pid(), SIGTERM), 0);
  ASSERT_TRUE(player.WaitEnd(kHangMs));
  EXPECT_TRUE(player.ExitedWith(0)) << player.Status() << "\n" << ReadFile("stderr.txt");

  const std::vector<std::string> report = ReportLines();
  ASSERT_GT(report.size(), 8u);
  EXPECT_EQ(report[0], "App : ver 781");
  EXPECT_EQ(report[1].rfind("OS : ", 0), 0u) << report[1];
  EXPECT_EQ(report[7].rfind("HD Free : ", 0), 0u) << report[7];
  for (const std::string& line : report) {
    EXPECT_EQ(line.find("did not stop"), std::string::npos) << "every thread ended: " << line;
    EXPECT_EQ(line.find("err V["), std::string::npos) << line;
  }

  // The placement of the window, saved by the close in window mode.
  const std::string placement = ReadFile("user_data/Window.dat");
  ASSERT_EQ(placement.size(), 32u);
  std::int32_t words[8];
  std::memcpy(words, placement.data(), sizeof(words));
  EXPECT_EQ(words[0], 781);
  EXPECT_EQ(words[1], 5);
  EXPECT_EQ(words[4], 640);
  EXPECT_EQ(words[5], 480);
  EXPECT_EQ(LockFileText(), "") << "the lock went with the player";
}

// Answered No, or asked where nobody can see the question (no display, no
// scripted answer): the second start ends, and the first goes on with its
// lock and its report as they were.
TEST_F(PlayerRunTest, ASecondStartAnsweredNoOrUnseenLeavesTheFirstAndItsReportAlone) {
  cPlayerProcess first(m_Folder, "stderr1.txt", "ok");
  ASSERT_TRUE(WaitForStartUp(first)) << ReadFile("stderr1.txt");

  struct sCase {
    const char* name;
    const char* answer;  // null: nobody answers
  };
  for (const sCase& c : {sCase{"answered No", "no"}, sCase{"nobody can see the question", nullptr}}) {
    SCOPED_TRACE(c.name);
    const std::string reportBefore = ReadFile("Report_Game.txt");
    cPlayerProcess second(m_Folder, "stderr2.txt", c.answer);
    WaitUntil([&] { return second.WaitEnd(0) || first.WaitEnd(0); });
    ASSERT_FALSE(first.WaitEnd(0)) << "the first player was closed: " << first.Status();
    ASSERT_TRUE(second.WaitEnd(0));
    EXPECT_TRUE(second.ExitedWith(0));
    const std::string asked = ReadFile("stderr2.txt");
    EXPECT_NE(asked.find("Running this program now. Restart?"), std::string::npos) << asked;
    if (c.answer == nullptr) {
      EXPECT_NE(asked.find("answered no"), std::string::npos) << asked;
    }
    EXPECT_FALSE(first.WaitEnd(200)) << "the first player goes on";
    EXPECT_EQ(LockFileText(), std::to_string(first.Pid()) + "\n");
    // The first player may have written more since; what it had stays.
    EXPECT_EQ(ReadFile("Report_Game.txt").substr(0, reportBefore.size()), reportBefore)
        << "the running player's report is whole";
  }

  ::kill(first.Pid(), SIGTERM);
  ASSERT_TRUE(first.WaitEnd(kHangMs));
  EXPECT_TRUE(first.ExitedWith(0));
}

TEST_F(PlayerRunTest, ASecondStartAnsweredYesClosesTheFirstInOrderAndTakesOver) {
  cPlayerProcess first(m_Folder, "stderr1.txt", "ok");
  ASSERT_TRUE(WaitForStartUp(first)) << ReadFile("stderr1.txt");
  fs::remove(m_Folder / "user_data" / "Window.dat");

  cPlayerProcess second(m_Folder, "stderr2.txt", "yes");
  ASSERT_TRUE(first.WaitEnd(kHangMs));
  EXPECT_TRUE(first.ExitedWith(0)) << "closed, not killed: " << first.Status();
  EXPECT_TRUE(fs::exists(m_Folder / "user_data" / "Window.dat")) << "the first one saved its placement";

  WaitUntil([&] { return LockFileText() == std::to_string(second.Pid()) + "\n"; });
  EXPECT_EQ(LockFileText(), std::to_string(second.Pid()) + "\n");
  EXPECT_FALSE(second.WaitEnd(300)) << ReadFile("stderr2.txt");

  ::kill(second.Pid(), SIGTERM);
  ASSERT_TRUE(second.WaitEnd(kHangMs));
  EXPECT_TRUE(second.ExitedWith(0));
}

// A first start in a folder with the default data but no data asks whether
// to make the data from it. Where nobody can see that question, nothing is
// copied: the start ends, saying why on standard error.
TEST_F(PlayerRunTest, AQuestionNobodyCanSeeCopiesNoDefaultData) {
  fs::rename(m_Folder / "data", m_Folder / "default");
  cPlayerProcess player(m_Folder, "stderr.txt", nullptr);
  WaitUntil([&] { return player.WaitEnd(0) || fs::exists(m_Folder / "data"); });
  EXPECT_FALSE(fs::exists(m_Folder / "data")) << "the default data was copied unasked";
  ASSERT_TRUE(player.WaitEnd(0)) << "it went on";
  EXPECT_TRUE(player.ExitedWith(0)) << player.Status();
  const std::string said = ReadFile("stderr.txt");
  EXPECT_NE(said.find("answered no"), std::string::npos) << said;
}

}  // namespace
