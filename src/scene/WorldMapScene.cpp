/*
 * Runs the story-mode world map and the rules deciding which stage entry each node shows. The free
 * functions test entries against a progress record; the scene's members apply them to g_Progress.
 * Init restores the figure's cell, draws the map into a fixed surface and the ranking into a scene
 * surface. FadeIn may enter an uncleared blocking stage at once; otherwise Move walks the figure
 * through MoveCursor, LookUpNode and FollowCursor and hands off to Prompt, which loads the stage
 * and, on entry, calls EnterStage and leaves to the game. m_pNode and m_pStage must be refreshed
 * by LookUpNode after each cursor change, since drawing, prompts and entry all read them.
 */
#include "scene/WorldMapScene.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ErrorBox.h"
#include "core/MainWindow.h"
#include "core/Numeric.h"
#include "core/SceneManager.h"
#include "core/StringUtil.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "graphics/Blit.h"
#include "graphics/DrawContext.h"
#include "graphics/Font.h"
#include "graphics/SpriteBatch.h"
#include "graphics/SurfaceFill.h"
#include "graphics/SurfaceTable.h"
#include "scene/RankingView.h"
#include "world/KeyInput.h"
#include "world/ScrollAxis.h"

namespace {

// The visible grid: 20 by 15 cells of kWorldCell (32) dots, that is 640 by 480 dots.
constexpr int kScreenColumns = 20;
constexpr int kScreenRows = 15;
// The title and best boxes are centred on x 304; the lives box ends at 605.
constexpr int kInfoCentre = 304;
constexpr int kLivesRight = 605;
// The figure alternates between two cells, 40 frames each, over an 80-frame cycle.
constexpr int kFigureCycle = 80;
constexpr int kFigureHalf = 40;
// Chips are laid out five to a row in the chip picture.
constexpr int kChipsPerRow = 5;

// The ranking window is the first scene surface; null when none exists.
DDSURFACEDATA* RankingWindow() { return g_SceneSurfaces.empty() ? nullptr : &g_SceneSurfaces[0]; }

// A list entry by a number the data gives, or null when it lies outside.
template <class List>
auto EntryOrNull(List& list, int index) -> decltype(&list[0]) {
  // A negative index or one at or past the size gives null; callers treat that as absent or as 0.
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[index];
}

// A count of world-map cells in dots. Chips, icons and node positions come
// from the map file unbounded: worked in 64 bits and wrapped to 32, as the
// 32-bit game computed them; the blit clips what lies off its surfaces.
int WorldDots(std::int64_t cells) { return WrapToI32(cells * kWorldCell); }

// The digits of a number as the lives box counts them (1 to 10).
int DecimalDigits(int value) {
  // Worked in 64 bits so negating the lowest int cannot overflow; for example -120 gives 3 digits.
  // The cap of 10 matches the widest 32-bit value.
  std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  int digits = 1;
  while (magnitude >= 10 && digits < 10) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

bool IsMultiple(int value, int operand) {
  // llabs on a 64-bit value keeps the lowest int in range; callers rule out an operand of 0 before
  // calling. For example value -12, operand 4: 12 % 4 = 0, so true.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(value));
  return magnitude % operand == 0;
}

}  // namespace

// ---- the rules of the stage entries ------------------------------------------

bool CompareWorldCondition(int comparison, int value, int operand) {
  // For example comparison 6 with value 9 and operand 3 is true, and comparison 7 with operand 0
  // is false for any value.
  switch (comparison) {
    case 0: return value == operand;
    case 1: return value != operand;
    case 2: return value >= operand;
    case 3: return value <= operand;
    case 4: return value > operand;
    case 5: return value < operand;
    case 6: return operand == 0 || IsMultiple(value, operand);
    case 7: return operand != 0 && !IsMultiple(value, operand);
    default: return false;
  }
}

bool WorldStageApplies(const cWorldStage& entry, const cProgress& progress) {
  // A flag or variable the record does not have counts as 0.
  if (entry.m_nNeedFlag > 0) {
    const std::int32_t* flag = EntryOrNull(progress.m_StageFlags, entry.m_nNeedFlag);
    if (flag == nullptr || *flag == 0) return false;
  }
  // A condition variable of 0 means no condition; a negative or too-large index compares the value
  // 0.
  if (entry.m_nCondVar != 0) {
    const std::int32_t* variable = EntryOrNull(progress.m_CommonVars, entry.m_nCondVar);
    if (!CompareWorldCondition(entry.m_nCondOp, variable ? *variable : 0, entry.m_nCondValue)) return false;
  }
  // The best total must reach the entry's requirement: needing 500 with a total of 499 fails.
  return progress.m_nTotal >= entry.m_nNeedTotal;
}

const cWorldStage* SelectWorldStage(const cWorldNode* node, const cProgress& progress) {
  if (node == nullptr) return nullptr;
  // Entries are tried in order, so an earlier entry that applies hides every later one.
  for (const cWorldStage& entry : node->m_Stages) {
    if (WorldStageApplies(entry, progress)) return &entry;
  }
  return nullptr;
}

bool IsWorldStageCleared(const cWorldStage& entry, const cProgress& progress) {
  // A clear-flag index outside the record means not cleared.
  const std::int32_t* flag = EntryOrNull(progress.m_StageFlags, entry.m_nClearFlag);
  return flag != nullptr && *flag != 0;
}

bool IsWorldStagePassable(const cWorldStage& entry, const cProgress& progress) {
  return entry.m_bPassThrough != 0 || IsWorldStageCleared(entry, progress);
}

// ---- the scene ---------------------------------------------------------------

cWorldMapScene::cWorldMapScene() : cMenuScene(SCENE_WORLD_MAP, kMenuMaskFourButtons) {
  // FadeIn sets step 1 and OpenPrompt sets step 2, selecting Move and Prompt.
  SetSteps({static_cast<Step>(&cWorldMapScene::Move), static_cast<Step>(&cWorldMapScene::Prompt)});
}

const cWorldStage* cWorldMapScene::SelectStage(const cWorldNode* node) const {
  return SelectWorldStage(node, g_Progress);
}

bool cWorldMapScene::IsCleared(const cWorldStage* entry) const {
  return entry != nullptr && IsWorldStageCleared(*entry, g_Progress);
}

bool cWorldMapScene::IsPassable(const cWorldStage* entry) const {
  return entry != nullptr && IsWorldStagePassable(*entry, g_Progress);
}

// Only entries of the stage kind show information and can be entered.
bool cWorldMapScene::StageEntryHere() const { return m_pStage != nullptr && m_pStage->m_nKind == WORLD_STAGE_STAGE; }

void cWorldMapScene::LookUpNode() {
  // Null node or null entry when the cell has no node or no entry of it applies.
  m_pNode = g_WorldMap.FindNode(CursorColumn(), CursorRow());
  m_pStage = SelectStage(m_pNode);
}

void cWorldMapScene::Init() {
  RequestSceneTune(TUNE_WORLD_MAP);
  g_SurfaceDef[SURF_WORLD_BACK].szFile = g_WorldMap.m_strBackPicture;
  CreateRows({SURF_WORLD_BACK, SURF_WORLD_MAP_CHIP, SURF_WORLD_EVENT, SURF_ACCESSORY, SURF_WINDOW,
              kWorldMapSurfaceRow});
  g_MenuCursor.Reset();
  // Recalculated before any entry is tested, since WorldStageApplies compares against the total.
  g_Progress.RecalcTotal(g_WorldMap);

  // A position off the map (a save from another map) starts at the map's
  // start cell instead of walking outside the grid.
  int column = g_Progress.m_nMapX;
  int row = g_Progress.m_nMapY;
  if (g_WorldMap.CellIndex(column, row) < 0) {
    column = g_WorldMap.m_nStartX;
    row = g_WorldMap.m_nStartY;
  }
  g_MenuCursor.m_pCurrent->m_Column = column;
  g_MenuCursor.m_pCurrent->m_Row = row;
  // The scroll keeps the figure 9 columns and 7 rows from the top left; column 3 gives a scroll of
  // -6, and DrawMap handles negative scroll.
  m_nScrollX = column - kScrollOffsetX;
  m_nScrollY = row - kScrollOffsetY;
  // Masked to 0..3 because the facing indexes the four-row figure table.
  m_nFacing = g_Progress.m_nFacing & 3;
  LookUpNode();
  // The starting cell is what a refused move or refused prompt returns to.
  m_SavedPos = *g_MenuCursor.m_pCurrent;

  // The ranking window is made and drawn once here; if it cannot be made, the drawing is skipped.
  if (DDSURFACEDATA* window = MakeSceneSurface(kRankingWindowWidth, kRankingWindowHeight, 1)) DrawRanking(window);
  if (StageEntryHere()) RefreshStageInfo();
  // Saves only when arriving back from the game scene with auto-save on.
  if (g_Progress.m_bAutoSave != 0 && g_SceneManager.m_nPrevScene == SCENE_GAME) {
    g_Progress.SaveStory(g_Progress.m_nStorySlot);
  }
  RedrawMap();
  m_nSubStep = 0;
}

void cWorldMapScene::RedrawMap() {
  // Recording the drawn scroll lets FollowCursor redraw only when the scroll changes.
  DrawMap(&FixedSurface(kWorldMapSurfaceRow));
  m_nDrawnScrollX = m_nScrollX;
  m_nDrawnScrollY = m_nScrollY;
}

void cWorldMapScene::DrawMap(DDSURFACEDATA* lpDst) {
  // The whole screen is filled first, so cells with no chip, and cells off the map, show the fill
  // colour or the back picture.
  DDFillRectPal(lpDst, 0, 0, kScreenWidth, kScreenHeight, static_cast<std::uint32_t>(g_WorldMap.m_nFillColour));
  if (g_WorldMap.m_bBackPicture != 0) {
    // Negative scroll moves the picture right or down; positive scroll moves its source. Scroll X
    // -2 gives dx 64 and sx 0; scroll X 3 gives dx 0 and sx 96.
    const int dx = m_nScrollX < 0 ? -kWorldCell * m_nScrollX : 0;
    const int dy = m_nScrollY < 0 ? -kWorldCell * m_nScrollY : 0;
    const int sx = m_nScrollX > 0 ? kWorldCell * m_nScrollX : 0;
    const int sy = m_nScrollY > 0 ? kWorldCell * m_nScrollY : 0;
    DDBlt(lpDst, dx, dy, kScreenWidth, kScreenHeight, &FixedSurface(SURF_WORLD_BACK), sx, sy, 0);
  }

  DDBeginSpriteBatch(0);
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const int mapX = m_nScrollX + c;
      const int mapY = m_nScrollY + r;
      if (g_WorldMap.CellIndex(mapX, mapY) < 0) continue;
      // The cell's value indexes the cell kinds; a kind out of range or with a negative chip draws
      // nothing.
      const cWorldCellKind* kind = EntryOrNull(g_WorldMap.m_CellKinds, g_WorldMap.CellAt(mapX, mapY));
      if (kind == nullptr || kind->m_nChip < 0) continue;
      const int chip = kind->m_nChip;
      // Chip 7 lies in column 7 % 5 = 2 and row 1, so its source is x 64, y 32.
      DDBlt(lpDst, kWorldCell * c, kWorldCell * r, kWorldCell, kWorldCell, &FixedSurface(SURF_WORLD_MAP_CHIP),
            (chip % kChipsPerRow) * kWorldCell, WorldDots(chip / kChipsPerRow), 1);
    }
  }
  DDFlushSpriteBatch();

  DDBeginSpriteBatch(0);
  // Only nodes with an applying entry are drawn; a cleared entry uses the second column, and the
  // entry's symbol picks the row.
  for (const cWorldNode& node : g_WorldMap.m_Nodes) {
    const cWorldStage* entry = SelectStage(&node);
    if (entry == nullptr) continue;
    // Node positions are taken relative to the scroll in 64 bits before WorldDots wraps them.
    const int x = WorldDots(std::int64_t{node.m_nX} - m_nScrollX);
    const int y = WorldDots(std::int64_t{node.m_nY} - m_nScrollY);
    DDBlt(lpDst, x, y, kWorldCell, kWorldCell, &FixedSurface(SURF_WORLD_EVENT), IsCleared(entry) ? kWorldCell : 0,
          WorldDots(entry->m_nSymbol), 1);
  }
  DDFlushSpriteBatch();
}

