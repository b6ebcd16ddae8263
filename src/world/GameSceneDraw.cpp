// cGameScene::Draw: one frame of the stage on the back buffer, in this order:
// background layers, pictures and blocks behind, the objects layer by layer
// (hero, items, characters, shots), blocks and layers in front, the hero's
// light, pictures in front, effects, messages, the screen effect, the status
// bar, the time, the hint line, then the palette animation and the screen
// colour. Drawing also advances what the player sees move (animations,
// effects, countdowns) unless the frame is frozen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/FrameTimer.h"
#include "core/Numeric.h"
#include "core/ProcessFlags.h"
#include "core/SoundRequest.h"
#include "core/StringUtil.h"
#include "data/Condition.h"
#include "data/Flow.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "graphics/Blit.h"
#include "graphics/DrawContext.h"
#include "graphics/DrawNumber.h"
#include "graphics/Font.h"
#include "graphics/Palette.h"
#include "graphics/SpriteBatch.h"
#include "graphics/SurfaceFill.h"
#include "world/Chara.h"
#include "world/CharaDraw.h"
#include "world/Conditions.h"
#include "world/Contact.h"
#include "world/Damage.h"
#include "world/EffectPlayer.h"
#include "world/FlowState.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/Item.h"
#include "world/MapGrid.h"
#include "world/SceneDraw.h"
#include "world/Shot.h"
#include "world/StageGraphics.h"

namespace {

// The lives count that stands for infinite lives: the status bar then shows "-" instead of the
// number.
inline constexpr int kInfiniteLivesShown = 999999;

// The camera truncated to whole dots, for the block grid, which is indexed with integer shifts.
int CameraX(const cGameScene& scene) { return static_cast<int>(scene.m_ScrollX.m_Position); }
int CameraY(const cGameScene& scene) { return static_cast<int>(scene.m_ScrollY.m_Position); }

// Wraps v into 0 .. size - 1 (size above 0).
int Wrap(int v, int size) {
  // C++ % keeps the sign of v, so a negative v gives a negative remainder that is moved up by
  // size: Wrap(-5, 32) is -5 + 32 = 27.
  const int r = v % size;
  return r < 0 ? r + size : r;
}

double WrapReal(double v, double size) {
  // A size of 0 or less returns v unchanged rather than taking fmod by zero; otherwise
  // WrapReal(-1.5, 100) gives 98.5.
  if (size <= 0.0) return v;
  double r = std::fmod(v, size);
  if (r < 0.0) r += size;
  return r;
}

// Background layer i uses table row SURF_BACKGROUND_FIRST + i, so layers and surfaces pair up by
// index.
DDSURFACEDATA* BackgroundSurface(int layer) { return TableSurface(SURF_BACKGROUND_FIRST + layer); }

// At most 8 layers are scrolled or drawn, however many the stage lists.
int LayerCount() { return std::min<int>(static_cast<int>(g_Stage.m_BgLayers.size()), 8); }

}  // namespace

// Runs once per Draw call, including frozen frames. An auto-scrolling axis moves its offset back
// by the factor and wraps it into the image size, so the offset stays bounded.
void ScrollBackgroundLayers() {
  const int count = LayerCount();
  for (int i = 0; i < count; ++i) {
    cBgLayer& layer = g_Stage.m_BgLayers[i];
    const DDSURFACEDATA* image = BackgroundSurface(i);
    if (layer.m_bAutoX != 0) layer.m_dOffsetX = WrapReal(layer.m_dOffsetX - layer.m_dFactorX, image->nWidth);
    if (layer.m_bAutoY != 0) layer.m_dOffsetY = WrapReal(layer.m_dOffsetY - layer.m_dFactorY, image->nHeight);
  }
}

