/*
 * Gives every stage object its shared geometry: a box in world dots, the map cells it covers, hit
 * rectangles and the graphic's screen rectangle, all kept in step with the camera of the game
 * scene's two scroll axes. Motion runs StepX or StepY (cap the velocity and add it), then ClampX
 * or ClampY (hold the box to the scroll limits, the stage area or the grid), then the private
 * Follow methods (inclusive edge, virtual hit-rectangle update, cells). The on-screen, bounds,
 * removal and corner tests read those edges and cells, so they hold only after a clamp or step has
 * run. Scale changes recompute current sizes from the base sizes and then re-anchor. The free
 * helpers derive per-sub-step values from the stage's sub-step count, build range spans and pick a
 * shot's surface row.
 */
#include "world/GameObj.h"

#include <cmath>

#include "core/Numeric.h"
#include "data/StageArea.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "graphics/DrawContext.h"
#include "graphics/SurfaceTable.h"
#include "world/GameScene.h"
#include "world/MapGrid.h"

const double kSqrt2 = std::sqrt(2.0);
const double kHalfSqrt2 = std::sqrt(0.5);

namespace {

// Each clamp and screen test reads the live axes through g_GameScene, so the scene must exist
// before any of them runs.
const cScrollAxis& ScrollX() { return g_GameScene->m_ScrollX; }
const cScrollAxis& ScrollY() { return g_GameScene->m_ScrollY; }

// The stage's sub-steps per frame; a broken stage without any counts as one,
// so nothing divides by zero.

// Whether an axis scrolls by itself: automatic scrolling runs and the camera
// has not stopped at a limit.
bool ScrollsByItself(const cScrollAxis& axis) { return axis.m_Speed != 0.0 && axis.m_AtLimit == 0; }

// The screen coordinate of a box edge, by the rounding the object's motion
// calls for (see UpdateRect).
int32_t ScreenEdge(double position, int32_t drawOffset, const cScrollAxis& axis, bool flying, bool followsScroll,
                   int32_t followingShift) {
  const double camera = axis.m_Position;
  // A ground object subtracts the truncated camera from its unrounded offset position. Example:
  // position 100.2, offset 4, camera 10.9 gives 96.2 - 10 = 86.2, so 86.
  if (!flying) return TruncToI32((position - drawOffset) - TruncToI32(camera));
  if (ScrollsByItself(axis)) {
    // Truncates the distance to the camera first: 100.2 - 10.9 = 89.3, so 89, then 89 - 4 + shift,
    // which is 85 with shift 0.
    if (followsScroll) return WrapToI32(int64_t{TruncToI32(position - camera)} - drawOffset + followingShift);
    return TruncToI32((position - drawOffset) - TruncToI32(camera));
  }
  // Truncates position and camera separately: 100 - 10 - 4 = 86, one dot from the rule that
  // follows the scroll.
  return WrapToI32(int64_t{TruncToI32(position)} - TruncToI32(camera) - drawOffset);
}

// Clamps to [-cap, cap]; a NaN velocity fails both comparisons and passes through unchanged.
double Limit(double velocity, double cap) {
  if (velocity > cap) return cap;
  if (velocity < -cap) return -cap;
  return velocity;
}

}  // namespace

// ---- hit rectangles -----------------------------------------------------------------

void cHitRect::Set(int offX, int offY, int width, int height) {
  // Base and current values are set together so that a later Scale starts from these numbers.
  m_BaseOffX = m_OffX = offX;
  m_BaseOffY = m_OffY = offY;
  m_BaseWidth = m_Width = width;
  m_BaseHeight = m_Height = height;
}

void cHitRect::SetCentredInCell(int width, int height, int bodyOffX, int bodyOffY) {
  // Sixteen is half the 32-dot cell. Example: width 20 and body offset 2 give 16 - 10 - 2 = 4; an
  // odd width 21 also halves to 10.
  Set(WrapToI32(int64_t{16} - width / 2 - bodyOffX), WrapToI32(int64_t{16} - height / 2 - bodyOffY), width, height);
}