void cWorldMapScene::DrawRanking(DDSURFACEDATA* lpDst) { DrawSelectedRanking(lpDst, 0, 0); }

void cWorldMapScene::RedrawRanking() {
  if (DDSURFACEDATA* window = RankingWindow()) DrawRanking(window);
}

void cWorldMapScene::DrawFrame(bool withInfo) {
  DDSURFACEDATA& map = FixedSurface(kWorldMapSurfaceRow);
  // A lost map surface is redrawn before it is copied, then marked as restored.
  if (map.bLost != 0) {
    RedrawMap();
    map.bLost = 0;
  }
  DDBlt(&BackBuffer, 0, 0, kScreenWidth, kScreenHeight, &map, 0, 0, 0);

  static constexpr int kFigureCells[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};
  // The counter advances once per frame drawn: 45 % 80 = 45 gives the second cell, 85 % 80 = 5 the
  // first.
  const int step = (g_WorldFigureFrames++ % kFigureCycle) >= kFigureHalf ? kWorldCell : 0;
  DrawCell(SURF_ACCESSORY, kFigureCells[m_nFacing & 3][0] + step, kFigureCells[m_nFacing & 3][1], kWorldCell,
           kWorldCell, kFigureX, kFigureY);

  Font& medium = g_Font[kFontMedium];
  if (g_System.m_bMapShowLives != 0) {
    const int lives = g_Progress.m_nLives;
    const bool infinite = lives == kInfiniteLives;
    // Infinite lives take one character. Lives 123 give 3 digits, so the box starts 3 rows' width
    // left of the right edge and is 4 wide, one part for the icon and three for the digits.
    const int digits = infinite ? 1 : DecimalDigits(lives);
    const int x = kLivesRight - kMenuRowHeight * digits;
    medium.DrawBox(&BackBuffer, x, 17, kMenuRowHeight * (digits + 1), 20);
    DrawCell(SURF_ACCESSORY, 0, 48, kMenuRowHeight, kMenuRowHeight, x, 19);
    if (infinite) {
      medium.Draw(&BackBuffer, x + kMenuRowHeight, 19, "∞");
    } else {
      FontPrintf(medium, &BackBuffer, x + kMenuRowHeight, 19, "%d", lives);
    }
  }
  // Without information or a stage entry here, only the map, figure and lives are drawn.
  if (!withInfo || !StageEntryHere()) return;

  if (RankingsEnabled(PLAY_MODE_STORY) && g_Progress.m_bShowRanking != 0) {
    if (DDSURFACEDATA* window = RankingWindow()) {
      // A lost ranking window is redrawn before it is copied.
      if (window->bLost != 0) {
        DrawRanking(window);
        window->bLost = 0;
      }
      DDBlt(&BackBuffer, kWorldRankingX, kWorldRankingY, window->nWidth, window->nHeight, window, 0, 0, 0);
    }
  }
  // With a best line, the title moves up from 204 to 184 so the best line takes 204.
  const bool showBest = g_System.m_bMapShowBest != 0 && m_nBest > 0;
  const int y = showBest ? 184 : 204;
  const std::string& title = m_pStage->m_strTitle;
  if (!title.empty()) {
    const int chars = CountChars(title.c_str());
    // Centred at 8 dots per character: a 10-character title starts at x 224.
    FontPrintfInBox(medium, &BackBuffer, kInfoCentre - 8 * chars, y, kMenuRowHeight * chars, kMenuRowHeight, "%s",
                    title.c_str());
  }
  if (showBest) {
    const std::string& caption = g_System.m_Messages[MSG_MAP_SCORE];
    // The best line is centred by half its width.
    const int width = kMenuRowHeight * (CountChars(caption.c_str()) + DecimalDigits(m_nBest));
    FontPrintfInBox(medium, &BackBuffer, kInfoCentre - width / 2, y + 20, width, kMenuRowHeight, "%s%d", caption.c_str(),
                    m_nBest);
  }
}

