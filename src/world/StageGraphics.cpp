#include "world/StageGraphics.h"

#include <cstdint>
#include <string>
#include <utility>

#include "core/ErrorBox.h"
#include "core/Log.h"
#include "core/Numeric.h"
#include "data/BgLayer.h"
#include "data/BmpCharaExc.h"
#include "data/Database.h"
#include "data/Effect.h"
#include "data/StageData.h"
#include "data/SwordType.h"
#include "data/SystemData.h"
#include "graphics/BitmapLoad.h"
#include "graphics/Blit.h"
#include "graphics/DrawContext.h"
#include "graphics/GeometricEffects.h"
#include "graphics/Palette.h"
#include "graphics/SurfaceFill.h"
#include "graphics/SurfaceKeeping.h"
#include "graphics/SurfaceTable.h"
#include "graphics/SurfaceWarmer.h"
#include "world/GameScene.h"

bool IsDirect3D() { return lpDTCon != nullptr; }
bool IsPaletteMode() { return lpDTCon == nullptr && g_DrawLayer.nBpp == 8; }
DDSURFACEDATA* TableSurface(int row) { return &g_SurfaceData[static_cast<std::size_t>(row)]; }

DDSURFACEDATA* cImageSurfaces::Get(int entry, int which) {
  const long index = (static_cast<long>(entry) - 1) * 4 + which;
  if (entry < 1 || index >= static_cast<long>(m_Surfaces.size())) return nullptr;
  DDSURFACEDATA* sd = &m_Surfaces[static_cast<int>(index)];
  return sd->HasSurface() ? sd : nullptr;
}

namespace {

// Tells a shot sheet's recipe from those of other surfaces drawn from a picture.
constexpr std::int64_t kShotSheetTag = 0x53484F54;

constexpr std::uint32_t kShotSheetFill = 0;  // palette colour

// The recipe of a shot sheet laid out from `source`: the shot bitmap as
// loaded, the sheet's fill colour and the state of its keyed blits.
bool ShotSheetRecipe(const DDSURFACEDATA* sheet, const DDSURFACEDATA* source, cFileSurfacePool::sRecipe& recipe) {
  return DDDrawnRecipe(sheet, source, 1, {kShotSheetTag, PalNumToRGB(kShotSheetFill)}, recipe);
}

// Each 32 x 16 pair of frames of the bitmap goes to a 64 x 32 cell of the
// sheet, each frame with a margin of 8 dots around it.
void LayOutShotSheet(DDSURFACEDATA* sheet, DDSURFACEDATA* source) {
  DDFillSurfacePal(sheet, kShotSheetFill);
  for (int r = 0; r < 30; ++r) {
    for (int c = 0; c < 4; ++c) {
      DDBlt(sheet, 64 * c + 8, 32 * r + 8, 16, 16, source, 32 * c, 16 * r, 1);
      DDBlt(sheet, 64 * c + 40, 32 * r + 8, 16, 16, source, 32 * c + 16, 16 * r, 1);
    }
  }
}

}  // namespace

void BuildShotSheets() {
  DDSURFACEDATA* sheets[2] = {TableSurface(SURF_SHOT_SHEET), TableSurface(SURF_SHOT_SHEET_MIRROR)};
  DDSURFACEDATA* sources[2] = {TableSurface(SURF_SHOT), TableSurface(SURF_SHOT_MIRROR)};
  for (int s = 0; s < 2; ++s) {
    // A sheet is the same at every stage start while the shot bitmap is: one
    // kept from the scene before stands in for laying it out again.
    cFileSurfacePool::sRecipe recipe;
    const bool told = ShotSheetRecipe(sheets[s], sources[s], recipe);
    if (!told || !DDTakeDrawnPixels(sheets[s], recipe)) {
      LayOutShotSheet(sheets[s], sources[s]);
      if (told) DDRecordDrawnPixels(sheets[s], std::move(recipe));
    }
    sheets[s]->bLost = 0;
  }
}

bool ShotSheetsLost() {
  return TableSurface(SURF_SHOT_SHEET)->bLost != 0 || TableSurface(SURF_SHOT_SHEET_MIRROR)->bLost != 0;
}

