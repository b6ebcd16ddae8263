#include "app/WinMain.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameSceneHost.h"
#include "app/MainWnd.h"
#include "app/OpenFileService.h"
#include "app/SoundServices.h"
#include "app/Startup.h"
#include "app/SystemIni.h"
#include "core/AppMessages.h"
#include "core/ErrorBox.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/ProcessFlags.h"
#include "core/SystemReport.h"
#include "core/SceneManager.h"
#include "data/OptionData.h"
#include "data/PathTable.h"
#include "data/SystemData.h"
#include "dialog/DialogRuntime.h"
#include "dialog/FileDialog.h"
#include "dialog/MessageBoxDlg.h"
#include "dialog/NameEntryDlg.h"
#include "platform/DialogScript.h"
#include "core/Thread.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "graphics/DialogMode.h"
#include "graphics/DrawContext.h"
#include "graphics/Present.h"
#include "platform/MessageBox.h"
#include "platform/MessageCore.h"
#include "platform/Presenter.h"
#include "platform/SdlWindow.h"
#include "platform/SingleInstance.h"
#include "platform/TextCodec.h"
#include "world/ReplayFile.h"
#include "world/ReplayInput.h"

const char* const kAlreadyRunningText =
    "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. Restart?";
const char* const kAlreadyRunningCaption = "二重起動";
const char* const kCloseOtherFailedText = "プログラムの終了に失敗しました。";

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
constexpr int kWindowX = 100;
constexpr int kWindowY = 100;
constexpr std::uint32_t kMainWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
// While the player is in the background the loop waits this long for a
// message before it looks at the window's events again.
constexpr std::uint32_t kIdleWaitMs = 10;

// What the main thread owns besides the window object: the window on the
// screen, the presenter that shows the frames in it and the key state its
// events feed.
struct sMainThreadPlatform {
  std::unique_ptr<plat::cSdlKeySource> keys;
  std::unique_ptr<plat::cSdlWindow> window;
  std::unique_ptr<plat::cSdlPresenter> presenter;  // shows in `window`: goes first
};

sMainThreadPlatform* g_Platform = nullptr;

// Window events, the close request of another start, and the newest frame.
void PumpPlatform() {
  if (g_Platform == nullptr) return;
  if (g_Platform->window) g_Platform->window->PumpEvents();
  if (plat::TakeCloseRequest()) {
    const HWND window = g_MainWnd.GetHandle();
    if (window != nullptr) plat::PostMessage(window, WM_CLOSE, 0, 0);
  }
  if (g_Platform->presenter) g_Platform->presenter->ShowPendingFrame();
}

// The report of this run, begun anew: its version line and the system's
// description. False when it cannot be created; the start then ends, saying
// why on standard error, since it ends silently otherwise.
std::string ReportPath() {
  std::string reportPath = "Report_Game.txt";
  ToFullPath(reportPath);
  return reportPath;
}

void SayTheReportCannotBegin(const std::string& reportPath, const std::string& reportError) {
  std::fprintf(stderr, "kestrova4: cannot create the report file %s (%s); not starting\n",
               plat::Cp932ToUtf8(reportPath).c_str(), reportError.c_str());
}

bool BeginReport() {
  const std::string reportPath = ReportPath();
  std::string reportError;
  if (!ReportInit(reportPath, &reportError)) {
    SayTheReportCannotBegin(reportPath, reportError);
    return false;
  }
  ReportPrintf("App : ver %s", "781");
  ReportSystemInfo();
  return true;
}

// A second start that could not begin its report would close the running
// player and then not start: it ends before it asks, leaving the report
// (the running player's) as it is.
bool ReportCanBeTakenOver() {
  const std::string reportPath = ReportPath();
  std::string reportError;
  if (ReportCanBegin(reportPath, &reportError)) return true;
  SayTheReportCannotBegin(reportPath, reportError);
  return false;
}

// The title the running player's window bears, for the window that asks
// whether to replace it; empty when the game's system data cannot be read.
std::string RunningGameTitle() {
  cSystemData system;
  if (!cDataRecord::LoadFile(system, g_PathTable[PATH_SYSTEM])) return {};
  return system.m_strTitle;
}

