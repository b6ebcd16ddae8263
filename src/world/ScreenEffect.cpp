// The screen effects: the running cScrEffectPlayer's kind transforms the
// finished frame. Every kind but 0 and 8 copies the back buffer to a work
// surface, fills the back buffer with palette colour 16 and draws the
// transformed frame back opaque. Each frame draws with the current values,
// then (unless frozen) advances them, so the first frame shows the start.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "core/Numeric.h"
#include "data/CharaEffect.h"
#include "graphics/Blit.h"
#include "graphics/BlurMosaic.h"
#include "graphics/Distortion.h"
#include "graphics/DrawContext.h"
#include "graphics/GeometricEffects.h"
#include "graphics/SurfaceFill.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/SceneDraw.h"
#include "world/StageGraphics.h"

namespace {

using tScrEffect = int (*)(cGameScene&, int);

DDSURFACEDATA* FrameCopy() { return TableSurface(SURF_WORK); }

// Copies the frame aside and clears the back buffer to colour 16.
DDSURFACEDATA* TakeFrame() {
  DDSURFACEDATA* work = FrameCopy();
  DDBlt(work, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
  DDFillRectPal(&BackBuffer, 0, 0, 640, 480, 16);
  return work;
}

struct cOpaque {
  cOpaque() { DDSetAlphaOp(1); }
  ~cOpaque() { DDResetAlphaOp(); }
  cOpaque(const cOpaque&) = delete;
  cOpaque& operator=(const cOpaque&) = delete;
};

int Time(const cScrEffectPlayer& p) { return p.Param(1); }
// The current value runs a step past its end before the run ends: near the
// 32-bit limits it leaves the range, which gives the x86 INT_MIN.
int Value(const cScrEffectPlayer& p) { return TruncToI32(p.m_Current); }

// How far off the screen a centre is held. A stage's scroll limits may put
// the camera at either end of the 32-bit range while the hero stays in the
// stage, 2^31 dots away. Held here, a centre stays off its own side of the
// screen, where an effect whose radius, offsets and depth lie well within 2^29
// draws as at the true distance, and a screen size added stays in 32 bits.
constexpr std::int64_t kFarOffScreen = std::int64_t{1} << 30;

// Where a box's centre lies on the screen along one axis: its distance from
// the camera truncated, plus half the box. A distance that is not a number
// (a broken position) lands far left or up, where the x86 conversion put it.
int ScreenCentre(double position, double camera, int boxSize) {
  const double distance = position - camera;
  if (std::isnan(distance)) return static_cast<int>(-kFarOffScreen);
  // Beyond 2^32 every distance is held to the same place.
  const auto whole = static_cast<std::int64_t>(std::clamp(distance, -0x1p32, 0x1p32));
  return static_cast<int>(std::clamp(whole + boxSize / 2, -kFarOffScreen, kFarOffScreen));
}

// The centre of player character 0 on the screen.
void HeroCentre(const cGameScene& scene, int& x, int& y) {
  x = 320;
  y = 240;
  const cHero* hero = StageHero();
  if (hero == nullptr) return;
  x = ScreenCentre(hero->m_X, scene.m_ScrollX.m_Position, hero->m_BoxW);
  y = ScreenCentre(hero->m_Y, scene.m_ScrollY.m_Position, hero->m_BoxH);
}

// The larger of a centre's distances to the two edges of a screen `size` long.
int FartherEdge(int centre, int size) {
  return ClampToI32(std::max<std::int64_t>(centre, std::int64_t{size} - centre));
}

int Advance(cScrEffectPlayer& p, int frozen, int from, int to) {
  return frozen != 0 ? 0 : p.Progress(from, to, p.m_Step);
}

// Where the move stands after `elapsed` of `time` tenths on its way from
// `from` to `to`. The distance wraps to 32 bits as the 32-bit build's did;
// the position is truncated the x86 way.
int MovedBy(int from, int to, int time, double elapsed) {
  const int distance = WrapToI32(std::int64_t{to} - from);
  return TruncToI32(static_cast<double>(distance) / time * elapsed + from);
}

int ScrEffectNone(cGameScene&, int) {
  if (IsDirect3D()) DDSetVirtualBackBuffer(0);
  return 0;
}

int ScrEffectMove(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    DDBlt(&BackBuffer, p.m_nWorkA, p.m_nWorkB, 640, 480, work, 0, 0, 0);
  }
  if (frozen != 0) return 0;
  const int t = std::max(Time(p), 1);
  p.m_nWorkA = MovedBy(p.Param(2), p.Param(4), t, p.m_Current);
  p.m_nWorkB = MovedBy(p.Param(3), p.Param(5), t, p.m_Current);
  return p.AdvanceClock();
}

template <int tVertical>
int ScrEffectShake(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  const int o = TruncToI32(p.m_Work);
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    if (tVertical != 0)
      DDBlt(&BackBuffer, 0, o, 640, 480, work, 0, 0, 0);
    else
      DDBlt(&BackBuffer, o, 0, 640, 480, work, 0, 0, 0);
  }
  if (frozen != 0) return 0;
  // A double: the negated amplitude of INT_MIN is past the 32-bit range.
  const double amplitude = p.Param(2);
  const int t = std::max(Time(p), 1);
  const double u = static_cast<double>(p.Param(3)) * amplitude * 4 / (t * 6.0);
  if (p.m_nWorkA != 0) {
    p.m_Work -= u;
    if (p.m_Work <= -amplitude) {
      p.m_Work = -amplitude;
      p.m_nWorkA = 0;
    }
  } else {
    p.m_Work += u;
    if (p.m_Work >= amplitude) {
      p.m_Work = amplitude;
      p.m_nWorkA = 1;
    }
  }
  return p.AdvanceClock();
}

