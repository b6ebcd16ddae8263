// The player's window on a real X server without a window manager (Xvfb,
// when it is installed; skipped otherwise): a full-screen switch that nobody
// carries out leaves the window as it was, and the frame must still fill the
// window the server gave, whether a dialog showed the window before the
// switch or the switch came first.
//
// SDL chooses its video road once per process, and the test programs run
// under the dummy road: the checks run in a child of this program started on
// the X server (PresenterOnAnXServer, which skips unless started so).

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/CommandLine.h"
#include "platform/FrameArea.h"
#include "platform/GrantedWindowSize.h"
#include "platform/Presenter.h"
#include "platform/SdlWindow.h"
#include "platform/SoftwareDevice.h"

extern char** environ;

namespace {

constexpr const char* kOnDisplayVariable = "KESTROVA_TEST_ON_X_SERVER";

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

// Starts `arguments` (argv[0] the program's path) with this environment plus
// `extra` ("NAME=value" each, in place of a variable of that name); it
// inherits every descriptor not marked close-on-exec. The child's id, or -1.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extra) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> names;
  for (const std::string& entry : extra) names.push_back(entry.substr(0, entry.find('=') + 1));
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool replaced = false;
    for (const std::string& name : names) replaced = replaced || std::string(*entry).rfind(name, 0) == 0;
    if (!replaced) envp.push_back(*entry);
  }
  for (const std::string& entry : extra) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

// The sanitizer's options of this run for the child, but for leak checks:
// the X11 road leaves a few allocations behind when the process ends (the
// system's message bus library's, and two blocks of SDL's own texture and
// present path), which are not ours to mend. What our own X11 code frees is
// therefore not leak-checked in this child.
std::string AsanOptionsWithoutLeakChecks() {
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string value = options != nullptr ? options : "";
  if (!value.empty()) value += ':';
  return "ASAN_OPTIONS=" + value + "detect_leaks=0";
}

// An Xvfb of 1280 x 1024 without a window manager, for the life of the object.
class cXServer {
 public:
  cXServer() {
    const std::string xvfb = FindInPath("Xvfb");
    if (xvfb.empty()) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    // The pipe's write end is inherited: the server writes its display
    // number there once it takes clients.
    m_Pid = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {});
    ::close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (m_Pid > 0 && ::poll(&wait, 1, 20000) == 1) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) m_Display = ":" + number;
  }
  ~cXServer() {
    if (m_Pid <= 0) return;
    ::kill(m_Pid, SIGTERM);
    ::waitpid(m_Pid, nullptr, 0);
  }
  cXServer(const cXServer&) = delete;
  cXServer& operator=(const cXServer&) = delete;

  const std::string& Display() const { return m_Display; }

 private:
  pid_t m_Pid = -1;
  std::string m_Display;
};

TEST(PresenterOnADisplayTest, TheFrameFillsTheWindowTheServerGaveInEitherOrder) {
  if (FindInPath("Xvfb").empty()) GTEST_SKIP() << "no Xvfb to give a display";
  cXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  // "shown": a dialog showed the window before the switch; "hidden": the
  // switch came first; "stale": shown first, with the root still naming the
  // check window of a window manager that is gone. A child each: SDL starts
  // its X11 road once a process.
  for (const char* order : {"shown", "hidden", "stale"}) {
    SCOPED_TRACE(order);
    const pid_t child = Spawn({plat::ThisProgramPath(), "--gtest_filter=PresenterOnAnXServer.*"},
                              {"DISPLAY=" + server.Display(), "SDL_VIDEODRIVER=x11",
                               std::string(kOnDisplayVariable) + "=" + order, AsanOptionsWithoutLeakChecks()});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the checks on the X server failed (their output is above)";
  }
}

// ---- run in the child, on the X server ------------------------------------------

plat::cPixelSurface FullFrame() {
  plat::cPixelSurface frame;
  EXPECT_TRUE(frame.Create(640, 480, plat::ePixelDepth::Argb32));
  plat::FillRect(frame, 0, 0, 640, 480, 0xFF20A040);
  return frame;
}

