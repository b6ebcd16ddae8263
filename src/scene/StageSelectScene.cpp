/*
 * Shows the challenge-mode list of numbered stages and starts the one the player picks. Init
 * restores the cursor row and list top that StartStage saved in the scene manager, so a return
 * from a game lands on the same stage. DrawScreen prints the total, one row per visible stage with
 * a cleared mark and best result, and optionally the ranking board. Select is the only step and
 * runs each frame: it moves the cursor, reloads the stage name and ranking when the cursor moves,
 * and handles decide, cancel and the two ranking buttons. StartStage loads the stage file, fills
 * the progress record and leaves to the game scene.
 */
#include "scene/StageSelectScene.h"

#include <algorithm>

#include "core/ErrorBox.h"
#include "core/SceneManager.h"
#include "core/StringUtil.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "graphics/Blit.h"
#include "graphics/DrawContext.h"
#include "graphics/Font.h"
#include "graphics/SurfaceTable.h"
#include "scene/RankingView.h"
#include "scene/TitleScene.h"
#include "world/MenuCursor.h"
#include "world/RunStart.h"

namespace {

constexpr int kCellSize = 32;
constexpr int kStageListX = 64;

// Whether stage n (1-based) is cleared, and its best result.
const cIntPair* StageNumberResult(int n) {
  // n is 1-based, so n = 0 or any n past the record's size gives null; callers then draw no
  // cleared mark and a best of 0.
  if (n < 1 || n > static_cast<int>(g_Progress.m_StageNumbers.size())) return nullptr;
  return &g_Progress.m_StageNumbers[n - 1];
}

}  // namespace

// For example, n = 3 gives "data\stg4\c03-1.stg4"; %02d pads to two digits, so numbers from 100 up
// give three.
std::string MakeStageSelectFileName(int n) { return FormatText("%s%02d-1.%s", "data\\stg4\\c", n, "stg4"); }

cStageSelectScene::cStageSelectScene() : cScreenMenuScene(SCENE_STAGE_SELECT, kMenuMaskFourButtons) {
  // Select is the scene's single step.
  SetSteps({static_cast<Step>(&cStageSelectScene::Select)});
}

void cStageSelectScene::Init() {
  RequestSceneTune(TUNE_STAGE_SELECT);
  CreateRows({SURF_ACCESSORY, SURF_WINDOW});
  g_MenuCursor.Reset();
  // Restores the values StartStage wrote, so returning from a game shows the same row and scroll.
  g_MenuCursor.m_pCurrent->m_Row = g_SceneManager.m_nStageCursor[0];
  m_nTop = g_SceneManager.m_nStageCursor[1];
  // Rows are 0-based and stage numbers 1-based; the stage name is set before the ranking is loaded
  // for it.
  SelectNumber(g_MenuCursor.m_pCurrent->m_Row + 1);
  BuildScreen();
  m_nSubStep = 0;
}

void cStageSelectScene::SelectNumber(int n) {
  g_Progress.SetStageName(MakeStageSelectFileName(n), 0, 0, 0);
  LoadSelectedRanking();
}

void cStageSelectScene::UpdateCounts() {
  // With the all-stages option every stage is selectable; otherwise only the opened ones are. Rows
  // are the stages left below the top, held to 0..kSlotListRows; for example 3 selectable with top
  // 5 gives 0 rows.
  m_nSelectable = g_System.m_bAllStages != 0 ? g_System.m_nStageCount : g_Progress.m_nOpenStages;
  m_nRows = std::clamp(m_nSelectable - m_nTop, 0, kSlotListRows);
}

bool cStageSelectScene::BoardShown() const {
  // The board needs challenge rankings enabled and the player's toggle on.
  return RankingsEnabled(PLAY_MODE_CHALLENGE) && g_Progress.m_bShowRanking != 0;
}