// Another player runs in this folder: asks whether to close it and start
// anew. False when this start ends here, beside the running player.
bool TakeOverFromRunningPlayer(plat::cInstanceLock& lock, bool* lockStillHeld) {
  if (plat::MessageBox(kAlreadyRunningText, kAlreadyRunningCaption, MB_YESNO) != IDYES) return false;
  switch (plat::CloseOtherInstance(lock, plat::InstanceCloseWaitMs())) {
    case plat::eCloseOther::kFailed:
      plat::MessageBox(kCloseOtherFailedText, kAlreadyRunningCaption, MB_OK);
      return false;
    case plat::eCloseOther::kStillHeld:
      *lockStillHeld = true;
      return true;
    default:
      return true;
  }
}

// The window on the screen with its presenter, the window handle with its
// procedure, and the window object's sizes.
bool CreateMainWindow(sMainThreadPlatform& platform, const std::string& title, std::string& error) {
  g_MainWnd.SetCreateParams(kClientWidth, kClientHeight, 100, 100, kClientWidth, kClientHeight, kMainWindowStyle,
                            0, 0, 0, 0, 0);
  platform.window = plat::cSdlWindow::Create(title, kWindowX, kWindowY, kClientWidth, kClientHeight, &error);
  if (platform.window) {
    plat::sSdlPresenterOptions options;
    options.width = kClientWidth;
    options.height = kClientHeight;
    options.existingWindowId = platform.window->SdlWindowId();
    platform.presenter = plat::cSdlPresenter::Create(options, &error);
  }
  if (!platform.presenter) {
    platform.window.reset();
    return false;
  }
  DDSetPresenter(platform.presenter.get());
  platform.keys = plat::cSdlKeySource::Create();
  platform.window->SetKeySink(platform.keys.get());
  plat::SetKeySource(platform.keys.get());
  // What the display runs at, for the start-up's depth check and the
  // DirectDraw presentation choice.
  if (const int depth = platform.window->DesktopBitsPerPixel(); depth > 0) g_DrawLayer.nDesktopBpp = depth;
  if (const int rate = platform.window->DisplayRefreshRate(); rate > 0) DDSetDisplayRefreshRate(rate);

  const HWND window = plat::CreateWindowHandle(WndProcThunk);
  platform.window->SetMessageTarget(window);
  platform.window->SetStyle(kMainWindowStyle);
  platform.window->SetWindowPos(kWindowX, kWindowY, g_MainWnd.m_WindowRect.width, g_MainWnd.m_WindowRect.height);
  g_MainWnd.SetHandle(window);
  plat::SendMessage(window, WM_CREATE, 0, 0);
  return true;
}

// The dialogs draw inside the window over its last frame, take its events
// and its input method's text, and show every message box of the player.
void ConnectDialogs(sMainThreadPlatform& platform) {
  plat::cSdlWindow* window = platform.window.get();
  plat::cSdlPresenter* presenter = platform.presenter.get();
  sDialogRuntime runtime;
  runtime.pumpEvents = [] { PumpPlatform(); };
  runtime.copyLastFrame = [presenter](plat::cPixelSurface& frame) { return presenter->CopyLastFrame(frame); };
  // A dialog may open before start-up shows the window (the question of a
  // second start, the question of the first start, the start-up dialog): it
  // shows the window, or nobody would see the dialog or could answer it.
  runtime.showFrame = [presenter, window](const plat::cPixelSurface& frame) {
    if (!window->IsShown()) window->Show(plat::SW_SHOWNORMAL);
    presenter->Present(frame);
    presenter->ShowPendingFrame();
  };
  runtime.setTextInput = [window](bool on) { window->SetTextInput(on); };
  runtime.takeTextEvent = [window](std::string& utf8, bool& composing) {
    return window->TakeTextEvent(utf8, composing);
  };
  SetDialogRuntime(std::move(runtime));
  InstallDialogMessageBoxes(&g_MainWnd);
  // Without a display nobody can answer: the dialogs take their default
  // answers unless a script answers for the person.
  if (!plat::HasDisplay()) plat::SetDialogScriptOnly(true);
}

void DisconnectDialogs() {
  RemoveDialogMessageBoxes();
  SetDialogRuntime({});
}

