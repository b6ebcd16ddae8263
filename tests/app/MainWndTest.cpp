// The main window's procedure with stand-ins for the services its requests
// reach: the request messages and their done and result flags, activation,
// Escape, the close sequence with the window placement, the editor notices,
// and the game thread's loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "support/FakeWindowHost.h"
#include "app/GameSceneHost.h"
#include "app/MainWnd.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "app/WindowData.h"
#include "core/AppMessages.h"
#include "core/MainWindow.h"
#include "core/ProcessFlags.h"
#include "core/RequestFlags.h"
#include "core/SafeAccess.h"
#include "core/Thread.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "platform/EditorLink.h"
#include "data/OptionData.h"
#include "data/SystemData.h"
#include "app/SoundServices.h"
#include "data/PathTable.h"
#include "scene/OptionScene.h"
#include "sound/BgmManager.h"
#include "sound/VoxPlayer.h"
#include "world/GameScene.h"
#include "world/MainWindowRequest.h"
#include "world/ModalLoop.h"
#include "world/StageClear.h"

namespace {

namespace fs = std::filesystem;
using testsupport::cFakeWindowHost;

struct sNotice {
  HWND sender;
  std::uintptr_t dwData;
  std::int32_t value;
};

class cFakeEditorLink final : public plat::cEditorLink {
 public:
  HWND FindEditorWindow(const std::string& className, const std::string& title) override {
    m_Found.push_back(className + "|" + title);
    return reinterpret_cast<HWND>(std::uintptr_t{0xED});
  }
  LRESULT SendCopyData(HWND, HWND sender, const COPYDATASTRUCT& data) override {
    sNotice notice{sender, data.dwData, 0};
    std::memcpy(&notice.value, data.lpData, sizeof(notice.value));
    m_Notices.push_back(notice);
    return 1;
  }
  std::vector<std::string> m_Found;
  std::vector<sNotice> m_Notices;
};

// What the stand-in services were asked.
struct sCalls {
  std::vector<std::string> log;
  std::vector<sFileDialogRequest> dialogs;
  std::vector<int> playedSlots;
};

// What the stand-in of the game scene's close request sets.
std::atomic<bool> g_GameSceneCloseRequested{false};
// Set by the stand-in of the music's stop, which the close sequence calls
// once it has begun ending the threads' work.
std::atomic<bool> g_MusicStopped{false};

// Serves the main thread's queue, as its message loop does, until the window
// is gone or the limit passes; `eachPass`, when given, runs on every pass
// while the window is there (what a person does meanwhile).
bool DispatchUntilWindowGone(HWND window, int limitMs, const std::function<void()>& eachPass = {}) {
  for (int waited = 0; plat::IsWindow(window) && waited < limitMs; ++waited) {
    MSG msg;
    while (plat::IsWindow(window) && plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_QUIT) plat::DispatchMessage(&msg);
    }
    if (eachPass && plat::IsWindow(window)) eachPass();
    plat::SleepRaw(1);
  }
  return !plat::IsWindow(window);
}

struct sModalRun;

class MainWndTest : public apptest::cAppFixture {
 protected:
  void SetUp() override {
    cAppFixture::SetUp();
    OpenMainWindow();
    fs::create_directories(m_Folder / "user_data");
  }

  void TearDown() override {
    CloseMainWindowState();
    cAppFixture::TearDown();
  }

  // A new main window with the stand-in services, and the shell's flags as
  // start-up leaves them before it succeeds.
  void OpenMainWindow() {
    plat::ResetMessageCoreForTests();
    // A close before this one refused the workers' starts.
    for (cThread* thread : {&thGame, &thPause, &thWorker1, &thWorker2}) thread->AllowStarts();
    plat::SetMainThread(plat::CurrentThreadId());
    m_Window = plat::CreateWindowHandle(WndProcThunk);
    plat::AttachWindowHost(m_Window, &m_Host);
    g_MainWnd.SetCreateParams(640, 480, 100, 100, 640, 480, 0x80CB0000u, 0, 0, 0, 0, 0);
    g_MainWnd.SetHandle(m_Window);
    g_hMainWnd.store(m_Window);
    g_AppActive.store(0);
    g_StartupDone.store(0);
    g_LaunchedByEditor.store(0);
    g_NameEntryDone.store(0);
    g_FileRequestDone.store(0);
    g_FileRequestResult.store(-1);
    g_GameSceneCloseRequested.store(false);
    g_MusicStopped.store(false);
    plat::SetEditorLink(&m_Editor);
    InstallServices();
  }

  void CloseMainWindowState() {
    thGame.Exit();
    thPause.Exit();
    thWorker1.Exit();
    thWorker2.Exit();
    SetMainWndServices({});
    plat::SetEditorLink(nullptr);
    plat::AttachWindowHost(m_Window, nullptr);
    g_MainWnd.SetHandle(nullptr);
    g_hMainWnd.store(nullptr);
    g_AppActive.store(0);
    g_StartupDone.store(0);
    g_LaunchedByEditor.store(0);
    g_WindowData.Set(0, 0, 0, 0, 0);
    ClearFatalPendingForTests();
    plat::ResetMessageCoreForTests();
  }