int32_t BoxStartInCell(int32_t size, int bottomAligned) {
  // Example: size 20 leaves room 12, so the start is 6 centred or 12 bottom-aligned; size 40 gives
  // -8, so -4 or -8.
  const int64_t room = int64_t{kCellDots} - size;
  return WrapToI32(bottomAligned != 0 ? room : room / 2);
}

void cHitRect::Scale(int scale) {
  // Always multiplies the base values, so scaling twice never compounds: base offset 3 becomes 6
  // at scale 2 whatever the previous scale was.
  m_OffX = WrapToI32(int64_t{scale} * m_BaseOffX);
  m_OffY = WrapToI32(int64_t{scale} * m_BaseOffY);
  m_Width = WrapToI32(int64_t{scale} * m_BaseWidth);
  m_Height = WrapToI32(int64_t{scale} * m_BaseHeight);
}

void cHitRect::FollowX(double x) {
  // Example: owner at 10.9 with offset 4 gives left 14, and with width 8 right 21.
  m_Left = static_cast<double>(int64_t{TruncToI32(x)} + m_OffX);
  m_Right = m_Left + m_Width - 1;
}

void cHitRect::FollowY(double y) {
  m_Top = static_cast<double>(int64_t{TruncToI32(y)} + m_OffY);
  m_Bottom = m_Top + m_Height - 1;
}

// ---- set-up ----------------------------------------------------------------------

void cGameObj::CopyBase(const cGameObj& other) {
  // Assigns only the cGameObj part, so the derived members of this object are left as they were.
  if (&other != this) cGameObj::operator=(other);
}

void cGameObj::Init(int key, int op, int playerNo, int passNo, int graphic, const cFrameScriptTable* animeSet,
                    int anime, int drawOffX, int drawOffY, int boxW, int boxH, int gfxW, int gfxH, int facing,
                    int flyMode, int cloneNo) {
  m_Key = key;
  // An endless life is skipped by RunLifetimes, so the object is never counted down until
  // something sets a finite life.
  m_Life = kEndlessLife;
  m_Operator = op;
  m_PlayerNo = playerNo;
  m_PassNo = passNo;
  m_Graphic = graphic;
  // Without a table the animation player is left untouched.
  if (animeSet != nullptr) {
    m_Anime.Setup(*animeSet);
    m_Anime.SetAnime(anime, 1);
  }
  m_BaseDrawOffX = m_DrawOffX = drawOffX;
  m_BaseDrawOffY = m_DrawOffY = drawOffY;
  m_BaseBoxW = m_BoxW = boxW;
  m_BaseBoxH = m_BoxH = boxH;
  m_BaseGfxW = m_GfxW = gfxW;
  m_BaseGfxH = m_GfxH = gfxH;
  m_VX = m_VY = m_CmdVX = m_CmdVY = 0.0;
  m_Facing = facing;
  // An unknown mode keeps the previous flying fields, which on a freshly constructed object are
  // both 0.
  SetFlyMode(flyMode);
  // Only the low 16 bits of cloneNo are kept.
  m_CloneNo = static_cast<uint16_t>(cloneNo);
  m_Active = 0;
  m_OnScreen = 0;
  m_CondLatched = 0;
}

void cGameObj::SetFlyMode(int mode) {
  switch (mode) {
    case 0:
      m_Flying = 0;
      m_FlyContact = FLY_CONTACT_COLLIDE;
      break;
    case 1:
      m_Flying = 1;
      m_FlyContact = FLY_CONTACT_PASS;
      break;
    case 2:
      m_Flying = 1;
      m_FlyContact = FLY_CONTACT_COLLIDE;
      break;
    case 3:
      m_Flying = 1;
      m_FlyContact = FLY_CONTACT_DIE;
      break;
    default:
      break;
  }
}

// ---- scale ------------------------------------------------------------------------

