#pragma once
// cHero: the character the player operates: the placed character of the stage
// whose definition is operated by the player. It reads its keys from its key
// device, moves the camera, picks items up through its own pickup rectangle,
// can show its hit areas as coloured marks, and runs the item and system
// commands of what it picks up.
//
// The heroes live in Player; the scene works with element 0 (StageHero).
//
// The hero's jump is its own: the jump command's height can depend on how
// long the jump key is held or on the horizontal speed, the jump is cut short
// when the key is let go early, and a hero riding a block character takes off
// only on the last sub-step of a frame.

#include <cstdint>

#include "core/SafeVector.h"
#include "data/Command.h"
#include "world/CharaBase.h"
#include "world/FlowState.h"

class cGameScene;
class cKeyInput;

// A pickup runs the item's list and, inside it, the lists of the items its
// commands get, and theirs. An item that gets itself nests without end, and
// one that gets itself several times multiplies the work level by level. So:
// - Lists nest at most kMaxItemNesting deep; a get-item deeper is refused.
// - Every command of a nested list is charged its price before it runs, and
//   runs only when that much is left of the frame's units; the units are
//   shared by every item touched, item block and get-item of a flow in the
//   frame, in all its sub-steps (the game scene's m_NestedItemWork), and the
//   next frame has them afresh. A list that runs inside itself (its item's
//   list is already running further out) and every list below it draw on
//   kNestedItemWorkPerFrame units, half a frame's time; the other nested
//   lists on kWholeItemWorkPerFrame, room for what an author writes out
//   (thirty coins got at once, each with its sound, take 61500; a chest of
//   eight items, each with a message, a sound and a picture, 86000), which
//   itself may take more than a frame: its sounds wait for the main thread
//   and its pictures may be made cold. A tree of items that get others
//   several times, level by level, ends there: in about a frame over simple
//   code, in up to six when every leaf is a cold picture of the screen's
//   size, a sound or the widest sight. When a price cannot be paid the
//   frame is cut: the nested list running stops there, and every further
//   get-item of the frame is refused.
// - The list picked up is not charged: it always runs to its end, however
//   long.
// - A depth refusal and the cut are each reported once in a stage: a cut
//   recurs in every frame its item is got again (a get-item lasting ten
//   seconds in a flow is got 600 times), and a line a frame says nothing new.
//
// A unit is about what the simplest code statement costs ("C1 = C1 + 1",
// 0.28 us on the machine these numbers were chosen on). Work of this thread
// is priced by what it costs in those units or more; waits for the main
// thread and drawing by their time instead, 2048 units standing for about
// 1 ms. The prices, as cFlowServices::ItemCommandCharge gives them:
// - code: a unit per kCodeBytesPerCharge bytes of its text, and of the
//   rescans of its groups (each "(" counts as many bytes as it lies deep), at
//   least one;
// - a target search, a vanish or a warp, which walk the stage's characters
//   and shots: a unit and one more per kObjectsPerCharge of them (a search
//   among 1000 characters costs about 26 units);
// - a command that makes something the scene or the hero keeps (an effect,
//   an animation, an animation set, a message, a game wait): kMakeCharge; a
//   change of flows that one and a unit for each command of the flows it
//   installs, loops unrolled;
// - a picture: kPictureCharge flat, for the surface of the screen's size it
//   may make: 0.1 ms in memory the process had, up to 4.2 ms under Direct3D
//   in memory it is given anew (pictures shown until the stage ends keep
//   theirs);
// - a sound or music request, which waits for the main thread to serve it
//   between its 1 ms sleeps: kWaitCharge; sound 0, which asks for nothing,
//   one unit;
// - a change of sight, by the status operation or by a statement storing a
//   sight (a "sight" word followed by an "=" word; one that only reads it
//   pays for its length), after which the hero's darkness is drawn anew:
//   kSightCharge: the widest sight takes 1.5 ms under DirectDraw and 2.5 ms
//   under Direct3D;
// - any other command one unit (a get-item, a colour, a graphic: less).
// Sized with world_bench, each of its pickups cut at the frame's units, at a
// load of 3 on 8 cores. Inside themselves: 0.2 to 4 ms for items getting
// themselves 100 or 1000 times or twice, long lists of simple code and of
// 100-term sums, 1000-term statements and target searches among 1000
// characters; 8 ms for sounds; 4.5 ms (DirectDraw) and 8.2 ms (Direct3D) for
// the widest sight; 8.7 ms (DirectDraw) and 7.5 ms (Direct3D) for pictures
// of the screen's size made cold. The others: 12.8 ms for items doubling 21
// levels deep over a count; over 7 levels, 99.7 ms (DirectDraw) and 61.2 ms
// (Direct3D) for cold pictures of the screen's size, 65 ms for sounds and
// 47 ms (Direct3D) for the widest sight. Beside them 3.9 ms for 16384
// get-items of a one-command item in the list picked up. A frame lasts
// 16.7 ms.
inline constexpr int kMaxItemNesting = 32;
inline constexpr int kNestedItemWorkPerFrame = 16384;
inline constexpr int kWholeItemWorkPerFrame = 131072;
inline constexpr int kCodeBytesPerCharge = 8;
inline constexpr int kObjectsPerCharge = 32;
inline constexpr int kMakeCharge = 512;
inline constexpr int kPictureCharge = 8192;
inline constexpr int kWaitCharge = 2048;
inline constexpr int kSightCharge = 7168;

