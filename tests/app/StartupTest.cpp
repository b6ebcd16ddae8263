/*
 * Exercises the game's start-up (InitGame) and shut-down (UnInitGame) against a small sample game
 * that the fixture writes into its folder. StartupTest's SetUp writes the databases, system data,
 * world map, common palette, palette bitmap, a debug bitmap and a System.ini. It also fixes the
 * time source to a manual clock and attaches cRecordingHost to the recorded main window, so each
 * test can read back the window calls start-up made and whether a drawing layer existed at each
 * one. Each test rewrites the files it needs before InitGame, then checks globals, message boxes
 * and the report and debug logs. Tests that start more than once call UnInitGame in between,
 * usually followed by ResetAppGlobalsForTests, and TearDown shuts down and resets the shared
 * globals. SoundStartupTest adds an offline audio device and two wave files, and the last groups
 * test folder creation and the pure display-mode decision.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "SampleGame.h"
#include "SampleSounds.h"
#include "dialog/BootData.h"
#include "platform/DialogScript.h"
#include "app/MainWnd.h"
#include "core/Scene.h"
#include "core/SceneManager.h"
#include "app/SoundServices.h"
#include "app/SystemIni.h"
#include "app/WindowData.h"
#include "core/AppMessages.h"
#include "core/MainWindow.h"
#include "core/SafeAccess.h"
#include "core/Thread.h"
#include "data/BgLayer.h"
#include "data/CharaData.h"
#include "data/Database.h"
#include "data/OptionData.h"
#include "data/PathTable.h"
#include "data/Palette.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "doubles/MainWindowRecorder.h"
#include "graphics/BitmapLoad.h"
#include "graphics/BlendTable.h"
#include "graphics/Blit.h"
#include "graphics/DigitSurface.h"
#include "graphics/DrawContext.h"
#include "graphics/FileSurfacePool.h"
#include "graphics/Font.h"
#include "graphics/PictureCache.h"
#include "graphics/SurfaceFill.h"
#include "graphics/SurfaceTable.h"
#include "graphics/SurfaceWarmer.h"
#include "platform/BmpDecoder.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/PathResolver.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowHost.h"
#include "sound/AudioOutput.h"
#include "sound/BgmManager.h"
#include "sound/SoundSlot.h"
#include "world/GameScene.h"
#include "world/KeyConfig.h"
#include "world/KeyInput.h"
#include "world/StageGraphics.h"

namespace {

namespace fs = std::filesystem;

// A window host that records what start-up does to the main window, and
// whether the drawing layer was running at that moment.
class cRecordingHost final : public plat::cWindowHost {
 public:
  // One recorded host call. `what` is the call's tag, and `a` and `b` mean different things per
  // tag: x and y for "pos", the thick-frame bit for "style", the show command for "show".
  // `layerRunning` records whether either drawing context existed when the call was made.
  struct cCall {
    std::string what;
    int a = 0;
    int b = 0;
    bool layerRunning = false;
  };

  // Returns the rectangle last given to SetWindowPos, or the default in m_Rect until then.
  RECT GetWindowRect() const override { return m_Rect; }
  // The client area is the whole window rectangle moved to the origin, with no frame taken off.
  // The default gives {0, 0, 640, 480}, and the placement test reads the size set by SetWindowPos
  // back through here.
  RECT GetClientRect() const override { return RECT{0, 0, m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top}; }
  // Stores the new rectangle but records only the position; a test checks the size through
  // GetClientRect.
  void SetWindowPos(int x, int y, int width, int height) override {
    m_Rect = RECT{x, y, x + width, y + height};
    Record("pos", x, y);
  }
  std::uint32_t GetStyle() const override { return m_Style; }
  // Records only the WS_THICKFRAME bit of the new style, so `a` is non-zero exactly when the
  // resizable frame is asked for.
  void SetStyle(std::uint32_t style) override {
    m_Style = style;
    Record("style", static_cast<int>(style & WS_THICKFRAME), 0);
  }
  // Each show is recorded with its command, so tests can count the shows and check both the
  // command and their timing against the drawing layer.
  void Show(int showCommand) override { Record("show", showCommand, 0); }
  // Fixed answers: start-up always sees a window that is neither minimised nor maximised, with no
  // cursor position and no buttons down.
  bool IsIconic() const override { return false; }
  bool IsZoomed() const override { return false; }
  // The title is folded into the tag, so a test counts the calls for an exact title with
  // Calls("title:...").
  void SetTitle(const std::string& title) override { Record("title:" + title, 0, 0); }
  bool GetCursorPos(POINT*) const override { return false; }
  bool IsButtonDown(int) const override { return false; }
  void SetCursorPos(int, int) override {}

  // Returns the recorded calls whose tag matches exactly, in the order they were made; the result
  // is empty if there are none.
  std::vector<cCall> Calls(const std::string& what) const {
    std::vector<cCall> found;
    for (const cCall& call : m_Calls)
      if (call.what == what) found.push_back(call);
    return found;
  }
  // Every recorded call in order; it is public so tests can inspect it directly.
  std::vector<cCall> m_Calls;

 private:
  // The layer is taken as running when either lpDTCon (the Direct3D context) or lpDDCon (the
  // DirectDraw context) is non-null at the moment of the call.
  void Record(const std::string& what, int a, int b) {
    m_Calls.push_back({what, a, b, lpDTCon != nullptr || lpDDCon != nullptr});
  }
  // A 640 x 480 window placed at (100, 100).
  RECT m_Rect{100, 100, 740, 580};
  // Returned by GetStyle until start-up calls SetStyle.
  std::uint32_t m_Style = 0x80CB0000u;
};

using apptest::AsString;

using apptest::StageFileWithHero;

// Fixture that gives every start-up test the same folder of sample data, clock, window and host,
// and undoes the globals start-up fills.
class StartupTest : public apptest::cAppFixture {
 protected:
  void SetUp() override {
    cAppFixture::SetUp();
    // The manual clock reads 4242, and InitGame seeds g_Random from the time source; the first
    // test checks that State() is 4242. The clock must be installed before any InitGame call.
    plat::SetTimeSource(&m_Clock);
    // The database is emptied before the files are written, so a database left loaded by an
    // earlier test cannot satisfy this test's checks.
    g_Database = cDatabase();
    ResetSystemDataForTests();
    WriteDatabases();
    WriteFile("data/System.dat", AsString(cSystemData().MakeFileBytes()));
    WriteFile("data/WorldMap.dat", AsString(cWorldMap().MakeFileBytes()));
    WriteFile("data/CommonPalette.cplt4", AsString(cPalette().MakeFileBytes()));
    WritePaletteBitmap();
    WriteFile("bmp/Debug.bmp", AsString(plat::EncodeBmp24(32, 32, std::vector<std::uint32_t>(32 * 32, 0x808080))));
    // The default is a DirectDraw window; tests that need another mode overwrite System.ini before
    // they call InitGame.
    WriteFile("System.ini", "Direct3D=0\nWindowMode=1\nExit\n");
    m_Window = std::make_unique<cMainWindowRecorder>();
    // The handle and the host refer to the same recorded window, so the window calls start-up
    // makes reach m_Host.
    g_MainWnd.SetHandle(m_Window->Window());
    plat::AttachWindowHost(m_Window->Window(), &m_Host);
  }

  void TearDown() override {
    // Shut-down runs first, while the host is still attached and the window still exists. The host
    // is then detached before the window is destroyed, and the globals are reset so the next test
    // starts from their defaults.
    UnInitGame();
    plat::AttachWindowHost(m_Window->Window(), nullptr);
    g_MainWnd.SetHandle(nullptr);
    m_Window.reset();
    g_Database = cDatabase();
    ResetSystemDataForTests();
    ResetCommonPaletteForTests();
    g_WorldMap = cWorldMap();
    g_OptionData.Reset();
    g_BlendTable.fill(0);
    g_Stage = cStageData();
    g_StageInitial = cStageData();
    g_Progress.ResetFreeRun();
    cAppFixture::TearDown();
  }

  // Writes one file per database index, each built from an empty cDatabase and named from
  // kDatabaseFileNames.
  void WriteDatabases() {
    cDatabase db;
    for (int i = 0; i < kDatabaseFileCount; ++i) {
      WriteFile(std::string("data/database/") + kDatabaseFileNames[i], AsString(samplegame::DatabaseFileBytes(db, i)));
    }
  }

  // A 16 x 24 picture whose rows 8 to 23 hold the 256 palette colours; the
  // top-left pixel (colour 0) is the transparent colour.
  void WritePaletteBitmap() {
    std::vector<plat::sPaletteEntry> palette(256);
    // Entry i holds red i, green 255 - i and blue 0x40, so entry 0 is (0, 255, 0x40), i.e.
    // 0x00FF40, and entry 48 has red 48.
    for (int i = 0; i < 256; ++i)
      palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0x40, 0};
    std::vector<std::uint8_t> indices(16 * 24, 0);
    // Index i lands at row 8 + i / 16 and column i % 16. For example, i = 37 goes to row 10,
    // column 5, which is byte 10 * 16 + 5 = 165. Rows 0 to 7 stay at index 0.
    for (int i = 0; i < 256; ++i) indices[(8 + i / 16) * 16 + i % 16] = static_cast<std::uint8_t>(i);
    WriteFile("bmp/plt/Palette.bmp", AsString(plat::EncodeBmp8(16, 24, indices, palette)));
  }

  // System.dat with the transparent-colour flag set and the colour (10, 20, 30).
  void WriteSystemWithTransparentColour() {
    // The colour (10, 20, 30) is 0x0A141E, the value the transparent-colour tests expect as the
    // key.
    cSystemData system;
    system.m_bTransparent = 1;
    system.m_nTransparentRed = 10;
    system.m_nTransparentGreen = 20;
    system.m_nTransparentBlue = 30;
    WriteFile("data/System.dat", AsString(system.MakeFileBytes()));
  }

  // Reads the debug log that LogInit opens; only the first test turns it on.
  std::vector<std::string> DebugLog() const { return ReadLines("EC_Game.txt"); }

  // Matches a whole report line exactly, not a substring. The abandoned-thread test uses ReadFile
  // and find when it needs a part of a line.
  bool ReportHas(const std::string& line) const {
    const std::vector<std::string> report = ReadLines("Report_Game.txt");
    return std::find(report.begin(), report.end(), line) != report.end();
  }

  // This value is the seed the first test expects in g_Random.
  plat::cManualClock m_Clock{4242};
  std::unique_ptr<cMainWindowRecorder> m_Window;
  cRecordingHost m_Host;
};

TEST_F(StartupTest, DirectDrawWindowComesUpInOrder) {
  // Logging level 1 into EC_Game.txt makes start-up write the milestones checked below.
  LogInit(1, "EC_Game.txt");
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));

  // The data, the folders and the settings.
  EXPECT_TRUE(g_StripCR);
  EXPECT_EQ(4242u, g_Random.State());
  // Start-up creates every working folder before loading the rest.
  for (const char* folder : kWorkingFolders) EXPECT_TRUE(plat::DirectoryExists(folder)) << folder;
  EXPECT_FALSE(g_Database.m_Animes.empty());
  EXPECT_FALSE(g_AnimeScripts.empty());
  EXPECT_EQ(0, g_SystemIni.m_nDirect3D);
  EXPECT_EQ(60, g_SceneManager.m_nFps);
  EXPECT_EQ(10, g_SceneManager.m_nFadeStep);

  // A DirectDraw window at the desktop's depth, without vertical sync, blitting.
  EXPECT_EQ(m_Window->Window(), g_hMainWnd.load());
  ASSERT_NE(nullptr, lpDDCon);
  EXPECT_EQ(nullptr, lpDTCon);
  // System.ini gives no depth, so a DirectDraw window takes the desktop's, which is 32 here.
  EXPECT_EQ(32, g_SystemIni.m_nBpp);
  // A DirectDraw window never syncs; the decision table below gives 0 for it whatever VSync says.
  EXPECT_EQ(0, g_SystemIni.m_nVSync);
  EXPECT_EQ(1, g_DrawLayer.bWindowMode);
  EXPECT_EQ(1, g_bDDBlitPresent);
  EXPECT_NE(nullptr, g_SurfaceData[SURF_DEBUG].Pixels());
  EXPECT_TRUE(ReportHas("Mode : Window"));

  // The window is shown once, after the drawing layer started.
  const auto shows = m_Host.Calls("show");
  // Exactly one show, with the command passed to InitGame, and the layer already running at that
  // moment.
  ASSERT_EQ(1u, shows.size());
  EXPECT_EQ(plat::SW_SHOWNORMAL, shows[0].a);
  EXPECT_TRUE(shows[0].layerRunning);

  // The debug log's milestones come in their order.
  const std::vector<std::string> log = DebugLog();
  // The search for each milestone starts where the previous one was found, so a milestone that
  // only appears before its predecessor fails the assertion. Because `at` stays on the match
  // itself, a repeated milestone would match the same line; none repeats here.
  const std::vector<std::string> milestones = {"DDInit成功", "1", "3", "DSCreate", "4"};
  auto at = log.begin();
  for (const std::string& milestone : milestones) {
    at = std::find(at, log.end(), milestone);
    ASSERT_NE(log.end(), at) << milestone;
  }
  // A clean start shows no message box, runs no test play and ends at the title scene.
  EXPECT_TRUE(m_Boxes.empty());
  EXPECT_EQ(0, g_TestPlay);
  EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nCurScene);
}

TEST_F(StartupTest, UnInitGameTakesTheLayerAndTheScenesDownAndMayRunTwice) {
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  // The factory makes plain cScene objects, so changing scene creates a scene without loading a
  // real one.
  cSceneManager::SetFactory([](int) { return new cScene; });
  g_SceneManager.ChangeScene(SCENE_OPTION);
  ASSERT_NE(nullptr, g_SceneManager.Scene(SCENE_OPTION));
  UnInitGame();
  // Shut-down destroys the scenes as well as both drawing contexts.
  EXPECT_EQ(nullptr, g_SceneManager.Scene(SCENE_OPTION));
  EXPECT_EQ(nullptr, lpDDCon);
  EXPECT_EQ(nullptr, lpDTCon);
  // Nothing is left to release the second time; the test only needs the call to return normally.
  UnInitGame();
}

TEST_F(StartupTest, UnInitGameIsSafeWithoutAnyStart) {
  // Shut-down before any start must find nothing to release and leave the contexts null.
  UnInitGame();
  EXPECT_EQ(nullptr, lpDDCon);
}

// A thread that never reads its queue: the close gives it up after its polls,
// and it runs on until the test lets it end.
std::atomic<bool> g_LetTheThreadEnd{false};

// Polls the flag every millisecond and never reads a queue, so a close that waits on the queue has
// to give it up.
std::uint32_t RunsUntilLetEnd(void*) {
  while (!g_LetTheThreadEnd.load()) plat::SleepRaw(1);
  return 1;
}

// A thread the close gave up may still be in a frame, drawing, playing and
// running the scenes: the shut-down leaves all of it alone. Once no such
// thread runs, the shut-down takes everything down as usual.
TEST_F(StartupTest, UnInitGameReleasesNothingWhileAThreadTheCloseGaveUpStillRuns) {
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  cSceneManager::SetFactory([](int) { return new cScene; });
  g_SceneManager.ChangeScene(SCENE_OPTION);
  ASSERT_EQ(g_BgmManager.m_bEnabled, 1) << "the music option is on";
  // The check compares against the count before this test instead of against zero.
  const std::size_t givenUpBefore = AbandonedThreadCount();
  // The flag is a namespace global that this test leaves true at its end, so it is cleared before
  // the thread starts.
  g_LetTheThreadEnd.store(false);
  ASSERT_TRUE(thWorker1.Start(&RunsUntilLetEnd, nullptr));
  // The close gives up on the thread, and the assertion checks that the abandoned count rose by
  // exactly one.
  thWorker1.Exit();
  ASSERT_EQ(AbandonedThreadCount(), givenUpBefore + 1) << "the close gave the thread up";

  // While an abandoned thread still runs, shut-down returns false and releases nothing. Scenes,
  // the drawing layer, the fonts and the music manager all stay, and the report says so.
  EXPECT_FALSE(UnInitGame()) << "the shut-down is told nothing was released";
  EXPECT_NE(nullptr, g_SceneManager.Scene(SCENE_OPTION));
  EXPECT_NE(nullptr, lpDDCon) << "the drawing layer stays";
  EXPECT_TRUE(g_Font[1].IsCreated());
  EXPECT_EQ(g_BgmManager.m_bEnabled, 1);
  // A substring search is used here because ReportHas needs the whole line.
  EXPECT_NE(ReadFile("Report_Game.txt").find("nothing is released"), std::string::npos);

  g_LetTheThreadEnd.store(true);
  while (AbandonedThreadCount() > givenUpBefore) plat::SleepRaw(1);
  // Once no abandoned thread runs, the same call releases everything and returns true.
  EXPECT_TRUE(UnInitGame());
  EXPECT_EQ(nullptr, g_SceneManager.Scene(SCENE_OPTION));
  EXPECT_EQ(nullptr, lpDDCon);
  EXPECT_FALSE(g_Font[1].IsCreated());
  EXPECT_EQ(g_BgmManager.m_bEnabled, 0);
}

TEST_F(StartupTest, FailingDirect3DFallsBackToDirectDrawAndShowsTheWindowMaximisedFirst) {
  WriteFile("System.ini", "Direct3D=1\nWindowMode=0\nBpp=32\nExit\n");
  // With the driver version query answering 8, the Direct3D start fails and start-up falls back to
  // DirectDraw. The asserts also show that m_nDirect3D is set to 0.
  DDSetDriverVersionQueryForTests([] { return 8; });
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(0, g_SystemIni.m_nDirect3D);
  EXPECT_NE(nullptr, lpDDCon);
  EXPECT_EQ(nullptr, lpDTCon);
  const auto shows = m_Host.Calls("show");
  // Full screen shows the window maximised twice: once before any layer, between the failed and
  // the successful start, and once after.
  ASSERT_EQ(2u, shows.size());
  EXPECT_EQ(plat::SW_SHOWMAXIMIZED, shows[0].a);
  EXPECT_FALSE(shows[0].layerRunning);  // between the two starts
  EXPECT_EQ(plat::SW_SHOWMAXIMIZED, shows[1].a);
  EXPECT_TRUE(ReportHas("Mode : Fullscreen"));
}

TEST_F(StartupTest, Direct3DInAResizableWindowGetsTheThickFrameBeforeTheLayerStarts) {
  WriteFile("System.ini", "Direct3D=1\nWindowMode=2\nExit\n");
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  // WindowMode 2 is the resizable window.
  ASSERT_NE(nullptr, lpDTCon);
  EXPECT_EQ(1, g_SystemIni.m_nVSync);  // 2 becomes on under Direct3D
  const auto styles = m_Host.Calls("style");
  ASSERT_FALSE(styles.empty());
  // The first style call sets the thick frame, and it happens before either context exists.
  EXPECT_NE(0, styles[0].a);
  EXPECT_FALSE(styles[0].layerRunning);
  // Under Direct3D the context carries a non-empty texture failure message after start-up.
  EXPECT_FALSE(lpDTCon->szTextureFailMessage.empty());
}

TEST_F(StartupTest, BootDataDecidesWhenSystemIniLeavesTheBackEndOpen) {
  struct Case {
    const char* name;
    const char* bootFile;  // null: none
    int wantDirect3D;
  };
  cBootData directDraw;
  directDraw.m_nDrawMode = 0;
  directDraw.m_bNoShow = 1;
  const std::string directDrawFile = AsString(directDraw.MakeFileBytes());
  // Direct3D=2 leaves the back end to Boot.dat. With no Boot.dat the start-up dialog is shown and
  // answered with Ok, giving Direct3D. With a Boot.dat whose draw mode is 0 and whose no-show flag
  // is 1, no dialog input is consumed and the back end is DirectDraw.
  const Case cases[] = {
      {"no Boot.dat: Direct3D", nullptr, 1},
      {"Boot.dat with DirectDraw", directDrawFile.c_str(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts shut down and with reset globals, and the previous case's Boot.dat is
    // removed first.
    UnInitGame();
    ResetAppGlobalsForTests();
    fs::remove(m_Folder / "user_data" / "Boot.dat");
    // `bootFile` only decides whether a file is written; the bytes are always those of
    // directDrawFile.
    if (c.bootFile) WriteFile("user_data/Boot.dat", std::string(directDrawFile));
    WriteFile("System.ini", "Direct3D=2\nWindowMode=1\nExit\n");
    // Without a Boot.dat that says otherwise the start-up dialog asks: Start.
    if (!c.bootFile) plat::PushDialogInput(plat::sDialogInput::Answer(plat::eDialogAnswer::Ok));
    ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
    // In the first case this proves the dialog consumed the queued answer; in the second, nothing
    // was queued and nothing was asked.
    EXPECT_FALSE(plat::HasDialogInput());
    EXPECT_EQ(c.wantDirect3D, g_SystemIni.m_nDirect3D);
    EXPECT_EQ(c.wantDirect3D == 1, lpDTCon != nullptr);
  }
}

TEST_F(StartupTest, EightBitDirectDrawTurnsVideoStretchOff) {
  WriteFile("System.ini", "Direct3D=0\nWindowMode=0\nDD_VideoStretch=1\nExit\n");
  // Full screen DirectDraw with no depth chooses 8 bits, which needs the 65536-byte table for
  // colour set 0; every byte is 7 here.
  WriteFile("bmp/hbt/hbt00.dat", std::string(65536, '\x07'));
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(8, g_SystemIni.m_nBpp);
  // At 8 bits video stretch is turned off even though System.ini asks for it, and VSync is 0 with
  // blit presentation.
  EXPECT_EQ(0, g_SystemIni.m_nDDVideoStretch);
  EXPECT_EQ(0, g_SystemIni.m_nVSync);
  EXPECT_EQ(1, g_bDDBlitPresent);
}

// At 8 bits the options' palette set brings its blend table and turns the
// palette's ramps; without its table the start stops.
TEST_F(StartupTest, EightBitStartAppliesTheOptionsPaletteSet) {
  WriteFile("System.ini", "Direct3D=0\nWindowMode=0\nExit\n");
  cOptionData options;
  options.m_nColourSet = 2;
  WriteFile("user_data/Option.dat", AsString(options.MakeFileBytes()));
  // Colour set 2 needs hbt02.dat, which is not there yet, so the start fails with a single box
  // naming that file.
  ASSERT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
  ASSERT_EQ(1u, m_Boxes.size());
  EXPECT_EQ("bmp\\hbt\\hbt02.dat の読み込みに失敗！", m_Boxes[0].text);

  UnInitGame();
  ResetAppGlobalsForTests();
  // Once the table exists, the second start loads it: every byte is 0x2A, so any index, such as
  // 12345, reads 0x2A.
  WriteFile("bmp/hbt/hbt02.dat", std::string(65536, '\x2A'));
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(0x2A, g_BlendTable[12345]);
  // Palette entry i has red i, so entry 16 shifted by 2 x 16 reads entry 48's red, 48. The same
  // value reaches the DirectDraw palette.
  EXPECT_EQ(48, g_Palette[16].red);  // entry 16 shows the colour of entry 16 + 2 x 16
  EXPECT_EQ(48, g_DrawLayer.ddPalette[16].red);
}

// A 16-bit request draws at 32 bits: on both roads the system data's
// transparent colour is the key, not the palette bitmap's top-left colour.
TEST_F(StartupTest, TheSystemsTransparentColourHoldsAtASixteenBitRequest) {
  WriteSystemWithTransparentColour();
  // Runs the Direct3D road first, then the DirectDraw road, both at a 16-bit request in full
  // screen.
  for (const char* ini : {"Direct3D=1\nWindowMode=0\nBpp=16\nExit\n", "Direct3D=0\nWindowMode=0\nBpp=16\nExit\n"}) {
    SCOPED_TRACE(ini);
    UnInitGame();
    ResetAppGlobalsForTests();
    WriteFile("System.ini", ini);
    ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
    // System.ini keeps the requested 16 even though drawing happens at 32 bits.
    EXPECT_EQ(16, g_SystemIni.m_nBpp);
    if (lpDTCon) {
      // Under Direct3D the system colour 0x0A141E becomes the opaque-transmit value with alpha
      // 0xFF, and the DirectDraw colour key stays 0.
      EXPECT_EQ(0xFF0A141Eu, lpDTCon->dwOpaqueTransmit);
      EXPECT_EQ(0u, g_DrawLayer.dwColorKey);
    } else {
      // Under DirectDraw the same colour, with no alpha, is the colour key.
      EXPECT_EQ(0x000A141Eu, g_DrawLayer.dwColorKey);
    }
  }
}

// A 4-bit bitmap one row high with a colour table of the given colours.
std::vector<std::uint8_t> EncodeBmp4Row(const std::vector<std::uint8_t>& indices,
                                        const std::vector<std::uint32_t>& colours) {
  const auto width = static_cast<std::uint32_t>(indices.size());
  // Two pixels per byte, with the row rounded up to a multiple of 4 bytes. For width 3: (3 + 1) /
  // 2 = 2 bytes, which rounds up to 4.
  const std::uint32_t rowBytes = ((width + 1) / 2 + 3) / 4 * 4;
  const auto tableBytes = static_cast<std::uint32_t>(colours.size() * 4);
  // File header 14 bytes, info header 40 bytes, then 4 bytes per table colour. Three colours give
  // 66.
  const std::uint32_t offset = 14 + 40 + tableBytes;
  std::vector<std::uint8_t> file;
  // Writes `value` little-endian in `bytes` bytes.
  auto put = [&file](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  file.push_back('B');
  file.push_back('M');
  // The file header holds the file size, a reserved 0 and the pixel offset. The info header
  // follows with size 40, the width, height 1, one plane, 4 bits per pixel, no compression, the
  // row size, two zero resolutions, the number of table colours and 0 important colours.
  put(offset + rowBytes, 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(width, 4);
  put(1, 4);
  put(1, 2);
  put(4, 2);
  put(0, 4);
  put(rowBytes, 4);
  put(0, 4);
  put(0, 4);
  put(static_cast<std::uint32_t>(colours.size()), 4);
  put(0, 4);
  // 0xRRGGBB stored little-endian gives the bytes B, G, R, 0, the table entry order of the format.
  for (std::uint32_t colour : colours) put(colour & 0x00FFFFFFu, 4);
  std::vector<std::uint8_t> row(rowBytes, 0);
  // An even index fills the high nibble and an odd index the low one. Indices {0, 1, 2} give
  // row[0] = 0x01 and row[1] = 0x20.
  for (std::size_t i = 0; i < indices.size(); ++i) row[i / 2] |= static_cast<std::uint8_t>(indices[i] << (i % 2 == 0 ? 4 : 0));
  file.insert(file.end(), row.begin(), row.end());
  return file;
}

// A DirectDraw window on a 16-bit desktop draws at 16 bits: the palette
// bitmap's colour (0x00FF40) stays the colour key. A 24- or 32-bit bitmap is
// converted as it loads: the system data's colour becomes the key, and a
// pixel of the palette bitmap's colour moves one blue step so that it stays
// visible. A bitmap with a colour table is not converted: its pixels keep
// their colours, so the key colour is transparent and the system's colour is not.
TEST_F(StartupTest, ADirectDrawWindowOnASixteenBitDesktopKeysTheSystemsTransparentColour) {
  WriteSystemWithTransparentColour();
  WriteFile("System.ini", "Direct3D=0\nWindowMode=1\nBpp=16\nExit\n");
  // The desktop depth is set to 16 before the start; otherwise a 16-bit window is refused (see the
  // decision table).
  g_DrawLayer.nDesktopBpp = 16;
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  ASSERT_EQ(16, g_DrawLayer.nBpp);
  // At 16 bits the key is the palette bitmap's colour 0, (0, 255, 0x40) = 0x00FF40.
  EXPECT_EQ(0x0000FF40u, g_DrawLayer.dwColorKey);

  // Fills the back buffer first, so a transparent pixel shows this grey after the blit.
  constexpr std::uint32_t kBehind = 0x777777;
  const std::vector<std::uint32_t> pixels = {0x0A141E, 0x00FF40, 0x123456};
  const std::vector<std::uint8_t> indices = {0, 1, 2};
  std::vector<plat::sPaletteEntry> table;
  // The same three colours, split into red, green and blue as a colour table for the 8-bit file.
  for (std::uint32_t rgb : pixels) {
    table.push_back({static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                     static_cast<std::uint8_t>(rgb), 0});
  }
  const struct {
    int bits;
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> seen;  // on the back buffer after a keyed blit
  } cases[] = {
      {4, EncodeBmp4Row(indices, pixels), {0x0A141E, kBehind, 0x123456}},
      {8, plat::EncodeBmp8(3, 1, indices, table), {0x0A141E, kBehind, 0x123456}},
      {24, plat::EncodeBmp24(3, 1, pixels), {kBehind, 0x00FF41, 0x123456}},
      {32, plat::EncodeBmp32(3, 1, pixels), {kBehind, 0x00FF41, 0x123456}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.bits);
    WriteFile("bmp/Keyed.bmp", AsString(test.file));
    DDSURFACEDATA keyed;
    // Loads each case's file afresh into a system-memory surface; 0 is success.
    ASSERT_EQ(0, DDCreateSurfaceFromFile(&keyed, "bmp\\Keyed.bmp", 1, 16, 0, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0));
    DDFillRectRGB(&BackBuffer, 0, 0, 3, 1, kBehind);
    // Blits the loaded surface over the grey row; the final 1 asks for the keyed blit the expected
    // values assume.
    DDBlt(&BackBuffer, 0, 0, 3, 1, &keyed, 0, 0, 1);
    DDReleaseSurface(&keyed);
    SurfaceLock lock(&BackBuffer);
    ASSERT_TRUE(lock.IsLocked());
    const std::uint32_t* row = lock.m_Lock.Row32(0);
    // Only the low 24 bits are compared, so any alpha byte in the back buffer is ignored.
    EXPECT_EQ(test.seen, std::vector<std::uint32_t>({row[0] & 0x00FFFFFFu, row[1] & 0x00FFFFFFu, row[2] & 0x00FFFFFFu}));
  }
}

TEST_F(StartupTest, FullScreenDirectDrawWithVSyncFlipsAtTheDisplaysRate) {
  WriteFile("System.ini", "Direct3D=0\nWindowMode=0\nBpp=32\nVSync=1\nExit\n");
  // At the default display rate, full-screen DirectDraw with VSync on flips instead of blitting.
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(0, g_bDDBlitPresent);
  UnInitGame();

  ResetAppGlobalsForTests();
  // At 50 Hz the same settings present by blitting instead.
  DDSetDisplayRefreshRate(50);
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(1, g_bDDBlitPresent);
  // Set back to 60, so later starts do not see a 50 Hz display.
  DDSetDisplayRefreshRate(60);
}

TEST_F(StartupTest, InvalidScreenModeShowsItsMessageAndStops) {
  struct Case {
    const char* ini;
    const char* box;
  };
  // The first case asks for a 16-bit DirectDraw window on a 32-bit desktop; the second asks for 24
  // bits in full screen. Each fails with its own message.
  const Case cases[] = {
      {"Direct3D=0\nWindowMode=1\nBpp=16\nExit\n", kBadWindowModeText},
      {"Direct3D=0\nWindowMode=0\nBpp=24\nExit\n", kBadScreenModeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    m_Boxes.clear();
    WriteFile("System.ini", c.ini);
    // Either way the start stops before the drawing layer and before any show.
    EXPECT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ(c.box, m_Boxes[0].text);
    EXPECT_EQ(nullptr, lpDDCon);
    EXPECT_TRUE(m_Host.Calls("show").empty());
  }
}

TEST_F(StartupTest, MissingDataWithoutDefaultsStopsBeforeTheFolders) {
  // Without the data folder, and with no default folder to copy it from, the start fails at folder
  // creation.
  fs::remove_all(m_Folder / "data");
  EXPECT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
  ASSERT_EQ(1u, m_Boxes.size());
  EXPECT_EQ("「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。", m_Boxes[0].text);
  // The stop comes before the other working folders, so user_data is never created.
  EXPECT_FALSE(fs::exists(m_Folder / "user_data"));
}

TEST_F(StartupTest, DamagedDatabaseStopsWithBothMessages) {
  // A database file too short to load gives one box for the file and a second for the database as
  // a whole, and no drawing layer starts.
  WriteFile("data/database/Sound.dat", "bad");
  EXPECT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
  ASSERT_EQ(2u, m_Boxes.size());
  EXPECT_EQ("data\\database\\Sound.dat のロードに失敗！", m_Boxes[0].text);
  EXPECT_EQ("データベースの読み込みに失敗…", m_Boxes[1].text);
  EXPECT_EQ(nullptr, lpDDCon);
}

TEST_F(StartupTest, MissingOrDamagedSystemDataStopsTheStart) {
  // Missing; too short for its version word; a current version word and then
  // a record cut short.
  const std::string files[] = {"", "bad", std::string("\x0d\x03\x00\x00\x07", 5)};
  for (const std::string& bytes : files) {
    SCOPED_TRACE(bytes.size());
    m_Boxes.clear();
    if (bytes.empty()) fs::remove(m_Folder / "data" / "System.dat");
    else WriteFile("data/System.dat", bytes);
    EXPECT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ("data\\System.dat の読み込みに失敗…", m_Boxes[0].text);
    EXPECT_EQ(nullptr, lpDDCon);
  }
}

TEST_F(StartupTest, SystemDataGivesTheTitleAndTheIniDefaults) {
  cSystemData system;
  system.m_strTitle = "テストゲーム";
  // Show-FPS is 0 in the system data, and the default System.ini names no such key, so the system
  // data supplies the ini default.
  system.m_IniKeys[INI_SHOW_FPS].m_nNumber = 0;
  WriteFile("data/System.dat", AsString(system.MakeFileBytes()));
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ("テストゲーム", g_System.m_strTitle);
  // The title is set once, with the system data's title.
  EXPECT_EQ(1u, m_Host.Calls("title:テストゲーム").size());
  EXPECT_EQ(0, g_SystemIni.m_nShowFps);
}

// The fonts take the system data's face, the medium font its symbol and
// centring switches, and each back end the cache choice System.ini gives it
// (by default: caches under DirectDraw, none under Direct3D); the digit
// strips come with them. At the end the caches' glyph counts are reported
// and everything is released.
TEST_F(StartupTest, FontsAndDigitStripsFollowTheSystemDataAndSystemIni) {
  cSystemData system;
  system.m_nFontFace = 62;  // ＭＳ 明朝
  system.m_bNoSymbols = 1;
  system.m_bFontCentre = 1;
  WriteFile("data/System.dat", AsString(system.MakeFileBytes()));
  struct sCase {
    const char* ini;
    bool caches;
  };
  // Under DirectDraw caches are on by default; under Direct3D they are off unless D3D_FontCache=1.
  const sCase cases[] = {{"Direct3D=0\nWindowMode=1\nExit\n", true},
                         {"Direct3D=1\nWindowMode=1\nExit\n", false},
                         {"Direct3D=1\nWindowMode=1\nD3D_FontCache=1\nExit\n", true}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.ini);
    UnInitGame();
    ResetAppGlobalsForTests();
    // The report is opened anew each case, so the glyph counts of an earlier case cannot satisfy
    // ReportHas.
    ReportInit("Report_Game.txt");
    WriteFile("System.ini", c.ini);
    ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
    // Cell widths of the three fonts. Each digit strip holds ten cells, so font 2's strip is 10 x
    // 32 = 320 wide.
    const int cells[] = {10, 16, 32};
    for (int i = 0; i < kFontCount; ++i) {
      const Font& font = g_Font[static_cast<std::size_t>(i)];
      EXPECT_TRUE(font.IsCreated()) << i;
      EXPECT_EQ("ＭＳ 明朝", font.m_strFace) << i;
      // Only fonts 0 and 1 get a glyph cache, and only when the back end's choice enables caches.
      EXPECT_EQ(c.caches && i < 2, font.m_lpFastFont_FullAdd != nullptr) << i;
      EXPECT_EQ(10 * cells[i], g_DigitSD[static_cast<std::size_t>(i)].nWidth) << i;
      EXPECT_TRUE(g_DigitSD[static_cast<std::size_t>(i)].HasSurface()) << i;
    }
    // The symbol and centring switches reach font 1 only; font 0 stays uncentred.
    EXPECT_EQ(1, g_Font[1].m_bSymbols);
    EXPECT_EQ(1, g_Font[1].m_bCentre);
    EXPECT_EQ(0, g_Font[0].m_bCentre);

    UnInitGame();
    // The glyph counts are written at shut-down, and only for the cached fonts.
    EXPECT_EQ(c.caches, ReportHas("Font10 : 256"));
    EXPECT_EQ(c.caches, ReportHas("Font16 : 256"));
    for (const Font& font : g_Font) EXPECT_FALSE(font.IsCreated());
    for (const DDSURFACEDATA& strip : g_DigitSD) EXPECT_FALSE(strip.HasSurface());
  }
}

TEST_F(StartupTest, MissingPaletteBitmapStopsAndIsReported) {
  // Without the palette bitmap the start fails, and the palette load failure is reported.
  fs::remove(m_Folder / "bmp" / "plt" / "Palette.bmp");
  EXPECT_FALSE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_TRUE(ReportHas("DDLoadPaletteFromFile失敗"));
}

TEST_F(StartupTest, MissingSystemIniStartsWithTheDefaultsAfterTheMessage) {
  // The defaults ask for the back end (Boot.dat: Direct3D) in full screen at
  // the Direct3D depth choice, 32 bits.
  fs::remove(m_Folder / "System.ini");
  // A missing System.ini still starts, with the defaults, after one box. Boot.dat is absent, so
  // the defaults pick Direct3D, with no dialog input needed here.
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  ASSERT_EQ(1u, m_Boxes.size());
  EXPECT_EQ("System.ini の読み込みに失敗しました！", m_Boxes[0].text);
  EXPECT_NE(nullptr, lpDTCon);
  EXPECT_EQ(32, g_SystemIni.m_nBpp);
  EXPECT_EQ(0, g_SystemIni.m_nWindowMode);
}

TEST_F(StartupTest, WindowModeTakesThePlacementOfTheLastRun) {
  cWindowData placement;
  // Position (120, 80), size 800 x 600, and a last value of 1, which this test expects to end in a
  // maximised show.
  placement.Set(120, 80, 800, 600, 1);
  WriteFile("user_data/Window.dat", AsString(placement.MakeFileBytes()));
  WriteFile("System.ini", "Direct3D=1\nWindowMode=2\nExit\n");
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  const auto positions = m_Host.Calls("pos");
  ASSERT_FALSE(positions.empty());
  // Start-up moves the window to the saved position.
  EXPECT_EQ(120, positions[0].a);
  EXPECT_EQ(80, positions[0].b);
  EXPECT_EQ(800, m_Host.GetClientRect().right);  // Direct3D in a resizable window takes the size too
  EXPECT_EQ(600, m_Host.GetClientRect().bottom);
  const auto shows = m_Host.Calls("show");
  ASSERT_EQ(1u, shows.size());
  // InitGame is passed SW_SHOWNORMAL, yet the single show is maximised, so the saved placement
  // decides the show command here.
  EXPECT_EQ(plat::SW_SHOWMAXIMIZED, shows[0].a);
}

TEST_F(StartupTest, CommandLineStageStartsTheNewestVersionAsATestPlay) {
  WriteFile("data/stg4/Test.stg4_780", "old");
  // The highest numeric suffix wins: _781 is chosen, and the "old" _780 file, which is not a
  // stage, is never read.
  WriteFile("data/stg4/Test.stg4_781", StageFileWithHero("newest"));
  ASSERT_TRUE(InitGame("data\\stg4\\Test.stg4", plat::SW_SHOWNORMAL));
  EXPECT_EQ("data\\stg4\\Test.stg4_781", g_SystemIni.m_strFreeStage);
  EXPECT_EQ(1, g_TestPlay);
  // The run has started on the loaded stage, with the infinite lives of test play.
  EXPECT_EQ("newest", g_Stage.m_Name);
  EXPECT_EQ("newest", g_StageInitial.m_Name);
  // The test play starts straight into the game scene with infinite lives on stage 1, with the
  // title scene recorded as the previous one.
  EXPECT_EQ(kInfiniteLives, g_Progress.m_nLives);
  EXPECT_EQ(1, g_Progress.m_nStageNo);
  EXPECT_EQ(SCENE_GAME, g_SceneManager.m_nCurScene);
  EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nPrevScene);
  EXPECT_EQ(2, g_SceneManager.m_nPlayMode);
  EXPECT_EQ(1, g_SceneManager.m_bRanking);
  EXPECT_EQ(3, g_SceneManager.m_nTitleChoice);
}

// A test play runs no menu that would make the game scene's surfaces ahead:
// start-up makes them once the stage is loaded, so that the first frame's
// start reads and decodes no file, on either road (each loads in its own
// order, the backgrounds first under DirectDraw).
TEST_F(StartupTest, TestPlaysFirstStartFindsItsSurfacesMadeAtStartUp) {
  // Writes a solid 24-bit bitmap of the given size at `path`.
  const auto writeBitmap = [this](const std::string& path, int width, int height) {
    WriteFile(path, AsString(plat::EncodeBmp24(width, height, std::vector<std::uint32_t>(width * height, 0x406080))));
  };
  // Every sheet the game scene loads, and the stage's background.
  for (int row : SceneSurfaceRows()) {
    std::string file = g_SurfaceDef[row].szFile;
    // Rows without a file, or with the empty-surface name, load nothing and need no bitmap.
    if (file.empty() || file == kEmptySurfaceFile) continue;
    // Surface table names use backslashes; WriteFile takes forward slashes.
    std::replace(file.begin(), file.end(), '\\', '/');
    writeBitmap(file, 256, 128);
  }
  writeBitmap("bg/Sky.bmp", 1024, 480);
  cStageData stage;
  stage.m_BgLayers.assign(1, cBgLayer());
  stage.m_BgLayers[0].m_strPicture = "bg\\Sky.bmp";
  cCharaData hero;
  // A placed hero under player control, so the file is a stage the test play can start.
  hero.m_nOperator = CHARA_BY_PLAYER;
  hero.m_nGraphic = 1;
  stage.m_PlacedCharas.push_back(hero);
  WriteFile("data/stg4/Test.stg4_781", AsString(stage.MakeFileBytes()));

  for (const char* ini : {"Direct3D=0\nWindowMode=1\nExit\n", "Direct3D=1\nWindowMode=1\nExit\n"}) {
    SCOPED_TRACE(ini);
    UnInitGame();
    ResetAppGlobalsForTests();
    // Each road from empty caches, as a process starts.
    g_SurfacePictures.Clear();
    g_FileSurfaces.Clear();
    WriteFile("System.ini", ini);
    ASSERT_TRUE(InitGame("data\\stg4\\Test.stg4", plat::SW_SHOWNORMAL));
    // Start-up has finished preparing its surfaces before InitGame returns.
    EXPECT_FALSE(g_SurfaceWarmer.Busy());

    // The loads of the game scene's start, with its stage's background.
    g_SurfaceDef[SURF_BACKGROUND_FIRST].szFile = StageBackgroundPicture(g_Stage, 0);
    const std::vector<int> rows = SceneSurfaceRows();
    for (int row : rows) DDReleaseSurface(&g_SurfaceData[row]);
    const std::size_t pictures = g_SurfacePictures.Count();
    const std::size_t kept = g_FileSurfaces.Count();
    ASSERT_TRUE(DDCreateSurfaceTable(g_SurfaceData.data(), rows.data(), static_cast<int>(rows.size())));
    // The picture count must not grow, so the repeated loads decoded no new file.
    EXPECT_EQ(g_SurfacePictures.Count(), pictures) << "the start added pictures of its own";
    EXPECT_GT(kept, 0u) << "start-up made no pixels for the start";
    // Start-up left prepared surfaces, and the table load consumed all of them.
    EXPECT_EQ(g_FileSurfaces.Count(), 0u) << "the start left pixels made for it and made its own";
    EXPECT_NE(g_SurfaceData[SURF_BACKGROUND_FIRST].Pixels(), nullptr);
    for (int row : rows) DDReleaseSurface(&g_SurfaceData[row]);
    // The definitions are global, so the background name is cleared before the next road and the
    // following tests.
    g_SurfaceDef[SURF_BACKGROUND_FIRST].szFile.clear();
  }
}

TEST_F(StartupTest, KeyInputGetsItsTimingMasksAndConfiguration) {
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(kKeyRepeatDelay, g_KeyInput[0].m_RepeatDelay);
  EXPECT_EQ(kKeyRepeatInterval, g_KeyInput[0].m_RepeatInterval);
  // Bit 0x80 is the button mask for index 7.
  EXPECT_EQ(0x80, g_KeyInput[0].m_ButtonMask[7]);
  // No KeyConfig.dat: the default keys.
  EXPECT_EQ(12u, g_KeyConfig.m_EntryCount);
  EXPECT_EQ('Z', g_KeyConfig.m_Entries[4].m_Code);
  UnInitGame();

  cKeyConfig file;
  // Starts from the defaults, changes entry 4 to Space and turns the configuration on, so the
  // loaded values differ from the defaults.
  DefaultKeyConfig(file);
  file.m_Entries[4].m_Code = plat::VK_SPACE;
  file.m_UseConfig = 1;
  const auto bytes = KeyConfigBytes(file);
  WriteFile("user_data/KeyConfig.dat", std::string(bytes.begin(), bytes.end()));
  // This second start follows UnInitGame without a globals reset; the configuration read from the
  // file replaces the defaults.
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(plat::VK_SPACE, g_KeyConfig.m_Entries[4].m_Code);
  EXPECT_EQ(1u, g_KeyConfig.m_UseConfig);
}

TEST_F(StartupTest, CommandLineReplacesFreeStage) {
  WriteFile("System.ini", "Direct3D=0\nWindowMode=1\nFreeStage=data\\stg4\\Other.stg4\nExit\n");
  WriteFile("data/stg4/Other.stg4_781", StageFileWithHero("other"));
  WriteFile("data/stg4/Mine.stg4_781", StageFileWithHero("mine"));
  // The command-line stage replaces FreeStage from System.ini, and the newest version of it is
  // chosen.
  ASSERT_TRUE(InitGame("data\\stg4\\Mine.stg4", plat::SW_SHOWNORMAL));
  EXPECT_EQ("data\\stg4\\Mine.stg4_781", g_SystemIni.m_strFreeStage);
}

TEST_F(StartupTest, StageThatCannotBeStartedFailsTheStartUp) {
  WriteFile("data/stg4/Broken.stg4_781", "not a stage");
  // A stage file that exists but does not parse fails the whole start and leaves g_Stage without a
  // name.
  EXPECT_FALSE(InitGame("data\\stg4\\Broken.stg4", plat::SW_SHOWNORMAL));
  EXPECT_EQ("", g_Stage.m_Name);
}

TEST_F(StartupTest, MissingWorldMapOrCommonPaletteIsReportedAndStopsTheStart) {
  // With both missing only the world map is reported: the start stops there.
  struct Case {
    std::vector<const char*> missing;
    const char* box;
  };
  const Case cases[] = {
      {{"WorldMap.dat", "CommonPalette.cplt4"}, "data\\WorldMap.dat のロードに失敗！"},
      {{"CommonPalette.cplt4"}, "data\\CommonPalette.cplt4 のロードに失敗！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    UnInitGame();
    ResetAppGlobalsForTests();
    m_Boxes.clear();
    WriteFile("data/WorldMap.dat", AsString(cWorldMap().MakeFileBytes()));
    WriteFile("data/CommonPalette.cplt4", AsString(cPalette().MakeFileBytes()));
    // Files are rewritten each case and then the listed ones removed, so a case never inherits the
    // previous case's deletions.
    for (const char* file : c.missing) fs::remove(m_Folder / "data" / file);
    WriteFile("data/stg4/Test.stg4_781", StageFileWithHero("named"));
    EXPECT_FALSE(InitGame("data\\stg4\\Test.stg4", plat::SW_SHOWNORMAL));
    ASSERT_EQ(1u, m_Boxes.size());
    EXPECT_EQ(c.box, m_Boxes[0].text);
    EXPECT_TRUE(ReportHas(c.box));
    // The stop comes before the test play would start.
    EXPECT_EQ(0, g_TestPlay) << "nothing after the failed load runs";
  }
}

TEST_F(StartupTest, MissingStageStartsAtTheTitleAndIsReported) {
  // A stage that does not exist is only reported: the start succeeds at the title, FreeStage is
  // cleared, and no box is shown.
  ASSERT_TRUE(InitGame("data\\stg4\\Missing.stg4", plat::SW_SHOWNORMAL));
  EXPECT_TRUE(ReportHas("「data\\stg4\\Missing.stg4」の読み込みに失敗しました！"));
  EXPECT_EQ("", g_SystemIni.m_strFreeStage);
  EXPECT_EQ(0, g_TestPlay);
  EXPECT_EQ(SCENE_TITLE, g_SceneManager.m_nCurScene);
  EXPECT_TRUE(m_Boxes.empty());
}

// ---- sound and music ----------------------------------------------------------

class SoundStartupTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // The factory always hands out the same shared device, so the test renders exactly what
    // start-up's sounds play into.
    SetAudioDeviceFactory([device = m_Device] { return device; });
    // System sound 1 and sound 1 of the database (slot 17), in two formats.
    cSystemData system;
    system.m_SystemSounds[1] = "wave\\Decide.wav";
    WriteFile("data/System.dat", AsString(system.MakeFileBytes()));
    cDatabase db;
    db.m_Sounds[1].m_strFile = "se\\Jump.wav";
    // Index 8 is the database file holding sounds; database sound 1 ends up in slot 17.
    WriteFile("data/database/Sound.dat", AsString(samplegame::DatabaseFileBytes(db, 8)));
    // The arguments are the sample rate, channel count, bit depth and sample bytes.
    WriteFile("wave/Decide.wav", AsString(samplegame::EncodeWave({11025, 1, 16, kDecide})));
    WriteFile("se/Jump.wav", AsString(samplegame::EncodeWave({22050, 2, 8, kJump})));
  }

  // Output sample `frame` of a channel after the request for `slot`.
  std::vector<std::int16_t> Request(int slot, int frames) {
    // Sends the play request straight to the window procedure with the slot as wParam, then
    // renders `frames` frames as interleaved left and right samples.
    g_MainWnd.WndProc(m_Window->Window(), WM_APP_PLAY_SOUND, static_cast<WPARAM>(slot), 0);
    return m_Device->Render(frames);
  }

  // 8000, -8000 and 16000 as 16-bit samples; left 200, 60 and right 50, 190 as 8-bit ones.
  const std::vector<std::uint8_t> kDecide = {0x40, 0x1F, 0xC0, 0xE0, 0x80, 0x3E};
  const std::vector<std::uint8_t> kJump = {200, 50, 60, 190};
  std::shared_ptr<plat::cOfflineAudioDevice> m_Device = std::make_shared<plat::cOfflineAudioDevice>();
};

TEST_F(SoundStartupTest, SoundsComeUpAtTheOptionsVolumeAndPlayThroughTheSoundRequest) {
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  // Slots 0 to 16 are the system sounds, and slot 17 is the database's sound 1.
  ASSERT_EQ(g_SoundSlots.size(), 18u) << "17 system sounds and the database's sound 1";
  EXPECT_EQ(g_SoundDefs[1].m_strFile, "wave\\Decide.wav");
  EXPECT_EQ(g_SoundDefs[17].m_strFile, "se\\Jump.wav");
  for (const cSoundDef& def : g_SoundDefs) {
    EXPECT_EQ(def.m_nCount, 1);
    EXPECT_EQ(def.m_nFlag, 1);
    EXPECT_EQ(def.m_nVolume, -150) << "option level 7";
  }
  // System sound 0 has no file, so its slot holds no copies.
  EXPECT_EQ(g_SoundSlots[0].m_nCount, 0) << "a system sound without a file stays silent";
  EXPECT_EQ(g_BgmManager.m_bEnabled, 1) << "the music option is on";

  cMainWndServices services;
  ConnectSoundServices(services);
  SetMainWndServices(services);
  // Volume -150 scales by 10^(-150 / 2000), about 0.841, so 8000 plays as about 6731.
  const double gain = std::pow(10.0, -150 / 2000.0);
  auto scaled = [gain](int sample) { return static_cast<std::int16_t>(std::lrint(sample * static_cast<float>(gain))); };

  // 11025 Hz mono: every fourth output frame is a file frame, on both channels.
  std::vector<std::int16_t> out = Request(1, 16);
  const int decide[] = {8000, -8000, 16000};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(out[8 * k], scaled(decide[k])) << k;
    EXPECT_EQ(out[8 * k + 1], scaled(decide[k])) << k;
  }
  // out[4] is output frame 2, halfway between 8000 and -8000, so it reads as 0.
  EXPECT_EQ(out[4], scaled((8000 + -8000) / 2)) << "halfway between two file frames";

  // 22050 Hz 8-bit stereo: every second output frame, each channel its own.
  out = Request(17, 4);
  // 8-bit samples centre on 128 and are scaled by 256. For example, 200 becomes 72 x 256 = 18432
  // before the gain. Output frame 2 (samples 4 and 5) is file frame 1.
  EXPECT_EQ(out[0], scaled((200 - 128) * 256));
  EXPECT_EQ(out[1], scaled((50 - 128) * 256));
  EXPECT_EQ(out[4], scaled((60 - 128) * 256));
  EXPECT_EQ(out[5], scaled((190 - 128) * 256));

  // A slot beyond the table is reported and dropped; nothing was touched
  // through it, so saves go on.
  Request(18, 1);
  EXPECT_TRUE(ReportHas("err V[18] ( 18 , " + std::to_string(sizeof(cSoundSlot)) + " )"));
  EXPECT_FALSE(IsFatalPending());

  // The services are disconnected before shut-down; afterwards the device has no voices and the
  // music manager is off.
  SetMainWndServices({});
  UnInitGame();
  EXPECT_EQ(m_Device->VoiceCount(), 0u);
  EXPECT_EQ(g_BgmManager.m_bEnabled, 0);
}

TEST_F(SoundStartupTest, WithTheMusicOptionOffTheMusicManagerStaysOff) {
  cOptionData options;
  options.m_bMusic = 0;
  options.m_nSeVolume = 10;
  fs::create_directories(m_Folder / "user_data");
  // The option file is saved before the start, to the path start-up reads options from.
  ASSERT_TRUE(options.Save(g_PathTable[PATH_OPTION]));
  ASSERT_TRUE(InitGame("", plat::SW_SHOWNORMAL));
  EXPECT_EQ(g_BgmManager.m_bEnabled, 0);
  // Sound-effect level 10 is full volume, which is 0 in both the definition and the slot.
  EXPECT_EQ(g_SoundDefs[17].m_nVolume, 0) << "level 10: full volume";
  EXPECT_EQ(GetSoundVolume(g_SoundSlots[17], 0), 0);
}

// ---- working folders ---------------------------------------------------------

class WorkingFolders : public apptest::cAppFixture {};

TEST_F(WorkingFolders, AllTwentyTwoAreCreated) {
  // Called directly, without InitGame, so only folder creation is tested.
  CreateWorkingFolders();
  for (const char* folder : kWorkingFolders) EXPECT_TRUE(plat::DirectoryExists(folder)) << folder;
  EXPECT_TRUE(fs::is_directory(m_Folder / "data" / "stg4" / "old_ver"));
  EXPECT_TRUE(fs::is_directory(m_Folder / "user_data" / "rpl4"));
  // The list begins with user_data and ends with bgm.
  EXPECT_EQ("user_data", std::string(kWorkingFolders.front()));
  EXPECT_EQ("bgm", std::string(kWorkingFolders.back()));
}

TEST_F(WorkingFolders, ExistingFoldersOfAnotherCaseAreUsedAndFailuresIgnored) {
  // An existing DATA folder is used for the data tree, and no second data folder is made.
  fs::create_directories(m_Folder / "DATA");
  // A file named bmp blocks that folder; creation goes on and creates the later folders such as
  // wave.
  WriteFile("bmp", "a file where a folder belongs");
  CreateWorkingFolders();
  EXPECT_TRUE(fs::is_directory(m_Folder / "DATA" / "stg4" / "old_ver"));
  EXPECT_FALSE(fs::exists(m_Folder / "data"));
  EXPECT_TRUE(fs::is_regular_file(m_Folder / "bmp"));
  EXPECT_TRUE(fs::is_directory(m_Folder / "wave"));
}

// ---- display mode ------------------------------------------------------------

TEST(DisplayMode, DepthChoices) {
  // With the first argument true, choices 0 and 2 give 32 and choice 1 gives 16. With it false,
  // choice 2 gives 8 unless the third argument is set, which gives 32. An unknown choice such as 7
  // gives 32.
  EXPECT_EQ(32, DepthFromChoice(true, 0, 0));
  EXPECT_EQ(16, DepthFromChoice(true, 1, 0));
  EXPECT_EQ(32, DepthFromChoice(true, 2, 0));
  EXPECT_EQ(32, DepthFromChoice(false, 0, 0));
  EXPECT_EQ(16, DepthFromChoice(false, 1, 0));
  EXPECT_EQ(8, DepthFromChoice(false, 2, 0));
  EXPECT_EQ(32, DepthFromChoice(false, 2, 1));
  EXPECT_EQ(32, DepthFromChoice(false, 7, 0));
}

TEST(DisplayMode, DecisionTable) {
  struct Case {
    const char* name;
    int d3d, window, bpp, vsync, transparent, desktop;
    bool newWindows;
    bool valid;
    int wantBpp, wantVSync;
    bool thick;
    const char* message;
  };
  // Each row gives the inputs, then whether the mode is valid, the resulting depth and sync, the
  // thick frame and the message. A DirectDraw window never syncs. Direct3D turns VSync 2 on.
  // DirectDraw full screen turns it on only when newWindows is false. Only the resizable Direct3D
  // window gets the thick frame.
  const Case cases[] = {
      {"DD window at desktop depth", 0, 1, 0, 2, 0, 32, true, true, 32, 0, false, nullptr},
      {"DD window at 16 on a 16-bit desktop", 0, 1, 16, 1, 0, 16, true, true, 16, 0, false, nullptr},
      {"DD window 16 on 32 desktop", 0, 1, 16, 2, 0, 32, true, false, 16, 0, false, kBadWindowModeText},
      {"DD window 8 bits", 0, 1, 8, 2, 0, 8, true, false, 8, 0, false, kBadScreenModeText},
      {"DD full screen default depth 8", 0, 0, 0, 2, 0, 32, true, true, 8, 0, false, nullptr},
      {"DD full screen default with transparent colour", 0, 0, 0, 2, 1, 32, true, true, 32, 0, false, nullptr},
      {"DD full screen 8 with transparent colour", 0, 0, 8, 2, 1, 32, true, false, 8, 0, false, kBadScreenModeText},
      {"DD full screen vsync decided on old systems", 0, 0, 32, 2, 0, 32, false, true, 32, 1, false, nullptr},
      {"DD full screen vsync kept", 0, 0, 32, 1, 0, 32, true, true, 32, 1, false, nullptr},
      {"DD full screen 24 bits", 0, 0, 24, 2, 0, 32, true, false, 24, 0, false, kBadScreenModeText},
      {"D3D full screen default 32", 1, 0, 0, 2, 0, 16, true, true, 32, 1, false, nullptr},
      {"D3D vsync off stays off", 1, 0, 16, 0, 0, 32, true, true, 16, 0, false, nullptr},
      {"D3D 8 bits refused", 1, 0, 8, 2, 0, 32, true, false, 8, 1, false, kBadScreenModeText},
      {"D3D resizable window", 1, 2, 0, 2, 0, 32, true, true, 32, 1, true, nullptr},
      {"D3D plain window", 1, 1, 0, 2, 0, 32, true, true, 32, 1, false, nullptr},
      {"D3D window 32 on 16 desktop", 1, 1, 32, 2, 0, 16, true, false, 32, 1, false, kBadWindowModeText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cDisplayModeInput input;
    input.m_nDirect3D = c.d3d;
    input.m_nWindowMode = c.window;
    input.m_nBpp = c.bpp;
    input.m_nVSync = c.vsync;
    input.m_bTransparent = c.transparent;
    input.m_nDesktopBpp = c.desktop;
    input.m_bNewWindows = c.newWindows;
    // Every field is compared, and the windowed flag follows WindowMode being non-zero in every
    // row.
    const cDisplayMode mode = DecideDisplayMode(input);
    EXPECT_EQ(c.valid, mode.m_bValid);
    EXPECT_EQ(c.window != 0, mode.m_bWindowed);
    EXPECT_EQ(c.wantBpp, mode.m_nBpp);
    EXPECT_EQ(c.wantVSync, mode.m_nVSync);
    EXPECT_EQ(c.thick, mode.m_bThickFrame);
    EXPECT_EQ(c.message, mode.m_pMessage);
  }
}

}  // namespace