void cGameObj::SetScale(int newScale, int oldScale) {
  // Equal scales skip everything, including the re-anchoring move and the hit-box update.
  if (newScale == oldScale) return;
  m_BoxW = WrapToI32(int64_t{newScale} * m_BaseBoxW);
  m_BoxH = WrapToI32(int64_t{newScale} * m_BaseBoxH);
  m_DrawOffX = WrapToI32(int64_t{newScale} * m_BaseDrawOffX);
  m_DrawOffY = WrapToI32(int64_t{newScale} * m_BaseDrawOffY);
  m_GfxW = WrapToI32(int64_t{newScale} * m_BaseGfxW);
  m_GfxH = WrapToI32(int64_t{newScale} * m_BaseGfxH);
  // The sizes come first because ReanchorX clamps with the new m_BoxW; the hit boxes follow once
  // the position is final.
  Reanchor(newScale, oldScale);
  UpdateHitBoxes(newScale);
}

void cGameObj::Reanchor(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  ReanchorX(newScale, oldScale);
  ReanchorY(newScale, oldScale);
}

void cGameObj::ReanchorX(int newScale, int oldScale) {
  if (newScale == oldScale) return;
  // Keeps the centre. Example: base width 20 going from scale 1 to 2 moves m_X left by 10; the
  // centre stays at old m_X + 10. An odd base width halves downward (21 gives 10).
  m_X -= static_cast<double>((int64_t{newScale} - oldScale) * (m_BaseBoxW >> 1));
  // The grid clamp keeps a grown box inside the map; its code is dropped here.
  ClampX(CLAMP_GRID);
}

// ---- motion -----------------------------------------------------------------------

void cGameObj::FollowX() {
  // Example: m_X 63.5 and width 10 give right 72.5, so the cells are 63 >> 5 = 1 and 72 >> 5 = 2.
  m_Right = m_X + m_BoxW - 1;
  UpdateHitRectX();
  m_CellL = TruncToI32(m_X) >> 5;
  m_CellR = TruncToI32(m_Right) >> 5;
}

void cGameObj::FollowY() {
  m_Bottom = m_Y + m_BoxH - 1;
  UpdateHitRectY();
  m_CellT = TruncToI32(m_Y) >> 5;
  m_CellB = TruncToI32(m_Bottom) >> 5;
}

// The lower limit is tested first and only one side is corrected per call; the view test uses the
// axis's m_Min and m_Max with the inclusive right edge.
int cGameObj::ClampX(int kind) {
  const cScrollAxis& axis = ScrollX();
  const double w = m_BoxW;
  const auto outsideView = [&] { return axis.m_Min > m_X || m_X + w - 1 >= axis.m_Max; };
  int code = CLAMP_INSIDE;
  switch (kind) {
    case CLAMP_SCROLL:
      if (axis.m_Min > m_X) {
        m_X = axis.m_Min;
      } else if (m_X + w - 1 >= axis.m_Max) {
        m_X = axis.m_Max - w;
      }
      break;
    case CLAMP_AREA:
      if (axis.m_AreaStart > m_X) {
        m_X = axis.m_AreaStart;
      } else if (m_X + w - 1 >= axis.m_AreaEnd) {
        m_X = axis.m_AreaEnd - w;
      } else if (outsideView()) {
        code = CLAMP_OUT_OF_VIEW;
      }
      break;
    case CLAMP_GRID:
      // Example: grid extent 640, width 32 and m_X 620 give right 651, which is at least 640, so
      // m_X becomes 608 with code 3.
      if (m_X < 0) {
        m_X = 0;
        code = CLAMP_AT_GRID_EDGE;
      } else if (m_X + w - 1 >= axis.GridExtent()) {
        m_X = axis.GridExtent() - w;
        code = CLAMP_AT_GRID_EDGE;
      } else if (axis.m_AreaStart > m_X || m_X + w - 1 >= axis.m_AreaEnd) {
        code = CLAMP_OUT_OF_AREA;
      } else if (outsideView()) {
        code = CLAMP_OUT_OF_VIEW;
      }
      break;
    default:
      break;
  }
  // Runs for every kind, unknown ones included, so the edges and cells always match m_X on return.
  FollowX();
  return code;
}

