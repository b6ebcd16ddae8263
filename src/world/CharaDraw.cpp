/*
 * Draws characters, heroes, items, shots and their overlays (marks, gauges, area marks, light,
 * range lines and carried-item icons) onto a target surface. SelectGraphicSource turns a graphic
 * kind and its numbers into a cGraphicSource: the surface for the current facing, the opposite
 * one, their copies, the surface used for stretching and the cell's corner. The draw functions
 * check that cell with CellInside, then blit it plainly when the drawn size equals the cell and
 * stretched otherwise. DrawChara picks the animation pattern first, then CharaSource builds the
 * source and the character's effect drawer does the drawing. A non-zero noAdvance reads animation
 * patterns without updating them.
 */
#include "world/CharaDraw.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/Anime.h"
#include "data/BmpCharaExc.h"
#include "data/Condition.h"
#include "data/Database.h"
#include "data/GraphicKind.h"
#include "data/SwordType.h"
#include "data/SystemData.h"
#include "core/Numeric.h"
#include "core/ProcessFlags.h"
#include "graphics/Blit.h"
#include "graphics/Palette.h"
#include "graphics/Primitives.h"
#include "graphics/SurfaceFill.h"
#include "world/Chara.h"
#include "world/CharaBase.h"
#include "world/Hero.h"
#include "world/Item.h"
#include "world/Shot.h"
#include "world/StageGraphics.h"

namespace {

// Cached by SelectDrawSurfaces; until it runs they are null and the getters below read the surface
// table instead.
DDSURFACEDATA* g_lpMarkStretch = nullptr;
DDSURFACEDATA* g_lpWork = nullptr;
DDSURFACEDATA* g_lpBigWork = nullptr;

// A character, block or item number is split by this count: the quotient picks the column group
// (or sheet), the remainder the row of 32 dots.
inline constexpr int kSheetCells = 15;
inline constexpr int kCharaSheets = 8;

// Row of character sheet k (0..7): plain, mirrored, and their copies.
int CharaSheetRow(int k) { return SURF_CHARACTER1 + 2 * k; }

// Sums are taken in 64 bits so a corner near the top of the int range plus the cell size cannot
// overflow; a null surface never contains a cell.
bool CellInside(const DDSURFACEDATA* sd, int sx, int sy, int w, int h) {
  return sd != nullptr && sx >= 0 && sy >= 0 && std::int64_t{sx} + w <= sd->nWidth &&
         std::int64_t{sy} + h <= sd->nHeight;
}

// A cell's corner on its sheet from the pattern numbers of AnimeSet.dat and
// Anime.dat, unchecked: wrapped as the 32-bit build's was. A corner off the
// sheet is caught by the callers or clipped by the blit.
int CellCorner(std::int64_t cell, int cellSize) { return WrapToI32(cell * cellSize); }

// Example: a = 17, b = 3, c = 2 with character use gives sheet 1, sy = 64 and column 5, so sx =
// 160.
void SelectCharaSheet(cGraphicSource& s, int use, int a, int b, const cGameObj* object, int c) {
  int k = a / kSheetCells;
  // For a negative a the remainder is negative, so sy is negative and the test below sends the
  // cell to the fallback.
  s.sy = (a % kSheetCells) * 32;
  bool mirrored;
  int column;
  // With character use, b is the row from GraphicRowFor and c the animation pattern, and the
  // object's facing picks the mirrored sheet; otherwise b from 20 up stands for the mirrored
  // sheet's column b - 20.
  if (use == GRAPHIC_USE_CHARA) {
    column = WrapToI32(std::int64_t{b} + c);
    mirrored = object != nullptr && object->m_Facing != 0;
  } else {
    mirrored = b >= 20;
    column = mirrored ? b - 20 : b;
  }
  s.sx = CellCorner(column, 32);
  // Sheet numbers run 0 to 7; a sheet past them, or a negative corner, marks the cell as missing
  // before any surface is looked up.
  if (a < 0 || k >= kCharaSheets || s.sx < 0 || s.sy < 0) k = -1;
  if (k >= 0) {
    const DDSURFACEDATA* sheet = TableSurface(CharaSheetRow(k) + (mirrored ? 1 : 0));
    if (!CellInside(sheet, s.sx, s.sy, 32, 32)) k = -1;
  }
  if (k < 0) {
    // Outside every sheet: the first cell of the first sheet.
    k = 0;
    s.sx = 0;
    s.sy = 0;
  }
  // The opposite and copy surfaces are taken from the same sheet pair, so all four agree on which
  // sheet is plain and which mirrored.
  const int row = CharaSheetRow(k);
  s.image = TableSurface(row + (mirrored ? 1 : 0));
  s.opposite = TableSurface(row + (mirrored ? 0 : 1));
  s.imageCopy = TableSurface(row + SURF_SYSTEM_COPY_OFFSET + (mirrored ? 1 : 0));
  s.oppositeCopy = TableSurface(row + SURF_SYSTEM_COPY_OFFSET + (mirrored ? 0 : 1));
}

// The four slots of g_SpecialBmpImages are used as 0 and 1 for the two facings and 2 and 3 for
// their copies; only character use with a facing object picks the right-facing slots.
void SelectSpecialBitmap(cGraphicSource& s, int use, int a, int b, const cGameObj* object, int c) {
  const bool facingRight = use == GRAPHIC_USE_CHARA && object != nullptr && object->m_Facing != 0;
  s.image = g_SpecialBmpImages.Get(a, facingRight ? 1 : 0);
  s.opposite = g_SpecialBmpImages.Get(a, facingRight ? 0 : 1);
  s.imageCopy = g_SpecialBmpImages.Get(a, facingRight ? 3 : 2);
  s.oppositeCopy = g_SpecialBmpImages.Get(a, facingRight ? 2 : 3);
  // Negative or too-large k is not checked here; the corner it gives is tested by CellInside where
  // the cell is drawn.
  const int k = use == GRAPHIC_USE_CHARA ? WrapToI32(std::int64_t{b} + c) : b;
  const int count = static_cast<int>(g_Database.m_BmpCharaExcs.size());
  const cBmpCharaExc* entry = a >= 0 && a < count ? &g_Database.m_BmpCharaExcs[a] : nullptr;
  // Sized cells make each cell m times 32 dots, with 16 / m cells to a row. Example: factor 2
  // gives 8 cells of 64 dots, and k = 10 lands at sx = 128, sy = 64. Factors above 16 are held to
  // 16, one cell per row.
  if (entry != nullptr && entry->m_bSizedCells != 0 && entry->m_nCellFactor > 0) {
    const int m = std::min(entry->m_nCellFactor, 16);
    const int n = 16 / m;
    s.multiCell = 1;
    s.cellMul = static_cast<uint8_t>(m);
    s.sx = CellCorner(k % n, m * 32);
    s.sy = CellCorner(k / n, m * 32);
  } else {
    s.sx = CellCorner(k % 16, 32);
    s.sy = CellCorner(k / 16, 32);
  }
}

}  // namespace