void cWorldMapScene::FadeIn() {
  if (IsPaletteMode()) RedrawRanking();
  // Stage information stays hidden while returning from a stage left unfinished.
  DrawFrame(g_Progress.m_bBackToMap == 0);
  if (!StepFadeIn()) return;
  // The rest runs once the fade-in has finished.
  if (StageEntryHere()) {
    if (g_Progress.m_bBackToMap != 0) {
      // Back from a stage left unfinished: the figure returns to the cell it
      // came from instead of starting the stage again.
      g_Progress.m_bBackToMap = 0;
      if (!IsCleared(m_pStage)) {
        g_MenuCursor.m_pCurrent->m_Column = g_Progress.m_nPrevMapX;
        g_MenuCursor.m_pCurrent->m_Row = g_Progress.m_nPrevMapY;
        FollowCursor();
        RedrawMap();
      }
    } else if (g_SceneManager.m_nPrevScene != SCENE_MAP_MENU && !IsCleared(m_pStage) && !IsPassable(m_pStage)) {
      if (LoadStageForPlay(m_pStage->m_strStageFile, true, &g_StageInitial) == 0) {
        // A load the window's close ended needs neither the box nor a close.
        if (StageLoadEndedByClose()) return;
        ErrorBoxf(kStageUnreadable, m_pStage->m_strStageFile.c_str());
        // A failed load here also posts a close to the main window, whereas in Prompt the prompt
        // stays open and only refusal remains.
        PostCloseToMainWindow();
        return;
      }
      EnterStage();
      // Records the current cell as the previous map cell before leaving.
      g_Progress.m_nPrevMapX = CursorColumn();
      g_Progress.m_nPrevMapY = CursorRow();
      LeaveTo(SCENE_GAME);
      return;
    }
  }
  m_nStep = 1;
}