int cGameObj::ClampY(int kind) {
  const cScrollAxis& axis = ScrollY();
  const double h = m_BoxH;
  // The view's codes: above, below, or inside.
  const auto viewCode = [&] {
    // Above the view reuses code 1 and below it is 4, matching the vertical codes listed in the
    // header.
    if (axis.m_Min > m_Y) return CLAMP_OUT_OF_VIEW;
    if (m_Y + h - 1 >= axis.m_Max) return CLAMP_BELOW_VIEW;
    return CLAMP_INSIDE;
  };
  int code = CLAMP_INSIDE;
  switch (kind) {
    case CLAMP_SCROLL:
      if (axis.m_Min > m_Y) {
        m_Y = axis.m_Min;
      } else if (m_Y + h - 1 >= axis.m_Max) {
        m_Y = axis.m_Max - h;
      }
      break;
    case CLAMP_AREA:
      if (axis.m_AreaStart > m_Y) {
        m_Y = axis.m_AreaStart;
      } else if (m_Y + h - 1 >= axis.m_AreaEnd) {
        m_Y = axis.m_AreaEnd - h;
      } else {
        code = viewCode();
      }
      break;
    case CLAMP_GRID:
      if (m_Y < 0) {
        m_Y = 0;
        code = CLAMP_AT_GRID_EDGE;
      } else if (m_Y + h - 1 >= axis.GridExtent()) {
        m_Y = axis.GridExtent() - h;
        // The vertical grid clamp tells the top (3) from the bottom (6); horizontally both edges
        // give 3.
        code = CLAMP_AT_GRID_BOTTOM;
      } else if (axis.m_AreaStart > m_Y) {
        // Above the area gives 2, below it 5, and the box stays where it is.
        code = CLAMP_OUT_OF_AREA;
      } else if (m_Y + h - 1 >= axis.m_AreaEnd) {
        code = CLAMP_BELOW_AREA;
      } else {
        code = viewCode();
      }
      break;
    default:
      break;
  }
  FollowY();
  return code;
}

int cGameObj::StepX(int kind) {
  // The capped velocity is stored back, so it persists into later sub-steps. Example: cap 8 and
  // m_VX 12.5 give 8.
  m_VX = Limit(m_VX, g_Stage.m_SpeedLimitStep);
  m_X += m_VX;
  return ClampX(kind);
}

int cGameObj::StepY(int kind) {
  m_VY = Limit(m_VY, g_Stage.m_SpeedLimitStep);
  m_Y += m_VY;
  return ClampY(kind);
}

void cGameObj::AddGravity() {
  // Gravity is not capped here; the next StepY caps the result.
  if (m_Flying == 0) m_VY += g_Stage.m_GravityStep;
}

void cGameObj::Decelerate(double* velocity, int on) {
  // Off, or a null pointer, leaves the velocity alone. A sign crossing is cut to 0: 0.3 with
  // m_Decel 0.5 gives 0, not -0.2.
  if (on == 0 || velocity == nullptr) return;
  if (*velocity > 0.0) {
    *velocity -= m_Decel;
    if (*velocity < 0.0) *velocity = 0.0;
  } else if (*velocity < 0.0) {
    *velocity += m_Decel;
    if (*velocity > 0.0) *velocity = 0.0;
  }
}

// ---- screen -----------------------------------------------------------------------

void cGameObj::UpdateRect() {
  const bool flying = m_Flying != 0;
  // A flying object carried by the horizontal scroll is placed from its
  // distance to the camera; the vertical rule of flying objects under
  // vertical scrolling sits one dot lower.
  m_ScrLeft = ScreenEdge(m_X, m_DrawOffX, ScrollX(), flying, m_MovesWithScroll != 0, 0);
  // The graphic rectangle is inclusive: right = left + width - 1, in 64 bits and wrapped.
  m_ScrRight = WrapToI32(int64_t{m_ScrLeft} + m_GfxW - 1);
  m_ScrTop = ScreenEdge(m_Y, m_DrawOffY, ScrollY(), flying, true, 1);
  m_ScrBottom = WrapToI32(int64_t{m_ScrTop} + m_GfxH - 1);
}

