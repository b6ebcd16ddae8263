/*
 * Runs the options screen. Init builds the rows from the system data's enabled option entries and
 * draws the screen, then Menu alternates between choosing a row (sub-step 1) and editing a value
 * (sub-step 2). An edit holds a pointer into g_OptionData from OptionValueRange, steps it with
 * StepOptionValue and calls ApplyValue after each change, redrawing the screen. FadeOut, once the
 * fade ends, applies the music switch, saves the options and hands over.
 */
#include "scene/OptionScene.h"

#include <algorithm>
#include <string>

#include "core/SceneManager.h"
#include "core/SoundRequest.h"
#include "core/StringUtil.h"
#include "data/OptionData.h"
#include "data/PathTable.h"
#include "data/SystemData.h"
#include "graphics/BlendTable.h"
#include "graphics/Blit.h"
#include "graphics/DrawContext.h"
#include "graphics/Font.h"
#include "graphics/SurfaceTable.h"
#include "scene/TitleScene.h"
#include "sound/SoundSlot.h"
#include "world/KeyInput.h"
#include "world/MainWindowRequest.h"
#include "world/MenuCursor.h"

namespace {

// The value text of an option row.
std::string OptionValueText(int option) {
  switch (option) {
    case OPTION_COLOUR_SET: return FormatText("%d", g_OptionData.m_nColourSet);
    case OPTION_MUSIC: return g_OptionData.m_bMusic != 0 ? "ON" : "OFF";
    case OPTION_SE_VOLUME: return FormatText("%d", g_OptionData.m_nSeVolume);
    case OPTION_RANK_MODE: {
      // A stored mode outside the name table shows the name at the nearer end; for example, -1
      // shows mode 0's name.
      const int mode = std::clamp(g_OptionData.m_nRankMode, 0, kRankModeCount - 1);
      return g_System.m_RankModeNames[mode];
    }
    case OPTION_RANK_NAME: return g_OptionData.m_strRankName;
    default: return {};
  }
}

}  // namespace

bool OptionValueRange(int option, int32_t*& value, int32_t& low, int32_t& high) {
  // low is always 0. The pointer aims straight at the option's field in g_OptionData, so writes
  // through it change the options themselves.
  low = 0;
  switch (option) {
    case OPTION_COLOUR_SET: value = &g_OptionData.m_nColourSet; high = kColourSetCount - 1; return true;
    case OPTION_MUSIC: value = &g_OptionData.m_bMusic; high = 1; return true;
    case OPTION_SE_VOLUME: value = &g_OptionData.m_nSeVolume; high = kSeVolumeStepCount - 1; return true;
    case OPTION_RANK_MODE: value = &g_OptionData.m_nRankMode; high = kRankModeCount - 1; return true;
    // The ranking name and the back entry have no range, and the pointer is nulled.
    default: value = nullptr; high = 0; return false;
  }
}

int32_t StepOptionValue(int32_t value, std::uint16_t direction, int32_t low, int32_t high) {
  // Only the result is wrapped. With range 0 to 3, 3 plus up gives 0, 0 plus down gives 3, and a
  // stored 5 plus up gives 0.
  auto wrap = [low, high](int32_t v) { return v < low ? high : (v > high ? low : v); };
  if (direction & kDirUp) value = wrap(value + 1);
  if (direction & kDirDown) value = wrap(value - 1);
  return value;
}

void UpdateTitleBgm() {
  // The main thread owns the music manager; a close may be stopping it right
  // now, so the switch is asked for, never made here.
  if (RequestMusicSwitch(g_OptionData.m_bMusic != 0)) g_SceneManager.m_nSceneBgm = 0;
}

cOptionScene::cOptionScene() : cScreenMenuScene(SCENE_OPTION, kMenuMaskTwoButtons) {
  SetSteps({static_cast<Step>(&cOptionScene::Menu)});
}

void cOptionScene::Init() {
  RequestSceneTune(TUNE_OPTIONS);
  CreateRows({SURF_ACCESSORY, SURF_WINDOW});
  g_MenuCursor.Reset();
  const std::vector<int> rows = EnabledRows(g_System.m_OptionMenu);
  // m_nRows counts the accepted entries; m_CmdIndex maps each screen row to its option, in list
  // order.
  m_nRows = 0;
  for (int entry : rows) {
    // Only the six options are offered, whatever the list holds.
    if (entry < kOptionEntryCount && m_nRows < kOptionEntryCount) m_CmdIndex[static_cast<std::size_t>(m_nRows++)] = entry;
  }
  BuildScreen();
  m_nSubStep = 0;
}