// Under Direct3D the big work surface is the ordinary work surface; otherwise it has its own table
// slot.
void SelectDrawSurfaces() {
  g_lpMarkStretch = TableSurface(SURF_MARK + 1);
  g_lpWork = TableSurface(SURF_WORK2);
  g_lpBigWork = IsDirect3D() ? g_lpWork : TableSurface(SURF_BIG_WORK_DD);
}

// Both getters stay usable before SelectDrawSurfaces has run, falling back to the table slot or to
// the work surface.
DDSURFACEDATA* WorkSurface() { return g_lpWork != nullptr ? g_lpWork : TableSurface(SURF_WORK2); }
DDSURFACEDATA* BigWorkSurface() { return g_lpBigWork != nullptr ? g_lpBigWork : WorkSurface(); }

// An unknown kind leaves every surface null, so the caller's CellInside check draws nothing.
cGraphicSource SelectGraphicSource(int use, int kind, int a, int b, const cGameObj* object, int c) {
  cGraphicSource s;
  switch (kind) {
    case GRAPHIC_BLOCK:
      s.image = TableSurface(SURF_BLOCK);
      s.imageCopy = TableSurface(SURF_BLOCK + 1);
      s.sx = CellCorner(a / kSheetCells, 32);
      s.sy = CellCorner(a % kSheetCells, 32);
      break;
    case GRAPHIC_CHARA:
      SelectCharaSheet(s, use, a, b, object, c);
      break;
    case GRAPHIC_ITEM:
      s.image = TableSurface(SURF_ITEM);
      s.imageCopy = TableSurface(SURF_ITEM + 1);
      // Item columns are 64 dots wide; with item use the pattern c steps 32 dots within the
      // column, so pattern 1 of item 16 starts at sx = 96.
      s.sx = WrapToI32(std::int64_t{CellCorner(a / kSheetCells, 64)} + (use == GRAPHIC_USE_ITEM ? CellCorner(c, 32) : 0));
      s.sy = CellCorner(a % kSheetCells, 32);
      break;
    case GRAPHIC_SHOT: {
      const bool facingRight = use == GRAPHIC_USE_CHARA && object != nullptr && object->m_Facing != 0;
      s.image = TableSurface(facingRight ? SURF_SHOT_SHEET_MIRROR : SURF_SHOT_SHEET);
      s.opposite = TableSurface(facingRight ? SURF_SHOT_SHEET : SURF_SHOT_SHEET_MIRROR);
      s.imageCopy = s.image;
      s.oppositeCopy = s.opposite;
      // Shot sheets hold 30 rows of 32 dots in columns 64 wide.
      s.sx = CellCorner(a / 30, 64);
      s.sy = CellCorner(a % 30, 32);
      break;
    }
    case GRAPHIC_BMP_CHARA_EXC:
      SelectSpecialBitmap(s, use, a, b, object, c);
      break;
    default:
      break;
  }
  // Stretched draws prefer the copy surface and fall back to the image itself when a kind has no
  // copy.
  s.stretch = s.imageCopy != nullptr ? s.imageCopy : s.image;
  s.stretchOpposite = s.oppositeCopy != nullptr ? s.oppositeCopy : s.opposite;
  return s;
}