void cWorldMapScene::FollowCursor() {
  // A cursor off the map is moved to the map's start cell before the scroll is taken from it.
  if (g_WorldMap.CellIndex(CursorColumn(), CursorRow()) < 0) {
    g_MenuCursor.m_pCurrent->m_Column = g_WorldMap.m_nStartX;
    g_MenuCursor.m_pCurrent->m_Row = g_WorldMap.m_nStartY;
  }
  m_nScrollX = CursorColumn() - kScrollOffsetX;
  m_nScrollY = CursorRow() - kScrollOffsetY;
  if (m_nScrollX != m_nDrawnScrollX || m_nScrollY != m_nDrawnScrollY) RedrawMap();
  LookUpNode();
}

void cWorldMapScene::MoveCursor(cMenuCursor& cursor, std::uint16_t direction) {
  cMenuCursorPos& level = *cursor.m_pCurrent;
  // Any direction records the previous cell and saves the position. Left beats right, right beats
  // up and up beats down when several are held. At an edge the figure turns without moving.
  if (direction & (kDirLeft | kDirRight | kDirUp | kDirDown)) {
    g_Progress.m_nPrevMapX = level.m_Column;
    g_Progress.m_nPrevMapY = level.m_Row;
    m_SavedPos = level;
    if (direction & kDirLeft) {
      m_nFacing = 2;
      if (level.m_Column > 0) --level.m_Column;
    } else if (direction & kDirRight) {
      m_nFacing = 3;
      if (level.m_Column < g_WorldMap.m_nWidth - 1) ++level.m_Column;
    } else if (direction & kDirUp) {
      m_nFacing = 1;
      if (level.m_Row > 0) --level.m_Row;
    } else {
      m_nFacing = 0;
      if (level.m_Row < g_WorldMap.m_nHeight - 1) ++level.m_Row;
    }
    LookUpNode();
    const cWorldCellKind* kind = EntryOrNull(g_WorldMap.m_CellKinds, g_WorldMap.CellAt(level.m_Column, level.m_Row));
    // A wall entry always blocks; an impassable cell blocks only when no entry applies on it.
    const bool wall = m_pStage != nullptr && m_pStage->m_nKind == WORLD_STAGE_WALL;
    const bool blocked = m_pStage == nullptr && kind != nullptr && kind->m_bImpassable != 0;
    if (wall || blocked) {
      // A refused step restores the cell but keeps the new facing, which is not stored in the
      // progress record.
      level = m_SavedPos;
      LookUpNode();
    } else {
      g_Progress.m_nFacing = m_nFacing;
      FollowCursor();
    }
  }
  // The figure stays at a fixed screen position while the map scrolls beneath it.
  level.m_X = kFigureX;
  level.m_Y = kFigureY;
}

