#include "world/Hero.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/ErrorBox.h"
#include "core/Log.h"
#include "core/Numeric.h"
#include "core/SoundRequest.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "platform/PathResolver.h"
#include "world/CharaMotion.h"
#include "world/FlowServices.h"
#include "world/GameScene.h"
#include "world/KeyInput.h"

cHero* StageHero() { return Player.empty() ? nullptr : &Player[0]; }

namespace {

// The factor of a take-off from a block character: 1.02 rounded to single
// precision, then widened; the jump heights and the replays depend on the
// exact value.
constexpr double kRideTakeOffFactor = 1.0199999809265137;
// What is left of an upward speed when the jump key is let go early.
constexpr double kJumpCutFactor = 0.3;

// A box centred in the 32-dot cell, relative to the body box's offset.
void SetCentredRect(cHitRect& rect, const cBoxSize& size, int bodyOffX, int bodyOffY) {
  rect.SetCentredInCell(size.m_nWidth, size.m_nHeight, bodyOffX, bodyOffY);
}

// An axis that does not scroll by itself (no automatic speed, or held at a
// limit) counts as stopped.
bool Stopped(const cScrollAxis& axis) { return axis.m_Speed == 0.0 || axis.m_AtLimit != 0; }

// The screen coordinate of a box edge: on a stopped axis position and camera
// are truncated apart, otherwise their difference is.
int32_t ScreenEdge(double position, double camera, int32_t drawOffset, bool stopped) {
  const int64_t edge = stopped ? int64_t{TruncToI32(position)} - TruncToI32(camera) : TruncToI32(position - camera);
  return WrapToI32(edge - drawOffset);
}

// The camera centres the hero's box on an axis that does not scroll by
// itself, within the scroll limits (the far limit winning). A stage's limits
// may lie anywhere in the 32-bit range: the far limit less a screen is taken
// in 64 bits and kept within it, where every camera lies.
void FollowWithCamera(cScrollAxis& axis, double position, int boxSize) {
  if (axis.m_Moving != 0) return;
  double camera = position - (axis.m_ScreenSize / 2 - boxSize / 2);
  const double farthest = ClampToI32(int64_t{axis.m_Max} - axis.m_ScreenSize);
  if (camera < axis.m_Min) camera = axis.m_Min;
  if (camera > farthest) camera = farthest;
  axis.m_Position = camera;
}

cAreaMark Mark(int type, int mode, int colourIndex, int w, int h) {
  cAreaMark mark;
  mark.m_nType = type;
  mark.m_nMode = mode;
  mark.m_nColour = WrapToI32(208 + int64_t{4} * colourIndex);
  mark.m_Width = w;
  mark.m_Height = h;
  return mark;
}

}  // namespace

// ---- set-up ----------------------------------------------------------------------

void cHero::InitForStage(int key, const cCharaData& definition, double spawnX, double spawnY,
                         cCharaBase* /*parent*/) {
  ResetState(&definition, spawnX, spawnY, 0);
  if (m_Data.m_nScale == 0) m_Data.m_nScale = 1;
  int offX = 0, offY = 0, w = 0, h = 0;
  GetBodyBox(offX, offY, w, h);
  cGameObj::Init(key, m_Data.m_nOperator, m_Data.m_nPlayerNumber, m_Data.m_nPassNumber, m_Data.m_nGraphic, nullptr,
                 0, offX, offY, w, h, kCellDots, kCellDots, 1, 0, 0);
  // Only device 0 exists; a player number beyond the devices reads it too.
  const int device = m_Data.m_nPlayerNumber < static_cast<int>(g_KeyInput.size()) ? m_Data.m_nPlayerNumber : 0;
  m_pKeys = g_KeyInput.empty() ? nullptr : &g_KeyInput[device];
  ApplySizeKind(m_Data.m_nFlying, 0);
  SetScale(m_Data.m_nScale, 1);
  m_Facing = m_nPrevFacing = m_Data.m_nFacing;
  m_bCeilingHit = 0;
  m_bJumpBanned = 0;
  m_nJumpHold = 0;
  m_bJumpReady = 1;
  m_bJumpHandled = 0;
  m_FootPushBase = 4.0 / g_Stage.SubStepsAtLeastOne();
  m_nFootKind = 0;
  m_FootValue = 0.0;
  m_nFootTimer = 0;
  m_nItemBlockTimer = 0;
  // Object keys start again at every stage: keys taken on an earlier stage
  // would name other objects here.
  m_Taken.clear();
  BuildAreaMarks();
  InstallFlows(m_Data.m_Flows, 0, -1);
}