  void InstallServices() {
    cMainWndServices services;
    services.setDialogMode = [this](int on) {
      m_Calls.log.push_back("dialog mode " + std::to_string(on));
      return true;
    };
    services.restoreDisplay = [this] { m_Calls.log.push_back("restore display"); };
    services.isDirect3D = [this] { return m_Direct3D; };
    services.isFullScreen = [this] { return m_FullScreen; };
    services.windowMode = [this] { return m_WindowMode; };
    services.english = [this] { return m_English; };
    // A close clicked while a dialog shows ends the dialog, which hands the
    // close on to the main window (a post) as it ends. The name dialog ends
    // as m_NameEntryEnd says: its OK unless a case wants the close to be
    // what ended it.
    services.nameEntryDialog = [this] {
      m_Calls.log.push_back("name entry");
      if (m_CloseInDialogs) plat::PostMessage(m_Window, WM_CLOSE, 0, 0);
      return m_NameEntryEnd;
    };
    services.openFileDialog = [this](std::string& path, const sFileDialogRequest& request) {
      m_Calls.dialogs.push_back(request);
      if (m_CloseInDialogs) plat::PostMessage(m_Window, WM_CLOSE, 0, 0);
      path = m_ChosenPath;
      return !m_ChosenPath.empty();
    };
    services.chooseReplayFileName = [this](std::string& path) {
      path = m_ChosenPath;
      return !m_ChosenPath.empty();
    };
    services.startStageFromFile = [this](const std::string& path) {
      m_Calls.log.push_back("start " + path);
      return m_FileOperationWorks;
    };
    services.loadReplay = [this](const std::string& path) {
      m_Calls.log.push_back("load replay " + path);
      return m_FileOperationWorks;
    };
    services.saveReplay = [this](const std::string& path, int previous) {
      m_Calls.log.push_back("save replay " + path + " " + std::to_string(previous));
      return m_FileOperationWorks;
    };
    services.setLoadedFilePath = [this](const std::string& path) { m_Calls.log.push_back("loaded " + path); };
    services.requestGameSceneClose = [this] {
      m_Calls.log.push_back("game scene close");
      g_GameSceneCloseRequested.store(true);
    };
    services.soundSlotCount = [] { return 17; };
    services.soundSlotBytes = [] { return std::size_t{40}; };
    services.playSoundSlot = [this](int slot) { m_Calls.playedSlots.push_back(slot); };
    services.sceneTune = [](int scene) { return scene == 2 ? 0 : scene + 1; };
    services.sceneLoop = [](int scene) { return scene == 1 ? 0 : 1; };
    services.bgmCount = [] { return 5; };
    services.bgmBytes = [] { return std::size_t{24}; };
    services.bgmFile = [](int number) { return "bgm" + std::to_string(number) + ".ogg"; };
    services.stageTuneLoop = [] { return 7; };
    services.setStageTune = [this](int number) { m_Calls.log.push_back("stage tune " + std::to_string(number)); };
    services.stopAllMusic = [this] {
      m_Calls.log.push_back("stop music");
      g_MusicStopped.store(true);
    };
    services.setMusicFile = [this](int slot, const std::string& file) {
      m_Calls.log.push_back("set file " + std::to_string(slot) + " " + file);
    };
    services.playMusic = [this](int channel, int slot, int loop, int stopMode, int force) {
      m_Calls.log.push_back("play " + std::to_string(channel) + " " + std::to_string(slot) + " " +
                            std::to_string(loop) + " " + std::to_string(stopMode) + " " + std::to_string(force));
    };
    SetMainWndServices(std::move(services));
  }

  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return plat::SendMessage(m_Window, message, wParam, lParam);
  }

  // Takes the close messages waiting in the main thread's queue.
  int TakeCloseMessages() {
    int count = 0;
    MSG msg;
    while (plat::PeekMessage(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
      if (msg.message == WM_CLOSE) ++count;
      if (msg.message == WM_QUIT) break;
    }
    return count;
  }

  bool QuitPosted() {
    MSG msg;
    return plat::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && msg.message == WM_QUIT;
  }

  bool ReportContains(const std::string& text) const { return ReadFile("Report_Game.txt").find(text) != std::string::npos; }

  // A stage named "big" with a hero and 2000 more characters: a load of it
  // takes a few milliseconds.
  void WriteBigStage(const std::string& path) const {
    cStageData big;
    big.m_Name = "big";
    cCharaData hero;
    hero.m_nOperator = CHARA_BY_PLAYER;
    hero.m_nGraphic = 1;
    big.m_PlacedCharas.push_back(hero);
    for (int i = 0; i < 2000; ++i) big.m_PlacedCharas.push_back(cCharaData{});
    WriteFile(path, apptest::AsString(big.MakeFileBytes()));
  }

  // Starts the game thread on the scenes of `factory`, the player active, and
  // serves the main thread until the window is gone (running `eachPass` on
  // every pass). The close those scenes meet must end every thread at once:
  // none given up, which the close does to the game thread only after 10200
  // polls. A game thread given up or never ended is then let end (the ranking
  // board it may wait for is ended, the player comes back to the window, the
  // close it then hands on is served, and a close that was swallowed is
  // made again), so that the next test does not meet it.
  void ExpectTheCloseToEndEveryThreadAtOnce(SceneFactory factory, const std::function<void()>& eachPass = {}) {
    cSceneManager::SetFactory(factory);
    g_SceneManager.m_nFps = 1000;
    g_AppActive.store(1);
    const std::size_t abandonedBefore = AbandonedThreadCount();
    const std::size_t reportBefore = ReadFile("Report_Game.txt").size();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(thGame.Start(GameLoop, nullptr));
    EXPECT_TRUE(DispatchUntilWindowGone(m_Window, 5000, eachPass)) << "the close never finished";
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 5000)
        << "the close waited for the game thread until it gave it up";
    EXPECT_EQ(AbandonedThreadCount(), abandonedBefore) << "a thread was given up";
    EXPECT_EQ(ReadFile("Report_Game.txt").find("did not stop", reportBefore), std::string::npos)
        << "a thread was given up";
    EXPECT_FALSE(thGame.IsHeld());

    thWorker1.Exit();
    g_AppActive.store(1);
    // A close that was swallowed is clicked again.
    if (plat::IsWindow(m_Window)) plat::PostMessage(m_Window, WM_CLOSE, 0, 0);
    DispatchUntilWindowGone(m_Window, 20000);
    for (int ms = 0; ms < 20000 && AbandonedThreadCount() != abandonedBefore; ++ms) plat::SleepRaw(1);
  }

  // A game scene entering a ranking (RankingEntryFactory) whose name dialog
  // ends as `end` says, with the close clicked while it shows (handed on as
  // the dialog ends) and the game scene's services of the shell; the close
  // then runs its course, and the run's state is put back.
  void RunARankingEntryClosedAtItsName(eNameEntryEnd end, sModalRun& run);

  HWND m_Window = nullptr;
  cFakeWindowHost m_Host;
  cFakeEditorLink m_Editor;
  sCalls m_Calls;
  bool m_Direct3D = false;
  bool m_FullScreen = false;
  int m_WindowMode = 1;
  bool m_English = false;
  std::string m_ChosenPath;
  bool m_FileOperationWorks = true;
  bool m_CloseInDialogs = false;
  eNameEntryEnd m_NameEntryEnd = eNameEntryEnd::kConfirmed;
};

TEST_F(MainWndTest, FileRequestsSetTheirFlagsAndCloseOnlyWhenTheFileOperationFails) {
  struct sCase {
    const char* label;
    UINT message;
    WPARAM wParam;
    const char* chosen;
    bool works;
    int result;
    int closes;
    std::vector<std::string> log;
  };
  const sCase cases[] = {
      {"stage cancelled", WM_APP_OPEN_STAGE, 0, "", true, 0, 0, {"dialog mode 1", "dialog mode 0"}},
      {"stage started", WM_APP_OPEN_STAGE, 0, "a.stg4_781", true, 1, 0,
       {"dialog mode 1", "dialog mode 0", "start a.stg4_781"}},
      {"stage failed", WM_APP_OPEN_STAGE, 0, "a.stg4_781", false, 1, 1,
       {"dialog mode 1", "dialog mode 0", "start a.stg4_781"}},
      {"replay cancelled", WM_APP_OPEN_REPLAY, 0, "", true, 0, 0, {"dialog mode 1", "dialog mode 0"}},
      {"replay loaded", WM_APP_OPEN_REPLAY, 0, "r.rpl4_781", true, 1, 0,
       {"dialog mode 1", "dialog mode 0", "load replay r.rpl4_781", "loaded r.rpl4_781"}},
      {"replay failed", WM_APP_OPEN_REPLAY, 0, "r.rpl4_781", false, 1, 1,
       {"dialog mode 1", "dialog mode 0", "load replay r.rpl4_781", "loaded r.rpl4_781"}},
      {"save cancelled", WM_APP_SAVE_REPLAY, 0, "", true, 0, 0, {"dialog mode 1", "dialog mode 0"}},
      {"save running", WM_APP_SAVE_REPLAY, 0, "s.rpl4_781", true, 1, 0,
       {"dialog mode 1", "dialog mode 0", "save replay s.rpl4_781 0"}},
      {"save previous", WM_APP_SAVE_REPLAY, 3, "s.rpl4_781", true, 1, 0,
       {"dialog mode 1", "dialog mode 0", "save replay s.rpl4_781 1"}},
      {"save failed", WM_APP_SAVE_REPLAY, 1, "s.rpl4_781", false, 1, 1,
       {"dialog mode 1", "dialog mode 0", "save replay s.rpl4_781 1"}},
  };
  for (const sCase& test : cases) {
    m_Calls = {};
    m_ChosenPath = test.chosen;
    m_FileOperationWorks = test.works;
    g_FileRequestDone.store(0);
    g_FileRequestResult.store(-1);
    EXPECT_EQ(Send(test.message, test.wParam), 0) << test.label;
    EXPECT_EQ(g_FileRequestDone.load(), 1) << test.label;
    EXPECT_EQ(g_FileRequestResult.load(), test.result) << test.label;
    EXPECT_EQ(TakeCloseMessages(), test.closes) << test.label;
    EXPECT_EQ(m_Calls.log, test.log) << test.label;
  }
}