// front 0 draws the back layers and front 1 the front ones. The result tells whether any layer of
// that side was drawn.
bool DrawBackgroundLayers(const cGameScene& scene, int front) {
  bool drew = false;
  bool first = true;
  const int count = LayerCount();
  for (int i = 0; i < count; ++i) {
    const cBgLayer& layer = g_Stage.m_BgLayers[i];
    if (layer.m_bShown == 0 || (layer.m_bFront != 0 ? 1 : 0) != front) continue;
    // A plain-colour layer fills the whole 640 by 480 buffer with its palette colour. It counts as
    // drawn, so image layers after it get key 1.
    if (layer.m_bPlainColour != 0) {
      DDFillRectPal(&BackBuffer, 0, 0, 640, 480, static_cast<uint32_t>(layer.m_nColour));
      drew = true;
      first = false;
      continue;
    }
    DDSURFACEDATA* image = BackgroundSurface(i);
    // A layer without a surface or with no size is skipped and leaves `first` unchanged, so the
    // next layer can still be the first.
    if (!image->HasSurface() || image->nWidth <= 0 || image->nHeight <= 0) continue;
    const double camX = scene.m_ScrollX.m_Position, camY = scene.m_ScrollY.m_Position;
    // A factor or offset the stage file gives as not a number, or too large,
    // lands on INT_MIN, as the x86 conversion gives it.
    const int ox = layer.m_bAutoX != 0 ? TruncToI32(camX + layer.m_dOffsetX - 320)
                                       : TruncToI32((std::round(camX) - 320) * layer.m_dFactorX);
    // Auto layers follow the camera plus their own offset. Other layers scroll by the factor times
    // the rounded camera: camX 1000 with factor 0.5 gives (1000 - 320) * 0.5 = 340.
    const int oy = layer.m_bAutoY != 0 ? TruncToI32(camY + layer.m_dOffsetY - 320)
                                       : TruncToI32((std::round(camY) - 320) * layer.m_dFactorY);
    // Tiling starts at minus the wrapped offset, so the first tile begins at or left of 0. With ox
    // 340 and width 256, startX is -84, and tiles follow at 172 and 428 until x reaches 640.
    const int startX = -Wrap(ox, image->nWidth), startY = -Wrap(oy, image->nHeight);
    // Only the first back layer drawn is blitted with key 0; every front layer and every later
    // back layer gets key 1.
    const uint32_t key = front == 0 && first ? 0 : 1;
    for (int y = startY; y < 480; y += image->nHeight)
      for (int x = startX; x < 640; x += image->nWidth)
        DDBlt(&BackBuffer, x, y, image->nWidth, image->nHeight, image, 0, 0, key);
    drew = true;
    first = false;
  }
  // When no back layer drew, the buffer is filled with palette colour 16, so nothing of the
  // previous frame remains behind the field.
  if (front == 0 && !drew) DDFillRectPal(&BackBuffer, 0, 0, 640, 480, 16);
  return drew;
}

// Covers 21 by 16 cells of 32 dots: one column and one row more than 640 by 480 needs, for the
// partial cells at the edges.
void DrawBlocks(const cGameScene& scene, int front) {
  if (g_MapGrid.empty()) return;
  const int camX = CameraX(scene), camY = CameraY(scene);
  const int rowBits = scene.m_ScrollX.m_RowBits;
  // >> 5 divides by 32 rounding down, so a camera at -10 starts at column -1. Wrap(-10, 32) is 22,
  // which puts that column at -22.
  const int firstColumn = camX >> 5, firstRow = camY >> 5;
  const int shiftX = Wrap(camX, 32), shiftY = Wrap(camY, 32);
  const int grid = static_cast<int>(g_MapGrid.size());
  // The cell blits are gathered into one sprite batch and flushed after the loop.
  DDBeginSpriteBatch(1);
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 21; ++column) {
      // The grid is stored row by row with 2^rowBits cells per row, so the index is the column
      // plus the row shifted by rowBits.
      const long index = static_cast<long>(firstColumn + column) + (static_cast<long>(firstRow + row) << rowBits);
      // Cells left of or above the map, or past the grid's end, are skipped instead of indexed.
      if (firstColumn + column < 0 || firstRow + row < 0 || index < 0 || index >= grid) continue;
      cMapCell& cell = g_MapGrid[static_cast<int>(index)];
      // Cells with graphic 0, on the other side (front or back), or hidden are skipped. Cells
      // whose conditions fail are skipped next.
      if (cell.m_nGraphic == 0 || (cell.m_bFront != 0 ? 1 : 0) != front || cell.m_bHidden != 0) continue;
      if (!CellConditionsHold(cell)) continue;
      DrawCell(cell, &BackBuffer, column * 32 - shiftX, row * 32 - shiftY);
    }
  }
  DDFlushSpriteBatch();
}