void cOptionScene::DrawScreen(DDSURFACEDATA* lpDst) {
  Font& medium = g_Font[kFontMedium];
  DrawFrame(lpDst, g_System.m_TitleMenu[TITLE_OPTIONS].m_strLabel);
  for (int i = 0; i < m_nRows; ++i) {
    const int option = m_CmdIndex[static_cast<std::size_t>(i)];
    const int y = kOptionListY + kMenuRowHeight * i;
    medium.Draw(lpDst, kOptionLabelX, y, g_System.m_OptionMenu[option].m_strLabel);
    medium.Draw(lpDst, kOptionValueX, y, OptionValueText(option));
  }
}

void cOptionScene::Menu() {
  if (m_nSubStep == 0) {
    *g_MenuCursor.m_pCurrent = cMenuCursorPos{};
    m_nSubStep = 1;
  }
  if (m_nSubStep == 1) {
    ChooseEntry();
  } else if (m_nSubStep == 2) {
    EditValue();
  }
}

void cOptionScene::ChooseEntry() {
  g_MenuCursor.MoveGrid(Keys(), kOptionCursorX, kOptionListY, 0, kMenuRowHeight, 1, m_nRows);
  CursorSound(kCursorSoundVertical);
  const std::uint16_t buttons = Buttons();
  if (buttons & kButtonCancel) {
    Sound(MENU_SOUND_CANCEL);
    m_nSubStep = 0;
    LeaveTo(SCENE_TITLE);
    return;
  }
  if (buttons & kButtonDecide) {
    Sound(MENU_SOUND_DECIDE);
    const int row = std::clamp(g_MenuCursor.m_pCurrent->m_Row, 0, std::max(m_nRows - 1, 0));
    const int option = m_CmdIndex[static_cast<std::size_t>(row)];
    m_nEditing = option;
    // Options 0 to 3 are edited in place. Option 4 opens the name-entry dialog and redraws the
    // screen to show the new name. Any other entry leaves for the title.
    if (option <= OPTION_RANK_MODE) {
      StartEdit(option);
      return;
    }
    if (option == OPTION_RANK_NAME) {
      RequestNameEntry();
      RedrawScreen();
    } else {
      m_nSubStep = 0;
      LeaveTo(SCENE_TITLE);
      return;
    }
  }
  ShowScreen();
  DrawPointer(g_MenuCursor.m_pCurrent->m_X, g_MenuCursor.m_pCurrent->m_Y);
}

void cOptionScene::StartEdit(int option) {
  if (!OptionValueRange(option, m_pValue, m_nLow, m_nHigh)) return;
  m_nEditStart = *m_pValue;
  // Pushing the cursor keeps the chosen row as its parent, whose position EditValue uses to draw
  // both pointers.
  g_MenuCursor.Push(cMenuCursor::PUSH_ZERO);
  m_nSubStep = 2;
}

void cOptionScene::EditValue() {
  if (m_pValue == nullptr) {
    m_nSubStep = 1;
    return;
  }
  const std::uint16_t direction = Directions();
  const int32_t stepped = StepOptionValue(*m_pValue, direction, m_nLow, m_nHigh);
  // The value is written and applied only when up or down is reported this frame, so an idle frame
  // changes nothing.
  if (direction & (kDirUp | kDirDown)) {
    *m_pValue = stepped;
    ApplyValue();
    RedrawScreen();
  }
  CursorSound(kCursorSoundVertical);
  const std::uint16_t buttons = Buttons();
  if (buttons & kButtonDecide) {
    Sound(MENU_SOUND_DECIDE);
    g_MenuCursor.Pop(cMenuCursor::POP_KEEP);
    m_nSubStep = 1;
    return;
  }
  if (buttons & kButtonCancel) {
    Sound(MENU_SOUND_CANCEL);
    *m_pValue = m_nEditStart;
    ApplyValue();
    g_MenuCursor.Pop(cMenuCursor::POP_KEEP);
    m_nSubStep = 1;
    RedrawScreen();
    return;
  }
  ShowScreen();
  const cMenuCursorPos& parent = *g_MenuCursor.m_pParent;
  DrawParentPointer(parent.m_X, parent.m_Y);
  DrawPointer(kOptionEditX, parent.m_Y);
}

void cOptionScene::ApplyValue() {
  if (m_nEditing == OPTION_COLOUR_SET) {
    LoadHbtPalette(g_OptionData.m_nColourSet);
  } else if (m_nEditing == OPTION_SE_VOLUME) {
    // The level is clamped before it indexes kSeVolumeSteps, and every sound slot gets the same
    // volume.
    const int level = std::clamp(g_OptionData.m_nSeVolume, 0, kSeVolumeStepCount - 1);
    for (cSoundSlot& slot : g_SoundSlots) SetSoundVolume(slot, 0, kSeVolumeSteps[static_cast<std::size_t>(level)], 0);
  }
}

void cOptionScene::FadeOut() {
  // Nothing happens until the fade-out reports completion.
  if (!StepFadeOut()) return;
  UpdateTitleBgm();
  g_OptionData.Save(g_PathTable[PATH_OPTION]);
  HandOver(true);
}