TEST_F(MainWndTest, FileDialogsAskForTheirFoldersAndTitles) {
  Send(WM_APP_OPEN_STAGE);
  m_English = true;
  Send(WM_APP_OPEN_STAGE);
  Send(WM_APP_OPEN_REPLAY);
  m_English = false;
  Send(WM_APP_OPEN_REPLAY);
  ASSERT_EQ(m_Calls.dialogs.size(), 4u);
  EXPECT_EQ(m_Calls.dialogs[0].initialFolder, "data\\stg4\\");
  EXPECT_EQ(m_Calls.dialogs[0].title, "ステージファイルの読み込み");
  EXPECT_EQ(m_Calls.dialogs[0].filter, "StageFile ( *.stg4_*;*.rpl4_* )");
  EXPECT_EQ(m_Calls.dialogs[0].patterns, "stg4_*;rpl4_*");
  EXPECT_EQ(m_Calls.dialogs[1].title, "Load stage file");
  EXPECT_EQ(m_Calls.dialogs[2].initialFolder, "user_data\\rpl4");
  EXPECT_EQ(m_Calls.dialogs[2].title, "Load replay file");
  EXPECT_EQ(m_Calls.dialogs[2].filter, "ReplayFile ( *.rpl4_* )");
  EXPECT_EQ(m_Calls.dialogs[2].patterns, "rpl4_*");
  EXPECT_EQ(m_Calls.dialogs[3].title, "リプレイファイルの読み込み");
}

// With the game scene's own services, a stage file chosen in the title's free
// play starts its run at once, the file taken as chosen; the player stays
// open. Only a file that cannot be loaded closes it.
TEST_F(MainWndTest, TheGameScenesServicesStartTheChosenStageFile) {
  cMainWndServices services = MainWndServices();
  ConnectGameSceneServices(services);
  SetMainWndServices(std::move(services));
  WriteFile("data/stg4/free-1.stg4_780", apptest::StageFileWithHero("chosen"));
  WriteFile("data/stg4/free-1.stg4_781", apptest::StageFileWithHero("newer"));
  g_Progress.m_nScore = 99;

  m_ChosenPath = "data\\stg4\\free-1.stg4_780";
  Send(WM_APP_OPEN_STAGE);
  EXPECT_EQ(g_FileRequestResult.load(), 1);
  EXPECT_EQ(TakeCloseMessages(), 0);
  EXPECT_EQ(g_Stage.m_Name, "chosen");
  EXPECT_EQ(g_StageInitial.m_Name, "chosen");
  EXPECT_EQ(g_Progress.m_nScore, 0) << "a new run";
  EXPECT_EQ(g_Progress.m_nStageNo, 1);

  m_ChosenPath = "data\\stg4\\missing.stg4_781";
  Send(WM_APP_OPEN_STAGE);
  EXPECT_EQ(g_FileRequestResult.load(), 1);
  EXPECT_EQ(TakeCloseMessages(), 1);
  g_Stage = cStageData();
  g_StageInitial = cStageData();
  g_Progress.ResetFreeRun();
}

// Requests whose subsystem is missing answer as a cancelled request: the
// requester still finds its done flag set.
TEST_F(MainWndTest, RequestsWithoutTheirServiceAnswerAsCancelled) {
  SetMainWndServices({});
  Send(WM_APP_NAME_ENTRY);
  EXPECT_EQ(g_NameEntryDone.load(), 1);
  for (UINT message : {WM_APP_OPEN_STAGE, WM_APP_OPEN_REPLAY, WM_APP_SAVE_REPLAY}) {
    g_FileRequestDone.store(0);
    g_FileRequestResult.store(-1);
    Send(message);
    EXPECT_EQ(g_FileRequestDone.load(), 1) << message;
    EXPECT_EQ(g_FileRequestResult.load(), 0) << message;
  }
  Send(WM_APP_PLAY_SOUND, 99);
  Send(WM_APP_MUSIC, 4, 99);
  Send(WM_APP_RESTORE_DISPLAY);
  EXPECT_EQ(TakeCloseMessages(), 0);
  EXPECT_FALSE(IsFatalPending());
}

// The name dialog runs between the dialog modes; when the player's close
// ended it, the game scene is told of the close before the requester learns
// that the request is over.
TEST_F(MainWndTest, NameEntryRunsTheDialogBetweenTheDialogModes) {
  struct sCase {
    eNameEntryEnd end;
    std::vector<std::string> log;
  };
  const std::vector<std::string> plain = {"dialog mode 1", "name entry", "dialog mode 0"};
  std::vector<std::string> closing = plain;
  closing.push_back("game scene close");
  for (const sCase& c : {sCase{eNameEntryEnd::kConfirmed, plain}, sCase{eNameEntryEnd::kCancelled, plain},
                         sCase{eNameEntryEnd::kPlayerClosing, closing}}) {
    m_Calls.log.clear();
    g_NameEntryDone.store(0);
    g_GameSceneCloseRequested.store(false);
    m_NameEntryEnd = c.end;
    cMainWndServices services = MainWndServices();
    services.nameEntryDialog = [this] {
      m_Calls.log.push_back("name entry");
      EXPECT_FALSE(g_GameSceneCloseRequested.load());
      return m_NameEntryEnd;
    };
    SetMainWndServices(std::move(services));
    Send(WM_APP_NAME_ENTRY);
    EXPECT_EQ(m_Calls.log, c.log) << static_cast<int>(c.end);
    EXPECT_EQ(g_NameEntryDone.load(), 1);
  }
}