// Layer 0 is drawn behind the blocks and layer 1 in front. A picture whose Draw returns nonzero is
// finished: its surface is erased from the picture surface list, and erase hands back the next
// picture.
void DrawPictures(cGameScene& scene, int layer, int frozen) {
  for (auto it = scene.m_Pictures.begin(); it != scene.m_Pictures.end();) {
    if (it->m_nLayer != layer) {
      ++it;
      continue;
    }
    if (it->Draw(&BackBuffer, it->m_lpSurface, frozen) != 0) {
      if (it->m_lpSurface != nullptr) DDEraseSurfaceList(g_PictureSurfaces, g_PictureSurfaceDefs, it->m_lpSurface);
      it = scene.m_Pictures.erase(it);
    } else {
      ++it;
    }
  }
}

// An effect whose Draw returns nonzero is finished and erased; otherwise the loop steps on. While
// frozen, effects are drawn without advancing.
void DrawEffects(cGameScene& scene, int frozen) {
  for (auto it = scene.m_Effects.begin(); it != scene.m_Effects.end();)
    it = it->Draw(&BackBuffer, frozen) != 0 ? scene.m_Effects.erase(it) : std::next(it);
}

// Messages are shared pointers; a nonzero Update means the message ended, and it is erased from
// the list.
void DrawMessages(cGameScene& scene, int frozen) {
  for (auto it = scene.m_Messages.begin(); it != scene.m_Messages.end();)
    it = (*it)->Update(&BackBuffer, frozen) != 0 ? scene.m_Messages.erase(it) : std::next(it);
}

void DrawRangeConditions(cGameScene& scene) {
  // The range phase steps through 0 to 31 once per drawn frame, except in palette mode. Every
  // distance condition gets the same phase, so they animate in step.
  if (!IsPaletteMode()) scene.m_Draw.m_nRangePhase = (scene.m_Draw.m_nRangePhase + 1) & 31;
  const int phase = scene.m_Draw.m_nRangePhase;
  // The character list holds the ordinary characters of the group lists
  // (which also name the heroes), and only living ones: the drawing removes
  // a finished character from both before this runs.
  for (const cChara& chara : g_CharaList) {
    if (chara.m_bDead != 0 || chara.m_OnScreen == 0) continue;
    // Once a latching appearance has latched, its distance conditions no longer matter and are not
    // drawn. A latched flow is skipped the same way below.
    const bool appearanceDone = chara.m_Data.m_bAppearLatch != 0 && chara.m_CondLatched != 0;
    if (!appearanceDone) {
      for (const cCond& cond : chara.m_Data.m_Conds)
        if (cond.m_nKind == COND_DISTANCE) DrawRangeCondition(chara, &BackBuffer, cond, phase);
    }
    for (const cFlowState& state : chara.m_FlowStates) {
      if (state.m_pFlow == nullptr || (state.m_pFlow->m_bCondLatch != 0 && state.m_CondLatched != 0)) continue;
      for (const cCond& cond : state.m_pFlow->m_Conds)
        if (cond.m_nKind == COND_DISTANCE) DrawRangeCondition(chara, &BackBuffer, cond, phase);
    }
  }
}