// The name-entry dialog edits the options' name when the options asked for
// it, else the ranking entry name of the game scene when a scene offers one.
eNameEntryEnd RunNameEntryDialog() {
  eNameEntryTarget target = eNameEntryTarget::None;
  std::string* name = nullptr;
  if (g_SceneManager.m_nTitleChoice == 5) {
    target = eNameEntryTarget::OptionName;
    name = &g_OptionData.m_strRankName;
  } else if (MainWndServices().gameSceneEntryName) {
    name = MainWndServices().gameSceneEntryName();
    if (name != nullptr) target = eNameEntryTarget::EntryName;
  }
  cNameEntryDlg dialog(&g_MainWnd, 1, &g_WindowRegistry, target, name, g_DrawLayer.bWindowMode != 0,
                       g_SystemIni.m_nEnglish != 0);
  const int result = dialog.DoModal(0);
  if (dialog.EndedByThePlayersClose()) return eNameEntryEnd::kPlayerClosing;
  return result == 1 ? eNameEntryEnd::kConfirmed : eNameEntryEnd::kCancelled;
}

// The save dialog of a recording, starting on a free name for it (or on no
// name for a stage without one).
bool RunReplaySaveDialog(std::string& path) {
  const auto dialog = [](std::string& name) {
    const sFileDialogSetup setup = ReplaySaveDialogSetup(g_SystemIni.m_nEnglish != 0, kReplayExtension);
    return SaveFileDialog(&g_MainWnd, name, setup, true) == 1;
  };
  return ChooseReplayFileName(path, g_Progress.m_strStageName, dialog) == 1;
}

void DestroyMainWindowPlatform(sMainThreadPlatform& platform) {
  DisconnectDialogs();
  const HWND window = g_MainWnd.GetHandle();
  if (window != nullptr) {
    plat::AttachWindowHost(window, nullptr);
    plat::DestroyWindowHandle(window);
    g_MainWnd.SetHandle(nullptr);
  }
  DDSetPresenter(nullptr);
  plat::SetKeySource(nullptr);
  if (platform.window) platform.window->SetKeySink(nullptr);
  platform.presenter.reset();  // before the window it shows in
  platform.window.reset();
  platform.keys.reset();
}

// The services of every request the main window serves: the drawing layer,
// the settings, the dialogs, sound and music, and the game scene's runs and
// replays.
void ConnectMainWindowServices(sMainThreadPlatform& platform) {
  cMainWndServices services;
  services.setDialogMode = [](int on) { return DDSetDialogMode(on); };
  services.restoreDisplay = [] { DDRestoreSurface(); };
  services.isDirect3D = [] { return lpDTCon != nullptr; };
  services.isFullScreen = [] { return g_DrawLayer.bInitialized != 0 && g_DrawLayer.bWindowMode == 0; };
  services.setWindowRect = [](const RECT& rect) {
    g_DrawLayer.rcClient.left = rect.left;
    g_DrawLayer.rcClient.top = rect.top;
    g_DrawLayer.rcClient.right = rect.right;
    g_DrawLayer.rcClient.bottom = rect.bottom;
  };
  plat::cSdlPresenter* presenter = platform.presenter.get();
  services.paint = [presenter] {
    if (presenter != nullptr) presenter->Redraw();
  };
  services.windowMode = [] { return g_SystemIni.m_nWindowMode; };
  services.english = [] { return g_SystemIni.m_nEnglish != 0; };
  services.nameEntryDialog = RunNameEntryDialog;
  services.openFileDialog = RunOpenFileDialog;
  services.chooseReplayFileName = RunReplaySaveDialog;
  ConnectSoundServices(services);
  ConnectGameSceneServices(services);
  SetMainWndServices(std::move(services));
}

// A post to the game thread is refused until the thread has made its queue:
// the wake-up is posted again until a post is accepted or the thread has ended.
void WakeGameThread() {
  while (thGame.IsRunning() && !plat::PostThreadMessage(thGame.GetThreadId(), WM_APP_WAKE_THREAD, 0, 0)) {
  }
}

// The main thread's loop until the quit message, whose code it returns; while
// the player is inactive it waits for a message instead of spinning.
int RunMessageLoop(HWND window) {
  for (;;) {
    PumpPlatform();
    MSG msg;
    if (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(static_cast<std::intptr_t>(msg.wParam));
      plat::DispatchMessage(&msg);
      plat::Sleep(1);
    } else {
      if (g_AppActive.load() == 0) plat::WaitMessage(kIdleWaitMs);
      plat::Sleep(1);
    }
    RepostSwallowedQuit(window);
  }
}