// Draws a 16 by 16 icon: mini item cells are blitted as they are, every other kind is shrunk from
// its full cell. Character icons use the unmirrored copy sheet with d as the column.
void DrawKindIcon(DDSURFACEDATA* target, int x, int y, int kind, int c, int d) {
  DDSURFACEDATA* src = nullptr;
  int sx = 0, sy = 0, size = 32;
  switch (kind) {
    case GRAPHIC_BLOCK:
      src = TableSurface(SURF_BLOCK + 1);
      sx = CellCorner(c / kSheetCells, 32);
      sy = (c % kSheetCells) * 32;
      break;
    case GRAPHIC_CHARA: {
      const int k = c / kSheetCells;
      // Outside the eight sheets there is no surface to take the icon from, so nothing is drawn.
      if (c < 0 || k >= kCharaSheets) return;
      src = TableSurface(CharaSheetRow(k) + SURF_SYSTEM_COPY_OFFSET);
      sx = CellCorner(d, 32);
      sy = (c % kSheetCells) * 32;
      break;
    }
    case GRAPHIC_ITEM:
      src = TableSurface(SURF_ITEM_MINI);
      sx = CellCorner(c / kSheetCells, 32);
      sy = (c % kSheetCells) * 16;
      size = 16;
      break;
    case GRAPHIC_SHOT:
      src = TableSurface(SURF_SHOT_SHEET);
      sx = CellCorner(c / 30, 64);
      sy = (c % 30) * 32;
      break;
    case GRAPHIC_BMP_CHARA_EXC: {
      const cGraphicSource s = SelectGraphicSource(GRAPHIC_USE_NONE, kind, c, d, nullptr, 0);
      src = s.stretch;
      sx = s.sx;
      sy = s.sy;
      size = s.CellSize();
      break;
    }
    default:
      return;
  }
  // Each case leaves a corner and size that are checked here once; a null source also stops the
  // draw.
  if (!CellInside(src, sx, sy, size, size)) return;
  if (size == 16)
    DDBlt(target, x, y, 16, 16, src, sx, sy, 1);
  else
    DDBltEx(target, x, y, 16, 16, src, sx, sy, size, size, 1);
}