// 1 when the character may be removed (its death sequence is over).
int DrawCharaInScene(cChara& chara, int frozen) {
  // A dead character draws its dying sequence, and that call's result decides when it may be
  // removed.
  if (chara.m_bDead != 0) {
    chara.UpdateRect();
    return DrawDying(chara, &BackBuffer, frozen);
  }
  // An off-screen character draws nothing. Only one that is acting keeps its animation and effect
  // advancing.
  if (chara.m_OnScreen == 0) {
    if (chara.m_bActing != 0) {
      chara.UpdateRect();
      PickCurrentAnime(chara, frozen);
      AdvanceCharaEffect(chara, frozen);
    }
    return 0;
  }
  chara.UpdateRect();
  // A transparent character advances its animation and effect without drawing its body. It still
  // gets its gauges but no item icon.
  if (chara.m_Data.m_bTransparent != 0) {
    PickCurrentAnime(chara, frozen);
    AdvanceCharaEffect(chara, frozen);
  } else {
    DrawChara(chara, &BackBuffer, frozen);
  }
  DrawHpGauge(chara, &BackBuffer);
  DrawSpGauge(chara, &BackBuffer);
  if (chara.m_Data.m_bTransparent == 0) DrawItemIcon(chara, &BackBuffer);
  return 0;
}

namespace {

// The item message: an icon above the hero, counted down in frames.
constexpr int kItemMessageAboveHero = 4;
// Wait mode and frame count of the item message: it counts down 30 frames and then ends.
constexpr int kItemMessageTimed = 2;
constexpr int kItemMessageFrames = 30;

// A label is 16 dots a character, a double-byte character counting once.
int HudLabelWidth(const cHudItem& item) { return 16 * CountChars(item.m_strLabel.c_str()); }

// System.dat's value cells are unchecked: widths and the places they add up
// to wrap as the 32-bit build's did; the blits clip what lands off screen.
int HudItemWidth(int index, const cHudItem& item) {
  // The width is the icon (16) or the label, plus 50 for the HP and SP gauges (items 2 and 3), or
  // else 16 per value cell. A 6-character label with 8 cells gives 96 + 128 = 224.
  const std::int64_t label = item.m_bIcon != 0 ? 16 : HudLabelWidth(item);
  return WrapToI32(label + (index == 2 || index == 3 ? 50 : std::int64_t{16} * item.m_nValueCells));
}

// The sum is taken in 64 bits and wrapped to 32, so huge widths wrap the same way the widths
// themselves do.
int HudAdvance(int x, std::int64_t by) { return WrapToI32(x + by); }

void DrawHudNumber(int x, const cHudItem& item, int value, bool infinite) {
  // With an icon, the number goes 16 dots right of it. Infinite lives show "-" in place of the
  // number, either after the icon or after the label.
  if (item.m_bIcon != 0) {
    if (infinite)
      FontPrintf(g_Font[1], &BackBuffer, HudAdvance(x, 16), 3, "-");
    else
      FontPrintf(g_Font[1], &BackBuffer, HudAdvance(x, 16), 3, "%d", value);
  } else if (infinite) {
    FontPrintf(g_Font[1], &BackBuffer, x, 3, "%s-", item.m_strLabel.c_str());
  } else {
    FontPrintf(g_Font[1], &BackBuffer, x, 3, "%s%d", item.m_strLabel.c_str(), value);
  }
}

void DrawHudGauge(int x, int index, const cHudItem& item, int value, int maximum) {
  DDSURFACEDATA* accessory = TableSurface(SURF_ACCESSORY);
  int gx = x;
  if (item.m_bIcon != 0) {
    // HP uses icon column 32 and SP column 48 of the accessory sheet. Their bar frames come from
    // columns 0 and 64.
    DDBlt(&BackBuffer, x, 3, 16, 16, accessory, index == 2 ? 32 : 48, 32, 1);
    gx = HudAdvance(gx, 16);
  } else {
    FontPrintf(g_Font[1], &BackBuffer, x, 3, "%s", item.m_strLabel.c_str());
    gx = HudAdvance(gx, HudLabelWidth(item));
  }
  DDBlt(&BackBuffer, gx, 3, 50, 16, accessory, index == 2 ? 0 : 64, 128, 1);
  // A maximum of 0 (or less) shows an empty bar rather than dividing by it.
  const int64_t bar = maximum > 0 ? std::clamp<int64_t>(int64_t{value} * 50 / maximum, 0, 50) : 0;
  // A low gauge takes its fill from row 160, otherwise from row 144.
  const int row = IsGaugeLow(item, value, maximum) != 0 ? 160 : 144;
  if (bar > 0) DDBlt(&BackBuffer, gx, 3, static_cast<int>(bar), 16, accessory, index == 2 ? 0 : 64, row, 1);
  if (item.m_bShowValue != 0) FontPrintf(g_Font[0], &BackBuffer, gx, 6, "%d", value);
}

}  // namespace