template <int tColumns>
int ScrEffectSplit(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  const std::int64_t parts = std::max(p.Param(4), 1);
  const int band = static_cast<int>(((tColumns != 0 ? 640 : 480) + parts - 1) / parts);
  {
    cOpaque opaque;
    DDSplit(&BackBuffer, 0, 0, 640, 480, band, Value(p), work, 0, 0, 0, tColumns);
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

template <int tColumns>
int ScrEffectWave(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    DDWave(&BackBuffer, 0, 0, 640, 480, p.Param(4), Value(p), p.m_nWorkA, p.Param(5), work, 0, 0, 0, tColumns);
  }
  if (frozen == 0 && ++p.m_nWorkA >= 360) p.m_nWorkA = 0;
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

int ScrEffectBlink(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  if (p.m_nWorkB == 0) {
    DrawBackgroundLayers(scene, 0);
    DrawBackgroundLayers(scene, 1);
  }
  if (p.m_nWorkA >= p.Param(2)) {
    p.m_nWorkA = 0;
    p.m_nWorkB = p.m_nWorkB != 0 ? 0 : 1;
  }
  if (frozen != 0) return 0;
  ++p.m_nWorkA;
  return p.AdvanceClock();
}

int ScrEffectRotate(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    DDRotate(&BackBuffer, 320, 240, 640, 480, 320, 240, Value(p), work, 0, 0, 0);
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

int ScrEffectCircle(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  int bx, by;
  HeroCentre(scene, bx, by);
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    DDCircleWindow(&BackBuffer, bx, by, FartherEdge(bx, 640), FartherEdge(by, 480), Value(p), p.Param(4), work, bx, by,
                   0);
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

int ScrEffectZoom(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  const double s = Value(p) * 0.0015625;
  {
    cOpaque opaque;
    if (s >= 1.0) {
      const int w = static_cast<int>(640 / s), h = static_cast<int>(480 / s);
      int cx, cy;
      HeroCentre(scene, cx, cy);
      const int left = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{cx} - w / 2, 0, 640 - w));
      const int top = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{cy} - h / 2, 0, 480 - h));
      if (w > 0 && h > 0) DDBltEx(&BackBuffer, 0, 0, 640, 480, work, left, top, w, h, 1);
    } else {
      const int w = static_cast<int>(640 * s), h = static_cast<int>(480 * s);
      if (w > 0 && h > 0) DDBltEx(&BackBuffer, (640 - w) / 2, (480 - h) / 2, w, h, work, 0, 0, 640, 480, 0);
    }
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

int ScrEffectLens(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  int ex, ey;
  HeroCentre(scene, ex, ey);
  ex = WrapToI32(std::int64_t{ex} + p.Param(4));
  ey = WrapToI32(std::int64_t{ey} + p.Param(5));
  const std::int64_t reach = std::max(std::max<std::int64_t>(ex, 640 - std::int64_t{ex}),
                                      std::max<std::int64_t>(ey, 480 - std::int64_t{ey}));
  const int h = TruncToI32(std::sqrt(2.0) * static_cast<double>(reach));
  // The frame stays in place; the lens magnifies it from a copy.
  DDSURFACEDATA* work = FrameCopy();
  DDBlt(work, 0, 0, 640, 480, &BackBuffer, 0, 0, 0);
  {
    cOpaque opaque;
    DDLens(&BackBuffer, ex, ey, h, Value(p), work, ex, ey, 0, 0);
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

int ScrEffectMosaic(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  DDSURFACEDATA* work = TakeFrame();
  {
    cOpaque opaque;
    DDMosaic(&BackBuffer, 0, 0, 640, 480, std::max(Value(p), 1), work, 0, 0, 0);
  }
  return Advance(p, frozen, p.Param(2), p.Param(3));
}

const std::array<tScrEffect, 14> kScrEffects = {
    ScrEffectNone,     ScrEffectMove,    ScrEffectShake<0>, ScrEffectShake<1>, ScrEffectSplit<0>,
    ScrEffectSplit<1>, ScrEffectWave<0>, ScrEffectWave<1>,  ScrEffectBlink,    ScrEffectRotate,
    ScrEffectCircle,   ScrEffectZoom,    ScrEffectLens,     ScrEffectMosaic,
};

}  // namespace

void DrawScreenEffect(cGameScene& scene, int frozen) {
  cScrEffectPlayer& p = scene.m_ScrEffect;
  if (p.m_nEffect == 0) return;
  const int kind = p.Kind();
  if (kind < 0 || kind >= static_cast<int>(kScrEffects.size())) {
    p.Clear();
    DDSetVirtualBackBuffer(0);
    return;
  }
  if (kScrEffects[static_cast<std::size_t>(kind)](scene, frozen) != 0) {
    p.m_nEffect = 0;
    DDSetVirtualBackBuffer(0);
  }
}