TEST_F(MainWndTest, SoundRequestsPlayTheirSlotAndABadSlotIsReportedAndDropped) {
  Send(WM_APP_PLAY_SOUND, 3);
  Send(WM_APP_PLAY_SOUND, 16);
  Send(WM_APP_PLAY_SOUND, 17);
  Send(WM_APP_PLAY_SOUND, static_cast<WPARAM>(static_cast<std::intptr_t>(-1)));
  EXPECT_EQ(m_Calls.playedSlots, (std::vector<int>{3, 16}));
  EXPECT_TRUE(ReportContains("err V[17] ( 17 , 40 )"));
  EXPECT_TRUE(ReportContains("err V[-1] ( 17 , 40 )"));
  EXPECT_EQ(TakeCloseMessages(), 0) << "a bad sound number does not end the run";
  EXPECT_FALSE(IsFatalPending()) << "nothing was written through the bad slot: saves go on";
}

TEST_F(MainWndTest, MusicRequests) {
  struct sCase {
    WPARAM request;
    LPARAM tune;
    std::vector<std::string> log;
  };
  const sCase cases[] = {
      {0, 0, {"set file 0 bgm1.ogg", "play 0 0 1 0 1"}},
      {1, 0, {"set file 1 bgm2.ogg", "play 0 1 0 0 1"}},
      {2, 0, {"stop music"}},  // the scene's tune is 0: silence
      {3, 0, {"set file 3 bgm4.ogg", "play 0 3 1 0 1"}},
      {4, 0, {"stage tune 0", "set file 4 bgm0.ogg", "stop music"}},
      {4, 2, {"stage tune 2", "set file 4 bgm2.ogg", "play 0 4 7 0 1"}},
      {5, 2, {}},
  };
  for (const sCase& test : cases) {
    m_Calls = {};
    Send(WM_APP_MUSIC, test.request, test.tune);
    EXPECT_EQ(m_Calls.log, test.log) << test.request << "/" << test.tune;
  }
  EXPECT_EQ(TakeCloseMessages(), 0);
}

TEST_F(MainWndTest, AStageTuneBeyondTheMusicDatabaseIsReportedAndDropped) {
  Send(WM_APP_MUSIC, 4, 9);
  EXPECT_TRUE(m_Calls.log.empty()) << "the tune that plays goes on playing";
  EXPECT_TRUE(ReportContains("err V[9] ( 5 , 24 )"));
  EXPECT_EQ(TakeCloseMessages(), 0) << "a bad tune number does not end the run";
  EXPECT_FALSE(IsFatalPending()) << "nothing was written through the bad number: saves go on";
}

TEST_F(MainWndTest, ActivationRestoresAFullScreenDirect3DDisplayOnce) {
  struct sCase {
    bool direct3D;
    bool fullScreen;
    int restores;
  };
  const sCase cases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
  for (const sCase& test : cases) {
    m_Calls = {};
    m_Direct3D = test.direct3D;
    m_FullScreen = test.fullScreen;
    g_AppActive.store(0);
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(g_AppActive.load(), 1);
    Send(WM_ACTIVATEAPP, 1);
    const long restores = std::count(m_Calls.log.begin(), m_Calls.log.end(), "restore display");
    EXPECT_EQ(restores, test.restores) << test.direct3D << test.fullScreen;
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(g_AppActive.load(), 0);
  }
  m_Calls = {};
  Send(WM_APP_RESTORE_DISPLAY);
  EXPECT_EQ(m_Calls.log, std::vector<std::string>{"restore display"});
}

TEST_F(MainWndTest, EscapeAsksForTheCloseAndOtherKeysDoNothing) {
  Send(WM_KEYDOWN, 'A');
  Send(WM_KEYUP, 0x1B);
  EXPECT_EQ(TakeCloseMessages(), 0);
  Send(WM_KEYDOWN, 0x1B);
  EXPECT_EQ(TakeCloseMessages(), 1);
}

TEST_F(MainWndTest, TheCloseSequenceSavesThePlacementAndEndsTheWindow) {
  g_StartupDone.store(1);
  m_Host.m_Rect = RECT{-30, 120, 610, 600};
  Send(WM_SIZE);
  Send(WM_CLOSE);

  EXPECT_EQ(m_Calls.log, std::vector<std::string>{"stop music"});
  const std::string bytes = ReadFile("user_data/Window.dat");
  ASSERT_EQ(bytes.size(), 32u);
  std::int32_t words[8];
  std::memcpy(words, bytes.data(), sizeof(words));
  EXPECT_EQ(words[0], 781);
  EXPECT_EQ(words[1], 5);
  EXPECT_EQ(words[2], -30);
  EXPECT_EQ(words[3], 120);
  EXPECT_EQ(words[4], 640);
  EXPECT_EQ(words[5], 480);
  EXPECT_EQ(words[6], 0);
  EXPECT_EQ(words[7], 0);

  EXPECT_FALSE(plat::IsWindow(m_Window));
  EXPECT_EQ(g_MainWnd.GetHandle(), nullptr);
  EXPECT_EQ(g_hMainWnd.load(), nullptr);
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(m_Editor.m_Notices.empty()) << "not started by the editor";
}

TEST_F(MainWndTest, ThePlacementIsSavedOnlyInAWindowAfterStartUpAndNotMinimised) {
  struct sCase {
    const char* label;
    int windowMode;
    int startupDone;
    bool iconic;
    bool zoomed;
    bool saved;
  };
  const sCase cases[] = {
      {"window", 1, 1, false, false, true},       {"maximised", 2, 1, false, true, true},
      {"full screen", 0, 1, false, false, false}, {"before start-up", 1, 0, false, false, false},
      {"minimised", 1, 1, true, false, false},
  };
  for (const sCase& test : cases) {
    fs::remove(m_Folder / "user_data" / "Window.dat");
    m_WindowMode = test.windowMode;
    g_StartupDone.store(test.startupDone);
    m_Host.m_Iconic = test.iconic;
    m_Host.m_Zoomed = test.zoomed;
    if (!plat::IsWindow(m_Window)) {
      m_Window = plat::CreateWindowHandle(WndProcThunk);
      plat::AttachWindowHost(m_Window, &m_Host);
    }
    Send(WM_CLOSE);
    EXPECT_EQ(fs::exists(m_Folder / "user_data" / "Window.dat"), test.saved) << test.label;
    if (test.saved) {
      cWindowData data;
      ASSERT_TRUE(cDataRecord::LoadFile(data, "user_data\\Window.dat")) << test.label;
      EXPECT_EQ(data.m_bMaximised, test.zoomed ? 1 : 0) << test.label;
    }
  }
}