namespace {

// Four surfaces per entry from 1 on; a failed image is logged and the entry
// simply has none. As with the character sheets of the fixed table, the
// mirrored image and both system-memory copies are copy rows of the image:
// under Direct3D only the image owns a texture, and the mirrored ones turn
// each cell over as it is read from it.
template <class tEntry, class tFile, class tCells>
void LoadImages(cImageSurfaces& images, const cSafeVector<tEntry>& entries, tFile file, tCells cells,
                const char* failure) {
  DDReleaseSurfaceVector(images.m_Surfaces);
  images.m_Surfaces.clear();
  images.m_Defs.clear();
  const int count = static_cast<int>(entries.size());
  if (count <= 1) return;
  images.m_Surfaces.resize(static_cast<std::size_t>(count - 1) * 4);
  images.m_Defs.resize(static_cast<std::size_t>(count - 1) * 4);
  // The four surfaces of an entry read its file once.
  const cBitmapReadOnce readOnce;
  for (int e = 1; e < count; ++e) {
    const std::string name = file(entries[e]);
    const int mirrorW = cells(entries[e]);
    const int base = (e - 1) * 4;
    for (int k = 0; k < 4; ++k) {
      const bool mirrored = (k & 1) != 0;
      const bool systemCopy = k >= 2;
      images.m_Defs[base + k].Set(name, 1, systemCopy ? 1 : 0,
                                  systemCopy ? DTMEMORYTYPE_SYSTEM : DTMEMORYTYPE_VIDEO_RT, k != 0 ? 1 : 0, 0, 0,
                                  mirrored ? mirrorW : 0, 0, 0, 0);
    }
    bool failed = name.empty();
    for (int k = 0; k < 4 && !failed; ++k) {
      const DDSURFACEDEF& def = images.m_Defs[base + k];
      const int code = DDCreateSurfaceFromFile(&images.m_Surfaces[base + k], def.szFile, def.nKey, g_DrawLayer.nBpp,
                                               def.dwDDMemory, def.dtMemoryType, def.bCopy, 0, def.nMirrorW, 0, 0);
      failed = code != 0 && code != 1;
    }
    if (failed) {
      for (int k = 0; k < 4; ++k) DDReleaseSurface(&images.m_Surfaces[base + k]);
      LogPrintf(failure, name.c_str());
      continue;
    }
    for (int k = 1; k < 4; ++k) images.m_Surfaces[base + k].lpPrimary = &images.m_Surfaces[base];
  }
}

// The image file and the mirror cell width of an entry of each database.
std::string SpecialBmpFile(const cBmpCharaExc& e) { return e.m_strFile; }
int SpecialBmpCells(const cBmpCharaExc& e) {
  // The factor is unchecked: the width wraps as the 32-bit build's did.
  return e.m_bSizedCells != 0 && e.m_nCellFactor > 0 ? WrapToI32(std::int64_t{e.m_nCellFactor} * 32) : 32;
}
std::string SwordFile(const cSwordType& e) { return e.m_strImage; }
int SwordCells(const cSwordType&) { return 32; }
std::string EffectFile(const cEffect& e) { return e.m_strFile; }
int EffectCells(const cEffect& e) { return e.m_nCellWidth > 0 ? e.m_nCellWidth : 32; }

// The four loads of each entry with an image, as LoadImages makes them.
template <class tEntry, class tFile, class tCells>
void AppendImageLoads(std::vector<sWarmLoad>& loads, const cSafeVector<tEntry>& entries, tFile file, tCells cells) {
  for (int e = 1; e < static_cast<int>(entries.size()); ++e) {
    const std::string name = file(entries[e]);
    if (name.empty()) continue;
    const int mirrorW = cells(entries[e]);
    for (int k = 0; k < 4; ++k) loads.push_back({name, (k & 1) != 0 ? mirrorW : 0, 0, k != 0});
  }
}

// The loads of the backgrounds of the stage in g_Stage, in row order.
void AppendBackgroundLoads(std::vector<sWarmLoad>& loads) {
  for (int row = SURF_BACKGROUND_FIRST; row <= SURF_BACKGROUND_LAST; ++row) {
    std::string picture = StageBackgroundPicture(g_Stage, row - SURF_BACKGROUND_FIRST);
    if (!picture.empty()) loads.push_back({std::move(picture), 0, 0, false});
  }
}

}  // namespace

void LoadSpecialBmps() {
  LoadImages(g_SpecialBmpImages, g_Database.m_BmpCharaExcs, SpecialBmpFile, SpecialBmpCells,
             "専用bmp %s 読み込み失敗！");
}

void LoadSwordImages() {
  LoadImages(g_SwordImages, g_Database.m_SwordTypes, SwordFile, SwordCells, "ソード %s 読み込み失敗！");
}

void LoadEffectImages() {
  LoadImages(g_EffectImages, g_Database.m_Effects, EffectFile, EffectCells, "エフェクト %s 読み込み失敗！");
}

