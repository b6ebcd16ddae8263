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
// one that gets itself several times multiplies the work level by level; so
// does a tree of distinct items each getting the next level twice. So:
// - Lists nest at most kMaxItemNesting deep; a get-item deeper is refused.
// - Every command of a nested list is charged its price before it runs, and
//   runs only when that much is left of the frame's kItemWorkPerFrame units.
//   The units are shared by every item touched, item block and get-item of a
//   flow in the frame, in all its sub-steps (the game scene's
//   m_NestedItemWork), and the next frame has them afresh. A list that runs
//   inside itself (its item's list is already running further out) and every
//   list below it may use no more than kInsideItselfWorkPerFrame of them:
//   such lists are runaway data, never what an author writes out.
// - The list picked up is not charged: it always runs to its end, however
//   long.
// - When a price cannot be paid the frame is cut: the nested list running
//   stops there, and every further get-item of the frame is refused. A depth
//   refusal and the cut are each reported once in a stage: a cut recurs in
//   every frame its item is got again (a get-item lasting ten seconds in a
//   flow is got 600 times), and a line a frame says nothing new.
//
// The frame's units are a quarter of a second of this thread's work at
// kUnitsPerMs to the millisecond: what an author writes out fits (bags of
// hundreds of coins each with its sound, a chest of 100 items each with a
// message, a sound and a picture of its own, trees of distinct items ten
// levels deep), and runaway data ends in about that time. Prices follow
// what a command costs, however much that is:
// - code: a unit per kCodeBytesPerCharge bytes of its text, and of the
//   rescans of its groups (each "(" counts as many bytes as it lies deep), at
//   least one; kUnkeptTokensFactor times that for a statement of more words
//   than the kept token lists hold (kKeptCodeTokens), whose lists are made
//   and given back on every run; and kSightCharge for every store into a
//   sight it may make;
// - a change of sight by the status operation: kSightCharge. A store only
//   takes the hero's light (about 250 ns); the darkness is drawn once, before
//   the frame is drawn, however many stores the frame made;
// - a target search, a vanish or a warp, which walk the stage's characters
//   and shots: a unit and one more per kObjectsPerCharge of them;
// - a command that makes something the scene or the hero keeps (a message, a
//   game wait): kMakeCharge.
//   What a message or a game wait then waits for is the player's time or the
//   author's, not work, and is not charged;
// - running an effect: kMakeCharge and a unit for every kEffectRowsPerCharge
//   rows of its script, and of its frames when the command waits for it. The
//   script is copied twice into a new player (5 to 9 ns a row) that the
//   scene keeps until the effect has played (12 bytes a row): a frame's
//   units make about 50 effects of 100000 rows, 25 to 45 ms and 60 MB;
// - a change of the base animation set: kMakeCharge and a unit for every
//   kAnimeSetRowsPerCharge rows the set's states make (each state's frames
//   and a loop row), built into scripts and copied into the character's
//   player (about 19 ns a row): a frame's units make 19 changes between
//   sets of 64 states of 4096 frames, 93 to 100 ms. A change to the set
//   already held returns at once but is priced the same;
// - a message also a unit for every kMessageBytesPerCharge bytes of its text
//   (expanded as it will be) and one for every kMessagePixelsPerCharge
//   pixels of the window it measures to: its text is copied, measured and
//   drawn into a surface of that size, kept while it is shown. A window of
//   60 lines of 80 characters took about 3.6 ms in a game scene (5 ns a
//   pixel) and kept about 5 MB: at the pictures' rate of time, a frame's
//   units make some 27 of them. And a unit for every
//   kWalkedMessagesPerCharge of the messages shown and their windows: a
//   replacement by ID searches the messages, and a window taken away is
//   searched for in the pool of windows, up to 65 ns a node once they
//   outgrow the caches. Messages shown until the stage ends pile up: priced
//   by their number, frames of an item running itself with messages stay
//   within their units however long the stage runs (a new window is put
//   last in the pool without walking it);
// - a stage clear: a unit, and one for every kCopiedBytesPerCharge bytes of
//   its text, which a clear by path copies into the stage's choice each run
//   (0.05 ns a byte: 2414 clears by a path of 1 MB took 121 ms);
// - a change of flows: kMakeCharge and kInstalledCommandCharge for each
//   command of the flows it installs, loops unrolled; a command installed
//   costs 0.3 to 0.6 us and keeps about 330 bytes, so that a frame's units
//   install at most some 150000 commands (50 MB). Adding or removing a flow
//   relinks every flow state of the hero and every command of its flows: 8
//   ns each in the cache, up to 70 ns at a load of 25 once they outgrow it.
//   A unit for every kRelinkedLinksPerCharge of them, for each flow removed
//   and once for the flows added;
// - a picture: kPictureBaseCharge for looking its file up and making its
//   surface, a unit for every kPictureFileBytesPerCharge bytes of the file
//   (kLargePictureFileBytesPerCharge past kLargePictureFileBytes), one for
//   every kPicturePixelsPerCharge pixels its headers give, at every depth,
//   and one for every kFreshBytesPerCharge bytes the load keeps: the file's
//   bytes (the pictures' cache holds them) and kPictureBytesPerPixel a pixel
//   (4 of decoded colours, 1 of palette indices for a file of 8 bits or
//   fewer, up to 4 of surface). The price is that of a file no load read
//   before, whatever earlier loads left, so that it is the same in every
//   run: such a showing reads the file, decodes it and copies it into a new
//   surface, all in memory the process is given anew, page by page, and on
//   a virtual machine that faults a new page in at 11 us and more those
//   pages are nearly all of its time. world_bench's loads of 64 distinct
//   files of the screen's size, all kept, took 15 to 24 ms each at 24 bits,
//   10 at 8 and 18 at 32 (a load of 13 to 20), as much memory given anew and
//   written once 14 to 18 ms of it, and the same loads in memory the process
//   took back 0.4 to 0.6 ms at 8 and 24 bits, 3.1 ms at 32 (whose colours are
//   taken out by masks), up to 2.5 and 5 ms on an 8-bit display, which
//   matches the colours to its palette (a load of 28 to 31). A file shown
//   again may cost a fraction of it, its decoded picture kept: in a frame of
//   a tree of distinct items, 14 pictures from files of their own took 390
//   to 500 ms on the two roads and an 8-bit display, and one file shown as
//   often 130 to 225 ms (a load of 21 to 29; read from the disk, 400 to 630
//   ms), and in a run at a load of 25 to 32, 730 to 780 ms beside 370 to 820.
//   These figures grow several times over with the machine's load; the
//   rates follow memory given anew at its least (2.7 ns a byte at a load of 1
//   to 2, priced 3.1) and the pixels' work at its most (16 ns a pixel for a
//   32-bit file on an 8-bit display, priced 16.7): a picture of the screen's
//   size costs 42.7 k units at 24 bits (17.1 ms), 37.3 k at 8 bits and 45.4 k
//   at 32, a frame's units load 14, 16 and 13 of them, each with a message
//   and a sound, and what the pictures a frame's units make keep is at most
//   80 MB. At the prices before, a third of these, a frame showed 44 of
//   them in 1150 to 1420 ms (a load of 21 rising to 53; 2400 to 5000 ms at
//   17 to 26, one file 400 to 1100 ms), and a chest of 32 or 40 items each
//   with a message, a sound and one of them ran whole: it is cut after 13 to
//   16 now. On an 8-bit display a true-colour picture's pixels take the
//   palette's nearest entries (graphics/PaletteMatch.h), which the price
//   cannot follow, the depth being a setting a replay does not keep, so what
//   the matching works out is kept for each palette: pictures in colour
//   noise, the most colours a picture can have, their palette changed before
//   the frame, cost no more there than on a full display: 45 cold ones took
//   183 to 284 ms there, 455 to 525 ms at 32 bits (a load of 22 to 26). A
//   picture of 2048 x 2048 at 8 or 24 bits took 105 to 220 ms alone at a
//   load of 1 to 2 and up to 330 ms at 4 to 8 (470 to 1300 ms at 25 to 32);
//   one at 32 bits (55 MB kept) or one in a file of 64 MB (316 to 340
//   ms) is never shown in a nested list. A missing file costs the base and
//   kMissingPictureCharge (an error box that describes the display: about 68
//   us with its folder searched and the box's report, at a load of 3.5), one its
//   headers refuse the base and its bytes (the error box either shows is a
//   wait, paid as every box is). A name missing under its own letter case is
//   looked for in a listing of its folder, read anew unless one is kept (a
//   folder changed in the last two seconds is read every time, and only 32 are
//   kept). A pickup's lists hold the listings they read (plat::
//   cFolderListingsHeld), so each folder is read at most once a pickup, up
//   to 32768 names and 1 MB of them; a folder there is no room to hold is
//   paid twice, as a picture command reads it again when it runs, and again
//   by every later command. "." and ".." are folded out of a path
//   before any folder is looked at.
//   The price looks the file up, and for each folder it read charges
//   kFolderSearchCharge, kFolderEntriesCharge for every kFolderEntriesPerCharge
//   entries and a unit for every kFolderNameBytesPerCharge bytes of their
//   names, as if the folder were not kept (a listing took 9 us, 270 to 540 ns
//   an entry and about 5 ns a byte of names, folders of 300 to 3000 files, at
//   a load of 1.5, and up to 1.5 us an entry and 12 ns a byte where the
//   process is given its memory anew, as the listings a pickup holds are,
//   folders of 300 to 65535 names at a load of 0.6). A path is checked
//   whole, and one not there as written, or through a link, is walked
//   component by component: the system replaces each link it meets by its
//   target, up to 4 KB of components, for up to 40 links a path, and a walk
//   counts them (plat::cPathWalk), stopping once a run of them takes it past
//   4096 (at most 6143). A folder is read whole, however many names it
//   holds, as every look-up outside item work reads it; what the price's
//   look-ups read before the price is known is bounded by what is left of
//   the frame's units (and of its share inside itself) instead (plat::
//   cLookUpAllowance): a reading stops as soon as the look-ups' price so far
//   and the parts of the command's price known before them (its base and the
//   pictures shown; a tune's fixed part) come to more, and the command is
//   then priced past every frame's units: it does not run, and the frame is
//   cut. Had the folder been read whole, the price would be past what is left
//   too: the stop spares the reading and changes nothing else, and follows
//   from the counts alone. So a frame's readings stop within about its
//   quarter second, one pickup's in a folder of 300000 names too.
//   kCheckedComponentCharge is charged for every component of a path checked
//   or walked, kFollowedLinkCharge for every link met and
//   kListedComponentCharge for every component of a folder listed (the
//   system resolves its path, 0.14 us a component at a load of 2), twice,
//   for the showing looks it up again. Where the system can be asked to
//   follow no link, a path is checked whole in one call (0.14 us a
//   component), a walk costs 3.8 us a component written, 0.05 to 0.15 us
//   one of a link's target and 6 to 10 us a link. Where it cannot, as under
//   some sandboxes, a path is checked by the name the system gives what it
//   reached (7.5 us for a short one), or, where it gives none (no /proc, or
//   a name longer than it takes), walked one call at a time like every walk
//   there: 3 to 6.5 us a component at a load of 2 to 2.7. The price, the
//   same on every system, is what that dearer way costs: 8 us a component,
//   33 to 49 ms for a walk that stops.
//   A tune's file is priced so too, and once more for every folder searched,
//   read or held, and its checks, as the main thread opens it with no
//   listing held. Every
//   picture command, picture 0 too, costs one more unit for every
//   kWalkedPicturesPerCharge pictures the scene shows: it may walk them (a
//   replacement by ID, and the surfaces a picture taken away is searched in),
//   13 to 270 ns a picture at a load of 10 once they outgrow the caches. The
//   pictures outlive the frame and pile up until the stage ends: priced by
//   their number, frames of an item running itself with pictures stay within
//   their units however long the stage runs;
// - running an animation: a unit, one more for every kAnimeRowsPerCharge
//   rows of its script and one more for every kMovedAnimeEntriesPerCharge
//   entries of the hero's list of animations. The script is copied into a
//   new entry (3 to 7 ns a row) that keeps it (12 bytes a row: the rate
//   holds what a frame's entries keep to 180 MB), and the
//   entry goes to the front of the list, moving every entry there (3 to 6
//   ns each). The entries outlive the frame and the list grows while they
//   last: priced by its length, frames of an item running itself with an
//   animation stay within their units however long the game runs;
// - a sound: kSoundCharge. It waits for the main thread, which serves it at
//   once, even in its sleeps, and starts a voice: 10 to 30 us in all at a
//   load of 8 on 8 cores, more where the two threads wait for a core. A
//   frame makes at most kMaxSoundsPerFrame of them, priced at that share of
//   its units. Sound 0, which asks for nothing, one unit;
// - a music request: kMusicCharge, and a unit for every kOggBytesPerCharge
//   bytes of the tune's file, or kMidiCharge and a unit for every
//   kMidiBytesPerCharge bytes of a MIDI file's first kMidiCacheBytes and
//   for every kLargeMidiBytesPerCharge bytes beyond (sound/BgmManager.h
//   TuneFileOf); a file over its loader's limit (64 MB MIDI, 256 MB Ogg) is
//   refused unread and costs only the fixed part. The main thread starts
//   the tune anew each time, the same tune too: it stops the old one, reads
//   the new one's file whole and opens it. music_request_bench at a load of 4 to 10
//   on 8 cores: an Ogg tune 1 to 2.2 ms (its decoder's tables, the most for
//   44100 Hz at the best quality) and 0.2 to 0.6 ns a byte read (3 to 6 ms
//   for ten minutes, 9 MB); a MIDI file, converted to one track, 0.3 ms for
//   1.4 KB, 1.5 ms for 50 KB, 5 to 7 ms for 200 KB, 31 to 55 ms for 1 MB and
//   150 to 320 ms for 3 MB, up to 100 ns a byte once its events outgrow the
//   caches; a tune that sounded fades away first, about 1 ms more. The fixed
//   part is priced at 2.6 ms (kMaxMusicRequestsPerFrame a frame), 1.3 ms
//   for MIDI, which needs no decoder tables, and a file at 1.6 ns a byte for
//   Ogg, the dearest rate measured, and for MIDI 50 ns a byte up to 256 KB
//   and 200 ns beyond: a file's events cost more a byte the more there are
//   (files of notes 22 ns a byte at 50 KB, 57 at 1 MB, 91 to 100 at 3 MB;
//   files whose every event is two bytes long 14 ns at 256 KB, 60 at 1 MB
//   and 219 at 4.6 MB, one request of those 1 s, at a load of 3 to 5). At
//   these prices the most requests a frame pays for took 10 to 200 ms. A
//   chest of 50 items each with a message, a sound, a picture and a switch
//   to a 50 KB MIDI tune runs whole; a MIDI file above 1.4 MB or an Ogg
//   file above 150 MB is never started by a nested list;
// - any other command one unit (a get-item, a colour, a graphic: less).
// What a command writes to the report, and the error boxes it shows, are
// known only once it has run (a statement that fails shows its box, a
// variable read outside its list writes a line): each costs
// kReportLineCharge, paid from what is left of the frame's units after the
// command, the frame cut when that is not enough. The report is opened,
// appended to and closed for every line: 17 to 18 us a line in world_bench
// at a load of 7 to 9.5, and 27 us with the debug log on, which copies each
// line to a file of its own. A message's variables read outside their list
// are priced before it runs too, as one message may read thousands (see
// MessageCharge). The cut's line and the depth's are the bound's own and
// cost nothing. The
// lines are counted on this thread only, and debug boxes, which show only
// while the debug log is on, not at all: the work stays the same in every
// run of the same data.
// world_bench times each case's frame beside the same frame without the
// pickup (0.002 ms), and music_request_bench the music requests. On a
// virtual machine of 8 cores at a load of 4 to 6: runaway frames took 0.02
// to 120 ms (items getting themselves or each other, trees of distinct items
// as deep as items nest, long lists, sight stores, changes of flows of
// 65536-fold loops, sounds, target searches, effects of 100000 rows,
// changes between animation sets of 64 x 4096 frames, report lines and
// error boxes: 8334 failing statements 139 ms), pictures of the screen's
// size in a tree of items as the picture's price above says (14 run), one
// picture of 2048 x 2048 105 to 220 ms (up to 330 ms at a load of 4 to 8),
// a megabyte statement 240 to 280 ms (one ran),
// missing pictures named by 40 spellings of a folder of 3000 files 107 ms
// (2660 ran; 3.7 s, 2682, when each spelling listed the folder anew; a load
// of 2; 102 to 128 ms, 1736, at a load of 1.2 to 2 at today's prices),
// pictures named through 39 links of 4 KB targets or a chain of 40 of them
// 3.7 to 7 ms (1 to 3 ran) and 1900 folders deep 7.4 and 25 ms (4, or 5
// named in another case), and where the system cannot be asked to follow
// no link 134 to 160 ms and 8 to 30 ms, missing pictures named through a
// link twice in a folder of 1 MB of names 65 to 111 ms (3 ran, each
// listing it three times) and through links by 40 paths of a folder of
// 32765 names 67 to 100 ms (none ran: the first lists it three times, two
// of them past what a pickup holds, past the frame's units), a picture of
// the screen's size named in another case in a folder of 33000 names 126
// to 138 ms (shown, its folder read four times) and in folders of 100000
// and 300000 names 203 to 217 ms and 161 to 197 ms (cut, their readings
// stopped once they cost more than was left; a load of 20 to 55); the most
// music requests a
// frame pays for 12 to 133 ms. An item getting itself twice,
// replacing pictures by ID, 6.4 ms a frame on a fresh scene and 0.7 ms
// after 600 frames had piled up 5872 pictures; replacing messages, 0.05 and
// 0.013 ms after 6760 had piled up. What an author writes out took 0.25 to
// 70 ms of wall time: a bag of 300 coins with their sounds 8.8 ms, a chest
// of 100 with small pictures 17 to 70 ms; a chest of 14 items each with a
// message, a sound and a picture of the screen's size from a file of its
// own took 390 to 570 ms on the two roads and an 8-bit display, from one
// file 90 to 220 ms, at a load of 21 to 29 (685 to 1580 ms and 130 to 760
// ms at 25 to 32), which slows such loads several times over.
inline constexpr int kMaxItemNesting = 32;
inline constexpr int kUnitsPerMs = 2500;
inline constexpr int kItemWorkPerFrame = 250 * kUnitsPerMs;
inline constexpr int kInsideItselfWorkPerFrame = kItemWorkPerFrame / 8;
inline constexpr int kCodeBytesPerCharge = 8;
inline constexpr int kUnkeptTokensFactor = 4;
inline constexpr int kObjectsPerCharge = 32;
inline constexpr int kMakeCharge = 512;
inline constexpr int kInstalledCommandCharge = 4;
inline constexpr int kRelinkedLinksPerCharge = 8;
inline constexpr int kPictureBaseCharge = 32;
inline constexpr int kMissingPictureCharge = 128;
inline constexpr int kFolderSearchCharge = 32;
inline constexpr int kFolderEntriesCharge = 7;
inline constexpr int kFolderEntriesPerCharge = 2;
inline constexpr int kFolderNameBytesPerCharge = 32;
inline constexpr int kCheckedComponentCharge = 20;
inline constexpr int kFollowedLinkCharge = 32;
inline constexpr int kListedComponentCharge = 1;
inline constexpr int kPictureFileBytesPerCharge = 1024;
inline constexpr int kLargePictureFileBytes = 2 << 20;
inline constexpr int kLargePictureFileBytesPerCharge = 256;
inline constexpr int kPicturePixelsPerCharge = 24;
inline constexpr int kPictureBytesPerPixel = 9;
inline constexpr int kFreshBytesPerCharge = 128;
inline constexpr int kWalkedPicturesPerCharge = 1;
inline constexpr int kWalkedMessagesPerCharge = 2;
inline constexpr int kAnimeRowsPerCharge = 24;
inline constexpr int kMovedAnimeEntriesPerCharge = 64;
inline constexpr int kAnimeSetRowsPerCharge = 8;
inline constexpr int kEffectRowsPerCharge = 8;
inline constexpr int kMaxSoundsPerFrame = 2048;
inline constexpr int kSoundCharge = kItemWorkPerFrame / kMaxSoundsPerFrame;
inline constexpr int kMaxMusicRequestsPerFrame = 96;
inline constexpr int kMusicCharge = kItemWorkPerFrame / kMaxMusicRequestsPerFrame;
inline constexpr int kOggBytesPerCharge = 256;
inline constexpr int kMidiCharge = 1300 * kUnitsPerMs / 1000;
inline constexpr int kMidiBytesPerCharge = 8;
inline constexpr int kMidiCacheBytes = 256 << 10;
inline constexpr int kLargeMidiBytesPerCharge = 2;
inline constexpr int kSightCharge = 1;
inline constexpr int kReportLineCharge = 72;
inline constexpr int kMessageBytesPerCharge = 8;
inline constexpr int kMessagePixelsPerCharge = 32;
inline constexpr int kCopiedBytesPerCharge = 4096;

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
  // set on the stage's first refusal for depth, the one line to report (the
  // bound's own, which no list pays for).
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