void cStageSelectScene::DrawScreen(DDSURFACEDATA* lpDst) {
  Font& large = g_Font[kFontLarge];
  Font& medium = g_Font[kFontMedium];
  DrawFrame(lpDst, g_System.m_TitleMenu[TITLE_CHALLENGE].m_strLabel);

  const int total = g_Progress.m_nTotal;
  if (g_System.m_bSelectShowTotal != 0 && total > 0) {
    const std::string& caption = g_System.m_Messages[MSG_TOTAL_SCORE];
    // The line is centred by 8 dots per character: a 5-character caption and a total of 1234 make
    // 9 characters, so x = kScreenCentreX - 72.
    const int chars = CountChars(caption.c_str()) + static_cast<int>(std::to_string(total).size());
    FontPrintf(medium, lpDst, kScreenCentreX - 8 * chars, 88, "%s%d", caption.c_str(), total);
  }
  const bool showBest = g_System.m_bSelectShowBest != 0;
  if (!BoardShown() && showBest) {
    FontPrintf(large, lpDst, 32, 128, "         %s", g_System.m_Messages[MSG_HIGH_SCORE].c_str());
  }

  // Counts are recomputed on every draw, since the open-stage count can change between visits.
  UpdateCounts();
  const std::string& word = g_System.m_Messages[MSG_WORLD];
  const int wordChars = CountChars(word.c_str());
  for (int i = 0; i < m_nRows; ++i) {
    const int n = m_nTop + i + 1;
    const int y = kStageListY + kStageRowHeight * i;
    FontPrintf(large, lpDst, kStageListX, y, "%s%d", word.c_str(), n);
    const cIntPair* result = StageNumberResult(n);
    if (result != nullptr && result->m_nFirst != 0) {
      // The mark sits four cells past the word's width: a 5-character word puts it at x = 288.
      DDBlt(lpDst, kCellSize * (wordChars + 4), y, kCellSize, kCellSize, &g_SurfaceData[SURF_ACCESSORY], 96, 0, 1);
    }
    // A stage without a record prints a best of 0.
    if (showBest) FontPrintf(large, lpDst, kCellSize * wordChars + 192, y, "%d", result ? result->m_nSecond : 0);
  }
  if (BoardShown()) DrawSelectedRanking(lpDst, kStageRankingX, kStageRankingY);
}

void cStageSelectScene::Select() {
  // Refreshed first so the cursor is bounded by the current selectable count.
  UpdateCounts();
  g_MenuCursor.MoveList(Keys(), 1, m_nTop, kStageListY, kStageRowHeight, kStageCursorX, m_nRows, m_nSelectable, 1);
  CursorSound(kCursorSoundBoth);
  // Any direction reloads the stage name and ranking for the new row and redraws the list.
  if (Directions() != 0) {
    SelectNumber(g_MenuCursor.m_pCurrent->m_Row + 1);
    RedrawScreen();
  }
  const std::uint16_t buttons = Buttons();
  // Decide is checked before cancel, so it wins when both are pressed.
  if (buttons & kButtonDecide) {
    StartStage();
    return;
  }
  if (buttons & kButtonCancel) {
    Sound(MENU_SOUND_CANCEL);
    g_SceneManager.m_nPrevScene = SCENE_STAGE_SELECT;
    LeaveTo(SCENE_TITLE);
    return;
  }
  const int playMode = g_SceneManager.m_nPlayMode;
  if (buttons & kButtonRanking) {
    if (RankingsEnabled(PLAY_MODE_CHALLENGE)) {
      Sound(MENU_SOUND_RANKING);
      // Toggles the board; with rankings disabled the flag is forced off without a sound.
      g_Progress.m_bShowRanking = g_Progress.m_bShowRanking != 0 ? 0 : 1;
      RedrawScreen();
    } else {
      g_Progress.m_bShowRanking = 0;
    }
  } else if (buttons & kButtonGenre) {
    // The genre steps only when at least two genres exist, but the screen is redrawn either way.
    if (RankingsEnabled(PLAY_MODE_CHALLENGE) && g_System.CountRankGenres(playMode) >= 2) {
      Sound(MENU_SOUND_RANKING);
      g_Progress.StepRankGenre(playMode, 1);
    }
    RedrawScreen();
  }
  ShowScreen();
  // The cursor cell is drawn after ShowScreen, at the position MoveList set.
  DrawCell(SURF_ACCESSORY, 0, 0, kCellSize, kCellSize, g_MenuCursor.m_pCurrent->m_X, g_MenuCursor.m_pCurrent->m_Y);
}

void cStageSelectScene::StartStage() {
  const int row = g_MenuCursor.m_pCurrent->m_Row;
  const std::string name = MakeStageSelectFileName(row + 1);
  // A result of 0 means the load failed.
  if (LoadStageForPlay(name, true, &g_StageInitial) == 0) {
    // A load the window's close ended says nothing: the stage is fine, and
    // the close waits for this frame to end.
    if (StageLoadEndedByClose()) return;
    Sound(MENU_SOUND_REFUSED);
    ErrorBoxf(kStageUnreadable, name.c_str());
    return;
  }
  Sound(MENU_SOUND_DECIDE);
  // The progress record takes the loaded stage's own path rather than the built name.
  g_Progress.SetStageName(g_Stage.m_Path, 0, 0, 0);
  g_Progress.m_nSeriesNo = 1;
  g_Progress.m_nStageNo = row + 1;
  GiveRunStartLives(PLAY_MODE_CHALLENGE, false);
  g_Progress.m_bSeries = 1;
  // Saved for Init to restore when the scene is entered again.
  g_SceneManager.m_nStageCursor[0] = row;
  g_SceneManager.m_nStageCursor[1] = m_nTop;
  g_SceneManager.m_nPrevScene = SCENE_STAGE_SELECT;
  LeaveTo(SCENE_GAME);
}

void cStageSelectScene::FadeOut() {
  // Control passes on only once the fade-out has finished.
  if (StepFadeOut()) HandOver(true);
}
