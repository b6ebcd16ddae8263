// The modal wait of messages, pictures and effects, run for real: the
// scene's PauseLoop on its own thread, the keys scripted frame by frame
// through the frame gate, the sounds it asks for recorded by a main window
// on the test's thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "WorldTestSupport.h"
#include "core/AppMessages.h"
#include "core/MainWindow.h"
#include "core/ProcessFlags.h"
#include "core/SceneManager.h"
#include "platform/MessageCore.h"
#include "world/GameWait.h"
#include "world/KeyInput.h"
#include "world/SystemSounds.h"

namespace {

// Frames a wait may run before the test gives up on it.
constexpr int kGiveUpFrame = 200;

std::vector<int> g_WaitSounds;

LRESULT WaitSoundProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_APP_PLAY_SOUND) g_WaitSounds.push_back(static_cast<int>(wParam));
  return 0;
}

// The frames (counted from 1 over every wait of a case) on which Z, button 1,
// is held; the gate of each frame sets the key before the loop polls it.
struct sKeyScript {
  std::vector<std::pair<int, int>> zHeld;  // inclusive ranges of frames
  plat::cScriptedKeySource* keys = nullptr;
  int frame = 0;

  bool ZHeldOn(int n) const {
    return std::any_of(zHeld.begin(), zHeld.end(), [n](const auto& r) { return n >= r.first && n <= r.second; });
  }
  static void OnFrame(void* context) {
    auto* script = static_cast<sKeyScript*>(context);
    ++script->frame;
    script->keys->SetKey('Z', script->ZHeldOn(script->frame));
    if (script->frame > kGiveUpFrame) plat::PostQuitMessage(0);
  }
};

class PauseLoopTest : public worldtest::cWorldFixture {
 protected:
  void SetUp() override {
    cWorldFixture::SetUp();
    g_WaitSounds.clear();
    m_Window = plat::CreateWindowHandle(&WaitSoundProc);
    g_hMainWnd = m_Window;
    g_AppActive = 1;
    m_SavedFps = g_SceneManager.m_nFps;
    g_SceneManager.m_nFps = 0;  // no pacing: the frames follow each other at once
    MakeScene();
  }
  void TearDown() override {
    SetFrameObserver(nullptr, nullptr);
    g_SceneManager.m_nFps = m_SavedFps;
    g_hMainWnd = nullptr;
    plat::DestroyWindowHandle(m_Window);
    g_AppActive = 0;
    cWorldFixture::TearDown();
  }

  HWND m_Window = nullptr;
  int m_SavedFps = 0;
};

// One wait of a case: its record, and the frame on which it must end.
struct sWait {
  int kind, waitForKey, frames, noDelay;
  int endsOnFrame;
};

// Each key wait ends on the first frame button 1 shows after a frame it was
// up: never on a press that began before the wait, whatever the game's
// press-once latch holds. A message waiting for the key without "no delay"
// first ignores the keys for 10 frames. The key ends a message with sound 12
// and any other wait with the decide sound (1); a timed wait ends when its
// count drops below 0.
TEST_F(PauseLoopTest, AKeyWaitEndsOnlyOnAPressMadeDuringIt) {
  struct sCase {
    const char* name;
    bool zDownBefore;  // Z held in the game's last frame before the wait
    std::vector<std::pair<int, int>> zHeld;
    std::vector<sWait> waits;
    std::vector<int> sounds;
  };
  const sCase cases[] = {
      {"a message with no delay, Z held since the talk began",
       true,
       {{1, 5}, {8, 9}},
       {{GAME_WAIT_MESSAGE, 1, 0, 1, 8}},
       {kSoundMessageEnd}},
      {"a picture, Z held since the command ran",
       true,
       {{1, 5}, {8, 9}},
       {{GAME_WAIT_PICTURE, 1, 0, 0, 8}},
       {kSoundDecide}},
      {"a message with its start delay, Z held past it",
       true,
       {{1, 12}, {15, 16}},
       {{GAME_WAIT_MESSAGE, 1, 0, 0, 15}},
       {kSoundMessageEnd}},
      {"a press during the start delay does not carry over",
       false,
       {{4, 13}, {16, 16}},
       {{GAME_WAIT_MESSAGE, 1, 0, 0, 16}},
       {kSoundMessageEnd}},
      {"a message, Z pressed on its fourth frame",
       false,
       {{4, 4}},
       {{GAME_WAIT_MESSAGE, 1, 0, 1, 4}},
       {kSoundMessageEnd}},
      {"two chained messages: the press that ends the first is still down",
       false,
       {{3, 6}, {9, 9}},
       {{GAME_WAIT_MESSAGE, 1, 0, 1, 3}, {GAME_WAIT_MESSAGE, 1, 0, 1, 9}},
       {kSoundMessageEnd, kSoundMessageEnd}},
      {"an effect's timed wait of 5 frames, Z held throughout", true, {{1, 20}}, {{GAME_WAIT_EFFECT, 0, 5, 0, 6}}, {}},
      {"a timed wait below 0 ends on its first frame", false, {}, {{GAME_WAIT_EFFECT, 0, -6, 0, 1}}, {}},
      {"a timed wait of INT_MIN frames ends on its first frame", false, {}, {{GAME_WAIT_EFFECT, 0, INT_MIN, 0, 1}}, {}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_WaitSounds.clear();
    cKeyInput& game = g_KeyInput[0];
    game.Reset();
    game.m_Buttons = c.zDownBefore ? kButtonDecide : 0;
    game.UpdateRings();
    game.m_PressLatch = 0;  // as in a test play started straight into the stage
    m_Scene.m_bDecideLock = 0;

    sKeyScript script{c.zHeld, &m_Keys, 0};
    SetFrameObserver(&sKeyScript::OnFrame, &script);
    for (const sWait& w : c.waits) {
      m_Scene.m_GameWait.Set(w.kind, w.waitForKey, w.frames, w.noDelay);
      EXPECT_EQ(m_Scene.PauseLoop(), 1);
      EXPECT_EQ(script.frame, w.endsOnFrame);
    }
    SetFrameObserver(nullptr, nullptr);
    m_Keys.ReleaseAllKeys();
    EXPECT_EQ(g_WaitSounds, c.sounds);
    EXPECT_EQ(m_Scene.m_bDecideLock, c.waits.front().waitForKey) << "a key that ended a wait must be let go";
    EXPECT_EQ(game.m_Buttons, c.zDownBefore ? kButtonDecide : 0) << "the game's own keys stay as they were";
  }
}

}  // namespace