void DrawHud() {
  // With the stage's status bar off, neither the window nor any item is drawn.
  if (g_Stage.m_ShowHud == 0) return;
  const cHero* hero = StageHero();
  int widths[5] = {};
  int sum = 0, enabled = 0;
  for (int i = 0; i < 5; ++i) {
    const cHudItem& item = g_System.m_HudItems[i];
    if (item.m_bShown == 0) continue;
    widths[i] = HudItemWidth(i, item);
    sum = HudAdvance(sum, widths[i]);
    ++enabled;
  }
  // Shown items are spaced evenly: the gap is (638 - sum) / (enabled + 1). Items of widths 100 and
  // 200 give a gap of 112 and start at 112 and 324. With no item shown, the divisor is 1.
  const int gap = HudAdvance(638, -std::int64_t{sum}) / (enabled + 1);
  DDBlt(&BackBuffer, 0, 0, 640, 20, TableSurface(SURF_STATUS_WINDOW), 0, 0, 1);
  int x = gap;
  for (int i = 0; i < 5; ++i) {
    const cHudItem& item = g_System.m_HudItems[i];
    if (item.m_bShown == 0) continue;
    // Item 0 shows the score, 1 the stage score, 2 HP, 3 SP and 4 the lives. Without a hero, both
    // gauges show 0 of 0, which is an empty bar.
    switch (i) {
      case 0:
      case 1:
        if (item.m_bIcon != 0) DDBlt(&BackBuffer, x, 3, 16, 16, TableSurface(SURF_ACCESSORY), i == 0 ? 0 : 16, 32, 1);
        DrawHudNumber(x, item, i == 0 ? g_Progress.m_nScore : g_Progress.m_nStageScore, false);
        break;
      case 2:
        DrawHudGauge(x, i, item, hero != nullptr ? hero->m_Hp : 0, hero != nullptr ? hero->m_Data.m_nMhp : 0);
        break;
      case 3:
        DrawHudGauge(x, i, item, hero != nullptr ? hero->m_Sp : 0, hero != nullptr ? hero->m_Data.m_nMsp : 0);
        break;
      default:
        if (item.m_bIcon != 0) DDBlt(&BackBuffer, x, 3, 16, 16, TableSurface(SURF_ACCESSORY), 64, 32, 1);
        DrawHudNumber(x, item, g_Progress.m_nLives, g_Progress.m_nLives == kInfiniteLivesShown);
        break;
    }
    // Each item starts one gap after the previous item's end.
    x = HudAdvance(x, std::int64_t{widths[i]} + gap);
  }
}

void DrawTimeLeft(const cGameScene& scene, int timeSound) {
  // Nothing is drawn when the stage has no time limit or its time display is off.
  if (scene.m_bNoTimeLimit != 0 || g_Stage.m_TimeLimitOn == 0) return;
  // The seconds are drawn as 3 digits of 32 by 32 from the word sheet, starting at 272, 24.
  DDDrawNumber(&BackBuffer, 272, 24, 32, 32, TableSurface(SURF_WORD), 0, 160, 1, scene.m_nTimeLeft, 3, 0);
  // The warning sounds on the frame the play step took a second off the time.
  if (timeSound != 0 && scene.m_nTimeLeft > 0 && scene.m_nTimeLeft <= g_Stage.m_TimeWarning && FrameSkip(2, 0))
    PlaySystemSound(13);
}