std::string StageBackgroundPicture(const cStageData& stage, int layer) {
  if (layer < 0 || layer >= static_cast<int>(stage.m_BgLayers.size())) return {};
  const cBgLayer& bg = stage.m_BgLayers[layer];
  if (bg.m_bPlainColour != 0) return {};
  return bg.m_strPicture;
}

void WarmGameSceneStart() {
  std::vector<sWarmLoad> loads;
  std::vector<sWarmBlank> blanks;
  // In the order the start loads them (the warmer warms what comes first):
  // under DirectDraw the start reads the backgrounds first, to check their
  // size.
  const bool backgroundsFirst = !IsDirect3D();
  if (backgroundsFirst) AppendBackgroundLoads(loads);
  for (const int row : SceneSurfaceRows()) {
    if (row >= SURF_BACKGROUND_FIRST && row <= SURF_BACKGROUND_LAST) {
      if (row == SURF_BACKGROUND_FIRST && !backgroundsFirst) AppendBackgroundLoads(loads);
      continue;
    }
    const DDSURFACEDEF& def = g_SurfaceDef[row];
    if (def.szFile == kEmptySurfaceFile) {
      blanks.push_back({def.nWidth, def.nHeight, def.bCopy != 0});
    } else if (!def.szFile.empty()) {
      loads.push_back({def.szFile, def.nMirrorW, def.nMirrorH, def.bCopy != 0});
    }
  }
  AppendImageLoads(loads, g_Database.m_BmpCharaExcs, SpecialBmpFile, SpecialBmpCells);
  AppendImageLoads(loads, g_Database.m_SwordTypes, SwordFile, SwordCells);
  AppendImageLoads(loads, g_Database.m_Effects, EffectFile, EffectCells);
  g_SurfaceWarmer.Start(CurrentFileLoadRoad(), std::move(loads), std::move(blanks));
}

bool PrepareLightSurfaces(int radius, int shape) {
  DDSURFACEDATA* darkness = TableSurface(SURF_DARKNESS);
  DDSURFACEDATA* light = TableSurface(SURF_LIGHT);
  DDReleaseSurface(darkness);
  DDReleaseSurface(light);
  // Drawn anew here, whatever a display loss left.
  darkness->bLost = 0;
  light->bLost = 0;
  if (radius < 0) radius = 0;
  const int d = radius * 2;
  if (!DDCreateSurface(darkness, 1280 + d, 960 + d, 1, 0, DTMEMORYTYPE_VIDEO_NORT, 0, 0)) {
    OutOfMemoryExit();
    return false;
  }
  DDFillSurfacePal(darkness, 16);
  if (radius == 0) return true;
  const int cx = (1280 + d) / 2, cy = (960 + d) / 2;
  if (shape != 1 && shape != 2) {
    DDFillRectPal(darkness, cx - radius, cy - radius, d, d, 0);
    return true;
  }
  if (!DDCreateSurface(light, d, d, 1, 0, DTMEMORYTYPE_VIDEO_NORT, 0, 0)) {
    OutOfMemoryExit();
    return false;
  }
  if (g_System.m_bTransparent != 0)
    DDFillSurfaceRGB(light, (uint32_t{g_System.m_nTransparentRed} << 16) |
                                (uint32_t{g_System.m_nTransparentGreen} << 8) | g_System.m_nTransparentBlue);
  else
    DDFillSurfacePal(light, 0);
  DDCircleWindow(darkness, cx, cy, radius, radius, radius, 1, light, radius, radius, 0);
  return true;
}

bool LightSurfacesLost() {
  for (const int row : {SURF_DARKNESS, SURF_LIGHT}) {
    const DDSURFACEDATA* sd = TableSurface(row);
    if (sd->HasSurface() && sd->bLost != 0) return true;
  }
  return false;
}

void ReleasePictures() {
  DDReleaseSurfaceList(g_PictureSurfaces);
  g_PictureSurfaces.clear();
  g_PictureSurfaceDefs.clear();
  if (g_GameScene != nullptr) g_GameScene->m_Pictures.clear();
}

void ReleaseMessageSurfaces() {
  DDReleaseSurfaceList(g_MsgSurfaces);
  g_MsgSurfaces.clear();
  g_MsgSurfaceDefs.clear();
}

void ReleaseStageGraphics() {
  for (cImageSurfaces* images : {&g_SpecialBmpImages, &g_SwordImages, &g_EffectImages}) {
    DDReleaseSurfaceVector(images->m_Surfaces);
    images->m_Surfaces.clear();
    images->m_Defs.clear();
  }
  ReleasePictures();
  ReleaseMessageSurfaces();
}