int cGameObj::IsOnScreen() const { return IsOnScreenAxes(0, 0); }

int cGameObj::IsOnScreenAxes(int ignoreX, int ignoreY) const {
  const double camX = ScrollX().m_Position;
  const double camY = ScrollY().m_Position;
  // Overlap on each axis: the box's far edge at or past the camera and its near edge before camera
  // + screen size. Example: camera x 100 and box 90 to 99 is off screen.
  const bool inX = ignoreX != 0 || (m_Right >= camX && camX + kScreenWidth > m_X);
  const bool inY = ignoreY != 0 || (m_Bottom >= camY && camY + kScreenHeight > m_Y);
  return inX && inY ? 1 : 0;
}

int cGameObj::IsWithinBounds(int wholeGrid) const {
  const cScrollAxis& x = ScrollX();
  const cScrollAxis& y = ScrollY();
  if (wholeGrid != 0) {
    // Reads m_Right and m_Bottom, so it reflects the last clamp or step, not a later change to m_X
    // or m_Y.
    return m_X >= 0 && m_Right < x.GridExtent() && m_Y >= 0 && m_Bottom < y.GridExtent() ? 1 : 0;
  }
  return x.m_AreaStart <= m_X && m_Right < x.m_AreaEnd && y.m_AreaStart <= m_Y && m_Bottom < y.m_AreaEnd ? 1 : 0;
}

int cGameObj::IsOutsideRemovalArea(const cStageArea& area) const {
  // m_OnScreen is refreshed by the scene's activation pass at the start of each sub-step.
  if (m_OnScreen != 0) return 0;
  const double camX = ScrollX().m_Position;
  const double camY = ScrollY().m_Position;
  const double cell = kCellDots;
  // Margins are in cells of 32 dots. Example: camera x 1000 and left margin 2 give 936, so a box
  // whose right edge is at or left of 936 is removed.
  if (area.m_bLeft != 0 && TruncToI32(camX - cell * area.m_nLeftMargin) >= m_Right) return 1;
  if (area.m_bRight != 0 && TruncToI32(camX + cell * area.m_nRightMargin + kScreenWidth) <= m_X) return 1;
  if (area.m_bBottom != 0 && TruncToI32(camY + cell * area.m_nBottomMargin + kScreenHeight) <= m_Y) return 1;
  if (area.m_bTop != 0 && TruncToI32(camY - cell * area.m_nTopMargin) >= m_Bottom) return 1;
  // The outermost dot of the grid already counts as outside.
  if (m_X <= 0 || int64_t{ScrollX().GridExtent()} - 1 <= m_Right) return 1;
  if (m_Y <= 0 || int64_t{ScrollY().GridExtent()} - 1 <= m_Bottom) return 1;
  return 0;
}

int cGameObj::CornersHitBlock() const { return CornersHitBlock(&CellContactKindOrMargin); }

int cGameObj::CornersHitBlock(tCellKindAt kindAt) const {
  const int rowBits = ScrollX().m_RowBits;
  // Uses the cell fields from the last Follow, so corners repeat for a box within one cell; the
  // first nonzero kind ends the search.
  const int corners[4][2] = {{m_CellL, m_CellT}, {m_CellL, m_CellB}, {m_CellR, m_CellT}, {m_CellR, m_CellB}};
  for (const auto& corner : corners) {
    if (kindAt(MapCellIndex(corner[0], corner[1], rowBits), m_PassNo) != 0) return 1;
  }
  return 0;
}

// ---- free helpers --------------------------------------------------------------------

double ScaleByFrameRate(double value) { return value / g_Stage.SubStepsAtLeastOneF() / 60; }