void DrawHintText(const std::string& text) {
  // Centres the text on x 320: each character is 16 dots wide, so it starts half its width, count
  // * 8, to the left.
  g_Font[1].Draw(&BackBuffer, 320 - CountChars(text.c_str()) * 8, 456, text);
}

void DrawHintLine() {
  // Test play shows system message 27, and a launch by the editor shows 26. Otherwise, or when
  // that message does not exist, no line is drawn.
  const int message = g_TestPlay != 0 ? 27 : (g_LaunchedByEditor != 0 ? 26 : -1);
  if (message < 0 || message >= static_cast<int>(g_System.m_Messages.size())) return;
  DrawHintText(g_System.m_Messages[message]);
}

void DrawPlayer(cGameScene& scene, int frozen) {
  cHero* hero = StageHero();
  if (hero == nullptr) return;
  hero->UpdateScreenRect();
  if (hero->m_bDead == 0) {
    DrawHero(*hero, &BackBuffer, frozen);
    DrawHpGauge(*hero, &BackBuffer);
    DrawSpGauge(*hero, &BackBuffer);
    return;
  }
  // A dead hero draws its dying sequence. The frame it ends on calls HeroDeathEnded, which leads
  // to the restart handled further down in Draw.
  if (DrawDying(*hero, &BackBuffer, frozen) != 0) HeroDeathEnded(scene);
}

void DrawShotsOfLayer(int layer, bool all, int frozen) {
  DDBeginSpriteBatch(1);
  g_ShotList.m_Shots.ForEach([&](cShot& shot) {
    // With `all` set, every on-screen shot is drawn whatever its layer.
    if (shot.m_OnScreen == 0 || !(all || shot.m_EdShot.m_z == layer)) return;
    DrawShot(shot, &BackBuffer, frozen);
  });
  DDFlushSpriteBatch();
}

void RemoveFinishedChara(cGameScene& scene, cChara& chara) { scene.RemoveChara(chara); }

namespace {

// The hit effects of damage: made here, where the effects are drawn.
void AddHitEffect(int effect, const cHitRect& victim, const cHitRect& attacker, int scale) {
  // Without a game scene the hit effect is dropped.
  if (g_GameScene == nullptr) return;
  const cEffectRect a{static_cast<int32_t>(victim.m_Left), static_cast<int32_t>(victim.m_Top),
                      static_cast<int32_t>(victim.m_Right), static_cast<int32_t>(victim.m_Bottom)};
  const cEffectRect b{static_cast<int32_t>(attacker.m_Left), static_cast<int32_t>(attacker.m_Top),
                      static_cast<int32_t>(attacker.m_Right), static_cast<int32_t>(attacker.m_Bottom)};
  // The hit effect is built from the victim's and the attacker's rectangles, converted to 32-bit
  // integers, and added to the scene's effects, which DrawEffects plays.
  g_GameScene->m_Effects.emplace_back(effect, a, b, scale);
}

// The picked-up item's icon rising above the hero for 30 frames; it has no
// window, so it takes no surface.
void ShowItemMessage(cHero& hero, const cItem& item) {
  // Without a game scene there is no message list, so the pickup shows no icon.
  if (g_GameScene == nullptr) return;
  cMessageSetup setup;
  setup.kind = MESSAGE_KIND_ICON;
  setup.iconA = item.m_Data.m_nGraphicKind;
  setup.iconB = item.m_Graphic;
  setup.iconC = item.m_Data.m_nGraphicRow;
  setup.posMode = kItemMessageAboveHero;
  setup.fixedPos = 1;
  setup.waitMode = kItemMessageTimed;
  setup.countdown = kItemMessageFrames;
  // The message follows the hero by key, so the icon moves with the hero.
  setup.followKey = hero.m_Key;
  setup.noSurface = 1;
  g_GameScene->m_Messages.push_back(std::make_shared<cMessage>(setup));
}

}  // namespace