TEST_F(MainWndTest, TheEditorHearsOfTheStartAFailedStartAndTheEnd) {
  g_LaunchedByEditor.store(1);
  g_MainWnd.NotifyEditorStarted();
  g_MainWnd.NotifyEditor(0);
  Send(WM_CLOSE);
  ASSERT_EQ(m_Editor.m_Notices.size(), 3u);
  EXPECT_EQ(m_Editor.m_Notices[0].sender, m_Window);
  EXPECT_EQ(m_Editor.m_Notices[0].dwData, 1u);
  EXPECT_EQ(m_Editor.m_Notices[0].value, 1);
  EXPECT_EQ(m_Editor.m_Notices[1].dwData, 0u);
  EXPECT_EQ(m_Editor.m_Notices[1].value, 0);
  EXPECT_EQ(m_Editor.m_Notices[2].sender, nullptr) << "the handle is cleared before the last notice";
  EXPECT_EQ(m_Editor.m_Notices[2].dwData, 0u);
  EXPECT_EQ(m_Editor.m_Notices[2].value, 1);
  EXPECT_EQ(m_Editor.m_Found[0], "Kestrova4_Editor|ケストローヴァ4");
}

std::uint32_t WaitForQuit(void*) {
  MSG msg;
  while (plat::GetMessage(&msg, nullptr, 0, 0) != 0) {
  }
  return 0;
}

TEST_F(MainWndTest, WhilePauseRunsTheFirstCloseOnlyEndsThePause) {
  ASSERT_TRUE(thPause.Start(WaitForQuit, nullptr));
  Send(WM_CLOSE);
  EXPECT_EQ(m_Calls.log, std::vector<std::string>{"game scene close"});
  EXPECT_TRUE(plat::IsWindow(m_Window));
  thPause.WaitEnd();  // the pause loop took its quit message
  EXPECT_FALSE(thPause.IsHeld());

  Send(WM_CLOSE);
  EXPECT_FALSE(plat::IsWindow(m_Window));
}

// A worker blocked in a send to the main window when the close comes: the
// send is answered with 0, so the worker reaches its own end in time.
std::atomic<int> g_SendResults{-1};

std::uint32_t SendUntilQuit(void*) {
  for (;;) {
    g_SendResults.store(static_cast<int>(plat::SendMessage(g_hMainWnd.load(), WM_APP_PLAY_SOUND, 1, 0)));
    MSG msg;
    if (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) return 0;
  }
}

TEST_F(MainWndTest, ACloseWhileTheGameThreadWaitsInASendEndsItWithoutAbandoningIt) {
  g_SendResults.store(-1);
  ASSERT_TRUE(thGame.Start(SendUntilQuit, nullptr));
  // Let it block: nothing serves the send until the close.
  plat::SleepRaw(20);
  const std::size_t abandonedBefore = AbandonedThreadCount();
  Send(WM_CLOSE);
  EXPECT_FALSE(thGame.IsHeld());
  EXPECT_EQ(AbandonedThreadCount(), abandonedBefore) << "it ended by itself within the polls";
  EXPECT_EQ(g_SendResults.load(), 0);
  EXPECT_FALSE(plat::IsWindow(m_Window));
}

// The game thread: frames only while active, and the quit message ends it.
std::atomic<int> g_Updates{0};

class cCountingScene : public cScene {
 public:
  void Update() override { g_Updates.fetch_add(1); }
};

cScene* CountingFactory(int) { return new cCountingScene; }

TEST_F(MainWndTest, TheGameThreadRunsFramesOnlyWhileActive) {
  g_Updates.store(0);
  cSceneManager::SetFactory(&CountingFactory);
  g_SceneManager.m_nFps = 1000;
  ASSERT_TRUE(thGame.Start(GameLoop, nullptr));
  EXPECT_TRUE(plat::PostThreadMessage(thGame.GetThreadId(), WM_APP_WAKE_THREAD, 0, 0));
  plat::SleepRaw(30);
  EXPECT_EQ(g_Updates.load(), 0) << "inactive: no frame";

  g_AppActive.store(1);
  for (int i = 0; i < 500 && g_Updates.load() < 3; ++i) plat::SleepRaw(2);
  EXPECT_GE(g_Updates.load(), 3);

  thGame.Exit();
  EXPECT_FALSE(thGame.IsHeld());
  g_SceneManager.DeleteScenes();
}

// ---- a close while the game thread waits for a modal loop ---------------------

// The scene the game thread runs while a close comes: its first update does
// what the game scene does on the thread object under test, and waits there.
// thPause and thWorker1 run a modal loop of frames, as the pause and the
// ranking display do; thWorker2 loads stage files while the game thread keeps
// its messages flowing, one after the other.
struct sModalRun {
  cThread* worker = nullptr;
  std::string stageFile;  // loaded over and over on thWorker2
  std::atomic<int> frames{0};
  std::atomic<bool> waited{false};
};
sModalRun* g_ModalRun = nullptr;

int ModalFrames() {
  cModalLoopPump pump;
  for (;;) {
    const eModalPoll poll = pump.Poll(g_GameSceneCloseRequested.load());
    if (poll == eModalPoll::kQuit) return 1;
    if (poll == eModalPoll::kIdle) continue;
    g_ModalRun->frames.fetch_add(1);
    plat::Sleep(1);
  }
}

class cSceneInModalLoop : public cScene {
 public:
  void Update() override {
    if (g_ModalRun->waited.load()) return;
    sModalRun& run = *g_ModalRun;
    if (run.worker == &thWorker2) {
      cStageData stage;
      while (LoadStageForPlayOn(run.stageFile, false, nullptr, stage, thWorker2) != 0) run.frames.fetch_add(1);
    } else {
      RunModalLoop(*run.worker, &ModalFrames);
    }
    run.waited.store(true);
    // The game scene closes the window again once a close it was asked for
    // during its pause has ended the pause.
    if (g_GameSceneCloseRequested.load()) PostCloseToMainWindow();
  }
};

cScene* ModalLoopFactory(int) { return new cSceneInModalLoop; }

// The close (Escape, the close button or a second start) while the game
// thread waits for a worker: the window's close ends the worker from the main
// thread while the game thread waits for the same thread object. Both must
// see its end; the worker is collected once, the game thread goes on to its
// own end, and nothing is given up.
TEST_F(MainWndTest, ACloseWhileTheGameThreadWaitsForAWorkerEndsBothWithoutGivingEitherUp) {
  struct sCase {
    const char* name;
    cThread* worker;
    int rounds;
  };
  const sCase cases[] = {
      {"thPause", &thPause, 5},
      {"thWorker1", &thWorker1, 20},
      {"thWorker2", &thWorker2, 20},
  };
  // A stage big enough that a load takes a few milliseconds, so that the
  // close meets the game thread inside one (and under a sanitizer longer
  // than the 200 polls a thread that does not read its queue is given).
  WriteBigStage("data/stg4/big.stg4_781");

  cSceneManager::SetFactory(&ModalLoopFactory);
  g_SceneManager.m_nFps = 1000;
  for (const sCase& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      CloseMainWindowState();
      OpenMainWindow();
      sModalRun run;
      run.worker = c.worker;
      run.stageFile = "data\\stg4\\big.stg4_781";
      g_ModalRun = &run;
      g_AppActive.store(1);
      const std::size_t abandonedBefore = AbandonedThreadCount();

      ASSERT_TRUE(thGame.Start(GameLoop, nullptr));
      // Loads are slow under a sanitizer on a busy machine: the limit is far
      // beyond them. The close follows either way, ending every thread.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (run.frames.load() < 2 && std::chrono::steady_clock::now() < deadline) plat::SleepRaw(1);
      EXPECT_GE(run.frames.load(), 2) << "the game thread never reached its wait";
      plat::SleepRaw(static_cast<std::uint32_t>(round % 4));  // meet the wait at different moments

      Send(WM_CLOSE);
      EXPECT_TRUE(DispatchUntilWindowGone(m_Window, 5000)) << "the close never finished";
      EXPECT_TRUE(run.waited.load()) << "the game thread did not get past its wait";
      EXPECT_FALSE(c.worker->IsHeld());
      EXPECT_FALSE(thGame.IsHeld());
      EXPECT_EQ(AbandonedThreadCount(), abandonedBefore) << "a thread was given up";
      g_SceneManager.DeleteScenes();
      g_ModalRun = nullptr;
    }
  }
}

