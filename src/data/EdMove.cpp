/*
 * Reads, writes and resets the settings record of a movement command, and maps a stored
 * input-direction slot to a direction byte. RegisterMembers fixes the member order of the record
 * for a given data version. Read fills the record through cDataRecord, replaces a non-finite
 * inertia factor, and zeroes the members an older version did not store. MapDirectionCode stands
 * apart and reads no record.
 */
#include "data/EdMove.h"

#include <cmath>

#include "core/Log.h"

namespace {

// Read's upgrade tests these same constants, so each member it zeroes is one that RegisterMembers
// left out for that version.
constexpr int kMoveMirrorAngleVersion = 158;
constexpr int kMoveDistanceUnitVersion = 159;
constexpr int kMoveKeepFacingVersion = 162;
constexpr int kMoveRushSlotVersion = 767;

// The direction of key slots 1 to 9; slot 0 never reads it.
constexpr int kSlotDirections[10] = {DIR_FRONT, DIR_LEFT,      DIR_RIGHT,   DIR_UP,         DIR_DOWN,
                                     DIR_UP_LEFT, DIR_DOWN_LEFT, DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_FRONT};

}  // namespace

void cEdMove::Reset() {
  Clear();
  m_nSpeed = 10;
  m_bMirrorAngle = 1;
  m_bAxisX = 1;
  m_bAxisY = 1;
  m_bTimeFromDistance = 1;
  m_bMirrorX = 1;
  m_bMirrorY = 0;
  m_bTurnWithFacing = 1;
  m_dInertiaFactor = kDefaultInertiaFactor;
  m_nRushTargetSlot = 0;
}

// The order of the Register calls is the byte layout of the record. A new member goes where the
// file holds it, behind a version test for files written before it existed.
void cEdMove::RegisterMembers(int nVersion) {
  ClearMembers();
  RegisterByte(m_nPosMode);
  RegisterByte(m_nDirection);
  RegisterShort(m_nAngle);
  RegisterShort(m_nAnglePerCopy);
  if (nVersion >= kMoveMirrorAngleVersion) RegisterByte(m_bMirrorAngle);
  RegisterByte(m_bAxisX);
  RegisterByte(m_bAxisY);
  RegisterShort(m_nTargetX);
  RegisterShort(m_nTargetY);
  RegisterShort(m_nTargetOffsetX);
  RegisterShort(m_nTargetOffsetY);
  RegisterByte(m_nCoordSystem);
  RegisterByte(m_bTimeFromDistance);
  RegisterByte(m_bHoldX);
  RegisterByte(m_bHoldY);
  RegisterByte(m_bMirrorX);
  RegisterByte(m_bMirrorY);
  RegisterByte(m_bTurnWithFacing);
  RegisterByte(m_bStopAtTarget);
  if (nVersion >= kMoveKeepFacingVersion) RegisterByte(m_bKeepFacing);
  RegisterByte(m_nTimeMode);
  RegisterShort(m_nSpeed);
  RegisterShort(m_nSpeedPerCopy);
  RegisterShort(m_nDistance);
  RegisterShort(m_nDistancePerCopy);
  if (nVersion >= kMoveDistanceUnitVersion) RegisterByte(m_nDistanceUnit);
  RegisterShort(m_nHoming);
  RegisterShort(m_nHomingPerCopy);
  RegisterByte(m_bInertia);
  RegisterShort(m_nAccel);
  RegisterDouble(m_dInertiaFactor);
  if (nVersion >= kMoveKeepFacingVersion) RegisterByte(m_bOwnAnime);
  if (nVersion >= kMoveRushSlotVersion) RegisterByte(m_nRushTargetSlot);
}

bool cEdMove::Read(cByteReader& in) {
  if (!cDataRecord::Read(in)) return false;
  // A reversing move with inertia multiplies its speed by the factor: one
  // that is not a number would make the mover's position not a number. Any
  // finite factor plays, the move's maximum speed bounding the product.
  if (!std::isfinite(m_dInertiaFactor)) {
    ReportPrintfLog("a move's turn factor %g replaced by %g", m_dInertiaFactor, kDefaultInertiaFactor);
    m_dInertiaFactor = kDefaultInertiaFactor;
  }
  const int nVersion = in.Version();
  // Each test zeroes only the members its version did not store. A file of version 160, for
  // example, keeps its mirror angle and distance unit, but keep facing and own animation are set
  // to 0.
  if (nVersion <= 780) {
    if (nVersion < kMoveMirrorAngleVersion) m_bMirrorAngle = 0;
    if (nVersion < kMoveDistanceUnitVersion) m_nDistanceUnit = 0;
    if (nVersion < kMoveKeepFacingVersion) {
      m_bKeepFacing = 0;
      m_bOwnAnime = 0;
    }
  }
  return true;
}

int MapDirectionCode(int nSlot, int nModeFlag, int nFacing, bool bReplayPlayback, int nReplayVersion) {
  bool bFirstMode;
  // Outside replay only the mode flag decides. In replay, version 779 with flag 1 still gives the
  // second mode, because only 780 and later read the flag.
  if (!bReplayPlayback) bFirstMode = nModeFlag == 1;
  else bFirstMode = nReplayVersion < 778 || (nReplayVersion >= 780 && nModeFlag == 1);

  // Slot 9 with mode flag 0 outside replay is the second mode, so a character facing right (1)
  // gets DIR_RIGHT. Slot 3 reads kSlotDirections[3], which is DIR_UP, in either mode.
  const bool bByFacing = nSlot <= 0 || nSlot > 9 || (!bFirstMode && nSlot == 9);
  if (bByFacing) return nFacing == 1 ? DIR_RIGHT : DIR_LEFT;
  return kSlotDirections[nSlot];
}