void cHero::GetBodyBox(int& offX, int& offY, int& width, int& height) const {
  const bool flying = m_Data.m_nFlying != 0;
  const cBoxSize& size = flying ? g_Stage.m_HeroBlockBoxFly : g_Stage.m_HeroBlockBox;
  const int bottom = flying ? g_Stage.m_HeroBlockBoxFlyBottom : g_Stage.m_HeroBlockBoxBottom;
  width = size.m_nWidth;
  height = size.m_nHeight;
  offX = BoxStartInCell(width, 0);
  offY = BoxStartInCell(height, bottom);
}

void cHero::ApplySizeKind(int mode, int rescale) {
  const int wasFlying = m_Flying;
  m_Data.m_nFlying = static_cast<uint8_t>(mode);
  SetFlyMode(mode);
  if (wasFlying != m_Flying) m_nCrushGrace = 2;
  if (wasFlying != 0 && m_Flying == 0) m_VX = m_VY = m_CmdVX = m_CmdVY = 0.0;

  int offX = 0, offY = 0, w = 0, h = 0;
  GetBodyBox(offX, offY, w, h);
  m_BaseBoxW = m_BoxW = w;
  m_BaseBoxH = m_BoxH = h;
  m_BaseDrawOffX = m_DrawOffX = offX;
  m_BaseDrawOffY = m_DrawOffY = offY;
  m_BaseGfxW = m_GfxW = kCellDots;
  m_BaseGfxH = m_GfxH = kCellDots;

  const bool flying = m_Flying != 0;
  switch (m_Data.m_nHitRange) {
    case 0: {
      const cBoxSize& box = flying ? g_Stage.m_HeroCharaBoxFly : g_Stage.m_HeroCharaBox;
      SetAttackRect(flying ? g_Stage.m_HeroCharaBoxFlyBottom : g_Stage.m_HeroCharaBoxBottom, box.m_nWidth,
                    box.m_nHeight);
      break;
    }
    case 1:
      SetAttackRect(0, g_Stage.m_HeroShotBox.m_nWidth, g_Stage.m_HeroShotBox.m_nHeight);
      break;
    case 2:
      SetAttackRect(0, g_Stage.m_PlayerShotBox.m_nWidth, g_Stage.m_PlayerShotBox.m_nHeight);
      break;
    case 3:
      SetAttackRect(0, kCellDots, kCellDots);
      break;
    default:
      break;
  }
  SetCentredRect(m_ShotRect, g_Stage.m_HeroShotBox, offX, offY);
  SetCentredRect(m_PickupRect, g_Stage.m_HeroItemBox, offX, offY);

  if (rescale != 0) {
    const int scale = Scale();
    m_BoxW = WrapToI32(int64_t{scale} * m_BaseBoxW);
    m_BoxH = WrapToI32(int64_t{scale} * m_BaseBoxH);
    m_DrawOffX = WrapToI32(int64_t{scale} * m_BaseDrawOffX);
    m_DrawOffY = WrapToI32(int64_t{scale} * m_BaseDrawOffY);
    m_GfxW = WrapToI32(int64_t{scale} * m_BaseGfxW);
    m_GfxH = WrapToI32(int64_t{scale} * m_BaseGfxH);
    UpdateHitBoxes(scale);
  }
  BuildAreaMarks();
}

void cHero::BuildAreaMarks() {
  m_AreaMarks.clear();
  m_AreaMarks.push_back(Mark(AREA_MARK_BODY, g_Stage.m_BoxShowBlock, g_Stage.m_BoxColourBlock, m_BoxW, m_BoxH));
  m_AreaMarks.push_back(Mark(AREA_MARK_PICKUP, g_Stage.m_BoxShowItem, g_Stage.m_BoxColourItem, m_PickupRect.m_Width,
                             m_PickupRect.m_Height));
  m_AreaMarks.push_back(Mark(AREA_MARK_ATTACK, g_Stage.m_BoxShowChara, g_Stage.m_BoxColourChara,
                             m_AttackRect.m_Width, m_AttackRect.m_Height));
  m_AreaMarks.push_back(Mark(AREA_MARK_SHOT, g_Stage.m_BoxShowShot, g_Stage.m_BoxColourShot, m_ShotRect.m_Width,
                             m_ShotRect.m_Height));
  // Smaller marks are drawn over larger ones; equal areas keep their order.
  std::stable_sort(m_AreaMarks.begin(), m_AreaMarks.end(), [](const cAreaMark& a, const cAreaMark& b) {
    return int64_t{a.m_Width} * a.m_Height > int64_t{b.m_Width} * b.m_Height;
  });
}