// The close ends the workers in their order, thWorker2, thPause, thWorker1,
// then the game thread, each ended before the next is asked. A running pause
// loop takes the first close for itself (above), so the order shows with the
// two other workers and the game thread running, each recording when it
// takes its quit message.
std::mutex g_QuitOrderLock;
std::vector<std::string> g_QuitOrder;

int RecordsItsQuit(void* argument) {
  MSG msg;
  while (plat::GetMessage(&msg, nullptr, 0, 0) != 0) {
  }
  const std::lock_guard<std::mutex> lock(g_QuitOrderLock);
  g_QuitOrder.emplace_back(static_cast<const char*>(argument));
  return 1;
}

TEST_F(MainWndTest, TheCloseEndsTheWorkersInTheirOrderThenTheGameThread) {
  g_QuitOrder.clear();
  static const char kGame[] = "thGame";
  static const char kWorker1[] = "thWorker1";
  static const char kWorker2[] = "thWorker2";
  ASSERT_TRUE(thGame.Start(&RecordsItsQuit, const_cast<char*>(kGame)));
  ASSERT_TRUE(thWorker1.Start(&RecordsItsQuit, const_cast<char*>(kWorker1)));
  ASSERT_TRUE(thWorker2.Start(&RecordsItsQuit, const_cast<char*>(kWorker2)));

  Send(WM_CLOSE);
  EXPECT_FALSE(plat::IsWindow(m_Window));
  const std::lock_guard<std::mutex> lock(g_QuitOrderLock);
  EXPECT_EQ(g_QuitOrder, (std::vector<std::string>{"thWorker2", "thWorker1", "thGame"}));
}

// ---- a close that meets the game thread on its way to a worker ----------------

// The game scene at the end of a stage whose results enter the rankings. Its
// update enters them as the stage clear does: the name dialog (1025), the
// entry sound (1029), the ranking file, then the board on thWorker1. The board
// is a modal loop of frames; it starts once the close is under way (the music
// stopped), so that the close comes just before it.
class cSceneEnteringARanking : public cGameScene {
 public:
  void Update() override {
    if (m_bEntered) return;
    m_bEntered = true;
    m_StageClear.m_bRankingQualifies = 1;
    EnterRanking(*this);
    g_ModalRun->waited.store(true);
  }

  int RankingLoop() override {
    for (int waited = 0; waited < 5000 && !g_MusicStopped.load(); ++waited) plat::Sleep(1);
    return RunModalLoop(thWorker1, &ModalFrames);
  }

 private:
  bool m_bEntered = false;
};

cScene* RankingEntryFactory(int) { return new cSceneEnteringARanking; }

void MainWndTest::RunARankingEntryClosedAtItsName(eNameEntryEnd end, sModalRun& run) {
  fs::create_directories(m_Folder / "user_data" / "story");
  cMainWndServices services = MainWndServices();
  ConnectGameSceneServices(services);
  SetMainWndServices(std::move(services));
  g_SceneManager.m_bRanking = 1;
  g_OptionData.m_nRankMode = 0;  // the name is asked
  g_Progress.SetStageName("data\\stg4\\one.stg4", 0, 0, 0);
  g_ModalRun = &run;
  m_CloseInDialogs = true;
  m_NameEntryEnd = end;

  ExpectTheCloseToEndEveryThreadAtOnce(&RankingEntryFactory);

  g_SceneManager.DeleteScenes();
  g_ModalRun = nullptr;
  g_OptionData = cOptionData();
  g_Progress.ResetFreeRun();
}

// The close clicked just as the name dialog of a ranking entry ends with its
// OK: the dialog hands it on after it ends, the game thread goes on to the
// ranking board, and the close has already passed thWorker1 when the board
// would start. The board must not start: the game thread reaches its end, the
// window goes at once (not after the 10200 polls the game thread would be
// waited for and then given up), and no thread is left.
TEST_F(MainWndTest, ACloseJustBeforeTheRankingBoardEndsTheGameThreadWithoutTheBoard) {
  sModalRun run;
  RunARankingEntryClosedAtItsName(eNameEntryEnd::kConfirmed, run);
  EXPECT_TRUE(run.waited.load()) << "the game thread did not get past the ranking";
  EXPECT_EQ(run.frames.load(), 0) << "the ranking board ran after the close had begun";
  EXPECT_FALSE(thWorker1.IsHeld());
  EXPECT_NE(std::find(m_Calls.log.begin(), m_Calls.log.end(), "name entry"), m_Calls.log.end());
  EXPECT_TRUE(fs::exists(m_Folder / "user_data" / "story" / "one.rkg")) << "the confirmed name was not entered";
}

// The close clicked while the name dialog of a ranking entry shows ends the
// dialog: nobody confirmed a name, so the entry enters nothing (the ranking
// file is not written) and the board does not start; every thread ends at once.
TEST_F(MainWndTest, ACloseThatEndsTheNameDialogEntersNothing) {
  sModalRun run;
  RunARankingEntryClosedAtItsName(eNameEntryEnd::kPlayerClosing, run);
  EXPECT_TRUE(run.waited.load()) << "the game thread did not get past the ranking entry";
  EXPECT_EQ(run.frames.load(), 0) << "the ranking board ran after the close";
  EXPECT_NE(std::find(m_Calls.log.begin(), m_Calls.log.end(), "name entry"), m_Calls.log.end());
  EXPECT_FALSE(fs::exists(m_Folder / "user_data" / "story" / "one.rkg")) << "a name nobody confirmed was entered";
}

// The title's stage file (message 1026) with the close clicked in the file
// dialog: the dialog hands the close on as it ends, and the main thread then
// loads the chosen stage inside the game thread's request, dispatching its
// messages meanwhile. The close must wait for the load and the request's end:
// run inside the request, it would wait for the game thread, which waits for
// the request.
struct sOpenRun {
  std::atomic<bool> asked{false};
  std::atomic<bool> answered{false};
  std::atomic<bool> chosen{false};
};
sOpenRun* g_OpenRun = nullptr;

class cSceneOpeningAStageFile : public cScene {
 public:
  void Update() override {
    if (g_OpenRun->asked.exchange(true)) return;
    g_OpenRun->chosen.store(RequestStageFileOpen());
    g_OpenRun->answered.store(true);
  }
};