void cWorldMapScene::OpenPrompt() {
  g_Progress.m_nMapX = CursorColumn();
  g_Progress.m_nMapY = CursorRow();
  // The prompt works on its own cursor level; ClosePrompt pops back to the walking level.
  g_MenuCursor.Push(cMenuCursor::PUSH_ZERO);
  m_nSubStep = 0;
  m_nStep = 2;
}

void cWorldMapScene::ClosePrompt() {
  const bool passable = IsPassable(m_pStage);
  g_MenuCursor.Pop(cMenuCursor::POP_KEEP);
  if (!passable) {
    // Refusing a stage that blocks the way sends the figure back.
    *g_MenuCursor.m_pCurrent = m_SavedPos;
    FollowCursor();
  }
  m_nSubStep = 0;
  m_nStep = 1;
}

void cWorldMapScene::RankingKeys() {
  const std::uint16_t buttons = Buttons();
  const bool enabled = RankingsEnabled(PLAY_MODE_STORY);
  if (buttons & kButtonRanking) {
    const int before = g_Progress.m_bShowRanking;
    if (enabled) {
      Sound(MENU_SOUND_RANKING);
      g_Progress.m_bShowRanking = before != 0 ? 0 : 1;
    } else {
      g_Progress.m_bShowRanking = 0;
    }
    // Redraws only when the flag changed, so pressing with rankings disabled and the window
    // already off does nothing.
    if (g_Progress.m_bShowRanking != before) RedrawRanking();
  } else if (buttons & kButtonGenre) {
    if (enabled && g_System.CountRankGenres(g_SceneManager.m_nPlayMode) >= 2) {
      Sound(MENU_SOUND_RANKING);
      g_Progress.StepRankGenre(g_SceneManager.m_nPlayMode, 1);
    }
    RedrawRanking();
  }
}