// ---- per sub-step ---------------------------------------------------------------------

void cHero::UpdateScreenRect() {
  const cScrollAxis& x = g_GameScene->m_ScrollX;
  const cScrollAxis& y = g_GameScene->m_ScrollY;
  m_ScrLeft = ScreenEdge(m_X, x.m_Position, m_DrawOffX, Stopped(x));
  m_ScrRight = WrapToI32(int64_t{m_ScrLeft} + m_GfxW - 1);
  m_ScrTop = ScreenEdge(m_Y, y.m_Position, m_DrawOffY, Stopped(y));
  m_ScrBottom = WrapToI32(int64_t{m_ScrTop} + m_GfxH - 1);
}

// ---- pickups ------------------------------------------------------------------------------

int cHero::HasTaken(int32_t key) const {
  return std::find(m_Taken.begin(), m_Taken.end(), key) != m_Taken.end() ? 0 : 1;
}

void cHero::ForgetTaken(int32_t key) { std::erase(m_Taken, key); }

namespace {

// The item lists running now, outermost first: the list picked up, then each
// list a get-item runs inside the one before. A list runs inside itself when
// its commands are already running further out, or when a list it runs in
// does: from the first list that comes back to itself, all the work below it
// draws on the frame's units for such lists.
struct cRunningItemList {
  const cSafeVector<cCommand>* m_pCommands = nullptr;
  bool m_bInsideItself = false;
};
std::vector<cRunningItemList> g_RunningItemLists;

int ItemListDepth() { return static_cast<int>(g_RunningItemLists.size()); }

// One item list running, on the stack of running lists while it runs.
class cItemListRun {
 public:
  explicit cItemListRun(const cSafeVector<cCommand>& commands) {
    bool insideItself = false;
    for (const cRunningItemList& outer : g_RunningItemLists) {
      if (outer.m_bInsideItself || outer.m_pCommands == &commands) insideItself = true;
    }
    g_RunningItemLists.push_back({&commands, insideItself});
  }
  ~cItemListRun() { g_RunningItemLists.pop_back(); }
  cItemListRun(const cItemListRun&) = delete;
  cItemListRun& operator=(const cItemListRun&) = delete;