cScene* OpenStageFactory(int) { return new cSceneOpeningAStageFile; }

TEST_F(MainWndTest, ACloseDuringTheTitlesStageLoadWaitsForTheLoadThenEndsEveryThread) {
  // Big enough that the load is still under way when the close is taken.
  WriteBigStage("data/stg4/big.stg4_781");
  cMainWndServices services = MainWndServices();
  ConnectGameSceneServices(services);
  SetMainWndServices(std::move(services));
  m_ChosenPath = "data\\stg4\\big.stg4_781";
  m_CloseInDialogs = true;
  sOpenRun run;
  g_OpenRun = &run;

  ExpectTheCloseToEndEveryThreadAtOnce(&OpenStageFactory);
  EXPECT_TRUE(run.answered.load());
  EXPECT_TRUE(run.chosen.load()) << "the stage file was chosen";
  EXPECT_EQ(g_StageInitial.m_Name, "big") << "the load finished before the close";
  EXPECT_FALSE(thWorker2.IsHeld());

  g_SceneManager.DeleteScenes();
  g_OpenRun = nullptr;
  g_Stage = cStageData();
  g_StageInitial = cStageData();
  g_Progress.ResetFreeRun();
}

// ---- a close while the player is in another window ------------------------------

// The game thread idles while the player is in another window, and some of
// its waits go on until the player is back. A close that comes meanwhile (the
// close button of a window without focus, or a second start asking this one to
// close) must still end every thread at once.
struct sPauseRun {
  std::atomic<int> pauseLoops{0};
  std::atomic<int> pauseFrames{0};
  // The scene is where the case wants the player to leave and the close to come.
  std::atomic<bool> readyForTheClose{false};
};
sPauseRun* g_PauseRun = nullptr;

// A pause loop on thPause: `frames` frames, or frames until its quit when -1;
// after three frames the scene is ready for the close when `readyAfterThree`.
int PauseFrames(const cGameScene& scene, int frames, bool readyAfterThree) {
  cModalLoopPump pump;
  for (int shown = 0; frames < 0 || shown < frames;) {
    const eModalPoll poll = pump.Poll(scene.CloseRequested());
    if (poll == eModalPoll::kQuit) return 1;
    if (poll == eModalPoll::kIdle) continue;
    ++shown;
    g_PauseRun->pauseFrames.fetch_add(1);
    if (readyAfterThree && shown == 3) g_PauseRun->readyForTheClose.store(true);
    plat::Sleep(1);
  }
  return 1;
}

// A cleared stage whose score crosses extra-life steps. Each extra-life
// message is a pause of 30 frames; the player leaves for another window just
// as the first one ends, before the next life's message waits for the player.
class cSceneClearedWithExtraLives : public cGameScene {
 public:
  void Update() override {
    if (m_bCleared) return;
    m_bCleared = true;
    AddClearTotals(*this);
  }

  int PauseLoop() override {
    const bool first = g_PauseRun->pauseLoops.fetch_add(1) == 0;
    const int result = RunModalLoop(thPause, [this] { return PauseFrames(*this, 30, false); });
    if (first) {
      g_PauseRun->readyForTheClose.store(true);
      while (g_AppActive.load() != 0) plat::Sleep(1);
    }
    return result;
  }

 private:
  bool m_bCleared = false;
};

// A message waiting for the decide key: a pause that lasts until it is ended.
// As the play step does, a frame with the close request pending closes the
// window again.
class cSceneWaitingForAKey : public cGameScene {
 public:
  void Update() override {
    if (CloseRequested()) {
      PostCloseToMainWindow();
      return;
    }
    if (g_PauseRun->pauseLoops.load() == 0) PauseLoop();
  }

  int PauseLoop() override {
    g_PauseRun->pauseLoops.fetch_add(1);
    return RunModalLoop(thPause, [this] { return PauseFrames(*this, -1, true); });
  }
};

cScene* ExtraLivesFactory(int) { return new cSceneClearedWithExtraLives; }
cScene* KeyWaitFactory(int) { return new cSceneWaitingForAKey; }