// Returns the pattern to draw; a negative value tells DrawChara not to draw the graphic. With
// noAdvance zero, the base animation and each running playback are updated first.
int PickCurrentAnime(cCharaBase& chara, int noAdvance) {
  if (noAdvance == 0) {
    chara.m_Anime.Update();
    cSafeVector<cAnimePlayback>& list = chara.m_AnimeList;
    // The index moves on only when no entry was erased, since erase shifts the next entry into
    // place.
    for (std::size_t i = 0; i < list.size();) {
      cAnimePlayback& entry = list[static_cast<int>(i)];
      if (entry.m_bStopped != 0) {
        ++i;
        continue;
      }
      if (entry.m_Player.Update() == -4) {
        // An update result of -4 removes the playback from the list; the others lose one frame of
        // time left.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      --entry.m_TimeLeft;
      ++i;
    }
  }
  // A timed entry beats untimed ones, and among timed ones the least time left wins. Once a chosen
  // entry has no time left, only entries whose time is at most zero can replace it, the greatest
  // such value winning and the earlier on a tie. Example: times 5, 3, -2, 0 end with the 0 entry
  // chosen.
  const cAnimePlayback* chosen = nullptr;
  int best = INT_MAX;
  bool expiredMode = false;
  for (const cAnimePlayback& entry : chara.m_AnimeList) {
    if (entry.m_bStopped != 0) continue;
    const int t = entry.m_TimeLeft;
    if (expiredMode) {
      if (t <= 0 && best < t) {
        chosen = &entry;
        best = t;
      }
    } else if (entry.m_bTimed != 0 && t <= 0 && best <= 0) {
      chosen = &entry;
      best = t;
      expiredMode = true;
    } else if (entry.m_bTimed != 0 && t < best) {
      chosen = &entry;
      best = t;
      if (t <= 0) expiredMode = true;
    } else if (entry.m_bTimed == 0 && chosen == nullptr) {
      chosen = &entry;
      best = INT_MAX;
    }
  }
  // With no running playback the base animation's pattern is used.
  if (chosen != nullptr) return chosen->m_Player.GetPattern();
  return chara.m_Anime.GetPattern();
}

// Returns the sheet row to draw, and when a source is given may also set its flash blend.
int GraphicRowFor(cCharaBase& chara, cGraphicSource* source) {
  // The animation set's offsets are any 32-bit values of its file: their sum
  // with the definition's row is taken round the 32-bit range.
  int64_t row = chara.m_Data.m_nGraphicRow;
  const int sets = static_cast<int>(g_Database.m_AnimeSets.size());
  const int setIndex = chara.m_Data.m_nAnimeSet;
  const bool invincible = chara.m_nNoHitTimer > 0;
  if (setIndex >= 0 && setIndex < sets) {
    const cAnimeSet& set = g_Database.m_AnimeSets[setIndex];
    if (chara.m_Flying != 0) row += set.m_nFlyingRow;
    if (chara.m_Data.m_bBlockChara != 0) row += set.m_nBlockCharaRow;
    if (invincible) row += set.m_nInvincibleRow;
  }
  const int flash = chara.m_Data.m_nFlashColour;
  // The flash needs the invincibility timer running, Direct3D, the system's flash switch and a
  // colour index from 1 to the table's last entry; index 0 and any out-of-range value leave the
  // source unblended.
  if (source != nullptr && invincible && IsDirect3D() && g_System.m_bFlashSwitch != 0 && flash > 0 &&
      flash < static_cast<int>(g_FlashColors.size())) {
    source->blend = 1;
    source->blendColour = g_FlashColors[static_cast<std::size_t>(flash)].dwColor;
    source->blendOp = static_cast<int32_t>(g_FlashColors[static_cast<std::size_t>(flash)].dwColorOp);
  }
  return WrapToI32(row);
}

// A cell drawn at its own size comes from the image with the blend; any other positive size is
// stretched from the stretch surface; a zero or negative size draws nothing.
void DrawSourceCell(cCharaBase&, DDSURFACEDATA* target, const cGraphicSource& s, int x, int y, int w, int h) {
  const int cell = s.CellSize();
  DDBLENDPARAM blend{s.blendColour, static_cast<uint32_t>(s.blendOp)};
  const DDBLENDPARAM* lpBlend = s.blend != 0 ? &blend : nullptr;
  if (w == cell && h == cell) {
    if (!CellInside(s.image, s.sx, s.sy, cell, cell)) return;
    DDBltBlend(target, x, y, w, h, s.image, s.sx, s.sy, 1, lpBlend);
  } else if (w > 0 && h > 0) {
    if (!CellInside(s.stretch, s.sx, s.sy, cell, cell)) return;
    DDBltExBlend(target, x, y, w, h, s.stretch, s.sx, s.sy, cell, cell, 1, lpBlend);
  }
}

// Effect kind 0 and any kind outside the table use drawer 0.
tCharaEffectDrawer CharaEffectDrawerFor(const cCharaBase& chara) {
  const int kind = chara.m_CharaEffect.Kind();
  if (kind <= 0 || kind >= kCharaEffectKinds) return kCharaEffectDrawers[0];
  return kCharaEffectDrawers[static_cast<std::size_t>(kind)];
}

namespace {

// GraphicRowFor runs first because its row feeds the selection, and it writes the blend fields
// into s.
cGraphicSource CharaSource(cCharaBase& chara, int pattern) {
  cGraphicSource s;
  const int row = GraphicRowFor(chara, &s);
  const cGraphicSource picked =
      SelectGraphicSource(GRAPHIC_USE_CHARA, chara.m_Data.m_nGraphicKind, chara.m_Graphic, row, &chara, pattern);
  // Fields are copied one by one so that the blend set on s above is kept; assigning picked whole
  // would drop it.
  s.image = picked.image;
  s.imageCopy = picked.imageCopy;
  s.opposite = picked.opposite;
  s.oppositeCopy = picked.oppositeCopy;
  s.stretch = picked.stretch;
  s.stretchOpposite = picked.stretchOpposite;
  s.multiCell = picked.multiCell;
  s.cellMul = picked.cellMul;
  s.sx = picked.sx;
  s.sy = picked.sy;
  return s;
}

// Runs the character's effect drawer; an ended effect is dropped.
void RunEffectDrawer(cCharaBase& chara, DDSURFACEDATA* target, const cGraphicSource& source, int noAdvance, int draw,
                     int* ended = nullptr) {
  // The effect is read before the drawer runs; an end counts only if an effect was running then
  // and the drawer returned non-zero, so drawer 0 on an idle character never clears or ends
  // anything.
  const bool running = chara.m_CharaEffect.Kind() != 0;
  const int result = CharaEffectDrawerFor(chara)(chara, target, source, noAdvance, draw);
  if (running && result != 0) chara.m_CharaEffect.Clear();
  if (ended != nullptr) *ended = running && result != 0 ? 1 : 0;
}

// A negative mark number means no mark.
void DrawMark(cCharaBase& chara, DDSURFACEDATA* target) {
  const int mark = chara.m_Data.m_nMark;
  if (mark < 0) return;
  const int sx = CellCorner(mark / kSheetCells, 32), sy = (mark % kSheetCells) * 32;
  // A scaled character gets the mark stretched from the mark stretch sheet to its graphic size;
  // otherwise the 32-dot mark is blitted as it is.
  if (chara.Scale() > 1) {
    DDSURFACEDATA* stretch = g_lpMarkStretch != nullptr ? g_lpMarkStretch : TableSurface(SURF_MARK + 1);
    if (CellInside(stretch, sx, sy, 32, 32) && chara.m_GfxW > 0 && chara.m_GfxH > 0)
      DDBltEx(target, chara.m_ScrLeft, chara.m_ScrTop, chara.m_GfxW, chara.m_GfxH, stretch, sx, sy, 32, 32, 1);
  } else if (CellInside(TableSurface(SURF_MARK), sx, sy, 32, 32)) {
    DDBlt(target, chara.m_ScrLeft, chara.m_ScrTop, 32, 32, TableSurface(SURF_MARK), sx, sy, 1);
  }
}

}  // namespace

// Runs the running effect with no target, an empty source and drawing off, so its timing advances
// without any blit.
void AdvanceCharaEffect(cCharaBase& chara, int noAdvance) {
  if (chara.m_CharaEffect.Kind() == 0) return;
  RunEffectDrawer(chara, nullptr, cGraphicSource(), noAdvance, 0);
}

void DrawChara(cCharaBase& chara, DDSURFACEDATA* target, int noAdvance) {
  // The pattern is picked before any early return, so animations advance even for a transparent
  // character or one not drawn.
  const int pattern = PickCurrentAnime(chara, noAdvance);
  if (chara.m_Data.m_bTransparent != 0) {
    AdvanceCharaEffect(chara, noAdvance);
    return;
  }
  chara.UpdateRect();
  // A locked axis overrides the rectangle UpdateRect computed: e.g. a locked x of 100 with a width
  // of 32 gives right edge 131.
  if (chara.m_bScreenLockX != 0) {
    chara.m_ScrLeft = chara.m_nLockedScreenX;
    chara.m_ScrRight = WrapToI32(int64_t{chara.m_ScrLeft} + chara.m_GfxW - 1);
  }
  if (chara.m_bScreenLockY != 0) {
    chara.m_ScrTop = chara.m_nLockedScreenY;
    chara.m_ScrBottom = WrapToI32(int64_t{chara.m_ScrTop} + chara.m_GfxH - 1);
  }
  // A negative pattern from PickCurrentAnime hides the graphic; the effect still advances.
  if (pattern < 0) {
    AdvanceCharaEffect(chara, noAdvance);
    return;
  }
  const cGraphicSource source = CharaSource(chara, pattern);
  // The effect drawer does the actual blit, drawer 0 included when no effect is running.
  RunEffectDrawer(chara, target, source, noAdvance, 1);
  if (chara.m_Data.m_bMarkShown == 1) DrawMark(chara, target);
}

// Returns 1 once the dying display is over and 0 while it goes on. Pattern 0 of the character's
// row is used throughout.
int DrawDying(cCharaBase& chara, DDSURFACEDATA* target, int noAdvance) {
  const cGraphicSource source = CharaSource(chara, 0);
  const bool hasEffect = chara.m_CharaEffect.Kind() != 0;
  // With no effect a computer-operated character is done at once; with one, both operators finish
  // when the drawer reports the effect ended.
  if (chara.m_Operator == OBJ_BY_COMPUTER) {
    // A computer-operated character.
    if (!hasEffect) return 1;
    int ended = 0;
    RunEffectDrawer(chara, target, source, noAdvance, 1, &ended);
    return ended;
  }
  if (hasEffect) {
    int ended = 0;
    RunEffectDrawer(chara, target, source, noAdvance, 1, &ended);
    return ended;
  }
  // The default drawer is always called with noAdvance set, so only the death counter below marks
  // time.
  kCharaEffectDrawers[0](chara, target, source, 1, 1);
  if (noAdvance != 0) return 0;
  // The counter runs only on advancing calls; starting from 0 the 61st such call passes 60 and
  // ends the display.
  return ++chara.m_nDeathFrames > 60 ? 1 : 0;
}

// which 0 draws the HP gauge, any other value the SP gauge. The gauge is 50 dots wide and 2 high,
// centred over the graphic.
void DrawCharaGauge(cCharaBase& chara, DDSURFACEDATA* target, int which) {
  cGauge& gauge = which == 0 ? chara.m_HpGauge : chara.m_SpGauge;
  if (gauge.m_Timer == 0 || chara.m_bDead != 0) return;
  DDSURFACEDATA* accessory = TableSurface(SURF_ACCESSORY);
  // A character locked on the screen can stand anywhere in the 32-bit
  // range: the gauge's place wraps as its screen edges do.
  const int x = WrapToI32(int64_t{chara.m_ScrLeft} + chara.m_GfxW / 2 - 25);
  // The HP gauge sits 3 dots above the graphic's top and the SP gauge 7 dots above.
  const int y = WrapToI32(int64_t{chara.m_ScrTop} - (which == 0 ? 3 : 7));
  const int sourceX = which == 0 ? 0 : 64;
  // The accessory sheet's height picks the layout of the gauge rows: from row 208 two dots apart,
  // or from row 128 sixteen apart. Each layout has the background at base, the bar at one step,
  // the low bar at two, a lost trail at three and a gained trail at four.
  const bool tall = accessory->nHeight > 208;
  const int step = tall ? 2 : 16;
  const int base = tall ? 208 : 128;
  const int value = which == 0 ? chara.m_Hp : chara.m_Sp;
  const int maximum = which == 0 ? chara.m_Data.m_nMhp : chara.m_Data.m_nMsp;
  const cHudItem& item = g_System.m_HudItems[which == 0 ? 2 : 3];
  const bool low = IsGaugeLow(item, value, maximum) != 0;
  const int bar = std::clamp(gauge.m_Bar, 0, 50);
  DDBlt(target, x, y, 50, 2, accessory, sourceX, base, 1);
  // IsGaugeLow with the HUD item decides between the ordinary and the low bar rows.
  if (bar > 0) DDBlt(target, x, y, bar, 2, accessory, sourceX, base + (low ? 2 * step : step), 1);
  // A change far past the maximum leaves a trail of many gauges' length;
  // what is drawn of it never passes the gauge's 50 dots.
  const int trail = static_cast<int>(std::clamp(gauge.m_Trail, -50.0, 50.0));
  // A positive trail covers the bar's right end: bar 30 and trail 12 colour dots 18 to 29.
  if (trail > 0) {
    const int len = std::min(trail, bar);
    if (len > 0) DDBlt(target, WrapToI32(int64_t{x} + bar - len), y, len, 2, accessory, sourceX, base + 4 * step, 1);
  } else if (trail < 0) {
    // A negative trail follows the bar and fills at most the empty rest: bar 30 and trail -30
    // colour dots 30 to 49.
    const int len = std::min(-trail, 50 - bar);
    if (len > 0) DDBlt(target, WrapToI32(int64_t{x} + bar), y, len, 2, accessory, sourceX, base + 3 * step, 1);
  }
  // The timer counts down on every call, noAdvance or not; DrawCharaGauge has no noAdvance.
  --gauge.m_Timer;
  // The step has the trail's sign (a sixtieth of it), so a gain and a loss
  // both shrink to nothing as the timer comes down to 60.
  if (gauge.m_Timer < 60)
    gauge.m_Trail = 0.0;
  else
    gauge.m_Trail -= gauge.m_TrailStep;
}

namespace {

// The offset of a mark's rectangle from the hero's graphic: the collision box
// sits at the hit offsets, the other rectangles are kept relative to it.
void AreaMarkOffset(const cHero& hero, const cAreaMark& mark, int& offX, int& offY) {
  // Any other mark type is placed at the draw offset alone.
  offX = hero.m_DrawOffX;
  offY = hero.m_DrawOffY;
  const cHitRect* rect = nullptr;
  switch (mark.m_nType) {
    case AREA_MARK_ATTACK: rect = &hero.m_AttackRect; break;
    case AREA_MARK_PICKUP: rect = &hero.m_PickupRect; break;
    case AREA_MARK_SHOT: rect = &hero.m_ShotRect; break;
    default: break;
  }
  if (rect == nullptr) return;
  offX = WrapToI32(int64_t{offX} + rect->m_OffX);
  offY = WrapToI32(int64_t{offY} + rect->m_OffY);
}

}  // namespace

// The hero is drawn first so its screen rectangle is current when the area marks are placed
// against it.
void DrawHero(cHero& hero, DDSURFACEDATA* target, int noAdvance) {
  DrawChara(hero, target, noAdvance);
  for (cAreaMark& mark : hero.m_AreaMarks) {
    if (mark.m_nMode == 0) continue;
    int offX = 0, offY = 0;
    AreaMarkOffset(hero, mark, offX, offY);
    mark.m_X = WrapToI32(int64_t{hero.m_ScrLeft} + offX);
    mark.m_Y = WrapToI32(int64_t{hero.m_ScrTop} + offY);
    const int x = mark.m_X, y = mark.m_Y;
    // Outside palette mode the phase, counting 0 to 31, adds 0 to 3 to the colour, stepping once
    // every 8 frames.
    const int colour = mark.m_nColour + (IsPaletteMode() ? 0 : mark.m_nPhase / 8);
    // Mode 2 fills the rectangle; every other non-zero mode draws its outline as four one-dot
    // lines.
    if (mark.m_nMode == 2) {
      DDFillRectPal(target, x, y, mark.m_Width, mark.m_Height, static_cast<uint32_t>(colour));
    } else {
      // A box's size comes from the stage, any 32-bit value: its far edges
      // wrap as the position's sum above does.
      const int bottom = WrapToI32(int64_t{y} + mark.m_Height - 1);
      const int right = WrapToI32(int64_t{x} + mark.m_Width - 1);
      DDFillRectPal(target, x, y, mark.m_Width, 1, static_cast<uint32_t>(colour));
      DDFillRectPal(target, x, bottom, mark.m_Width, 1, static_cast<uint32_t>(colour));
      DDFillRectPal(target, x, y, 1, mark.m_Height, static_cast<uint32_t>(colour));
      DDFillRectPal(target, right, y, 1, mark.m_Height, static_cast<uint32_t>(colour));
    }
    // The phase advances in palette mode too, and the mask keeps it from 0 to 31.
    mark.m_nPhase = (mark.m_nPhase + 1) & 31;
  }
}

// Shape 0 means no light, and a darkness slot without a surface draws nothing.
void DrawHeroLight(cHero& hero, DDSURFACEDATA* target) {
  const int shape = hero.m_Data.m_nLightShape;
  if (shape == 0) return;
  DDSURFACEDATA* darkness = TableSurface(SURF_DARKNESS);
  if (!darkness->HasSurface()) return;
  const int r = hero.m_nLightRadius;
  // A camera held at an end of the 32-bit range puts the hero's screen
  // position near the other end: the corner is found in 64 bits, then
  // clamped onto the darkness.
  int64_t sx = int64_t{darkness->nWidth / 2} - hero.m_GfxW / 2 - hero.m_ScrLeft;
  // Shapes 2 and 4 move the light forward by the facing sign times half the width less the radius.
  // Without that shift, a 1280 by 960 darkness and a hero 32 wide at screen x 300 give sx = 324,
  // putting the darkness's centre on the hero's centre.
  if (shape == 2 || shape == 4) sx += hero.FacingSign() * (int64_t{hero.m_GfxW / 2} - r);
  const int64_t sy = int64_t{darkness->nHeight / 2} - hero.m_GfxH / 2 - hero.m_ScrTop;
  // The corner is held inside the darkness so that the 640 by 480 blit reads only from it;
  // darkness smaller than the screen starts at 0.
  const int left = static_cast<int>(std::clamp<int64_t>(sx, 0, std::max(0, darkness->nWidth - 640)));
  const int top = static_cast<int>(std::clamp<int64_t>(sy, 0, std::max(0, darkness->nHeight - 480)));
  DDBlt(target, 0, 0, 640, 480, darkness, left, top, 1);
}

// Shows the carried item's icon above a visible character. The icon is drawn on 33 calls out of
// each cycle of 96.
void DrawItemIcon(cChara& chara, DDSURFACEDATA* target) {
  if (chara.m_Item.m_bCarried == 0 || chara.m_OnScreen == 0 || chara.m_Data.m_bTransparent != 0 ||
      chara.m_Item.m_Data.m_bTransparent != 0)
    return;
  // After this step the counter runs 1 to 96; the icon shows from 64 on, and at 96 the counter
  // returns to 0.
  ++chara.m_nIconCounter;
  if (chara.m_nIconCounter >= 64) {
    const cItemData& item = chara.m_Item.m_Data;
    // The icon is placed a quarter of the item's width left of the character's centre and half the
    // item's height above its top.
    const int x = WrapToI32(int64_t{chara.m_ScrLeft} + chara.m_GfxW / 2 - chara.m_Item.m_GfxW / 4);
    const int y = WrapToI32(int64_t{chara.m_ScrTop} - chara.m_Item.m_GfxH / 2);
    DrawKindIcon(target, x, y, item.m_nGraphicKind, chara.m_Item.m_Graphic, item.m_nGraphicRow);
  }
  if (chara.m_nIconCounter >= 96) chara.m_nIconCounter = 0;
}

namespace {

// Values of the condition's left kind that decide whether a range is shown.
enum eRangeDisplay : int { kRangeHidden = 0, kRangeShown = 1, kRangeShownForEditor = 2 };
inline constexpr int64_t kLongestVisibleRadius = 4096;

// A left kind of 2 shows the range only when launched by the editor, a right kind of 1 only while
// the character acts, and a transparent character only with a non-zero right item.
bool RangeDisplayWanted(const cChara& chara, const cCond& cond) {
  if (cond.m_nLeftKind == kRangeHidden) return false;
  if (cond.m_nLeftKind == kRangeShownForEditor && g_LaunchedByEditor.load() == 0) return false;
  if (cond.m_nRightKind == 1 && chara.m_bActing == 0) return false;
  return chara.m_Data.m_bTransparent == 0 || cond.m_nRightItem != 0;
}

// Takes the position in 64 bits so the caller's edge plus range sum cannot overflow; a line off
// the 640 by 480 screen is skipped.
void VerticalLine(DDSURFACEDATA* target, int64_t x, uint32_t colour) {
  if (x >= 0 && x < 640) DDFillRectPal(target, static_cast<int>(x), 0, 1, 480, colour);
}

void HorizontalLine(DDSURFACEDATA* target, int64_t y, uint32_t colour) {
  if (y >= 0 && y < 480) DDFillRectPal(target, 0, static_cast<int>(y), 640, 1, colour);
}

}  // namespace

// Draws a condition's range round the character as two lines or a circle, its colour cycled by
// phase outside palette mode as the area marks are.
void DrawRangeCondition(const cChara& chara, DDSURFACEDATA* target, const cCond& cond, int phase) {
  if (!RangeDisplayWanted(chara, cond)) return;
  // Wide enough that a stored distance of any size cannot overflow.
  const int64_t size = int64_t{cond.m_nRightIndex} + int64_t{cond.m_nValue} * 16;
  const uint32_t colour = static_cast<uint32_t>(cond.m_nRightObject + (IsPaletteMode() ? 0 : phase / 8));
  const bool right = chara.m_Facing != 0;
  // Shapes 1 and 4 widen ahead of the facing, 2 and 5 behind it.
  const bool widenLow = cond.m_nShape % 3 == 0 || (cond.m_nShape % 3 == 1 ? !right : right);
  // Shape number modulo 3 decides the side: 0 both, 1 ahead, 2 behind; for the horizontal shapes a
  // right facing counts the bottom as ahead.
  const bool widenHigh = cond.m_nShape % 3 == 0 || (cond.m_nShape % 3 == 1 ? right : !right);
  switch (cond.m_nShape) {
    case 0:
    case 1:
    case 2:
      // Example: shape 1 facing right with left 100, right 131 and size 48 draws lines at x 100
      // and 179.
      VerticalLine(target, chara.m_ScrLeft - (widenLow ? size : 0), colour);
      VerticalLine(target, chara.m_ScrRight + (widenHigh ? size : 0), colour);
      break;
    case 3:
    case 4:
    case 5:
      HorizontalLine(target, chara.m_ScrTop - (widenLow ? size : 0), colour);
      HorizontalLine(target, chara.m_ScrBottom + (widenHigh ? size : 0), colour);
      break;
    case 6:
      // A circle wider than this cannot reach the screen from a character on
      // it; nor can one centred farther off the screen than its radius, as a
      // locked character's may be, anywhere in the 32-bit range.
      if (size > 0 && size <= kLongestVisibleRadius) {
        // The circle's centre is the graphic's centre; it is drawn only when that centre lies
        // within one radius of the screen.
        const int x = WrapToI32(int64_t{chara.m_ScrLeft} + chara.m_GfxW / 2);
        const int y = WrapToI32(int64_t{chara.m_ScrTop} + chara.m_GfxH / 2);
        if (x >= -size && x < 640 + size && y >= -size && y < 480 + size)
          DDCircle(target, x, y, static_cast<int>(size), colour);
      }
      break;
    default:
      break;
  }
}

// A transparent item is never drawn; a negative pattern hides it for this frame.
void DrawItem(cItem& item, DDSURFACEDATA* target, int noAdvance) {
  const cItemData& data = item.m_Data;
  if (data.m_bTransparent != 0) return;
  // With noAdvance the current pattern is read, otherwise Update both advances the animation and
  // returns the pattern.
  const int pattern = noAdvance != 0 ? item.m_Anime.GetPattern() : item.m_Anime.Update();
  if (pattern < 0) return;
  const cGraphicSource s =
      SelectGraphicSource(GRAPHIC_USE_ITEM, data.m_nGraphicKind, item.m_Graphic, data.m_nGraphicRow, &item, pattern);
  item.UpdateRect();
  const int cell = s.CellSize();
  const int w = item.m_GfxW, h = item.m_GfxH;
  // An item whose graphic size differs from the cell is stretched from the stretch surface; a zero
  // or negative size draws nothing.
  if (w != cell || h != cell) {
    if (w > 0 && h > 0 && CellInside(s.stretch, s.sx, s.sy, cell, cell))
      DDBltEx(target, item.m_ScrLeft, item.m_ScrTop, w, h, s.stretch, s.sx, s.sy, cell, cell, 1);
  } else if (CellInside(s.image, s.sx, s.sy, cell, cell)) {
    DDBlt(target, item.m_ScrLeft, item.m_ScrTop, w, h, s.image, s.sx, s.sy, 1);
  }
  if (data.m_bMarkShown == 1 && data.m_nMark >= 0) {
    const int sx = CellCorner(data.m_nMark / kSheetCells, 32), sy = (data.m_nMark % kSheetCells) * 32;
    // The mark is stretched to the item's size unless the item is drawn at 32 by 32.
    if (w != 32 || h != 32) {
      if (w > 0 && h > 0 && CellInside(TableSurface(SURF_MARK + 1), sx, sy, 32, 32))
        DDBltEx(target, item.m_ScrLeft, item.m_ScrTop, w, h, TableSurface(SURF_MARK + 1), sx, sy, 32, 32, 1);
    } else if (CellInside(TableSurface(SURF_MARK), sx, sy, 32, 32)) {
      DDBlt(target, item.m_ScrLeft, item.m_ScrTop, 32, 32, TableSurface(SURF_MARK), sx, sy, 1);
    }
  }
}

namespace {

// The sword step's rectangle in its sword-type image: the steps stand side by
// side from the left, each as wide as it is drawn.
bool SwordSource(const cShot& shot, DDSURFACEDATA*& image, int& sx, int& sy, int& w, int& h) {
  // Returns false, drawing nothing, when the shot has no sword type, the type has no steps or no
  // image is found.
  const cSwordType* type = shot.SwordType();
  if (type == nullptr || type->m_Steps.empty()) return false;
  const int steps = static_cast<int>(type->m_Steps.size());
  // The shot's frame is held to the type's steps, so frame -1 draws step 0 and a frame past the
  // end draws the last step.
  const int frame = std::clamp(shot.m_SwordFrame, 0, steps - 1);
  // The steps' widths are any 32-bit values of the sword's file: their sum
  // is taken round the 32-bit range (a cell outside the image is not
  // drawn).
  int64_t left = 0;
  // Example: step widths 20, 30 and 40 put frame 2 at sx = 50 with width 40.
  for (int i = 0; i < frame; ++i) left = WrapToI32(left + type->m_Steps[i].m_nWidth);
  sx = static_cast<int>(left);
  sy = 0;
  w = type->m_Steps[frame].m_nWidth;
  h = type->m_Steps[frame].m_nHeight;
  // The image entry is the type's position in g_Database.m_SwordTypes, taken by pointer
  // difference.
  const int entry = static_cast<int>(type - &g_Database.m_SwordTypes[0]);
  const bool mirrored = shot.m_Facing != 0;
  // Direct3D uses slots 0 and 1 for the two facings; otherwise slots 2 and 3 are tried first,
  // falling back to 0 and 1 when that image is absent.
  image = g_SwordImages.Get(entry, IsDirect3D() ? (mirrored ? 1 : 0) : (mirrored ? 3 : 2));
  if (image == nullptr) image = g_SwordImages.Get(entry, mirrored ? 1 : 0);
  return image != nullptr;
}

}  // namespace

void DrawShot(cShot& shot, DDSURFACEDATA* target, int noAdvance) {
  if (shot.m_EdShot.m_bHidden != 0) return;
  DDSURFACEDATA* image = nullptr;
  int sx = 0, sy = 0, w = shot.m_BaseGfxW, h = shot.m_BaseGfxH;
  // A shot takes 16-dot cells from the shot sheet; anything else is drawn from its sword type's
  // image.
  if (shot.m_IsShot != 0) {
    const int pattern = noAdvance != 0 ? shot.m_Anime.GetPattern() : shot.m_Anime.Update();
    if (pattern < 0) return;
    const int g = shot.m_EdShot.m_nGraphic;
    image = TableSurface(shot.m_Facing != 0 ? SURF_SHOT_MIRROR : SURF_SHOT);
    // Each group of 30 shot graphics spans two 16-dot columns, and the pattern picks one of them:
    // graphic 31 with pattern 1 gives sx = 48, sy = 16.
    sx = CellCorner(2 * std::int64_t{g / 30} + pattern, 16);
    sy = (g % 30) * 16;
  } else if (!SwordSource(shot, image, sx, sy, w, h)) {
    return;
  }
  if (!CellInside(image, sx, sy, w, h) || w <= 0 || h <= 0) return;
  shot.UpdateRect();
  // A scale below 2 blits the cell at its own size; otherwise it is stretched to the graphic size
  // UpdateRect gave.
  if (shot.m_EdShot.m_nScale < 2)
    DDBlt(target, shot.m_ScrLeft, shot.m_ScrTop, w, h, image, sx, sy, 1);
  else if (shot.m_GfxW > 0 && shot.m_GfxH > 0)
    DDBltEx(target, shot.m_ScrLeft, shot.m_ScrTop, shot.m_GfxW, shot.m_GfxH, image, sx, sy, w, h, 1);
}

// Player heroes are searched first, so a hero's key wins over any character in g_CharaList with
// the same key.
cCharaBase* FindPlayerRecord(int32_t key) {
  for (cHero& hero : Player)
    if (hero.m_Key == key) return &hero;
  return g_CharaList.FindByKey(key);
}