  // Whether the list runs inside itself, or inside one that does.
  bool RunsInsideItself() const { return g_RunningItemLists.back().m_bInsideItself; }
  bool IsNested() const { return g_RunningItemLists.size() > 1; }
};

// The scene's nested work of the frame being played, started afresh when
// the frame counter has moved on since it was last drawn on.
cNestedItemWork& FrameWork(cGameScene& scene) {
  cNestedItemWork& work = scene.m_NestedItemWork;
  if (work.m_nFrame != scene.m_nFrameCounter) {
    work.m_nFrame = scene.m_nFrameCounter;
    work.m_nSpent = 0;
    work.m_nSpentInsideItself = 0;
    work.m_bCut = false;
  }
  return work;
}

void ReportCut(cNestedItemWork& work) {
  if (work.m_bCutReported) return;
  work.m_bCutReported = true;
  // The bound's own line, paid by nobody.
  ++work.m_nReportsPaid;
  ReportPrintfLog(
      "the item lists got in one frame's pickups used up their units of work (%d, of which %d for lists running "
      "inside themselves); the list running then is stopped and no further item is got in that frame (said once a "
      "stage)",
      kItemWorkPerFrame, kInsideItselfWorkPerFrame);
}

// What is left of the frame's units, and for a list running inside itself
// of that share too.
int UnitsLeft(const cNestedItemWork& work, bool insideItself) {
  const int left = kItemWorkPerFrame - work.m_nSpent;
  return insideItself ? std::min(left, kInsideItselfWorkPerFrame - work.m_nSpentInsideItself) : left;
}

// Takes a nested command's charge from the frame's work, and for a list
// running inside itself from that share too; false, cutting the frame, when
// less is left. Lists nest only through a get-item, which runs nothing
// without a scene.
bool TakeNestedCharge(int charge, bool insideItself) {
  if (g_GameScene == nullptr) return false;
  cNestedItemWork& work = FrameWork(*g_GameScene);
  if (work.m_bCut) return false;
  const int price = std::max(charge, 1);
  if (price <= UnitsLeft(work, insideItself)) {
    work.m_nSpent += price;
    if (insideItself) work.m_nSpentInsideItself += price;
    return true;
  }
  work.m_bCut = true;
  ReportCut(work);
  return false;
}

// Whether nothing more runs nested in this frame (nested lists run nothing
// without a scene).
bool FrameIsCut() { return g_GameScene == nullptr || FrameWork(*g_GameScene).m_bCut; }

// What is left of the frame's units for the next command of `run`, a nested
// list of a frame not cut.
int NestedUnitsLeft(const cItemListRun& run) { return UnitsLeft(FrameWork(*g_GameScene), run.RunsInsideItself()); }

// What a command reports is known only once it has run: a statement that
// fails shows its error box, a status operation on a variable outside its
// list writes a line.
uint64_t ReportsOfThisThread() { return ReportLinesOfThisThread() + ErrorBoxesOfThisThread(); }

// Pays, after a nested command ran, kReportLineCharge for each report line
// and error box it wrote that the lists nested in it have not paid for. The
// command has run: what is left of the frame's units (and of its share
// inside itself) is taken, and when that is not enough the frame is cut.
void PayForReports(uint64_t reportedBefore, uint64_t paidBefore, bool insideItself) {
  if (g_GameScene == nullptr) return;
  cNestedItemWork& work = FrameWork(*g_GameScene);
  const uint64_t unpaid = ReportsOfThisThread() - reportedBefore - (work.m_nReportsPaid - paidBefore);
  if (unpaid == 0) return;
  work.m_nReportsPaid += unpaid;
  const uint64_t price = unpaid * kReportLineCharge;
  const int64_t left = UnitsLeft(work, insideItself);
  const int taken = static_cast<int>(std::min<uint64_t>(price, static_cast<uint64_t>(std::max<int64_t>(left, 0))));
  work.m_nSpent += taken;
  if (insideItself) work.m_nSpentInsideItself += taken;
  if (price > static_cast<uint64_t>(taken) && !work.m_bCut) {
    work.m_bCut = true;
    ReportCut(work);
  }
}

}  // namespace

bool cHero::MayRunNestedItemList(cGameScene& scene, bool& reportDepth) {
  reportDepth = false;
  if (ItemListDepth() == 0) return true;
  cNestedItemWork& work = FrameWork(scene);
  if (work.m_bCut) return false;
  if (ItemListDepth() < kMaxItemNesting) return true;
  reportDepth = !work.m_bDepthReported;
  work.m_bDepthReported = true;
  // The line the caller writes for it is the bound's own, paid by nobody.
  if (reportDepth) ++work.m_nReportsPaid;
  return false;
}

int cHero::RunItemCommands(cSafeVector<cCommand>& commands) {
  const cItemListRun run(commands);
  // A pickup's lists search each folder once (see LookUpCharge in
  // flow/ItemCommands.cpp).
  const plat::cFolderListingsHeld heldListings;
  // Each pickup's first key-wait message sounds again.
  if (g_GameScene != nullptr) g_GameScene->m_bItemMessage = 0;
  cFlowServices& flows = FlowServices();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    cCommand& command = commands[static_cast<int>(i)];
    if (command.m_nType != FLOW_CMD_ARRANGE - kItemToFlowCmdOffset) {
      flows.ApplyHeroArranges(command, *this);
      m_Arranges.clear();
    }
    // Charged as it will run, after the arranges; a price is not even worked
    // out once the frame is cut, as working it out may look for files, and
    // its look-ups read no more than what is left of the frame pays for.
    const bool nested = run.IsNested();
    if (nested && (FrameIsCut() || !TakeNestedCharge(flows.ItemCommandCharge(command, NestedUnitsLeft(run)),
                                                     run.RunsInsideItself()))) {
      break;
    }
    const uint64_t reportedBefore = ReportsOfThisThread();
    const uint64_t paidBefore = g_GameScene != nullptr ? g_GameScene->m_NestedItemWork.m_nReportsPaid : 0;
    const int result = flows.RunItemCommand(*this, command);
    if (nested) PayForReports(reportedBefore, paidBefore, run.RunsInsideItself());
    if (m_Hp <= 0) return STEP_RESULT_STOP;
    if (result != 0) return result;
  }
  return m_Hp <= 0 ? STEP_RESULT_STOP : STEP_RESULT_NONE;
}