// One displayed hit area of the hero.
struct cAreaMark {
  int32_t m_nType = 0;    // eAreaMarkType
  int32_t m_nMode = 0;    // 0 hidden, 1 outline, 2 filled
  // The first of four palette numbers, 208 + 4 x the stage's colour index;
  // outside palette mode the drawing steps through the four with m_nPhase.
  int32_t m_nColour = 0;
  // Top-left on the screen when last drawn; set only while the mark is shown.
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_nPhase = 0;   // 0 to 31, advanced every draw
};

enum eAreaMarkType : int {
  AREA_MARK_BODY = 0,    // the collision box
  AREA_MARK_ATTACK = 1,  // the attack rectangle
  AREA_MARK_PICKUP = 2,  // the pickup rectangle
  AREA_MARK_SHOT = 3,    // the shot rectangle
};

// The kind of foot block whose value scales the hero's walking push.
inline constexpr int kFootBlockSpeedFactor = 3;

class cHero : public cCharaBase {
 public:
  cHero() = default;
  cHero(const cHero&) = default;
  cHero& operator=(const cHero&) = default;
  ~cHero() override = default;

  // ---- set-up ----

  // Sets the hero up from definition `definition` at the spawn position:
  // ResetState, its body box, the base object, its key device, its size kind
  // (walking or flying), its scale, facing, the jump state, its area marks
  // and its flows. `parent` is not used.
  void InitForStage(int key, const cCharaData& definition, double spawnX, double spawnY, cCharaBase* parent);
  // The collision box from the stage's hero settings, the flying pair while
  // flying: x offset, y offset, width, height (scale 1).
  void GetBodyBox(int& offX, int& offY, int& width, int& height) const;
  // Switches between walking (0) and the flying modes: the flying state,
  // the body box, the attack, shot and pickup rectangles, scaled when
  // `rescale`; a change between walking and flying gives 2 sub-steps of
  // crush grace, and stopping flying stops the hero dead.
  void ApplySizeKind(int mode, int rescale);
  // The four area marks from the stage's settings, largest first.
  void BuildAreaMarks();

  // ---- per sub-step ----

  // The screen rectangle from the position and the camera.
  void UpdateScreenRect();
  void SavePrevFacing() { m_nPrevFacing = m_Facing; }
  void SavePrevState() { m_nPrevLastCellBelow = m_nLastCellBelow; }

  // ---- pickups ----

  // 0 when the object (by key) was already picked up once, else 1.
  int HasTaken(int32_t key) const;
  void ForgetTaken(int32_t key);
  // Runs an item's commands through the item and system command table, each
  // after the pending arranges: 2 when the hero's hp is 0 or less after a
  // command, the first nonzero result of a command, else 0.
  int RunItemCommands(cSafeVector<cCommand>& commands);
  // Whether a get-item may run one more item list inside the one running
  // (always, when none is): not kMaxItemNesting lists deep, nor once the
  // frame's nested work is cut (reported where it is cut). `reportDepth` is
  // set on the stage's first refusal for depth, the one to report.
  static bool MayRunNestedItemList(cGameScene& scene, bool& reportDepth);

  // ---- virtual operations ----

  void UpdateHitBoxes(int scale) override;
  void UpdateHitRectX() override;
  void UpdateHitRectY() override;
  // The camera follows the hero, then the stage-bounds constraint (the
  // scroll mode while flying, the area mode while walking).
  int ConstrainX() override;
  int ConstrainY() override;
  int MoveX() override;
  int MoveY() override;
  int Update(int deathMode) override;
  void Jump(cCmdState& state) override;

  // ---- members, in order ----
  cKeyInput* m_pKeys = nullptr;
  int32_t m_nJumpHold = 0;     // sub-steps the jump key has been held in this jump
  int32_t m_bJumpReady = 1;    // a new jump may start
  int32_t m_bJumpBanned = 0;   // standing on a jump-ban block
  double m_FootPushBase = 0.0; // 4 / sub-steps
  int32_t m_bJumpHandled = 0;  // the jump command ran in this sub-step
  int32_t m_nPrevFacing = 0;
  // Keys of the objects whose pickup the hero has made once.
  cSafeVector<int32_t> m_Taken;
  // The effect block under the feet: its kind (3 scales the walking push),
  // value and timer, and the countdown of an item block.
  int32_t m_nFootKind = 0;
  double m_FootValue = 0.0;
  int32_t m_nFootTimer = 0;
  int32_t m_nItemBlockTimer = 0;
  int32_t m_nFrameCounter = 0;
  cHitRect m_PickupRect;
  cSafeVector<cAreaMark> m_AreaMarks;
  // Change-flow commands met while the hero's own flows ran, applied after
  // its flows in the same flow pass (the hero's flow list never changes while
  // it is walked).
  cSafeVector<cCommand> m_ChangeFlowQueue;
  // Arranges queued by item and system commands, applied to the next one.
  cSafeVector<cArrangeEntry> m_Arranges;
};

// The player characters; element 0 is the hero. Defined with every global
// object in app/Globals.cpp.
extern cSafeVector<cHero> Player;

// The hero of the running stage, or null while there is none.
cHero* StageHero();