// Ends the process while a thread the close gave up still runs: it may be
// showing a frame in the window's presenter or using anything UnInitGame
// kept, so nothing more is released and no destructor runs. What the close
// saves is written by now, and the logs are written line by line; the lock
// lets the next start in.
[[noreturn]] void EndBesideAThreadGivenUp(plat::cInstanceLock& lock, int exitCode) {
  LogPuts("a thread given up at the close still runs: the process ends");
  lock.Release();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace

// A wait loop inside a request may have taken the quit message that the
// window's destruction posted: the main loop must still end.
bool RepostSwallowedQuit(HWND window) {
  if (window == nullptr || plat::IsWindow(window)) return false;
  if (QuitIsWaiting()) return false;
  LogPuts("WM_QUIT again");
  plat::PostQuitMessage(0);
  return true;
}

bool PumpMainThreadMessages() {
  PumpPlatform();
  MSG msg;
  while (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      plat::PostQuitMessage(static_cast<int>(static_cast<std::intptr_t>(msg.wParam)));
      return false;
    }
    plat::DispatchMessage(&msg);
  }
  return true;
}

int WinMain(const plat::sCommandLine& commandLine) {
  LogInit(0, "EC_Game.txt");
  // One player per working folder. The report in it belongs to the player
  // that runs there: a start begins it anew only once it goes on to run, so
  // a second start that ends leaves the running player's report whole.
  plat::cInstanceLock lock(plat::InstanceLockFileName());
  const bool anotherRuns = !lock.TryAcquire() && lock.HeldByOther();
  // Without its report the player cannot tell anyone what goes wrong later,
  // so it does not start.
  if (anotherRuns ? !ReportCanBeTakenOver() : !BeginReport()) return 0;
  if (!anotherRuns && !lock.IsHeld()) {
    // No lock file can be made here (a read-only folder): nothing to guard.
    ReportPrintf("single instance: the lock file cannot be created (%s); no guard for this run",
                 lock.OpenError().c_str());
  }

  g_LaunchedByEditor.store(commandLine.showCommand == plat::SW_SHOW ? 1 : 0);

  plat::SetMainThread(plat::CurrentThreadId());
  sMainThreadPlatform platform;
  g_Platform = &platform;
  // The window that asks a second start's question opens over the running
  // player's, and bears its title; a start that runs is given the game's
  // title by start-up.
  std::string windowError;
  if (!CreateMainWindow(platform, anotherRuns ? RunningGameTitle() : std::string(), windowError)) {
    if (anotherRuns) {
      // The report is still the running player's.
      std::fprintf(stderr, "kestrova4: main window: %s\n", windowError.c_str());
    } else {
      ReportPrintf("main window: %s", windowError.c_str());
    }
    ErrorBox("ウインドウが生成出来ません！");
    g_Platform = nullptr;
    return 0;
  }
  g_MainWnd.CenterOnDesktop();
  ConnectMainWindowServices(platform);
  ConnectDialogs(platform);

  // The question of a second start is one of the player's boxes, so the
  // window it is drawn in comes first; it stays hidden unless the box shows.
  bool lockStillHeld = false;
  if (anotherRuns && (!TakeOverFromRunningPlayer(lock, &lockStillHeld) || !BeginReport())) {
    DestroyMainWindowPlatform(platform);
    g_Platform = nullptr;
    return 0;
  }
  if (lockStillHeld) ReportPrintf("%s", "single instance: the other player did not give up its lock");
  plat::InstallCloseRequestHandler();
  LogPuts("G");
  if (g_LaunchedByEditor.load() != 0) g_MainWnd.NotifyEditorStarted();

  LogPuts("H");
  if (!InitGame(commandLine.stagePath, commandLine.showCommand)) {
    UnInitGame();
    if (g_LaunchedByEditor.load() != 0) g_MainWnd.NotifyEditor(0);
    DestroyMainWindowPlatform(platform);
    g_Platform = nullptr;
    return 0;
  }

  g_StartupDone.store(1);
  LogPuts("I");
  const HWND window = g_MainWnd.GetHandle();
  if (thGame.Start(GameLoop, nullptr)) {
    WakeGameThread();
  } else {
    ReportPrintf("%s", "the game thread cannot be started");
    plat::PostMessage(window, WM_CLOSE, 0, 0);
  }
  LogPuts("J");

  const int exitCode = RunMessageLoop(window);

  // One decision for both: a thread that ends right after UnInitGame kept
  // everything must still not see the window and presenter taken down.
  const bool released = UnInitGame();
  LogPuts("UnInitGame後");
  if (!released) EndBesideAThreadGivenUp(lock, exitCode);
  DestroyMainWindowPlatform(platform);
  g_Platform = nullptr;
  lock.Release();
  LogPuts("ReleaseMutex後");
  return exitCode;
}