// ---- hit boxes ------------------------------------------------------------------------------

void cHero::UpdateHitBoxes(int scale) {
  m_AttackRect.Scale(scale);
  m_ShotRect.Scale(scale);
  m_PickupRect.Scale(scale);
}

void cHero::UpdateHitRectX() {
  m_AttackRect.FollowX(m_X);
  m_ShotRect.FollowX(m_X);
  m_PickupRect.FollowX(m_X);
}

void cHero::UpdateHitRectY() {
  m_AttackRect.FollowY(m_Y);
  m_ShotRect.FollowY(m_Y);
  m_PickupRect.FollowY(m_Y);
}

// ---- motion -----------------------------------------------------------------------------------

int cHero::ConstrainX() {
  FollowWithCamera(g_GameScene->m_ScrollX, m_X, m_BoxW);
  return ClampX(m_Flying != 0 ? CLAMP_SCROLL : CLAMP_AREA);
}

int cHero::ConstrainY() {
  FollowWithCamera(g_GameScene->m_ScrollY, m_Y, m_BoxH);
  return ClampY(m_Flying != 0 ? CLAMP_SCROLL : CLAMP_AREA);
}

int cHero::MoveX() {
  if (m_ImpulseX != 0) {
    m_VX = m_ImpulseX;
  } else {
    if (m_CmdVX != 0) {
      Decelerate(&m_CmdVX, m_DecelX);
      if (m_nFootTimer != 0 && m_nFootKind == kFootBlockSpeedFactor && m_CmdVX != 0) {
        // A speed-factor block pushes along the walk; it never turns it.
        const double push = ScaleByFrameRate(m_FootPushBase) * (m_FootValue - 1);
        const double before = m_CmdVX;
        m_CmdVX += before > 0 ? push : -push;
        if ((before > 0) != (m_CmdVX > 0) || m_CmdVX == 0) m_CmdVX = 0.0;
      }
    }
    m_VX += m_CmdVX;
  }
  const double cap = g_Stage.m_SpeedLimitStep;
  m_VX = std::clamp(m_VX, -cap, cap);
  m_X += m_VX;
  ConstrainX();
  return 0;
}

int cHero::MoveY() {
  ApplyImpulseY();
  if (m_ImpulseY == 0 && m_Flying != 0 && m_CmdVY != 0) {
    Decelerate(&m_CmdVY, m_DecelY);
    m_VY += m_CmdVY;
  }
  const int code = StepY(m_Flying != 0 ? CLAMP_SCROLL : CLAMP_GRID);
  ConstrainY();
  if (m_Flying == 0 && (code == CLAMP_BELOW_AREA || code == CLAMP_AT_GRID_BOTTOM)) return CHARA_MOVE_FELL_OUT;
  return code;
}

// ---- the update and the jump -------------------------------------------------------------------

int cHero::Update(int deathMode) {
  g_GameScene->m_pCurChara = this;
  g_GameScene->m_bHpCheck = 0;

  if (g_System.m_bScrollSwitch != 0) {
    if (m_Flying != 0) {
      m_VX = g_GameScene->m_ScrollX.SpeedNow();
      m_VY = g_GameScene->m_ScrollY.SpeedNow();
    } else {
      m_VX = 0.0;
    }
  } else if (m_MovesWithScroll != 0) {
    m_VX = g_GameScene->m_ScrollX.SpeedNow();
    if (m_Flying != 0) m_VY = g_GameScene->m_ScrollY.SpeedNow();
  } else {
    m_VX = 0.0;
    if (m_Flying != 0) m_VY = 0.0;
  }
  m_bNoGravity = 0;
  m_DecelX = m_DecelY = 1;
  m_bMovedByCmd = 0;
  m_bJumpHandled = 0;
  if (m_nCrushGrace > 0) --m_nCrushGrace;

  // The flow pass also runs the change-flow commands queued meanwhile.
  if (RunFlowPass(deathMode) != 0) return 1;

  m_nFrameCounter = WrapToI32(int64_t{m_nFrameCounter} + 1);
  if (m_bMovedByCmd == 0 && m_CmdVX == 0 && m_CmdVY == 0) m_Anime.ChangeAnime(m_Flying != 0 ? 2 : 0, 1);
  if (m_bJumpHandled == 0) {
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bCeilingHit = 0;
  }
  return m_Hp <= 0 ? 1 : 0;
}