void cWorldMapScene::Move() {
  MoveCursor(g_MenuCursor, Directions());
  CursorSound(kCursorSoundBoth);
  // Looked up again even without a move, so the node and entry always match the current cell.
  LookUpNode();
  bool decideRefused = false;
  if (StageEntryHere()) {
    // Information is reloaded only when the cell differs from the one it was last loaded for.
    if (CursorColumn() != m_InfoPos.m_Column || CursorRow() != m_InfoPos.m_Row) {
      RefreshStageInfo();
      m_InfoPos = *g_MenuCursor.m_pCurrent;
    }
    // A blocking stage opens the prompt with no key pressed.
    if (!IsPassable(m_pStage)) {
      OpenPrompt();
      return;
    }
    if (Buttons() & kButtonDecide) {
      // A cleared stage that cannot be replayed refuses decide, and the same frame's cancel is
      // then ignored too.
      if (IsCleared(m_pStage) && m_pStage->m_bReplay == 0) {
        decideRefused = true;
      } else {
        OpenPrompt();
        return;
      }
    }
    RankingKeys();
  }
  if ((Buttons() & kButtonCancel) && !decideRefused) {
    Sound(MENU_SOUND_MAP_MENU);
    g_Progress.m_nMapX = CursorColumn();
    g_Progress.m_nMapY = CursorRow();
    m_nSubStep = 0;
    LeaveTo(SCENE_MAP_MENU);
    return;
  }
  DrawFrame(true);
}