TEST_F(MainWndTest, ACloseWhileThePlayerIsInAnotherWindowEndsEveryThreadAtOnce) {
  struct sCase {
    const char* name;
    SceneFactory factory;
    int pauseLoops;
    std::int32_t livesAfter;
  };
  // Lives 2, a score of 300 with a step of 100: three extra lives are due.
  const sCase cases[] = {
      // The close comes after the pause, so only the quit of the game thread
      // tells the wait for the player that the window is closing; the lives
      // still due are not granted, the one granted stays.
      {"the first of three extra-life messages ends as the player leaves", &ExtraLivesFactory, 1, 3},
      // The close ends the pause (the scene's close request); the game scene
      // then has to close the window again, with the player still away.
      {"a message waits for its key while the player is away", &KeyWaitFactory, 1, 2},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    CloseMainWindowState();
    OpenMainWindow();
    cMainWndServices services = MainWndServices();
    ConnectGameSceneServices(services);
    SetMainWndServices(std::move(services));
    g_System.m_bExtraLives = 1;
    g_System.m_nExtraLifeScore = 100;
    g_Progress.m_nLives = 2;
    g_Progress.m_nScore = 0;
    g_Progress.m_nStageScore = 300;
    sPauseRun run;
    g_PauseRun = &run;

    bool closed = false;
    ExpectTheCloseToEndEveryThreadAtOnce(c.factory, [&] {
      if (closed || !run.readyForTheClose.load()) return;
      closed = true;
      Send(WM_ACTIVATEAPP, 0);  // the player switches to another window
      plat::PostMessage(m_Window, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(closed) << "the scene never got to where the close comes";
    EXPECT_EQ(run.pauseLoops.load(), c.pauseLoops);
    EXPECT_EQ(g_Progress.m_nLives, c.livesAfter);
    EXPECT_FALSE(thPause.IsHeld());

    g_SceneManager.DeleteScenes();
    g_PauseRun = nullptr;
    g_Progress.ResetFreeRun();
  }
}

// ---- a close that ends a pause in a frame that then leaves the play step -----------

// A flow's message waits for its key (a pause until it is ended); the close
// ends it, and the same frame then leaves the play step: the flow clears the
// stage. The frames after it run the stage clear, which never looks at the
// close request; only the play step's frame would have closed the window again.
class cSceneClearedAfterAMessage : public cGameScene {
 public:
  void Update() override {
    if (m_bLeftPlay) return;
    if (CloseRequested()) {
      PostCloseToMainWindow();
      return;
    }
    PauseLoop();
    ClearStage(*this);
    m_bLeftPlay = true;
  }

  int PauseLoop() override {
    g_PauseRun->pauseLoops.fetch_add(1);
    return RunModalLoop(thPause, [this] { return PauseFrames(*this, -1, true); });
  }

 private:
  bool m_bLeftPlay = false;
};

cScene* ClearedAfterAMessageFactory(int) { return new cSceneClearedAfterAMessage; }

TEST_F(MainWndTest, ACloseThatEndsAPauseClosesTheWindowThoughTheFrameThenLeavesThePlayStep) {
  cMainWndServices services = MainWndServices();
  ConnectGameSceneServices(services);
  SetMainWndServices(std::move(services));
  sPauseRun run;
  g_PauseRun = &run;

  bool closed = false;
  ExpectTheCloseToEndEveryThreadAtOnce(&ClearedAfterAMessageFactory, [&] {
    if (closed || !run.readyForTheClose.load()) return;
    closed = true;
    plat::PostMessage(m_Window, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(closed) << "the message never waited for its key";
  EXPECT_EQ(run.pauseLoops.load(), 1);
  EXPECT_FALSE(thPause.IsHeld());

  g_SceneManager.DeleteScenes();
  g_PauseRun = nullptr;
  g_Progress.ResetFreeRun();
}

// ---- a close on the options' last fade-out frame ------------------------------

// Ogg player objects in place of the library's. The close's stop of the one
// that plays is held until the options have made their music switch, so the
// close meets the fade-out's last frame; an object destroyed while it was
// being stopped is counted.
struct sHeldStop {
  std::atomic<bool> hold{false};
  std::atomic<bool> stopping{false};  // the close is inside the held stop
  std::atomic<bool> switched{false};  // the fade-out's last frame is over
  std::atomic<int> destroyedWhileStopping{0};
};
sHeldStop g_HeldStop;

class cHeldStopVox final : public IVox {
 public:
  ~cHeldStopVox() override {
    if (g_HeldStop.stopping.load()) g_HeldStop.destroyedWhileStopping.fetch_add(1);
  }
  bool Load(std::string_view) override { return true; }
  void Play() override {}
  void Close() override {}
  void SetLoop(std::int32_t) override {}
  void Stop() override {
    if (!g_HeldStop.hold.exchange(false)) return;
    g_HeldStop.stopping.store(true);
    for (int waited = 0; waited < 10000 && !g_HeldStop.switched.load(); ++waited) plat::SleepRaw(1);
    g_HeldStop.stopping.store(false);
  }
};

std::unique_ptr<IVox> CreateHeldStopVox() { return std::make_unique<cHeldStopVox>(); }

// The options with the music switched off, leaving: each frame is a step of
// the fade-out, the first one once the close is stopping the music.
class cOptionsLeavingAsTheCloseComes : public cOptionScene {
 public:
  void Update() override {
    if (g_SceneManager.m_nCurScene != SCENE_OPTION) return;
    for (int waited = 0; waited < 10000 && !g_HeldStop.stopping.load(); ++waited) plat::SleepRaw(1);
    g_SceneManager.m_nNextScene = SCENE_TITLE;
    FadeOut();
    if (g_SceneManager.m_nCurScene != SCENE_OPTION) g_HeldStop.switched.store(true);
  }
};

cScene* OptionsLeavingFactory(int type) {
  return type == SCENE_OPTION ? new cOptionsLeavingAsTheCloseComes : new cScene;
}

// The close stops the music on the main thread while the game thread still
// runs. The options' last fade-out frame switches the music off then: that
// switch must not release the players the close is stopping, and the
// options are saved with the music off.
TEST_F(MainWndTest, ACloseOnTheOptionsLastFadeOutFrameStopsMusicThatTheFrameDoesNotRelease) {
  cMainWndServices services = MainWndServices();
  ConnectSoundServices(services);
  SetMainWndServices(std::move(services));
  SetVoxLibrary(&CreateHeldStopVox);
  ASSERT_TRUE(g_BgmManager.Init(1, g_BgmOggNames.data(), g_BgmMidiNames.data(), kBgmSlotCount));
  ASSERT_TRUE(g_BgmManager.Play(0, 0, 1, 0, 1)) << "the title tune plays";
  g_HeldStop.hold.store(true);
  g_HeldStop.switched.store(false);
  g_HeldStop.destroyedWhileStopping.store(0);
  g_OptionData.m_bMusic = 0;
  cSceneManager::SetFactory(&OptionsLeavingFactory);
  g_SceneManager.m_nCurScene = SCENE_OPTION;
  g_SceneManager.m_nFps = 1000;
  g_SceneManager.m_nFadeStep = 90;  // a fade-out of two frames
  g_AppActive.store(1);
  ASSERT_TRUE(thGame.Start(GameLoop, nullptr));

  Send(WM_CLOSE);
  EXPECT_FALSE(plat::IsWindow(m_Window));
  EXPECT_FALSE(thGame.IsHeld());
  EXPECT_TRUE(g_HeldStop.switched.load()) << "the close did not meet the fade-out's last frame";
  EXPECT_EQ(g_HeldStop.destroyedWhileStopping.load(), 0) << "the fade-out released the music the close was stopping";
  cOptionData saved;
  ASSERT_TRUE(saved.Load(g_PathTable[PATH_OPTION]));
  EXPECT_EQ(saved.m_bMusic, 0);

  g_SceneManager.DeleteScenes();
  g_OptionData = cOptionData();
}

std::uint32_t AppliesTheOptionsMusic(void*) {
  UpdateTitleBgm();
  return 1;
}

// In play the game thread leaves the options and the main thread, which owns
// the music manager, makes the switch through its window procedure. Only a
// change makes the next menu scene ask for its tune again.
TEST_F(MainWndTest, TheOptionsMusicSwitchOfTheGameThreadIsMadeByTheMainThread) {
  cMainWndServices services = MainWndServices();
  ConnectSoundServices(services);
  const std::function<bool(bool)> switchMusic = services.switchMusic;
  std::vector<plat::ThreadId> madeOn;
  services.switchMusic = [&madeOn, switchMusic](bool on) {
    madeOn.push_back(plat::CurrentThreadId());
    return switchMusic(on);
  };
  SetMainWndServices(std::move(services));
  struct sCase {
    const char* label;
    bool running;
    int option;
    bool tuneAskedAgain;
  };
  const sCase cases[] = {
      {"off, switched on", false, 1, true},
      {"playing, switched off", true, 0, true},
      {"playing, left on", true, 1, false},
      {"off, left off", false, 0, false},
  };
  for (const sCase& test : cases) {
    ResetMusicForTests();
    if (test.running) {
      ASSERT_TRUE(g_BgmManager.Init(1, g_BgmOggNames.data(), g_BgmMidiNames.data(), kBgmSlotCount)) << test.label;
    }
    g_OptionData.m_bMusic = test.option;
    g_SceneManager.m_nSceneBgm = 3;
    madeOn.clear();
    ASSERT_TRUE(thGame.Start(&AppliesTheOptionsMusic, nullptr)) << test.label;
    thGame.WaitEnd();  // serves the game thread's request meanwhile
    EXPECT_EQ(madeOn, std::vector<plat::ThreadId>{plat::CurrentThreadId()}) << test.label;
    EXPECT_EQ(g_BgmManager.m_bEnabled, test.option) << test.label;
    EXPECT_EQ(g_SceneManager.m_nSceneBgm, test.tuneAskedAgain ? 0 : 3) << test.label;
  }
  g_OptionData = cOptionData();
}

}  // namespace