void cHero::Jump(cCmdState& state) {
  if (m_Flying != 0 || m_bJumpHandled != 0) return;
  const cCommand* command = state.m_pCommand;
  const auto param = [command](int n) {
    return command != nullptr && n < static_cast<int>(command->m_Params.size()) ? command->m_Params[n] : 0;
  };
  const int mode = param(0);

  // The key: the last key condition of the running flow.
  const cFlowState* flow = g_GameScene->m_pCurFlowState;
  const bool hasKeyConds = flow != nullptr && !flow->m_KeyConds.empty() && flow->m_KeyConds.back() != nullptr;
  bool held = mode == 0;
  if (!held && hasKeyConds && m_pKeys != nullptr) held = KeyCondHolds(*m_pKeys, *flow->m_KeyConds.back());

  if (mode == 2) {
    const double subSteps = g_Stage.SubStepsAtLeastOne();
    const double fast = param(1) / (10 * subSteps);
    const double slow = param(3) / (10 * subSteps);
    const double u = std::fabs(m_CmdVX);
    int64_t height = param(2);
    if (u >= fast) {
      height = param(2);
    } else if (u <= slow) {
      height = param(4);
    } else {
      height = TruncToI32(param(4) + (int64_t{param(2)} - param(4)) * u / fast);
    }
    state.m_Speed = JumpSpeedForDots(static_cast<double>(height * 16), m_Operator == OBJ_BY_PLAYER ? 1 : 0);
  }

  if (held && m_bJumpBanned == 0) {
    m_nJumpHold = WrapToI32(int64_t{m_nJumpHold} + 1);
    const bool free = m_bJumpRising == 0 || m_bRiding != 0;
    if (m_nJumpHold >= state.m_Duration) {
      // The hold phase is over: from now on the hero only falls.
      if (free && m_bJumpReady != 0 && m_bCeilingHit == 0 && (m_VY < 0 || m_bRiding != 0)) {
        m_bJumpRising = 1;
        m_bJumpReady = 0;
      }
    } else if (m_bAirborne == 0 && m_nJumpHold <= g_Stage.SubStepsAtLeastOne() && free && m_bJumpReady != 0 && m_bCeilingHit == 0 &&
               m_bKnockback == 0 && state.m_TakenOff == 0) {
      m_bJumped = 1;
      if (m_bRiding == 0) {
        m_VY = state.m_Speed;
        state.m_TakenOff = 1;
        if (command != nullptr) PlayDataSound(command->m_nSound);
      } else if (g_GameScene->m_nSubStep == g_Stage.SubStepsAtLeastOne()) {
        // From a block character the hero leaves on the frame's last sub-step,
        // once the block has moved for the frame.
        m_VY = state.m_Speed * kRideTakeOffFactor;
        m_bRiding = 0;
        state.m_TakenOff = 1;
        if (command != nullptr) PlayDataSound(command->m_nSound);
      }
    }
  } else {
    if (m_nJumpHold > 0 && m_nJumpHold < state.m_Duration && m_bJumpRising == 0 && m_bCeilingHit == 0 &&
        m_bJumpBanned == 0 && m_bKnockback == 0) {
      // Let go early: the jump is cut short.
      m_bRiding = 0;
      if (m_VY < 0) m_VY *= kJumpCutFactor;
      m_bJumpRising = 1;
    }
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bCeilingHit = 0;
  }

  if (IsOnGround() != 0) {
    const bool reset = hasKeyConds ? !held : m_VY >= 0;
    if (reset) {
      m_nJumpHold = 0;
      m_bJumpReady = 1;
      m_bCeilingHit = 0;
      m_bKnockback = 0;
      state.m_TakenOff = 0;
      if (hasKeyConds) state.m_Remaining = 0;
    }
  }
  m_bJumpHandled = 1;
}
