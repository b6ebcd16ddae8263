/*
 * Holds one picture shown on the stage: Set records its picture, place, size, layer and timing,
 * and Draw ages the countdown, works out the screen point (from the camera, or a point latched by
 * Set) and blits the given surface, returning 1 once the countdown is over.
 */
#include "world/PicturePlayer.h"

#include "core/Numeric.h"
#include "graphics/Blit.h"
#include "graphics/Surface.h"
#include "world/GameScene.h"

void cPicturePlayer::Set(int index, double x, double y, int width, int height, int screenFixed, int layer, int ratio,
                         int waitMode, int countdown, int countWhenFrozen, int value1, int value2) {
  m_nPicture = index;
  m_X = x;
  m_Y = y;
  m_nWidth = width;
  m_nHeight = height;
  // Any ratio other than 100 stretches the whole source surface into width x height; the ratio's
  // value is not kept.
  m_bScaled = ratio != 100 ? 1 : 0;
  m_nLayer = layer;
  m_nWaitMode = waitMode;
  m_nCountdown = countdown;
  m_bCountWhenFrozen = countWhenFrozen;
  m_bScreenFixed = screenFixed;
  m_nValue1 = value1;
  m_nValue2 = value2;
  // Once m_bFixedStored is set, a later Set with screenFixed keeps the first screen point,
  // whatever x and y it passes.
  if (screenFixed != 0 && m_bFixedStored == 0) {
    const double camX = g_GameScene != nullptr ? g_GameScene->m_ScrollX.m_Position : 0.0;
    const double camY = g_GameScene != nullptr ? g_GameScene->m_ScrollY.m_Position : 0.0;
    m_nScreenX = TruncToI32(x - camX);
    m_nScreenY = TruncToI32(y - camY);
    m_bFixedStored = 1;
  }
}

int cPicturePlayer::Draw(DDSURFACEDATA* target, DDSURFACEDATA* surface, int frozen) {
  // A countdown of n draws n frames while counting: with 2, Draw leaves 1 and 0 and draws, then
  // reaches -1 and returns 1; a countdown of 0 is never drawn.
  if (m_nWaitMode == 2 && (frozen == 0 || m_bCountWhenFrozen != 0)) {
    // A countdown already below 0 is over; counting it down further could
    // pass INT_MIN.
    if (m_nCountdown < 0 || --m_nCountdown < 0) return 1;
  }
  int x, y;
  if (m_bScreenFixed != 0) {
    x = m_nScreenX;
    y = m_nScreenY;
  } else {
    const double camX = g_GameScene != nullptr ? g_GameScene->m_ScrollX.m_Position : 0.0;
    const double camY = g_GameScene != nullptr ? g_GameScene->m_ScrollY.m_Position : 0.0;
    x = TruncToI32(m_X - camX);
    y = TruncToI32(m_Y - camY);
  }
  // A missing surface still ages the countdown and keeps the picture.
  if (surface == nullptr || !surface->HasSurface()) return 0;
  if (m_bScaled != 0) {
    if (m_nWidth > 0 && m_nHeight > 0)
      DDBltEx(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, surface->nWidth, surface->nHeight, 1);
  } else {
    DDBlt(target, x, y, m_nWidth, m_nHeight, surface, 0, 0, 1);
  }
  return 0;
}