void cWorldMapScene::RefreshStageInfo() {
  if (m_pStage == nullptr) return;
  // The stage name takes the entry's variant data; the result key it sets is then used to look up
  // the best result.
  g_Progress.SetStageName(m_pStage->m_strStageFile, m_pStage->m_bVariant, m_pStage->m_nVariant1,
                          m_pStage->m_nVariant2);
  m_nBest = g_Progress.GetStageResult(g_Progress.m_strResultKey);
  LoadSelectedRanking();
  RedrawRanking();
}

void cWorldMapScene::Prompt() {
  if (m_pStage == nullptr) {
    ClosePrompt();
    return;
  }
  // Sub-step 0 runs once per prompt: it loads the stage and puts the cursor on the second line, so
  // decide refuses by default.
  if (m_nSubStep == 0) {
    Sound(MENU_SOUND_DECIDE);
    // A failed load keeps the prompt open, but entering is then impossible and decide only closes
    // it.
    m_bStageLoaded = LoadStageForPlay(m_pStage->m_strStageFile, true, &g_StageInitial) != 0 ? 1 : 0;
    if (m_bStageLoaded == 0) {
      // The window's close ended the load: the prompt says nothing more.
      if (StageLoadEndedByClose()) return;
      ErrorBoxf(kStageUnreadable, m_pStage->m_strStageFile.c_str());
    }
    g_MenuCursor.m_pCurrent->m_Row = 1;
    m_nSubStep = 1;
  }
  const int x = GetMessageListX(kInfoCentre, MSG_ENTER_STAGE, 2, true);
  g_MenuCursor.MoveGrid(Keys(), x, kWorldPromptY, 0, kMenuRowHeight, 1, 2);
  CursorSound(kCursorSoundVertical);
  if (Buttons() & kButtonDecide) {
    Sound(MENU_SOUND_DECIDE);
    // Only row 0 with a loaded stage enters; any other decide closes the prompt.
    if (g_MenuCursor.m_pCurrent->m_Row == 0 && m_bStageLoaded != 0) {
      g_Progress.m_nFacing = m_nFacing;
      EnterStage();
      m_nSubStep = 0;
      LeaveTo(SCENE_GAME);
      return;
    }
    ClosePrompt();
    return;
  }
  if (Buttons() & kButtonCancel) {
    Sound(MENU_SOUND_CANCEL);
    ClosePrompt();
    return;
  }
  // Ranking keys and drawing run only when no button closed the prompt this frame.
  RankingKeys();
  DrawFrame(true);
  DrawMessageList(&BackBuffer, x, kWorldPromptY, MSG_ENTER_STAGE, 2, true);
  DrawPointer(g_MenuCursor.m_pCurrent->m_X, g_MenuCursor.m_pCurrent->m_Y);
}

void cWorldMapScene::EnterStage() {
  g_Progress.m_pWorldStage = m_pStage;
  // The path comes from the stage just loaded.
  g_Progress.SetStageName(g_Stage.m_Path, m_pStage->m_bVariant, m_pStage->m_nVariant1, m_pStage->m_nVariant2);
  g_Progress.m_nSeriesNo = 1;
  // The stage number is the entry's clear-flag index.
  g_Progress.m_nStageNo = m_pStage->m_nClearFlag;
  if (g_System.m_bCarryLives != 0) {
    // A flow may have set the lives to any value since the last save was
    // read: the one more is held at the 32-bit top rather than wrapped.
    g_Progress.m_nLivesAtStart = g_System.m_InfiniteLives[PLAY_MODE_STORY] != 0
                                     ? kInfiniteLives
                                     : ClampToI32(std::int64_t{g_Progress.m_nLives} + 1);
  } else {
    // Without carried lives, the mode's fixed starting count is used.
    g_Progress.m_nLivesAtStart = g_System.m_Lives[PLAY_MODE_STORY];
  }
}

void cWorldMapScene::FadeOut() {
  // The map keeps being drawn while the screen fades.
  DrawFrame(true);
  if (StepFadeOut()) HandOver(true);
}