// Registers AddHitEffect with SetHitEffectMaker, for the damage code to call when a hit needs its
// effect.
void InstallHitEffectMaker() { SetHitEffectMaker(AddHitEffect); }

// Registers ShowItemMessage with SetItemMessageMaker, for the pickup code to call.
void InstallItemMessageMaker() { SetItemMessageMaker(ShowItemMessage); }

void cGameScene::Draw(int whole, int frozen, int timeSound, int hint) {
  // Lost shot sheets are rebuilt before any shot is drawn.
  if (ShotSheetsLost()) BuildShotSheets();
  if (LightSurfacesLost()) {
    const cHero* hero = StageHero();
    // After a loss, the light surfaces are prepared again from the hero only when the hero has a
    // light shape.
    if (hero != nullptr && hero->m_Data.m_nLightShape != 0) PrepareLightSurfaces();
  }
  MakePendingLightSurfaces();
  // A running screen effect makes the drawing go to a virtual back buffer.
  if (m_ScrEffect.m_nEffect != 0) DDSetVirtualBackBuffer(1);
  ScrollBackgroundLayers();
  DrawBackgroundLayers(*this, 0);
  // In the pause phase with the pause view setting, a partial draw shows only the two background
  // passes and the screen colour, not the field.
  if (whole == 0 && IsPausePhase(*this) && g_System.m_bPauseView != 0) {
    DrawBackgroundLayers(*this, 1);
    m_ScreenColor.Draw(frozen);
    return;
  }
  DrawPictures(*this, 0, frozen);
  DrawBlocks(*this, 0);
  // A layered stage makes 8 passes, each drawing the objects whose z matches the pass. Otherwise a
  // single pass draws every object.
  const int layers = g_Stage.m_Layered != 0 ? 8 : 1;
  for (int layer = 0; layer < layers; ++layer) {
    const bool all = layers == 1;
    // The hero comes first in its layer, so items, characters and shots of that layer are drawn
    // over it.
    if (cHero* hero = StageHero(); hero != nullptr && (all || hero->m_Data.m_nZ == layer)) DrawPlayer(*this, frozen);
    DDBeginSpriteBatch(1);
    DDRegisterSpriteTexture(TableSurface(SURF_MARK));
    g_ItemList.ForEach([&](cItem& item) {
      if (item.m_bCarried != 0 || item.m_OnScreen == 0 || !(all || item.m_Data.m_nZ == layer)) return;
      DrawItem(item, &BackBuffer, frozen);
    });
    DDFlushSpriteBatch();
    g_CharaList.ForEach([&](cChara& chara) {
      if (!(all || chara.m_Data.m_nZ == layer)) return;
      // A character whose death sequence ended is removed during this pass.
      if (DrawCharaInScene(chara, frozen) != 0) RemoveFinishedChara(*this, chara);
    });
    DrawShotsOfLayer(layer, all, frozen);
  }
  DrawBlocks(*this, 1);
  DrawBackgroundLayers(*this, 1);
  // The hero's death ending above restarts the stage, whose set-up (and
  // start flows) ask for the light of the hero it places.
  MakePendingLightSurfaces();
  if (cHero* hero = StageHero(); hero != nullptr) DrawHeroLight(*hero, &BackBuffer);
  DrawRangeConditions(*this);
  DrawPictures(*this, 1, frozen);
  DrawEffects(*this, frozen);
  DrawMessages(*this, frozen);
  DrawScreenEffect(*this, frozen);
  DrawHud();
  DrawTimeLeft(*this, timeSound);
  if (hint != 0) DrawHintLine();
  // The palette animation and the screen colour come last, so they apply over everything drawn
  // before.
  AnimatePalette(g_System.m_nPulseStep, g_System.m_bPaletteCycling);
  m_ScreenColor.Draw(frozen);
}