namespace {

// The wave's angle at the phase before it advances, in radians.
double WaveAngle(double degreesPerUnit, double phase, double offsetDeg) {
  // The phase counts sub-steps, so dividing by n turns it into frames before the offset in degrees
  // is added.
  return degreesPerUnit * kRadiansPerDegree * (phase / g_Stage.SubStepsAtLeastOneF() + offsetDeg);
}

void AdvanceWavePhase(double* phase, double phaseStep) {
  // Example: n 2 makes a turn of 720, so 710 plus a step of 20 becomes 10. A step larger than a
  // turn leaves the phase at or above 720.
  const double turn = 360 * g_Stage.SubStepsAtLeastOneF();
  *phase += phaseStep;
  if (*phase >= turn) *phase -= turn;
}

}  // namespace

double WaveVelocity(double amplitude, double degreesPerUnit, double* phase, double phaseStep, double offsetDeg) {
  const double r = degreesPerUnit * kRadiansPerDegree;
  const double n = g_Stage.SubStepsAtLeastOneF();
  // The derivative of A sin(k (phase / n + offset)) per unit of phase. Example: A 10, k 1 degree,
  // n 1, phase 0 and offset 0 give about 0.1745.
  const double velocity = amplitude * r * std::cos(WaveAngle(degreesPerUnit, *phase, offsetDeg)) / n;
  // The phase advances after the value is taken, so the value belongs to the phase it was called
  // with.
  AdvanceWavePhase(phase, phaseStep);
  return velocity;
}

double WaveAccel(double amplitude, double degreesPerUnit, double* phase, double phaseStep, double offsetDeg) {
  const double r = degreesPerUnit * kRadiansPerDegree;
  const double n = g_Stage.SubStepsAtLeastOneF();
  // The second derivative: the factor k / n appears twice, and the sign is flipped against the
  // sine.
  const double accel = -amplitude * r * r * std::sin(WaveAngle(degreesPerUnit, *phase, offsetDeg)) / (n * n);
  AdvanceWavePhase(phase, phaseStep);
  return accel;
}

void RangeSpan(int pos, int size, int back, int front, int ownBox, int& lo, int& hi) {
  // Example: pos 100, size 30, back 0, front 50 and ownBox 0 give mid 115, so lo 115 (back 0
  // reaches from the centre) and hi 115 + 15 + 50 = 180; ownBox with no distances gives 100 to
  // 130.
  const int64_t half = size >> 1;
  const int64_t mid = int64_t{pos} + half;
  if (ownBox != 0 && back == 0 && front == 0) {
    lo = WrapToI32(mid - half);
    hi = WrapToI32(mid + half);
    return;
  }
  lo = WrapToI32((back != 0 ? mid - half : mid) - back);
  hi = WrapToI32((front != 0 ? mid + half : mid) + front);
}

int InBoxRange(int pos, int size, int tMin, int tMax, int tOff, int back, int front, int ownBox, int checkHeight,
               const cGameObj& target) {
  int lo = 0;
  int hi = 0;
  RangeSpan(pos, size, back, front, ownBox, lo, hi);
  int64_t upper = int64_t{tMax} - tOff;
  if (checkHeight != 0 && g_System.m_bRangeSwitch == 0 &&
      int64_t{TruncToI32(target.m_Bottom - target.m_Y)} + tOff + 1 >= target.m_GfxH) {
    upper = tMax;
  }
  // Both intervals are inclusive, so touching ends count as inside.
  return lo <= upper && int64_t{tMin} + tOff <= hi ? 1 : 0;
}

int ShotSurfaceRow(int row, int preferCopy) {
  const int copy = row + SURF_SYSTEM_COPY_OFFSET;
  // Before the draw layer is set up, or for a row whose copy would fall off the table, the row is
  // used unchecked.
  if (g_DrawLayer.bInitialized == 0 || row < 0 || copy >= kSurfaceTableRows) return row;
  const auto created = [](int r) {
    const DDSURFACEDATA& surface = g_SurfaceData[static_cast<std::size_t>(r)];
    return surface.lpDD != nullptr && surface.lpDD->lpSurface != nullptr;
  };
  // The fallback row is returned without checking that its own surface exists.
  if (preferCopy == 0) return created(row) ? row : copy;
  return created(copy) ? copy : row;
}