// Leaves the root naming, as a window manager's check window, a window that
// is gone, as a manager killed while another client keeps the server up
// does. The connection stays open for the child's life: the server would
// reset, and forget the property, once its last client left.
bool LeaveAStaleWindowManagerCheck() {
  // The X library's own declarations would be macros in every test file
  // built with this one: its few calls are declared here.
  using tXWindow = unsigned long;
  constexpr unsigned long kAtomWindow = 33;  // XA_WINDOW
  constexpr int kReplace = 0;                // PropModeReplace
  void* x11 = ::dlopen("libX11.so.6", RTLD_NOW);
  if (x11 == nullptr) return false;
  auto openDisplay = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11, "XOpenDisplay"));
  auto rootOf = reinterpret_cast<tXWindow (*)(void*)>(::dlsym(x11, "XDefaultRootWindow"));
  auto createWindow = reinterpret_cast<tXWindow (*)(void*, tXWindow, int, int, unsigned, unsigned, unsigned,
                                                    unsigned long, unsigned long)>(::dlsym(x11, "XCreateSimpleWindow"));
  auto internAtom = reinterpret_cast<unsigned long (*)(void*, const char*, int)>(::dlsym(x11, "XInternAtom"));
  auto changeProperty = reinterpret_cast<int (*)(void*, tXWindow, unsigned long, unsigned long, int, int,
                                                 const unsigned char*, int)>(::dlsym(x11, "XChangeProperty"));
  auto destroyWindow = reinterpret_cast<int (*)(void*, tXWindow)>(::dlsym(x11, "XDestroyWindow"));
  auto sync = reinterpret_cast<int (*)(void*, int)>(::dlsym(x11, "XSync"));
  if (!openDisplay || !rootOf || !createWindow || !internAtom || !changeProperty || !destroyWindow || !sync) {
    return false;
  }
  void* display = openDisplay(nullptr);
  if (display == nullptr) return false;
  const tXWindow root = rootOf(display);
  const tXWindow gone = createWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const unsigned long check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", 0);
  changeProperty(display, root, check, kAtomWindow, 32, kReplace, reinterpret_cast<const unsigned char*>(&gone), 1);
  destroyWindow(display, gone);
  sync(display, 0);
  return true;
}

// Pumps the window's events for a while: what the server reports is taken.
void Settle(plat::cSdlWindow& window) {
  for (int pass = 0; pass < 20; ++pass) {
    window.PumpEvents();
    ::usleep(10000);
  }
}

TEST(PresenterOnAnXServer, TheFrameFillsTheWindowTheServerGave) {
  const char* order = std::getenv(kOnDisplayVariable);
  if (order == nullptr) GTEST_SKIP() << "run by PresenterOnADisplayTest on its X server";
  const bool shownBeforeTheSwitch = std::string(order) != "hidden";
  if (std::string(order) == "stale") {
    ASSERT_TRUE(LeaveAStaleWindowManagerCheck());
  }
  std::string error;
  std::unique_ptr<plat::cSdlWindow> window = plat::cSdlWindow::Create("", 100, 100, 640, 480, &error);
  ASSERT_TRUE(window) << error;
  plat::sSdlPresenterOptions options;
  options.existingWindowId = window->SdlWindowId();
  std::unique_ptr<plat::cSdlPresenter> presenter = plat::cSdlPresenter::Create(options, &error);
  ASSERT_TRUE(presenter) << error;

  if (shownBeforeTheSwitch) {
    window->Show(plat::SW_SHOWNORMAL);
    ASSERT_TRUE(presenter->Present(FullFrame()));
    presenter->ShowPendingFrame();
    Settle(*window);
  }
  presenter->SetFullScreen(true);
  if (!shownBeforeTheSwitch) window->Show(plat::SW_SHOWNORMAL);
  Settle(*window);
  ASSERT_TRUE(presenter->Present(FullFrame()));
  presenter->ShowPendingFrame();

  int width = 0;
  int height = 0;
  ASSERT_TRUE(plat::ReadGrantedClientSize(window->SdlWindowId(), width, height));
  const RECT client = window->GetClientRect();
  EXPECT_EQ(client.right - client.left, width) << "the window's size as the player reads it";
  EXPECT_EQ(client.bottom - client.top, height);
  const RECT fills = plat::FrameAreaIn(width, height, 640, 480);
  const RECT drawn = presenter->DrawnFrameArea();
  EXPECT_EQ(drawn.left, fills.left);
  EXPECT_EQ(drawn.top, fills.top);
  EXPECT_EQ(drawn.right, fills.right) << "the frame is drawn for a window of another size";
  EXPECT_EQ(drawn.bottom, fills.bottom);
  presenter.reset();  // before the window it shows in
}

}  // namespace
