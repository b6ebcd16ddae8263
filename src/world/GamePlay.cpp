// The play step: one frame of phase 2. The frame takes the keys, counts the
// play time and the time limit, then runs the stage's sub-steps, each moving
// and colliding every object in a fixed order; whatever ends the stage (a
// clear, the hero's death, a replay that ran out) ends the frame at once, and
// a frame that ended early is not drawn.

#include <algorithm>
#include <functional>
#include <vector>

#include "core/FrameTimer.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "core/Numeric.h"
#include "core/ProcessFlags.h"
#include "core/SceneManager.h"
#include "core/SoundRequest.h"
#include "data/Progress.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "platform/KeySource.h"
#include "platform/VirtualKeys.h"
#include "world/BlockCollision.h"
#include "world/Chara.h"
#include "world/CharaMotion.h"
#include "world/Conditions.h"
#include "world/Contact.h"
#include "world/Damage.h"
#include "world/FootAndItemBlocks.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/Item.h"
#include "world/KeyInput.h"
#include "world/ReplayFile.h"
#include "world/ReplayInput.h"
#include "world/Shot.h"
#include "world/StageClear.h"
#include "world/SystemSounds.h"

namespace {

// At 599999 hundredths the clock shows 5999.99 seconds and stops.
constexpr int kMaxPlayTime = 599999;  // hundredths of a second
constexpr int kSecondFrames = 60;

// Dead means m_bDead is nonzero; dead characters can stay in the list.
bool Alive(const cCharaBase& chara) { return chara.m_bDead == 0; }

// How a character's turn in a sub-step ended.
enum class eTurn { kGoOn, kEndFrame };

}  // namespace

// ---- small steps ------------------------------------------------------------------

int cGameScene::CheckPauseKey() {
  if (!plat::IsKeyHeld(plat::VK_SPACE)) return 0;
  PlaySystemSound(kSoundPause);
  // The phase and sub-state are saved so that the pause screen can resume them; the caller then
  // switches to the pause phase.
  m_nSavedPhase = m_nStep;
  m_nSavedSubState = SubState();
  return 1;
}

void cGameScene::TickPlayTime() {
  // Once the time reaches the cap, the frame count stops as well.
  if (m_nPlayTime > kMaxPlayTime - 1) return;
  ++m_nPlayFrames;
  // The product is taken in 64 bits. Example: 90 frames give 9000 / 60 = 150 hundredths.
  const int64_t time = int64_t{m_nPlayFrames} * 100 / kSecondFrames;
  m_nPlayTime = static_cast<int32_t>(std::min<int64_t>(time, kMaxPlayTime));
}

int cGameScene::TickTimeLimit(int delta) {
  if (m_bNoTimeLimit != 0) return 0;
  // The limit only moves on the frames FrameSkip selects; all other frames report no time-out.
  if (!FrameSkip(1, kSecondFrames)) return 0;
  const int64_t left = int64_t{m_nTimeLeft} + delta;
  // A count of 1000 or more turns into the no-limit value and never times out.
  if (left >= 1000) {
    m_nTimeLeft = kNoTimeLimitSeconds;
    return 0;
  }
  // Example: 1 left with delta -1 gives 0, which stores 0 and reports the time-out.
  if (left <= 0) {
    m_nTimeLeft = 0;
    return 1;
  }
  m_nTimeLeft = static_cast<int32_t>(left);
  return 0;
}

void cGameScene::AddToGroup(cCharaBase& chara) {
  // Out-of-range pass numbers fall into the first or the last group, never past the array.
  const int group = std::clamp(chara.m_PassNo, 0, kGroupListCount - 1);
  m_CharaGroups[group].push_back(&chara);
}

void cGameScene::RemoveFromGroup(const cCharaBase& chara) {
  for (auto& group : m_CharaGroups) {
    group.erase(std::remove(group.begin(), group.end(), &chara), group.end());
  }
}

void cGameScene::RemoveChara(cChara& chara) {
  // ForgetCurrentOf reads the character's own flow states, so it comes before the global removal.
  RemoveFromGroup(chara);
  ForgetCurrentOf(chara);
  ::RemoveChara(chara);
}

void cGameScene::ForgetCurrentOf(const cCharaBase& chara) {
  // A flow that vanished its own character returns before it clears the
  // current flow and command, which live in that character's flow states;
  // item commands run later in the same sub-step read them.
  bool ownsCurrent = m_pCurChara == &chara;
  // Matching compares addresses only: the scene's current flow and command are cleared only when
  // they point inside this character.
  for (const cFlowState& flow : chara.m_FlowStates) {
    if (&flow == m_pCurFlowState) ownsCurrent = true;
    for (const cCmdState& command : flow.m_CmdStates) {
      if (&command == m_pCurCmdState) ownsCurrent = true;
    }
  }
  if (!ownsCurrent) return;
  ClearCurrent();
}

void cGameScene::PruneGroups() {
  // Once a sub-step: a sorted array looked up by halves, not a hash set
  // built node by node.
  if (std::all_of(m_CharaGroups.begin(), m_CharaGroups.end(), [](const auto& group) { return group.empty(); })) return;
  std::vector<const cCharaBase*> present;
  present.reserve(static_cast<std::size_t>(g_CharaList.Count()) + Player.size());
  for (const cHero& hero : Player) present.push_back(&hero);
  for (const cChara& chara : g_CharaList) present.push_back(&chara);
  // std::less<> gives a total order on pointers, which sort and binary_search both rely on.
  std::sort(present.begin(), present.end(), std::less<>());
  const auto absent = [&present](const cCharaBase* c) {
    return !std::binary_search(present.begin(), present.end(), c, std::less<>());
  };
  // Stale pointers are only compared, never dereferenced, so removed characters leave the groups
  // without being touched.
  for (auto& group : m_CharaGroups) group.erase(std::remove_if(group.begin(), group.end(), absent), group.end());
}

void cGameScene::ActivateNearObjects() {
  if (cHero* hero = StageHero()) {
    // The hero is active and on screen every sub-step, without any condition check.
    hero->m_Active = 1;
    hero->m_OnScreen = 1;
  }
  // The wake groups are cleared first so that only this sub-step's active characters mark them.
  std::fill(m_WakeGroups.begin(), m_WakeGroups.end(), uint8_t{0});
  for (cChara& chara : g_CharaList) {
    if (CharaConditionsHold(chara)) {
      chara.m_Active = 1;
      chara.m_OnScreen = chara.IsOnScreen();
      chara.CheckActive(m_WakeGroups);
    } else {
      chara.m_Active = 0;
      chara.m_OnScreen = 0;
    }
  }
  // A second pass so that CheckStart sees every mark, including marks from characters later in the
  // list.
  for (cChara& chara : g_CharaList) {
    chara.m_bActing = chara.m_Active != 0 && chara.CheckStart(m_WakeGroups) != 0 ? 1 : 0;
  }
  for (cItem& item : g_ItemList) {
    item.m_Active = ItemConditionsHold(item) ? 1 : 0;
    item.m_OnScreen = item.IsOnScreen();
  }
  ActivateShots();
}

// ---- the frame ----------------------------------------------------------------------

namespace {

// A character's moves of the sub-step with the map collision after each,
// and what they left: dying (a deadly cell, fallen out) or leaving the stage.
struct sMoveResult {
  bool dying = false;
  bool remove = false;
};

// The frame's state between its steps: the scene, the stage's sub-step count.
class cPlayFrame {
 public:
  // Holds only a reference to the scene; the frame's other state lives in globals.
  explicit cPlayFrame(cGameScene& scene) : m_Scene(scene) {}

  // The whole frame; false when it ended early (nothing to draw).
  bool Run();

 private:
  bool TakeKeys();
  bool RunSubStep(int subStep);
  void RunLifetimes();
  void PrepareObjects();
  eTurn BlockCharaTurn(cChara& chara);
  eTurn HeroTurn(cHero& hero);
  eTurn CharaTurn(cChara& chara);
  eTurn KillDying(cChara& chara);
  eTurn EndTurn(cChara& chara, const sMoveResult& moved);
  eTurn AfterKill(cChara& chara, int result);
  void RemoveOutsideAreas();
  eTurn StageResult(int result);
  eTurn ClearTheStage();
  eTurn HeroDeath(const char* where);
  bool HeroAlive() const {
    const cHero* hero = StageHero();
    return hero != nullptr && Alive(*hero);
  }

  cGameScene& m_Scene;
};

bool cPlayFrame::Run() {
  cGameScene& scene = m_Scene;
  // A close request posts the close and skips drawing.
  if (scene.CloseRequested()) {
    PostCloseToMainWindow();
    return false;
  }
  // Pausing resets the sub-state and leaves before any input is read.
  if (scene.CheckPauseKey() != 0) {
    scene.SubState() = 0;
    scene.SetPhase(PHASE_PAUSE);
    return false;
  }
  // A replay save request ends the frame undrawn.
  if (RequestReplaySave(IsReplayPlaying()) != 0) return false;
  scene.m_nFrameCounter = WrapToI32(int64_t{scene.m_nFrameCounter} + 1);
  // False when a replay ran out and the stage restarted; the time is not counted then.
  if (!TakeKeys()) return false;
  scene.TickPlayTime();
  if (scene.TickTimeLimit(-1) != 0) {
    // A HeroDie result of 1 clears the stage, as in HeroDeath.
    if (HeroAlive() && HeroDie() == 1) ClearTheStage();
    return false;
  }
  // Flow flags are cleared once per frame, not per sub-step, for the hero and for living
  // characters only.
  if (cHero* hero = StageHero()) hero->ClearFlowFlags();
  for (cChara& chara : g_CharaList) {
    if (Alive(chara)) chara.ClearFlowFlags();
  }
  // A stage without a sub-step count still runs one.
  const int subSteps = g_Stage.SubStepsAtLeastOne();
  for (int b = 1; b <= subSteps; ++b) {
    if (!RunSubStep(b)) {
      // A kill or a death flow may have cleared the stage by its step result.
      if (scene.Phase() == PHASE_PLAY && scene.m_nStepResult == STEP_RESULT_STAGE_CLEAR) ClearTheStage();
      return false;
    }
  }
  // An early return leaves m_nSubStep at the sub-step where the frame stopped.
  scene.m_nSubStep = 0;
  return true;
}

bool cPlayFrame::TakeKeys() {
  // Only the first key input is fed, whether from the replay or from the live keys.
  cKeyInput& keys = g_KeyInput[0];
  if (IsReplayPlaying()) {
    // The replay fills zeroed keys; a nonzero PlayFrame result means the replay ended, and the
    // stage starts again in the ready phase.
    keys.m_Dir = 0;
    keys.m_Buttons = 0;
    if (g_ReplayRec.PlayFrame(keys) != 0) {
      g_Progress.RestoreStageStart(true, g_SceneManager.m_nPlayMode, g_TestPlay != 0);
      m_Scene.SetStage(1, 1);
      m_Scene.SetPhase(PHASE_READY);
      return false;
    }
    keys.m_DirNumber = cKeyInput::DirectionFromWord(keys.m_Dir);
    keys.UpdateRings();
    keys.UpdateHistories();
    return true;
  }
  // While the decide lock is set, the buttons are suppressed until a frame with no buttons
  // releases it.
  if (keys.m_Buttons == 0) {
    m_Scene.m_bDecideLock = 0;
  } else if (m_Scene.m_bDecideLock != 0) {
    keys.m_Buttons = 0;
  }
  keys.UpdateRings();
  keys.UpdateHistories();
  // The recording sees the keys after the lock, which are the keys the play uses; replayed frames
  // are never recorded.
  if (g_System.m_bReplay != 0) g_ReplayRec.RecordFrame(keys);
  return true;
}

void cPlayFrame::RunLifetimes() {
  for (cChara& chara : g_CharaList) {
    // Dead characters and endless lives are skipped.
    if (!Alive(chara) || chara.m_Life == kEndlessLife) continue;
    // Counted per sub-step, and removed once below 0. Example: a life of 2 gives 1, 0, then -1, so
    // removal comes on the third sub-step.
    if (--chara.m_Life < 0) m_Scene.RemoveChara(chara);
  }
  for (cItem& item : g_ItemList) {
    if (item.m_Life == kEndlessLife) continue;
    if (--item.m_Life < 0) g_ItemList.Remove(&item);
  }
}

void cPlayFrame::PrepareObjects() {
  for (cChara& chara : g_CharaList) {
    TickNoHit(chara);
    chara.ClearLRUD();
    // The saved position lets a crush death restore the hero's box before it dies.
    chara.SavePrevPosition();
  }
  if (cHero* hero = StageHero()) {
    TickNoHit(*hero);
    hero->ClearLRUD();
    hero->SavePrevPosition();
    hero->SavePrevFacing();
    hero->SavePrevState();
  }
}

bool cPlayFrame::RunSubStep(int subStep) {
  cGameScene& scene = m_Scene;
  scene.m_nSubStep = subStep;
  ++scene.m_nSubStepCounter;
  // Pruning comes before activation so that the wake and group passes meet no stale pointers.
  scene.PruneGroups();
  scene.ActivateNearObjects();
  // Lifetimes stop running once the hero is dead.
  if (HeroAlive()) RunLifetimes();
  PrepareObjects();
  // The cameras advance before any move, so every clamp in this sub-step uses the new limits.
  scene.m_ScrollX.Advance();
  scene.m_ScrollY.Advance();

  // Block characters move first, so the hero and the other characters meet them where they are in
  // this sub-step.
  if (HeroAlive()) {
    for (cChara& chara : g_CharaList) {
      if (!chara.IsBlockChara() || !Alive(chara) || chara.m_Active == 0 || chara.m_bActing == 0) continue;
      if (BlockCharaTurn(chara) == eTurn::kEndFrame) return false;
    }
  }
  if (cHero* hero = StageHero(); hero != nullptr && Alive(*hero)) {
    if (HeroTurn(*hero) == eTurn::kEndFrame) return false;
  }
  if (HeroAlive()) {
    for (cChara& chara : g_CharaList) {
      if (chara.IsBlockChara() || !Alive(chara) || chara.m_Active == 0 || chara.m_bActing == 0) continue;
      if (CharaTurn(chara) == eTurn::kEndFrame) return false;
    }
  }
  // Shots update after every character has moved.
  UpdateShots();
  // The removal areas are checked once per frame, on its first sub-step only.
  if (subStep == 1 && HeroAlive()) RemoveOutsideAreas();
  if (cHero* hero = StageHero(); hero != nullptr && Alive(*hero)) {
    if (StageResult(TouchItemBlocks(*hero)) == eTurn::kEndFrame) return false;
    if (StageResult(CheckContacts()) == eTurn::kEndFrame) return false;
    // Pickups are skipped when the contacts killed the hero without ending the frame.
    if (Alive(*hero) && StageResult(PickUpItems(*hero)) == eTurn::kEndFrame) return false;
  }
  return true;
}

// The result of the contacts, the item blocks and the pickups: a result of 2
// is the hero's death, which runs here, in the frame that caused it.
eTurn cPlayFrame::StageResult(int result) {
  // Any other result lets the sub-step go on.
  if (result == STEP_RESULT_STAGE_CLEAR) return ClearTheStage();
  if (result == STEP_RESULT_STOP) return HeroDeath(nullptr);
  return eTurn::kGoOn;
}

eTurn cPlayFrame::ClearTheStage() {
  ClearStage(m_Scene);
  m_Scene.SetPhase(PHASE_STAGE_CLEAR);
  return eTurn::kEndFrame;
}

eTurn cPlayFrame::HeroDeath(const char* where) {
  if (where != nullptr) LogPuts(where);
  // A HeroDie result of 1 clears the stage; any other result still ends the frame.
  if (HeroDie() == 1) return ClearTheStage();
  return eTurn::kEndFrame;
}

eTurn cPlayFrame::AfterKill(cChara& chara, int result) {
  // When dead characters are kept, only a result of 1 removes the character; otherwise it stays
  // and the dying sound plays.
  if (g_System.m_bKeepDeadChara != 0) {
    if (result == 1) {
      m_Scene.RemoveChara(chara);
      return eTurn::kEndFrame;
    }
    PlaySystemSound(kSoundCharaDies);
    return result != 0 ? eTurn::kEndFrame : eTurn::kGoOn;
  }
  m_Scene.RemoveChara(chara);
  return result != 0 ? eTurn::kEndFrame : eTurn::kGoOn;
}

eTurn cPlayFrame::KillDying(cChara& chara) {
  // The sound plays before the kill, whatever its result.
  PlaySystemSound(kSoundCharaDies);
  const int result = KillAndCheck(chara);
  if (result == 1) {
    m_Scene.RemoveChara(chara);
    return eTurn::kEndFrame;
  }
  return result != 0 ? eTurn::kEndFrame : eTurn::kGoOn;
}

sMoveResult MoveAndCollide(cChara& chara) {
  sMoveResult result;
  // Both flags gather across the whole sequence (X move, X collision, gravity, Y move, Y
  // collision); a character can be marked for both dying and removal.
  if (chara.MoveX() == CHARA_MOVE_REMOVE_X) result.remove = true;
  if (MapCollideX(chara) == 2) result.dying = true;
  chara.ApplyGravity();
  const int moveY = chara.MoveY();
  if (moveY == CHARA_MOVE_FELL_OUT) result.dying = true;
  if (moveY == CHARA_MOVE_REMOVE_Y) result.remove = true;
  if (MapCollideY(chara) == 2) result.dying = true;
  return result;
}

eTurn cPlayFrame::EndTurn(cChara& chara, const sMoveResult& moved) {
  // Dying wins over removal; a removed character skips the impulse decay.
  if (moved.dying) return KillDying(chara);
  if (moved.remove) {
    m_Scene.RemoveChara(chara);
    return eTurn::kGoOn;
  }
  chara.DecayImpulseX();
  chara.DecayImpulseY();
  return eTurn::kGoOn;
}

eTurn cPlayFrame::BlockCharaTurn(cChara& chara) {
  chara.FireTrigger(0);
  // A nonzero Update means the character is killed before it moves.
  if (chara.Update(0) != 0) return AfterKill(chara, KillAndCheck(chara));
  if (m_Scene.m_bHpCheck != 0 && CheckDeaths() != 0) return eTurn::kEndFrame;
  return EndTurn(chara, MoveAndCollide(chara));
}

eTurn cPlayFrame::HeroTurn(cHero& hero) {
  hero.FireTrigger(0);
  if (hero.Update(0) != 0) return HeroDeath(nullptr);
  // The step result is read after Update, since the hero's own flows can clear the stage or stop
  // it.
  if (m_Scene.m_nStepResult == STEP_RESULT_STAGE_CLEAR) return ClearTheStage();
  if (m_Scene.m_nStepResult == STEP_RESULT_STOP) return HeroDeath(nullptr);
  if (m_Scene.m_bHpCheck != 0 && CheckDeaths() != 0) return eTurn::kEndFrame;
  // The foot block and the carrying act before the move, so the hero's movement starts from where
  // they left it.
  ApplyFootBlock(hero);
  if (hero.m_bRiding != 0) CarryRider(hero, g_CharaList);

  hero.MoveX();
  // The screen push runs before the map collision and again after it, so the collision sees the
  // pushed box and the final box stays pushed.
  PushHeroByScreenX(hero);
  if (MapCollideX(hero) == 2) return HeroDeath("Dead 1");
  PushHeroByScreenX(hero);

  hero.ApplyGravity();
  if (hero.MoveY() == CHARA_MOVE_FELL_OUT) return HeroDeath("Dead 2");
  if (PushHeroByScreenY(hero) == 2) return HeroDeath("Dead 3");
  if (MapCollideY(hero) == 2) return HeroDeath("Dead 4");
  if (PushHeroByScreenY(hero) == 2) return HeroDeath("Dead 5");

  // A crush needs contact on both opposite sides of one axis while the crush grace is 0.
  const auto crushed = [&hero] {
    return ((hero.m_bContactLeft && hero.m_bContactRight) || (hero.m_bContactUp && hero.m_bContactDown)) &&
           hero.m_nCrushGrace == 0;
  };
  const auto crushDeath = [&hero, this](const char* where) {
    LogPrintf("Player[P1].LRUD = %d,%d,%d,%d", hero.m_bContactLeft, hero.m_bContactRight, hero.m_bContactUp,
              hero.m_bContactDown);
    // The box goes back to the sub-step's start before the death runs.
    hero.RestorePrevPosition();
    return HeroDeath(where);
  };
  if (crushed()) return crushDeath("Dead SP");
  // The later checks also require the hero to be alive and without crush grace, so a hero killed
  // by the block characters is not killed twice.
  if (CollideBlockCharas(hero, g_CharaList) == 2 && Alive(hero) && hero.m_nCrushGrace == 0) {
    return HeroDeath("Dead 6");
  }
  if ((hero.m_bContactLeft || hero.m_bContactRight) && MapCollideXRecheck(hero) == 2 && Alive(hero) &&
      hero.m_nCrushGrace == 0) {
    return HeroDeath("Dead 7");
  }
  if ((hero.m_bContactUp || hero.m_bContactDown) && MapCollideYRecheck(hero) == 2 && Alive(hero) &&
      hero.m_nCrushGrace == 0) {
    return HeroDeath("Dead 8");
  }
  // The crush is tested again after the block characters and the rechecks may have set new
  // contacts.
  if (crushed()) return crushDeath("Dead 9");
  hero.DecayImpulseX();
  hero.DecayImpulseY();
  return eTurn::kGoOn;
}

eTurn cPlayFrame::CharaTurn(cChara& chara) {
  chara.FireTrigger(0);
  if (chara.Update(0) != 0) {
    // A vanished character is removed without a kill, its sound or a kill result.
    if (chara.m_bVanished != 0) {
      m_Scene.RemoveChara(chara);
      return eTurn::kGoOn;
    }
    return AfterKill(chara, KillAndCheck(chara));
  }
  if (m_Scene.m_bHpCheck != 0 && CheckDeaths() != 0) return eTurn::kEndFrame;
  if (chara.m_bRiding != 0) CarryRider(chara, g_CharaList);
  sMoveResult moved = MoveAndCollide(chara);
  if (CollideBlockCharas(chara, g_CharaList) == 2) moved.dying = true;
  // The rechecks' return values are not used; the squeeze test below reads the contact flags after
  // them.
  MapCollideXRecheck(chara);
  MapCollideYRecheck(chara);
  // Unlike the hero, other characters have no crush grace: a squeeze kills at once.
  if ((chara.m_bContactLeft && chara.m_bContactRight) || (chara.m_bContactUp && chara.m_bContactDown)) {
    moved.dying = true;
  }
  return EndTurn(chara, moved);
}

void cPlayFrame::RemoveOutsideAreas() {
  cGameScene& scene = m_Scene;
  for (cChara& chara : g_CharaList) {
    if (!Alive(chara) || chara.m_Active == 0) continue;
    const bool block = chara.IsBlockChara();
    // Block characters and other characters each have their own removal switch and their own area.
    if (block ? scene.m_bRemoveBlockCharas == 0 : scene.m_bRemoveCharas == 0) continue;
    if (chara.IsOutsideRemovalArea(g_Stage.m_Areas[block ? STAGE_AREA_BLOCK_CHARAS : STAGE_AREA_CHARAS]) != 0) {
      scene.RemoveChara(chara);
    }
  }
  // Items are tested whenever item removal is on, without an activity check.
  if (scene.m_bRemoveItems != 0) {
    for (cItem& item : g_ItemList) {
      if (item.IsOutsideRemovalArea(g_Stage.m_Areas[STAGE_AREA_ITEMS]) != 0) g_ItemList.Remove(&item);
    }
  }
}

}  // namespace

void cGameScene::Play() {
  cPlayFrame frame(*this);
  // Only a frame that ran to its end is drawn.
  if (frame.Run()) Draw(1, 0, 1, 1);
}
