// One frame of a busy stage, update only: 200 characters (walkers turning at
// walls and ledges, flyers circling, block characters circling as moving
// platforms) and 40 items on a 200 x 30 map, every character acting, at 1, 4
// and 10 sub-steps. Each frame runs the characters' flows, their motion and
// their collision with the map and the block characters in the play step's
// order (support/CharaSim.h), and the items' activation.
//
// Beside it, as the reference of the same run: one pass over the same
// objects that only reads and writes their positions, the least a frame can
// cost.
//
// The same frame with 1000 shots in flight (half of the hero's faction, half
// of the characters'; straight and waving, through blocks) adds each
// sub-step's shot motion and the contact passes (shots against characters,
// characters against characters, shots against shots); shots that leave are
// replaced so that 1000 are always flying. Its reference touches the shots'
// positions as well.
//
// The map grid of a stage start, built over the grid of the stage before as
// the game does, beside a plain fill of the same bytes.
//
// Frames of pickups, each a frame of its own, beside the same frame getting
// an empty item in their place; wall time, as sounds wait for a stand-in
// main thread that serves them as they come, as the player's does.
// Runaway data, cut at the frame's units of nested item work: items getting
// themselves once, twice, 100 or 1000 times, two getting each other twice,
// distinct items doubling as deep as items nest, long lists of simple code
// and of 100-term sums inside themselves, 1000-term code getting itself
// twice, a statement of a megabyte got 8 times, statements storing the
// widest sight 100 and 10 times got 20 times and the widest sight getting
// itself twice (the hero's darkness made once, before the frame is drawn),
// changes of flows adding one or four flows of a 65536-fold loop got 8 times, cold
// pictures of the screen's size and sounds getting themselves twice or in
// distinct items doubling 10 deep (the pictures also with a colour of their
// own at every pixel, on an 8-bit display showing a palette of the kind
// games draw with, changed before each frame as in a fade, and on a full
// one), searches for the nearest of 1000
// characters getting themselves twice, pictures of 2048 x 2048 at 24, 8 and
// 32 bits got 30 times, and pictures of 64 x 64 in files of 64 MB got 10
// times, a statement that fails (its error box answered at once) got
// 100000 times and a message reading 1000 variables outside their list (a
// report line each, written to the stage's report) got 1000 times, a
// message expanding 100000 variables got 8 times; beside
// them what a picture costs at the least, 100 of 1 x 1 and
// 100 whose file is missing; and pictures whose file is missing, named by 40
// spellings of a folder of 3000 files ("bmp\.\", "bmp\.\.\", ...), got 2500
// times; pictures named through a link 39 times over ("bmp\m\m\...") whose
// target is 4 KB of "./", of "a/../" or of "a/../" ending in a link to
// ".", missing or there, a picture named by a chain of 40 links, each of a
// 4 KB target ending in the next, and one 1900 folders deep, named as it is
// and in another case, one missing named through a link twice in a folder
// of 1 MB of names, and missing ones named through links by 40 paths of a
// folder of 32765 names, got 2500 times (with --refuse-openat2, every case as
// on a system that cannot be asked to open a path without following
// links); pictures of the screen's size at 24, 8 and 32 bits in a tree of
// 64 distinct items, each leaf showing a file of its own, beside the same
// tree showing one file at every leaf, on DirectDraw, Direct3D and an 8-bit
// display (the 24-bit files also read from the disk, the system's cache of
// them dropped before each frame). What an author writes out, which runs
// whole: bags of 64, 100 and 300 coins each with its sound, two bags of 40
// in one frame, a chest of kDistinctChestItems items each with a message, a
// sound of its own and a picture of the screen's size from a file of its
// own (from the disk too), beside the same chest showing one file, on each
// road, chests of 100 items each a small picture, alone or with a message
// and a sound, distinct items doubling 10 deep, a chain of 10 items each
// with a sound, and a list of 5000 commands got 8 times. The pictures cold:
// every frame from a state of its own with nothing kept to make them from
// but their decoded pictures in the pictures' cache; those of 2048 x 2048,
// in files of 64 MB, of 1 x 1 and the chests of 100 read and decoded anew
// at every showing, as distinct files are once they outgrow the pictures'
// cache, and the distinct files never read before in the process.
//
// Beside them, what each part of loading distinct files of the screen's
// size costs (BM_DistinctPictureStep): its look, reading, decoding, making
// the surface's pixels, the whole load, and as much memory given anew;
// with --memory-used-again, in memory the process took back.
//
// Frames of an item getting itself twice, each list running a lasting
// animation of 4 or of 4096 rows, after 0, 60 and 600 frames of it (the
// long one after 0 and 60): every frame's new entries go to the front of
// the hero's list of animations, which keeps the earlier frames' entries.
// The same for pictures and for messages shown until the stage ends, each
// list showing one and replacing the one of ID 1, after 0, 50 and 600
// frames: they pile up, and each replacement searches them.
//
// Frames picking up an item that shows a picture of the screen's size named
// in another case in a folder of 33000, 100000 and 300000 names: the first
// is shown; the others cost more than the frame's units, and their readings
// stop once what they read costs more than what is left.
//
// Beside the pickups, a frame of a stage of 10 sub-steps whose character's
// flow gets an item of 1000-term code getting itself twice in every
// sub-step, and the busy stage's frame above. A frame lasts 16.7 ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "MainThreadStandIn.h"
#include "core/Log.h"
#include "core/MainWindow.h"
#include "graphics/BitmapLoad.h"
#include "graphics/DrawLayerTestSupport.h"
#include "graphics/FileSurfacePool.h"
#include "graphics/Font.h"
#include "graphics/PaletteSearch.h"
#include "graphics/PictureCache.h"
#include "graphics/SparePixelPool.h"
#include "platform/BmpDecoder.h"
#include "platform/FileBytes.h"
#include "platform/FolderListing.h"
#include "platform/MessageBox.h"
#include "platform/MessageCore.h"
#include "platform/PathResolver.h"
#include "support/CharaSim.h"
#include "support/FlowBuilder.h"
#include "support/ManyFiles.h"
#include "support/SystemCallFilter.h"
#include "support/TempFolder.h"
#include "data/Database.h"
#include "data/StageData.h"
#include "data/SystemData.h"
#include "data/Palette.h"
#include "data/Progress.h"
#include "world/Contact.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/Conditions.h"
#include "world/Item.h"
#include "world/Message.h"
#include "world/MapGrid.h"
#include "world/Shot.h"
#include "world/StageGraphics.h"

namespace {

constexpr int kMapWidth = 200;
constexpr int kMapHeight = 30;
constexpr int kGroundRow = 28;

cCommand Move(int type, int direction, int speedTenths, int radius = 0) {
  cCmdBuilder builder(type);
  builder.Duration(30000);
  cEdMove& move = builder.Move();
  move.m_nDirection = static_cast<uint8_t>(direction);
  move.m_nSpeed = static_cast<int16_t>(speedTenths);
  move.m_nHoming = static_cast<int16_t>(radius);
  move.m_nDistance = 360;
  move.m_nTimeMode = type == FLOW_CMD_CIRCLE_MOVE ? 1 : 0;
  return builder;
}

cCharaData WithFlow(cCharaData data, const cCommand& command) {
  data.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_ALWAYS).Cmd(command));
  data.m_nActiveRange = 3;
  return data;
}

// The stage: a floor with gaps and walls, 150 walkers, 30 flyers, 20 block
// characters and 40 items.
class cBusyStage {
 public:
  explicit cBusyStage(int subSteps)
      : m_World(cTestWorld::cOptions{.subSteps = subSteps, .mapWidth = kMapWidth, .mapHeight = kMapHeight}),
        m_Sim(m_World) {
    for (int x = 0; x < kMapWidth; ++x) {
      if (x % 23 != 11) m_World.SetSolid(x, kGroundRow);
      if (x % 17 == 0) m_World.SetSolid(x, kGroundRow - 1);
    }
    m_Sim.AddHero(cTestWorld::Definition(), 2, kGroundRow - 1);
    const cCharaData walker = WithFlow(cTestWorld::Definition(), Move(FLOW_CMD_GROUND_TURN_MOVE, 0, 15));
    cCharaData flyer = cTestWorld::Definition();
    flyer.m_nFlying = 2;
    flyer = WithFlow(flyer, Move(FLOW_CMD_CIRCLE_MOVE, 0, 30, 3));
    cCharaData block = cTestWorld::Definition();
    block.m_nFlying = 1;
    block.m_bBlockChara = 1;
    block = WithFlow(block, Move(FLOW_CMD_CIRCLE_MOVE, 1, 20, 2));
    for (int i = 0; i < 150; ++i) m_Sim.AddChara(walker, 1 + (i * 13) % (kMapWidth - 2), kGroundRow - 1);
    for (int i = 0; i < 30; ++i) m_Sim.AddChara(flyer, 3 + i * 6, 5 + i % 10);
    for (int i = 0; i < 20; ++i) m_Sim.AddChara(block, 5 + i * 9, kGroundRow - 4);
    for (int i = 0; i < 40; ++i) {
      cItem& item = g_ItemList.Emplace();
      item.Init(i, cItemData(), 0);
      item.PlaceOnGrid(4 + i * 5, kGroundRow - 2);
    }
  }

  void Frame() {
    for (int b = 0; b < g_Stage.m_SubSteps; ++b) {
      for (cItem& item : g_ItemList) {
        item.m_Active = ItemConditionsHold(item) ? 1 : 0;
        item.m_OnScreen = item.IsOnScreen();
      }
    }
    benchmark::DoNotOptimize(m_Sim.Frame());
  }

  // The frame with its shots: the characters' frame, then per sub-step the
  // shots' motion and the contact passes; the shots topped up to `shots`.
  void FrameWithShots(int shots) {
    Frame();
    for (int b = 1; b <= g_Stage.m_SubSteps; ++b) {
      g_GameScene->m_nSubStep = b;
      ActivateShots();
      UpdateShots();
      benchmark::DoNotOptimize(CheckContacts());
    }
    g_GameScene->m_nSubStep = 0;
    while (ShotCount() < shots) AddShot();
  }

  // A shot somewhere along the map, flying left or right, every third one
  // waving; even ones of the hero's faction.
  void AddShot() {
    const int n = m_NextShot++;
    cShot shot;
    cEdShot& settings = shot.m_EdShot;
    settings.m_nFaction = static_cast<uint8_t>(n % 2);
    settings.m_bPassBlocks = 1;
    settings.m_bPierceCharas = 1;
    settings.m_bPierceBlockCharas = 1;
    settings.m_nMotion = n % 3 == 0 ? 8 : 0;
    settings.m_nMotionParams[0] = 2;
    settings.m_nMotionParams[1] = 4;
    shot.m_Key = n;
    shot.m_PassNo = settings.m_nFaction;
    shot.m_Flying = 1;
    shot.m_BoxW = shot.m_BoxH = shot.m_GfxW = shot.m_GfxH = 16;
    shot.m_Hit.Set(4, 4, 8, 8);
    shot.m_X = 330 + (n * 37) % ((kMapWidth - 2) * 32);
    shot.m_Y = 330 + (n * 53) % ((kGroundRow - 1) * 32);
    shot.m_MotionVX = (n % 4 < 2 ? 1.5 : -1.5) / g_Stage.m_SubSteps;
    shot.m_MotionVY = (n % 5 - 2) * 0.25 / g_Stage.m_SubSteps;
    shot.ConstrainX();
    shot.ClampY(-1);
    g_ShotList.AddShot(shot);
  }


 private:
  cTestWorld m_World;
  cCharaSim m_Sim;
  int m_NextShot = 0;
};

void BM_StageFrame(benchmark::State& state) {
  cBusyStage stage(static_cast<int>(state.range(0)));
  for (auto _ : state) stage.Frame();
  state.SetLabel("one frame, 200 characters and 40 items");
}
BENCHMARK(BM_StageFrame)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

// The reference pass: every sub-step reads and writes the positions of the
// characters and items, and of the shots when asked.
void TouchObjects(bool shots) {
  for (int b = 0; b < g_Stage.m_SubSteps; ++b) {
    for (cChara& chara : g_CharaList) {
      chara.SavePrevPosition();
      chara.m_X += 0.0;
      benchmark::DoNotOptimize(chara.m_X);
    }
    for (cItem& item : g_ItemList) benchmark::DoNotOptimize(item.m_X);
    if (!shots) continue;
    for (cShot& shot : g_ShotList.m_Shots) {
      shot.m_X += 0.0;
      benchmark::DoNotOptimize(shot.m_X);
    }
  }
}

void BM_TouchObjectsReference(benchmark::State& state) {
  cBusyStage stage(static_cast<int>(state.range(0)));
  for (auto _ : state) TouchObjects(false);
  state.SetLabel("positions only, same objects");
}
BENCHMARK(BM_TouchObjectsReference)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

constexpr int kShotsInFlight = 1000;

void BM_StageFrameWith1000Shots(benchmark::State& state) {
  cBusyStage stage(static_cast<int>(state.range(0)));
  g_System.m_bEffectlessShotsPass = 1;
  g_Stage.m_ContactOnScreenOnly = 0;
  while (ShotCount() < kShotsInFlight) stage.AddShot();
  for (auto _ : state) stage.FrameWithShots(kShotsInFlight);
  state.SetLabel("one frame, 200 characters, 40 items, 1000 shots");
}
BENCHMARK(BM_StageFrameWith1000Shots)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TouchObjectsAndShotsReference(benchmark::State& state) {
  cBusyStage stage(static_cast<int>(state.range(0)));
  while (ShotCount() < kShotsInFlight) stage.AddShot();
  for (auto _ : state) TouchObjects(true);
  state.SetLabel("positions only, same objects and shots");
}
BENCHMARK(BM_TouchObjectsAndShotsReference)->Arg(1)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond);

// The map grid of a stage start: the sample's first stage (60 x 15 cells) and
// a large authored stage (1000 x 100), each with a floor of blocks.
cStageData GridStage(int width, int height) {
  cStageData stage;
  stage.m_Width = width;
  stage.m_Height = height;
  cBlockData floor;
  floor.m_nGraphic = 1;
  for (int x = 0; x < width; ++x) {
    floor.m_nCellX = static_cast<int16_t>(x);
    floor.m_nCellY = static_cast<int16_t>(height - 1);
    stage.m_PlacedBlocks.push_back(floor);
  }
  return stage;
}

void BM_BuildMapGrid(benchmark::State& state) {
  const cStageData stage = GridStage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(BuildMapGrid(stage));
  state.counters["cells"] = static_cast<double>(g_MapGrid.size());
  g_MapGrid.clear();
}
BENCHMARK(BM_BuildMapGrid)->Args({60, 15})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

void BM_BuildMapGridReference(benchmark::State& state) {
  const int64_t rows = state.range(1) + 2 * kMapMarginCells;
  const int64_t cells = rows << MapRowBits(static_cast<int>(state.range(0)));
  std::vector<unsigned char> grid(static_cast<std::size_t>(cells) * sizeof(cMapCell));
  for (auto _ : state) {
    std::fill(grid.begin(), grid.end(), static_cast<unsigned char>(state.iterations()));
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_BuildMapGridReference)->Args({60, 15})->Args({1000, 100})->Unit(benchmark::kMicrosecond);

cCommand ItemCommand(int flowType, std::vector<int> params, const std::string& text = "") {
  cCommand command;
  command.m_nSet = 1;
  command.m_nType = flowType - kItemToFlowCmdOffset;
  command.m_Params = std::move(params);
  command.m_strText = text;
  return command;
}

cCommand Get(int item) { return ItemCommand(FLOW_CMD_ITEM_GET, {0, item}); }

// "C1 = C1 + 1 + 0 ...": a statement of `terms` terms that counts its runs.
cCommand CountingCode(int terms) {
  std::string sum = "C1 = C1 + 1";
  for (int i = 1; i < terms; ++i) sum += " + 0";
  return ItemCommand(FLOW_CMD_CODE, {}, sum);
}

// A counting statement of at least `bytes` bytes.
cCommand CountingCodeOfBytes(std::size_t bytes) {
  std::string sum = "C1 = C1 + 1";
  while (sum.size() < bytes) sum += " + 0";
  return ItemCommand(FLOW_CMD_CODE, {}, sum);
}

// A statement that counts its runs and stores the widest sight `stores` times.
cCommand SightStores(int stores) {
  std::string text = "C1 = C1 + 1";
  for (int i = 0; i < stores; ++i) text += " my.sight = 40";
  return ItemCommand(FLOW_CMD_CODE, {}, text);
}

// Pictures shown until the stage ends: of the screen's size, 64 x 64, 1 x 1,
// one whose file is missing, and the large ones: 2048 x 2048 at 24, 8 and
// 32 bits, and 64 x 64 in a file of 64 MB; one of the screen's size in
// colour noise; and the missing one by 40 spellings of its folder. A sound and a message shown
// until the stage ends.
constexpr int kScreenPicture = 1, kSmallPicture = 2, kTinyPicture = 3, kMissingPicture = 4;
constexpr int kLargePicture = 5, kLargeIndexedPicture = 6, kLargeDeepPicture = 7, kPaddedPicture = 8;
constexpr int kNoisePicture = 9;
// The missing picture's name spelt through the folder "bmp\.\" 1 to 40
// times.
constexpr int kFirstRespeltMissingPicture = 10, kRespeltMissingPictures = 40;
// Through links of long targets: missing and the small one, through "./"
// targets, and missing through "a/../" targets and "a/../" targets ending
// in a link.
constexpr int kLinkedMissingPicture = kFirstRespeltMissingPicture + kRespeltMissingPictures;
constexpr int kLinkedSmallPicture = kLinkedMissingPicture + 1, kSteppedLinkedMissingPicture = kLinkedMissingPicture + 2;
constexpr int kNestedLinkedMissingPicture = kLinkedMissingPicture + 3;
// The small one through a chain of 40 links, each of a 4 KB target ending
// in the next, the last in the file; 1900 folders deep; and 1900 folders
// deep each named in another case.
constexpr int kChainedSmallPicture = kNestedLinkedMissingPicture + 1, kDeepSmallPicture = kChainedSmallPicture + 1;
constexpr int kDeepMisnamedSmallPicture = kDeepSmallPicture + 1;
// Missing, named through a link to its own folder twice, in a folder of
// names of 255 bytes just short of 1 MB, in another case.
constexpr int kWideLinkedMissingPicture = kDeepMisnamedSmallPicture + 1;
// Missing, through links to their own folder in a folder of 32765 names of
// 32 bytes, each spelt through two more links as written: each lists the
// folder three times by paths no other one does.
constexpr int kFirstCrowdedLinkedMissingPicture = kWideLinkedMissingPicture + 1, kCrowdedLinkedMissingPictures = 40;
// Pictures of the screen's size at 8 and 32 bits, and files of the screen's
// size each of a colour of its own, kDistinctPictures of them at each of 24,
// 8 and 32 bits (in that order): shown once each, every one is read and
// decoded anew.
constexpr int kScreenPicture8 = kFirstCrowdedLinkedMissingPicture + kCrowdedLinkedMissingPictures;
constexpr int kScreenPicture32 = kScreenPicture8 + 1;
constexpr int kDistinctPictures = 64;
constexpr int kDistinctFileDepths[] = {24, 8, 32};
constexpr int kFirstDistinctPicture = kScreenPicture32 + 1;
constexpr int FirstDistinctPicture(int fileBits) {
  return kFirstDistinctPicture + (fileBits == 24 ? 0 : fileBits == 8 ? 1 : 2) * kDistinctPictures;
}
constexpr int kBenchPictureCount = kFirstDistinctPicture + 3 * kDistinctPictures;
// The items of the chest of distinct pictures of the screen's size.
constexpr int kDistinctChestItems = 14;
constexpr int kDeepFolders = 1900;
constexpr int kLargeSide = 2048;
constexpr int kSmallSide = 64;
cCommand ShowPicture(int picture = kScreenPicture) {
  std::vector<int> params(15, 0);
  params[0] = picture;
  params[8] = 1;
  return ItemCommand(FLOW_CMD_PICTURE, params);
}
// The same, replacing the shown picture of ID `id`.
cCommand ReplacingPicture(int id, int picture) {
  cCommand command = ShowPicture(picture);
  command.m_Params[12] = 1;
  command.m_Params[13] = id;
  return command;
}
// Animations that last: anime 1 a short one of 4 rows, anime 2 a long one of
// 4096; each row shows for 10 s, and the last loops back.
constexpr int kShortAnime = 1;
constexpr int kLongAnime = 2;
constexpr int kShortAnimeRows = 4;
constexpr int kLongAnimeRows = 4096;
cCommand RunAnime(int anime) { return ItemCommand(FLOW_CMD_ANIME, {anime}); }
// An effect whose script has 100000 rows, and two base animation sets of 64
// states of 4096 frames each, which a change between them builds anew.
constexpr int kLongEffect = 1;
constexpr int kLongEffectRows = 100000;
constexpr int kBigAnimeSetA = 1, kBigAnimeSetB = 2;
constexpr int kBigAnimeSetStates = 64, kBigAnimeSetFrames = 4096;
cCommand RunEffect(int effect) { return ItemCommand(FLOW_CMD_EFFECT, {effect, 0, 0, 0, 0, 0, 100, 0}); }
cCommand ChangeAnimeSet(int set) { return ItemCommand(FLOW_CMD_ANIME_SET, {set}); }
cCommand PlaySound(int number = 1) { return ItemCommand(FLOW_CMD_SOUND, {number}); }
cCommand ShowMessage() {
  std::vector<int> params(18, 0);
  params[6] = 1;
  return ItemCommand(FLOW_CMD_MESSAGE, params, "message");
}
// A message shown until the stage ends of 60 lines of 80 characters.
cCommand LargeMessage() {
  cCommand message = ShowMessage();
  message.m_strText.clear();
  for (int line = 0; line < 60; ++line) message.m_strText += std::string(80, 'm') + '\n';
  return message;
}
// The same, replacing the shown message of ID `id`.
cCommand ReplacingMessage(int id) {
  cCommand message = ShowMessage();
  message.m_Params[12] = 1;
  message.m_Params[13] = id;
  return message;
}
// A message reading stage variable 1000, outside its list, 1000 times: it
// writes a report line for each.
cCommand MessageReadingOutside() {
  cCommand message = ShowMessage();
  message.m_strText.clear();
  for (int read = 0; read < 1000; ++read) message.m_strText += "#S1000.";
  message.m_Params[11] = 1;
  return message;
}
// A message expanding `reads` common variables, each in its list.
cCommand MessageExpanding(int reads) {
  cCommand message = ShowMessage();
  message.m_strText.clear();
  for (int read = 0; read < reads; ++read) message.m_strText += "#C1.";
  message.m_Params[11] = 1;
  return message;
}
// A stage clear by a path of `bytes` bytes.
cCommand ClearByPath(std::size_t bytes) {
  return ItemCommand(FLOW_CMD_STAGE_CLEAR, {2, 0, 0, 0, 0, 0, 0, 0, 0}, std::string(bytes, 'p'));
}

// A search for the nearest character, anywhere.
cCommand NearestTarget() {
  std::vector<int> nearest(16, 0);
  nearest[1] = 2;
  nearest[3] = 1;
  return ItemCommand(FLOW_CMD_SET_TARGET, nearest);
}

// With --memory-used-again, freed memory stays with the process and the
// next allocations take it back: what the pictures cost but for the first
// touch of memory given anew. Otherwise what is freed between frames goes
// back to the system.
bool g_bMemoryUsedAgain = false;
void GiveFreeMemoryBack() {
  if (!g_bMemoryUsedAgain) malloc_trim(0);
}

// The main window's answer to every request of a pickup: it plays nothing.
LRESULT ServedSilently(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The pickups timed, each a frame of its own: runaway data, cut at the
// frame's units, and what an author writes out, which runs whole.
enum ePickupCase : int {
  // Runaway.
  PICKUP_SELF_ONCE,
  PICKUP_SELF_TWICE,
  PICKUP_SELF_100,
  PICKUP_SELF_1000,
  PICKUP_MUTUAL_TWICE,
  PICKUP_TREE_AS_DEEP_AS_NESTING,
  PICKUP_SELF_LONG_SIMPLE_CODE,
  PICKUP_SELF_LONG_HUNDRED_TERM_SUMS,
  PICKUP_SELF_TWICE_THOUSAND_TERMS,
  PICKUP_MEGABYTE_STATEMENT_8_TIMES,
  PICKUP_SIGHT_100_STORES_20_TIMES,
  PICKUP_SIGHT_10_STORES_20_TIMES,
  PICKUP_SELF_TWICE_WIDEST_SIGHT,
  PICKUP_FLOWS_4_LOOPS_65536_8_TIMES,
  PICKUP_FLOWS_1_LOOP_65536_8_TIMES,
  PICKUP_SELF_TWICE_COLD_PICTURE,
  PICKUP_TREE_10_COLD_PICTURES,
  PICKUP_TREE_10_COLD_NOISE_PICTURES,
  PICKUP_SELF_TWICE_SOUND,
  PICKUP_TREE_10_SOUNDS,
  PICKUP_SELF_TWICE_TARGET_SEARCH,
  PICKUP_30_LARGE_PICTURES,
  PICKUP_30_LARGE_INDEXED_PICTURES,
  PICKUP_30_LARGE_DEEP_PICTURES,
  PICKUP_10_PADDED_PICTURES,
  PICKUP_SELF_TWICE_SHORT_ANIME,
  PICKUP_SELF_TWICE_LONG_ANIME,
  PICKUP_LONG_EFFECT_2000_TIMES,
  PICKUP_BIG_ANIME_SETS_2000_TIMES,
  PICKUP_LARGE_MESSAGE_100_TIMES,
  PICKUP_CLEAR_BY_LONG_PATH_100000_TIMES,
  PICKUP_VARIABLE_OUTSIDE_LIST_100000_TIMES,
  PICKUP_SELF_TWICE_REPLACED_PICTURES,
  PICKUP_SELF_TWICE_REPLACED_MESSAGES,
  PICKUP_FAILING_STATEMENT_100000_TIMES,
  PICKUP_MESSAGE_READING_OUTSIDE_1000_TIMES,
  PICKUP_MESSAGE_EXPANDING_100000_VARIABLES_8_TIMES,
  // What a picture costs at the least.
  PICKUP_100_TINY_PICTURES,
  PICKUP_100_MISSING_PICTURES,
  PICKUP_MISSING_PICTURES_BY_40_SPELLINGS_2500_TIMES,
  PICKUP_LINKED_MISSING_PICTURE_2500_TIMES,
  PICKUP_LINKED_SMALL_PICTURE_2500_TIMES,
  PICKUP_STEPPED_LINKED_MISSING_PICTURE_2500_TIMES,
  PICKUP_NESTED_LINKED_MISSING_PICTURE_2500_TIMES,
  PICKUP_CHAINED_SMALL_PICTURE_2500_TIMES,
  PICKUP_DEEP_SMALL_PICTURE_2500_TIMES,
  PICKUP_DEEP_MISNAMED_SMALL_PICTURE_2500_TIMES,
  PICKUP_WIDE_LINKED_MISSING_PICTURE_2500_TIMES,
  PICKUP_CROWDED_LINKED_MISSING_PICTURES_2500_TIMES,
  // Pictures of the screen's size in a tree of distinct items 6 levels deep,
  // each of its 64 leaves showing a file of its own at 24, 8 or 32 bits;
  // beside them the same tree showing one file of that depth at every leaf.
  PICKUP_DISTINCT_FILES_TREE_24,
  PICKUP_DISTINCT_FILES_TREE_8,
  PICKUP_DISTINCT_FILES_TREE_32,
  PICKUP_ONE_FILE_TREE_24,
  PICKUP_ONE_FILE_TREE_8,
  PICKUP_ONE_FILE_TREE_32,
  // What an author writes out.
  PICKUP_BAG_64_COINS,
  PICKUP_BAG_100_COINS,
  PICKUP_BAG_300_COINS,
  PICKUP_TWO_BAGS_40_COINS,
  PICKUP_TREE_10_COUNTS,
  PICKUP_CHAIN_10,
  PICKUP_LIST_5000_8_TIMES,
  PICKUP_CHEST_100_SMALL_PICTURES,
  PICKUP_CHEST_100_WITH_SMALL_PICTURES,
  // A chest of kDistinctChestItems items, each a message, a sound and a
  // picture of the screen's size from a file of its own (24 bits), and the
  // same chest showing one file in every item.
  PICKUP_CHEST_DISTINCT_SCREENS,
  PICKUP_CHEST_ONE_SCREEN_FILE,
  PICKUP_CASE_COUNT,
};

// The common palette's items of every case, a scene with a hero to pick
// them up and a drawing layer for pictures and the hero's light. Case c's
// item is got `pickups` times in its frame; item 0, empty, is what a frame
// without the pickup gets instead. The large pictures' files (tens of MB)
// are written only for a stage that shows them.
class cPickupStage {
 public:
  static constexpr int kCrowd = 1000;

  // A display of `bpp` bits but 32 is a full screen's. The files of
  // distinct pictures (160 MB) are written only for a stage that shows them.
  explicit cPickupStage(drawtest::eRoad road, bool largePictures = false, int bpp = 32,
                        bool distinctPictures = false)
      : m_Folder("world_bench", testsupport::cTempFolder::kMakeWorkingFolder),
        m_Layer(road, 640, 480, bpp != 32, bpp) {
    ReportInit("Report_Game.txt");
    std::filesystem::create_directories("bmp");
    g_Database = cDatabase();
    g_Database.m_Pictures.resize(kBenchPictureCount);
    AddPicture(kScreenPicture, "Screen", plat::EncodeBmp24(640, 480, Pixels(640, 480)));
    AddPicture(kSmallPicture, "Small", plat::EncodeBmp24(kSmallSide, kSmallSide, Pixels(kSmallSide, kSmallSide)));
    AddPicture(kTinyPicture, "Tiny", plat::EncodeBmp24(1, 1, Pixels(1, 1)));
    AddPicture(kNoisePicture, "Noise", plat::EncodeBmp24(640, 480, NoisePixels(640, 480)));
    AddPicture(kScreenPicture8, "Screen8", ScreenFile(8, 0));
    AddPicture(kScreenPicture32, "Screen32", ScreenFile(32, 0));
    if (distinctPictures) AddDistinctPictures();
    if (bpp == 8) ShowSpreadPalette(0);
    g_Database.m_Pictures[kMissingPicture].m_strFile = "bmp\\Missing.bmp";
    std::string respelt = "bmp\\";
    for (int k = 0; k < kRespeltMissingPictures; ++k) {
      respelt += ".\\";
      g_Database.m_Pictures[kFirstRespeltMissingPicture + k].m_strFile = respelt + "Missing.bmp";
    }
    AddLinkedPictures();
    AddDeepPictures();
    if (largePictures) AddLargePictures();
    AddAnimeScripts();
    AddEffectAndAnimeSets();
    g_CommonPalette.m_Items.resize(1);
    AddCases();
    Player.clear();
    cHero& hero = Player.emplace_back();
    hero.m_Hp = 10;
    hero.m_Operator = OBJ_BY_PLAYER;
    hero.m_OnScreen = 1;
    hero.m_Data.m_nLightShape = 1;
  }
  ~cPickupStage() {
    ReleaseStageGraphics();
    g_CharaList.Clear();
    Player.clear();
    g_CommonPalette = cPalette();
    g_Database = cDatabase();
    g_AnimeScripts.clear();
    g_EffectScripts.clear();
  }

  // The entries of the hero's list of animations; the list back to the
  // `kept` it held, the entries made since (at its front) taken away.
  static std::size_t AnimeEntries() { return Player[0].m_AnimeList.size(); }
  static void KeepAnimeEntries(std::size_t kept) {
    cSafeVector<cAnimePlayback>& list = Player[0].m_AnimeList;
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - kept));
  }

  // Links in the pictures' folder whose targets are 4 KB long, and the
  // pictures named through each 39 times over.
  static void AddLinkedPictures() {
    std::string dots, steps;
    while (dots.size() < 4000) dots += "./";
    while (steps.size() < 4000) steps += "a/../";
    std::filesystem::create_directory("bmp/a");
    std::filesystem::create_directory_symlink(".", "bmp/s");
    std::filesystem::create_directory_symlink(dots + ".", "bmp/m");
    std::filesystem::create_directory_symlink(steps + ".", "bmp/w");
    std::filesystem::create_directory_symlink(steps + "s", "bmp/n");
    const auto linked = [](char link, const char* name) {
      std::string path = "bmp";
      for (int k = 0; k < 39; ++k) (path += '\\') += link;
      return path + "\\" + name;
    };
    g_Database.m_Pictures[kLinkedMissingPicture].m_strFile = linked('m', "Missing.bmp");
    g_Database.m_Pictures[kLinkedSmallPicture].m_strFile = linked('m', "Small.bmp");
    g_Database.m_Pictures[kSteppedLinkedMissingPicture].m_strFile = linked('w', "Missing.bmp");
    g_Database.m_Pictures[kNestedLinkedMissingPicture].m_strFile = linked('n', "Missing.bmp");
    for (int link = 0; link < 40; ++link) {
      const std::string next = link == 39 ? "Small.bmp" : "f" + std::to_string(link + 1);
      std::filesystem::create_symlink(dots + next, "bmp/f" + std::to_string(link));
    }
    g_Database.m_Pictures[kChainedSmallPicture].m_strFile = "bmp\\f0";
  }

  // The small picture 1900 folders deep, named as it is and in another case.
  static void AddDeepPictures() {
    std::string deep = "bmp", misnamed = "BMP";
    for (int level = 0; level < kDeepFolders; ++level) {
      deep += "\\d";
      misnamed += "\\D";
    }
    const std::filesystem::path top = std::filesystem::current_path();
    std::filesystem::current_path("bmp");
    for (int level = 0; level < kDeepFolders; ++level) {
      std::filesystem::create_directory("d");
      std::filesystem::current_path("d");
    }
    std::filesystem::copy_file(top / "bmp/Small.bmp", "Small.bmp");
    std::filesystem::current_path(top);
    g_Database.m_Pictures[kDeepSmallPicture].m_strFile = deep + "\\Small.bmp";
    g_Database.m_Pictures[kDeepMisnamedSmallPicture].m_strFile = misnamed + "\\Small.bmp";
  }

  // A folder of names of 255 bytes, 1 MB but for one more name, with a
  // link to itself: a look-up of "WIDE\L\L\Missing.bmp" lists it three
  // times.
  static void AddWideFolder() {
    std::filesystem::create_directory("wide");
    for (std::size_t i = 0; i < (std::size_t{1} << 20) / 255 - 1; ++i) {
      std::string name = "p" + std::to_string(i);
      name.resize(255, 'x');
      std::ofstream("wide/" + name);
    }
    std::filesystem::create_directory_symlink(".", "wide/l");
    g_Database.m_Pictures[kWideLinkedMissingPicture].m_strFile = "WIDE\\L\\L\\Missing.bmp";
  }

  // A folder of 32765 names of 32 bytes with a link to itself: a look-up of
  // "many\l\...\L\L\Missing.bmp" lists it three times, each by a path
  // of its own.
  static void AddCrowdedFolder() {
    std::filesystem::create_directory("many");
    for (std::size_t i = 0; i < 32768 - 3; ++i) {
      std::string name = "p" + std::to_string(i);
      name.resize(32, 'x');
      std::ofstream("many/" + name);
    }
    std::filesystem::create_directory_symlink(".", "many/l");
    std::string path = "many";
    for (int k = 0; k < kCrowdedLinkedMissingPictures; ++k, path += "\\l\\l") {
      g_Database.m_Pictures[kFirstCrowdedLinkedMissingPicture + k].m_strFile = path + "\\L\\L\\Missing.bmp";
    }
  }

  // Three thousand more files in the pictures' folder, which a search for a
  // missing name lists.
  static void CrowdPictureFolder() {
    for (int i = 0; i < 3000; ++i) std::ofstream("bmp/Piece" + std::to_string(i) + ".bmp");
  }

  // A thousand characters on the stage, which a target search walks.
  void Crowd() {
    for (int i = 0; i < kCrowd; ++i) {
      cChara& chara = g_CharaList.Emplace();
      chara.m_Active = 1;
      chara.m_ScrLeft = (i * 37) % 6000;
      chara.m_ScrTop = (i * 53) % 900;
    }
  }

  // One frame: a list picked up that gets the case's item as often as the
  // case says, so that all the item does is charged, or the empty item as
  // often.
  void Frame(int pickupCase, bool withPickup) {
    ++m_Scene.m_nFrameCounter;
    const cCase& c = m_Cases[pickupCase];
    m_Outer.m_Commands.assign(static_cast<std::size_t>(c.pickups), Get(withPickup ? c.item : 0));
    Player[0].RunItemCommands(m_Outer.m_Commands);
    // The hero's darkness, made from the last sight store before the frame
    // is drawn, is the frame's work too.
    m_Scene.MakePendingLightSurfaces();
  }
  // What a frame left, as the stage's end takes it away: the pictures and
  // messages shown and the flows installed on the hero. Cold, the pixels
  // kept from the pictures (for their files, and spare ones of their sizes)
  // and the memory they held go back to the system too: the next frame
  // makes its pictures in memory the process has to be given anew, as in a
  // stage whose pictures stay shown.
  // With `distinct`, no picture of the next frame was ever decoded: the
  // pictures' cache is emptied too, and with `fromDisk` the system's cache
  // of the distinct files is dropped, so that they are read from the disk.
  void ClearFrame(bool cold, bool distinct = false, bool fromDisk = false) {
    ReleasePictures();
    for (const auto& message : m_Scene.m_Messages) message->ReleaseSurface();
    m_Scene.m_Messages.clear();
    m_Scene.m_Effects.clear();
    Player[0].m_Data.m_Flows.clear();
    Player[0].m_FlowStates.clear();
    if (!cold) return;
    if (g_DrawLayer.nBpp == 8) ShowSpreadPalette(++m_nPaletteTurns);
    g_FileSurfaces.Clear();
    g_SparePixels.Clear();
    if (distinct) g_SurfacePictures.Clear();
    if (fromDisk) DropDistinctFilesFromTheSystemCache();
    GiveFreeMemoryBack();
  }

  // The name of distinct picture `k` at `fileBits` bits, in bmp.
  static std::string DistinctName(int fileBits, int k) {
    return "Distinct" + std::to_string(fileBits) + "_" + std::to_string(k);
  }
  // Asks the system to forget what it keeps of the distinct files (written
  // and synced when the stage was made): the next read is the disk's.
  static void DropDistinctFilesFromTheSystemCache() {
    for (const int bits : kDistinctFileDepths) {
      for (int k = 0; k < kDistinctPictures; ++k) {
        const int fd = ::open(("bmp/" + DistinctName(bits, k) + ".bmp").c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
      }
    }
  }

 private:
  int m_nPaletteTurns = 0;
  struct cCase {
    int item = 0;
    int pickups = 1;
  };
  using cList = std::vector<cCommand>;

  static std::vector<std::uint32_t> Pixels(int width, int height) {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0x00336699u);
  }
  static std::vector<std::uint32_t> NoisePixels(int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t state = 1;
    for (std::uint32_t& pixel : pixels) {
      state = state * 214013u + 2531011u;
      pixel = state >> 8 & 0xFFFFFFu;
    }
    return pixels;
  }
  // A 6 x 6 x 6 colour cube and 40 greys on the display.
  // Turns differ in entry 0, as the palettes of a fade differ from frame to
  // frame: the colours pictures take are matched anew.
  static void ShowSpreadPalette(int turn) {
    plat::DisplayPalette palette = palettesearch::SpreadPalette();
    palette[0].red = static_cast<std::uint8_t>(turn & 1);
    DDSetPaletteEntries(0, 256, palette.data());
  }
  // A file of the screen's size at `fileBits` bits, all of colour `k` of
  // its own (the entry `k` of its palette at 8 bits, whose 256 entries are
  // each a colour of their own).
  static std::vector<std::uint8_t> ScreenFile(int fileBits, int k) {
    const std::uint32_t colour = 0x336699u + static_cast<std::uint32_t>(k) * 0x010203u;
    const std::vector<std::uint32_t> pixels(640 * 480, colour & 0xFFFFFFu);
    if (fileBits == 24) return plat::EncodeBmp24(640, 480, pixels);
    if (fileBits == 32) return plat::EncodeBmp32(640, 480, pixels);
    std::vector<plat::sPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t entry = 0x336699u + static_cast<std::uint32_t>(i) * 0x010203u;
      palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(entry >> 16), static_cast<std::uint8_t>(entry >> 8),
                                              static_cast<std::uint8_t>(entry), 0};
    }
    return plat::EncodeBmp8(640, 480, std::vector<std::uint8_t>(640 * 480, static_cast<std::uint8_t>(k)), palette);
  }
  // The distinct files, synced to the disk so that the system may drop them
  // from its cache.
  static void AddDistinctPictures() {
    for (const int bits : kDistinctFileDepths) {
      for (int k = 0; k < kDistinctPictures; ++k) {
        const std::string name = DistinctName(bits, k);
        AddPicture(FirstDistinctPicture(bits) + k, name, ScreenFile(bits, k));
        const int fd = ::open(("bmp/" + name + ".bmp").c_str(), O_RDONLY);
        if (fd >= 0) {
          ::fsync(fd);
          ::close(fd);
        }
      }
    }
  }
  static std::vector<std::uint8_t> Indices(int width, int height) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i);
    return indices;
  }
  static std::vector<plat::sPaletteEntry> Grey() {
    std::vector<plat::sPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i) {
      const auto level = static_cast<std::uint8_t>(i);
      palette[static_cast<std::size_t>(i)] = {level, level, level, 0};
    }
    return palette;
  }
  static void AddPicture(int index, const std::string& name, const std::vector<std::uint8_t>& bmp) {
    std::ofstream("bmp/" + name + ".bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    g_Database.m_Pictures[index].m_strFile = "bmp\\" + name + ".bmp";
  }
  static void AddLargePictures() {
    const std::vector<std::uint32_t> pixels = Pixels(kLargeSide, kLargeSide);
    AddPicture(kLargePicture, "Large", plat::EncodeBmp24(kLargeSide, kLargeSide, pixels));
    AddPicture(kLargeIndexedPicture, "LargeIndexed",
               plat::EncodeBmp8(kLargeSide, kLargeSide, Indices(kLargeSide, kLargeSide), Grey()));
    AddPicture(kLargeDeepPicture, "LargeDeep", plat::EncodeBmp32(kLargeSide, kLargeSide, pixels));
    std::vector<std::uint8_t> padded = plat::EncodeBmp24(kSmallSide, kSmallSide, Pixels(kSmallSide, kSmallSide));
    padded.resize(std::size_t{64} << 20);
    AddPicture(kPaddedPicture, "Padded", padded);
  }
  static cFrameScript LastingScript(int rows) {
    cFrameScript script(static_cast<std::size_t>(rows), cAnimeFrame{1, 600, 0});
    script.push_back({kAnimePatternLoop, 0, 0});
    return script;
  }
  static void AddAnimeScripts() {
    g_AnimeScripts.assign(kLongAnime + 1, LastingScript(1));
    g_AnimeScripts[kShortAnime] = LastingScript(kShortAnimeRows);
    g_AnimeScripts[kLongAnime] = LastingScript(kLongAnimeRows);
  }
  static void AddEffectAndAnimeSets() {
    g_Database.m_Effects.resize(kLongEffect + 1);
    g_Database.m_Effects[kLongEffect].m_nCellWidth = 32;
    g_Database.m_Effects[kLongEffect].m_nCellHeight = 32;
    g_EffectScripts.assign(kLongEffect + 1, LastingScript(1));
    g_EffectScripts[kLongEffect] = LastingScript(kLongEffectRows);
    g_Database.m_AnimeSets.resize(kBigAnimeSetB + 1);
    for (const int set : {kBigAnimeSetA, kBigAnimeSetB}) {
      cAnime state;
      state.m_Frames.assign(kBigAnimeSetFrames, cAnimeFrameData(1, 10, 0));
      g_Database.m_AnimeSets[set].m_States.assign(kBigAnimeSetStates, state);
    }
  }

  // Appends an item of `commands`; its index.
  static int AddItem(cList commands) {
    cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
    cItemData& item = items.emplace_back();
    item.m_Commands.assign(commands.begin(), commands.end());
    return static_cast<int>(items.size()) - 1;
  }
  static cList Repeated(const cCommand& command, int times) { return cList(static_cast<std::size_t>(times), command); }
  static cList Joined(cList list, const cList& more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
  }
  // An item running `leaf` and getting itself `gets` times.
  static int AddSelfGetting(const cList& leaf, int gets) {
    const int index = static_cast<int>(g_CommonPalette.m_Items.size());
    return AddItem(Joined(leaf, Repeated(Get(index), gets)));
  }
  // Items each getting the next `gets` times, `levels` of them, over an item
  // running `leaf`: none comes back to itself. The first.
  static int AddTree(int levels, int gets, const cList& leaf) {
    const int first = static_cast<int>(g_CommonPalette.m_Items.size());
    for (int level = 0; level < levels; ++level) AddItem(Repeated(Get(first + level + 1), gets));
    AddItem(leaf);
    return first;
  }
  // A tree of distinct items `levels` deep, each getting the two below it,
  // over 2^levels leaves: leaf k, in the order they run from 0 on (counted
  // in `leaves`), runs leaf(k). None comes back to itself. The root.
  static int AddBranchingTree(int levels, int& leaves, const std::function<cList(int)>& leaf) {
    if (levels == 0) return AddItem(leaf(leaves++));
    const int left = AddBranchingTree(levels - 1, leaves, leaf);
    const int right = AddBranchingTree(levels - 1, leaves, leaf);
    return AddItem({Get(left), Get(right)});
  }
  // An item getting an item running `leaf` `times` times.
  static int AddGotTimes(const cList& leaf, int times) { return AddItem(Repeated(Get(AddItem(leaf)), times)); }
  // A list showing `pictures` pictures from `first` on, each followed by `count`.
  static cList ShowingEach(int first, int pictures, const cCommand& count) {
    cList list;
    for (int k = 0; k < pictures; ++k) {
      list.push_back(ShowPicture(first + k));
      list.push_back(count);
    }
    return list;
  }

  void AddCases() {
    const cCommand count = CountingCode(1);
    m_Cases.resize(PICKUP_CASE_COUNT);
    const auto set = [&](int c, int item, int pickups = 1) { m_Cases[c] = {item, pickups}; };
    set(PICKUP_SELF_ONCE, AddSelfGetting({count}, 1));
    set(PICKUP_SELF_TWICE, AddSelfGetting({count}, 2));
    set(PICKUP_SELF_100, AddSelfGetting({count}, 100));
    set(PICKUP_SELF_1000, AddSelfGetting({count}, 1000));
    const int mutual = static_cast<int>(g_CommonPalette.m_Items.size());
    AddItem({count, Get(mutual + 1), Get(mutual + 1)});
    AddItem({count, Get(mutual), Get(mutual)});
    set(PICKUP_MUTUAL_TWICE, mutual);
    set(PICKUP_TREE_AS_DEEP_AS_NESTING, AddTree(kMaxItemNesting - 2, 2, {count}));
    // Each gets itself first, down to the nesting bound, where the long list
    // runs charged.
    const int longList = 2 * kInsideItselfWorkPerFrame;
    const int simple = static_cast<int>(g_CommonPalette.m_Items.size());
    AddItem(Joined({Get(simple)}, Repeated(count, longList)));
    set(PICKUP_SELF_LONG_SIMPLE_CODE, simple);
    const int sums = static_cast<int>(g_CommonPalette.m_Items.size());
    AddItem(Joined({Get(sums)}, Repeated(CountingCode(100), longList)));
    set(PICKUP_SELF_LONG_HUNDRED_TERM_SUMS, sums);
    set(PICKUP_SELF_TWICE_THOUSAND_TERMS, AddSelfGetting({CountingCode(1000)}, 2));
    set(PICKUP_MEGABYTE_STATEMENT_8_TIMES, AddGotTimes({CountingCodeOfBytes(std::size_t{1} << 20)}, 8));
    set(PICKUP_SIGHT_100_STORES_20_TIMES, AddGotTimes({SightStores(100)}, 20));
    set(PICKUP_SIGHT_10_STORES_20_TIMES, AddGotTimes({SightStores(10)}, 20));
    set(PICKUP_SELF_TWICE_WIDEST_SIGHT, AddSelfGetting({SightStores(1)}, 2));
    set(PICKUP_FLOWS_4_LOOPS_65536_8_TIMES, AddGotTimes({LoopedFlowsChange(4, 65536), count}, 8));
    set(PICKUP_FLOWS_1_LOOP_65536_8_TIMES, AddGotTimes({LoopedFlowsChange(1, 65536), count}, 8));
    set(PICKUP_SELF_TWICE_COLD_PICTURE, AddSelfGetting({ShowPicture(), count}, 2));
    set(PICKUP_TREE_10_COLD_PICTURES, AddTree(10, 2, {ShowPicture(), count}));
    set(PICKUP_TREE_10_COLD_NOISE_PICTURES, AddTree(10, 2, {ShowPicture(kNoisePicture), count}));
    set(PICKUP_SELF_TWICE_SOUND, AddSelfGetting({PlaySound(), count}, 2));
    set(PICKUP_TREE_10_SOUNDS, AddTree(10, 2, {PlaySound(), count}));
    set(PICKUP_SELF_TWICE_TARGET_SEARCH, AddSelfGetting({NearestTarget(), count}, 2));
    set(PICKUP_30_LARGE_PICTURES, AddGotTimes({ShowPicture(kLargePicture), count}, 30));
    set(PICKUP_30_LARGE_INDEXED_PICTURES, AddGotTimes({ShowPicture(kLargeIndexedPicture), count}, 30));
    set(PICKUP_30_LARGE_DEEP_PICTURES, AddGotTimes({ShowPicture(kLargeDeepPicture), count}, 30));
    set(PICKUP_10_PADDED_PICTURES, AddGotTimes({ShowPicture(kPaddedPicture), count}, 10));
    set(PICKUP_SELF_TWICE_SHORT_ANIME, AddSelfGetting({RunAnime(kShortAnime), count}, 2));
    set(PICKUP_SELF_TWICE_LONG_ANIME, AddSelfGetting({RunAnime(kLongAnime), count}, 2));
    set(PICKUP_LONG_EFFECT_2000_TIMES, AddGotTimes({RunEffect(kLongEffect), count}, 2000));
    set(PICKUP_BIG_ANIME_SETS_2000_TIMES,
        AddGotTimes({ChangeAnimeSet(kBigAnimeSetA), ChangeAnimeSet(kBigAnimeSetB), count}, 2000));
    set(PICKUP_LARGE_MESSAGE_100_TIMES, AddGotTimes({LargeMessage(), count}, 100));
    set(PICKUP_CLEAR_BY_LONG_PATH_100000_TIMES, AddGotTimes({count, ClearByPath(std::size_t{1} << 20)}, 100000));
    set(PICKUP_VARIABLE_OUTSIDE_LIST_100000_TIMES,
        AddGotTimes({count, ItemCommand(FLOW_CMD_CODE, {}, "C999999999 = 1")}, 100000));
    set(PICKUP_SELF_TWICE_REPLACED_PICTURES,
        AddSelfGetting({ShowPicture(kSmallPicture), ReplacingPicture(1, kSmallPicture),
                        ReplacingPicture(1, kSmallPicture), count},
                       2));
    set(PICKUP_SELF_TWICE_REPLACED_MESSAGES, AddSelfGetting({ShowMessage(), ReplacingMessage(1), count}, 2));
    set(PICKUP_FAILING_STATEMENT_100000_TIMES, AddGotTimes({count, ItemCommand(FLOW_CMD_CODE, {}, "+")}, 100000));
    set(PICKUP_MESSAGE_READING_OUTSIDE_1000_TIMES, AddGotTimes({MessageReadingOutside(), count}, 1000));
    set(PICKUP_MESSAGE_EXPANDING_100000_VARIABLES_8_TIMES, AddGotTimes({MessageExpanding(100000), count}, 8));
    set(PICKUP_100_TINY_PICTURES, AddGotTimes({ShowPicture(kTinyPicture), count}, 100));
    set(PICKUP_100_MISSING_PICTURES, AddGotTimes({ShowPicture(kMissingPicture), count}, 100));
    set(PICKUP_MISSING_PICTURES_BY_40_SPELLINGS_2500_TIMES,
        AddGotTimes(ShowingEach(kFirstRespeltMissingPicture, kRespeltMissingPictures, count), 2500));
    set(PICKUP_LINKED_MISSING_PICTURE_2500_TIMES, AddGotTimes({ShowPicture(kLinkedMissingPicture), count}, 2500));
    set(PICKUP_LINKED_SMALL_PICTURE_2500_TIMES, AddGotTimes({ShowPicture(kLinkedSmallPicture), count}, 2500));
    set(PICKUP_STEPPED_LINKED_MISSING_PICTURE_2500_TIMES,
        AddGotTimes({ShowPicture(kSteppedLinkedMissingPicture), count}, 2500));
    set(PICKUP_NESTED_LINKED_MISSING_PICTURE_2500_TIMES,
        AddGotTimes({ShowPicture(kNestedLinkedMissingPicture), count}, 2500));
    set(PICKUP_CHAINED_SMALL_PICTURE_2500_TIMES, AddGotTimes({ShowPicture(kChainedSmallPicture), count}, 2500));
    set(PICKUP_DEEP_SMALL_PICTURE_2500_TIMES, AddGotTimes({ShowPicture(kDeepSmallPicture), count}, 2500));
    set(PICKUP_DEEP_MISNAMED_SMALL_PICTURE_2500_TIMES,
        AddGotTimes({ShowPicture(kDeepMisnamedSmallPicture), count}, 2500));
    set(PICKUP_WIDE_LINKED_MISSING_PICTURE_2500_TIMES,
        AddGotTimes({ShowPicture(kWideLinkedMissingPicture), count}, 2500));
    set(PICKUP_CROWDED_LINKED_MISSING_PICTURES_2500_TIMES,
        AddGotTimes(ShowingEach(kFirstCrowdedLinkedMissingPicture, kCrowdedLinkedMissingPictures, count), 2500));
    const struct {
      int bits, distinctCase, oneFileCase, oneFile;
    } trees[] = {{24, PICKUP_DISTINCT_FILES_TREE_24, PICKUP_ONE_FILE_TREE_24, kScreenPicture},
                 {8, PICKUP_DISTINCT_FILES_TREE_8, PICKUP_ONE_FILE_TREE_8, kScreenPicture8},
                 {32, PICKUP_DISTINCT_FILES_TREE_32, PICKUP_ONE_FILE_TREE_32, kScreenPicture32}};
    for (const auto& tree : trees) {
      const int first = FirstDistinctPicture(tree.bits);
      int leaves = 0;
      set(tree.distinctCase,
          AddBranchingTree(6, leaves, [&](int k) { return cList{ShowPicture(first + k), count}; }));
      leaves = 0;
      set(tree.oneFileCase, AddBranchingTree(6, leaves, [&](int) { return cList{ShowPicture(tree.oneFile), count}; }));
    }
    const int coin = AddItem({PlaySound(), count});
    set(PICKUP_BAG_64_COINS, AddItem(Repeated(Get(coin), 64)));
    set(PICKUP_BAG_100_COINS, AddItem(Repeated(Get(coin), 100)));
    set(PICKUP_BAG_300_COINS, AddItem(Repeated(Get(coin), 300)));
    set(PICKUP_TWO_BAGS_40_COINS, AddItem(Repeated(Get(coin), 40)), 2);
    set(PICKUP_TREE_10_COUNTS, AddTree(10, 2, {count}));
    const int chain = static_cast<int>(g_CommonPalette.m_Items.size());
    for (int k = 0; k < 10; ++k)
      AddItem(k < 9 ? cList{PlaySound(k + 1), count, Get(chain + k + 1)} : cList{PlaySound(k + 1), count});
    set(PICKUP_CHAIN_10, chain);
    set(PICKUP_LIST_5000_8_TIMES, AddGotTimes(Repeated(count, 5000), 8));
    cList smallPictures, withSmallPictures;
    for (int k = 1; k <= 100; ++k) {
      smallPictures.push_back(Get(AddItem({ShowPicture(kSmallPicture), count})));
      withSmallPictures.push_back(Get(AddItem({ShowMessage(), PlaySound(k), ShowPicture(kSmallPicture), count})));
    }
    set(PICKUP_CHEST_100_SMALL_PICTURES, AddItem(smallPictures));
    set(PICKUP_CHEST_100_WITH_SMALL_PICTURES, AddItem(withSmallPictures));
    cList distinctChest, oneFileChest;
    for (int k = 0; k < kDistinctChestItems; ++k) {
      distinctChest.push_back(
          Get(AddItem({ShowMessage(), PlaySound(k + 1), ShowPicture(FirstDistinctPicture(24) + k), count})));
      oneFileChest.push_back(Get(AddItem({ShowMessage(), PlaySound(k + 1), ShowPicture(kScreenPicture), count})));
    }
    set(PICKUP_CHEST_DISTINCT_SCREENS, AddItem(distinctChest));
    set(PICKUP_CHEST_ONE_SCREEN_FILE, AddItem(oneFileChest));
  }

  testsupport::cTempFolder m_Folder;
  drawtest::cTestLayer m_Layer;
  cGameScene m_Scene;
  std::vector<cCase> m_Cases;
  cItemData m_Outer;
};

bool UsesSounds(int c) {
  return c == PICKUP_SELF_TWICE_SOUND || c == PICKUP_TREE_10_SOUNDS ||
         (c >= PICKUP_BAG_64_COINS && c <= PICKUP_TWO_BAGS_40_COINS) || c == PICKUP_CHAIN_10 ||
         c == PICKUP_CHEST_100_WITH_SMALL_PICTURES || c == PICKUP_CHEST_DISTINCT_SCREENS ||
         c == PICKUP_CHEST_ONE_SCREEN_FILE;
}
// Cases whose every picture comes from a file of its own that no load read
// before.
bool UsesDistinctFiles(int c) {
  return (c >= PICKUP_DISTINCT_FILES_TREE_24 && c <= PICKUP_DISTINCT_FILES_TREE_32) ||
         c == PICKUP_CHEST_DISTINCT_SCREENS;
}
bool UsesLargePictures(int c) { return c >= PICKUP_30_LARGE_PICTURES && c <= PICKUP_10_PADDED_PICTURES; }
// Cases whose every picture is read from its file and decoded anew, as
// distinct files are once they outgrow what the pictures' cache keeps.
bool UsesUnkeptPictures(int c) {
  return UsesLargePictures(c) || c == PICKUP_100_TINY_PICTURES || c == PICKUP_CHEST_100_SMALL_PICTURES ||
         c == PICKUP_CHEST_100_WITH_SMALL_PICTURES;
}
bool UsesColdPictures(int c) {
  return c == PICKUP_SELF_TWICE_COLD_PICTURE || c == PICKUP_TREE_10_COLD_PICTURES ||
         c == PICKUP_TREE_10_COLD_NOISE_PICTURES ||
         (c >= PICKUP_DISTINCT_FILES_TREE_24 && c <= PICKUP_ONE_FILE_TREE_32) ||
         c == PICKUP_CHEST_DISTINCT_SCREENS || c == PICKUP_CHEST_ONE_SCREEN_FILE || UsesUnkeptPictures(c);
}

// Times a frame of `pickupCase` per iteration; between frames, untimed,
// `between` runs and the frame's counts are taken. The counts in all.
template <typename tBetween>
double TimedFrames(benchmark::State& state, cPickupStage& stage, int pickupCase, bool withPickup, tBetween between) {
  double counted = 0;
  for (auto _ : state) {
    stage.Frame(pickupCase, withPickup);
    state.PauseTiming();
    between();
    counted += std::exchange(g_Progress.m_CommonVars[1], 0);
    state.ResumeTiming();
  }
  return counted;
}

// One frame of a pickup case, with the pickup (argument 1) or with the empty
// item picked up as often in its place (0), on the DirectDraw road unless
// another is named; wall time, as the sounds wait for the main thread.
void BM_PickupFrame(benchmark::State& state, int pickupCase, drawtest::eRoad road = drawtest::eRoad::DirectDraw,
                    int bpp = 32, bool fromDisk = false) {
  const bool distinct = UsesDistinctFiles(pickupCase);
  cPickupStage stage(road, UsesLargePictures(pickupCase), bpp, distinct);
  const bool cold = UsesColdPictures(pickupCase);
  std::optional<cMainThreadStandIn> mainThread;
  if (UsesSounds(pickupCase)) mainThread.emplace(&ServedSilently);
  if (pickupCase == PICKUP_SELF_TWICE_TARGET_SEARCH) stage.Crowd();
  if (pickupCase == PICKUP_MISSING_PICTURES_BY_40_SPELLINGS_2500_TIMES) stage.CrowdPictureFolder();
  if (pickupCase == PICKUP_WIDE_LINKED_MISSING_PICTURE_2500_TIMES) stage.AddWideFolder();
  if (pickupCase == PICKUP_CROWDED_LINKED_MISSING_PICTURES_2500_TIMES) stage.AddCrowdedFolder();
  // Messages measured in the game font's cells of 12 x 12.
  Font& font = MessageFont();
  const int32_t cellW = std::exchange(font.m_nCellW, 12), cellH = std::exchange(font.m_nCellH, 12);
  const bool withPickup = state.range(0) != 0;
  // The error boxes of failing statements, answered at once as the
  // headless runner answers them.
  plat::SetMessageBoxSink([](const std::string&, const std::string&, UINT) { return IDOK; });
  const std::size_t keptPictureBytes = g_SurfacePictures.MaxBytes();
  if (UsesUnkeptPictures(pickupCase)) g_SurfacePictures.SetMaxBytes(0);
  stage.ClearFrame(cold, distinct, fromDisk);
  const double counted =
      TimedFrames(state, stage, pickupCase, withPickup, [&] { stage.ClearFrame(cold, distinct, fromDisk); });
  g_SurfacePictures.SetMaxBytes(keptPictureBytes);
  font.m_nCellW = cellW;
  font.m_nCellH = cellH;
  plat::SetMessageBoxSink({});
  // The counting statements run in the frame: one a leaf.
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

struct cPickupBench {
  const char* name;
  int pickupCase;
  drawtest::eRoad road = drawtest::eRoad::DirectDraw;
  int bpp = 32;  // the display's bits
  bool fromDisk = false;  // distinct files dropped from the system's cache before each frame
};
const cPickupBench kPickupBenches[] = {
    {"AnItemGettingItselfOnce", PICKUP_SELF_ONCE},
    {"AnItemGettingItselfTwice", PICKUP_SELF_TWICE},
    {"AnItemGettingItself100Times", PICKUP_SELF_100},
    {"AnItemGettingItself1000Times", PICKUP_SELF_1000},
    {"TwoItemsGettingEachOtherTwice", PICKUP_MUTUAL_TWICE},
    {"DistinctItemsDoublingAsDeepAsItemsNest", PICKUP_TREE_AS_DEEP_AS_NESTING},
    {"ALongListOfSimpleCodeInsideItself", PICKUP_SELF_LONG_SIMPLE_CODE},
    {"ALongListOfHundredTermSumsInsideItself", PICKUP_SELF_LONG_HUNDRED_TERM_SUMS},
    {"ThousandTermCodeGettingItselfTwice", PICKUP_SELF_TWICE_THOUSAND_TERMS},
    {"AMegabyteStatementGot8Times", PICKUP_MEGABYTE_STATEMENT_8_TIMES},
    {"AStatementStoringTheSight100TimesGot20TimesOnDirectDraw", PICKUP_SIGHT_100_STORES_20_TIMES,
     drawtest::eRoad::DirectDraw},
    {"AStatementStoringTheSight100TimesGot20TimesOnDirect3D", PICKUP_SIGHT_100_STORES_20_TIMES,
     drawtest::eRoad::Direct3D},
    {"AStatementStoringTheSight10TimesGot20TimesOnDirect3D", PICKUP_SIGHT_10_STORES_20_TIMES,
     drawtest::eRoad::Direct3D},
    {"WidestSightGettingItselfTwiceOnDirect3D", PICKUP_SELF_TWICE_WIDEST_SIGHT, drawtest::eRoad::Direct3D},
    {"AChangeAddingFourFlowsOfA65536LoopGot8Times", PICKUP_FLOWS_4_LOOPS_65536_8_TIMES},
    {"AChangeAddingAFlowOfA65536LoopGot8Times", PICKUP_FLOWS_1_LOOP_65536_8_TIMES},
    {"ColdScreenPicturesGettingItselfTwiceOnDirectDraw", PICKUP_SELF_TWICE_COLD_PICTURE, drawtest::eRoad::DirectDraw},
    {"ColdScreenPicturesGettingItselfTwiceOnDirect3D", PICKUP_SELF_TWICE_COLD_PICTURE, drawtest::eRoad::Direct3D},
    {"ColdScreenPicturesInDistinctItemsDoubling10DeepOnDirectDraw", PICKUP_TREE_10_COLD_PICTURES,
     drawtest::eRoad::DirectDraw},
    {"ColdScreenPicturesInDistinctItemsDoubling10DeepOnDirect3D", PICKUP_TREE_10_COLD_PICTURES,
     drawtest::eRoad::Direct3D},
    {"ColdScreenPicturesInDistinctItemsDoubling10DeepOnAnEightBitDisplay", PICKUP_TREE_10_COLD_PICTURES,
     drawtest::eRoad::DirectDraw, 8},
    {"ColdNoisePicturesInDistinctItemsDoubling10DeepOnDirectDraw", PICKUP_TREE_10_COLD_NOISE_PICTURES,
     drawtest::eRoad::DirectDraw},
    {"ColdNoisePicturesInDistinctItemsDoubling10DeepOnAnEightBitDisplay", PICKUP_TREE_10_COLD_NOISE_PICTURES,
     drawtest::eRoad::DirectDraw, 8},
    {"SoundsGettingItselfTwice", PICKUP_SELF_TWICE_SOUND},
    {"SoundsInDistinctItemsDoubling10Deep", PICKUP_TREE_10_SOUNDS},
    {"TargetSearchesAmong1000GettingItselfTwice", PICKUP_SELF_TWICE_TARGET_SEARCH},
    {"AnEffectOf100000RowsGot2000Times", PICKUP_LONG_EFFECT_2000_TIMES},
    {"ChangesBetweenTwoAnimationSetsOf64x4096FramesGot2000Times", PICKUP_BIG_ANIME_SETS_2000_TIMES},
    {"ABagOf64CoinsEachWithItsSound", PICKUP_BAG_64_COINS},
    {"ABagOf100CoinsEachWithItsSound", PICKUP_BAG_100_COINS},
    {"ABagOf300CoinsEachWithItsSound", PICKUP_BAG_300_COINS},
    {"TwoBagsOf40CoinsInOneFrame", PICKUP_TWO_BAGS_40_COINS},
    {"DistinctItemsDoubling10Deep", PICKUP_TREE_10_COUNTS},
    {"AChainOf10DistinctItemsEachWithASound", PICKUP_CHAIN_10},
    {"AListOf5000CommandsGot8Times", PICKUP_LIST_5000_8_TIMES},
    {"ThirtyPicturesOf2048x2048", PICKUP_30_LARGE_PICTURES},
    {"ThirtyPicturesOf2048x2048OnDirect3D", PICKUP_30_LARGE_PICTURES, drawtest::eRoad::Direct3D},
    {"ThirtyPicturesOf2048x2048At8Bits", PICKUP_30_LARGE_INDEXED_PICTURES},
    {"ThirtyPicturesOf2048x2048At32Bits", PICKUP_30_LARGE_DEEP_PICTURES},
    {"TenPicturesOf64x64InFilesOf64MB", PICKUP_10_PADDED_PICTURES},
    {"AMessageOf60LinesOf80CharactersGot100Times", PICKUP_LARGE_MESSAGE_100_TIMES},
    {"AStageClearByAMegabytePathGot100000Times", PICKUP_CLEAR_BY_LONG_PATH_100000_TIMES},
    {"AStatementNamingAVariableOutsideItsListGot100000Times", PICKUP_VARIABLE_OUTSIDE_LIST_100000_TIMES},
    {"AStatementThatFailsGot100000Times", PICKUP_FAILING_STATEMENT_100000_TIMES},
    {"AMessageReading1000VariablesOutsideTheirListGot1000Times", PICKUP_MESSAGE_READING_OUTSIDE_1000_TIMES},
    {"AMessageExpanding100000VariablesGot8Times", PICKUP_MESSAGE_EXPANDING_100000_VARIABLES_8_TIMES},
    {"AHundredPicturesOf1x1", PICKUP_100_TINY_PICTURES},
    {"AHundredPicturesWhoseFileIsMissing", PICKUP_100_MISSING_PICTURES},
    {"MissingPicturesBy40SpellingsOfAFolderOf3000FilesGot2500Times",
     PICKUP_MISSING_PICTURES_BY_40_SPELLINGS_2500_TIMES},
    {"AMissingPictureThrough39LinksOf4KBOfDotsGot2500Times", PICKUP_LINKED_MISSING_PICTURE_2500_TIMES},
    {"ASmallPictureThrough39LinksOf4KBOfDotsGot2500Times", PICKUP_LINKED_SMALL_PICTURE_2500_TIMES},
    {"AMissingPictureThrough39LinksOf4KBOfStepsGot2500Times", PICKUP_STEPPED_LINKED_MISSING_PICTURE_2500_TIMES},
    {"AMissingPictureThrough39LinksOf4KBOfStepsEndingInALinkGot2500Times",
     PICKUP_NESTED_LINKED_MISSING_PICTURE_2500_TIMES},
    {"ASmallPictureThroughAChainOf40LinksOf4KBGot2500Times", PICKUP_CHAINED_SMALL_PICTURE_2500_TIMES},
    {"ASmallPicture1900FoldersDeepGot2500Times", PICKUP_DEEP_SMALL_PICTURE_2500_TIMES},
    {"ASmallPicture1900FoldersDeepInAnotherCaseGot2500Times", PICKUP_DEEP_MISNAMED_SMALL_PICTURE_2500_TIMES},
    {"AMissingPictureThroughALinkInAFolderOf1MBOfNamesGot2500Times", PICKUP_WIDE_LINKED_MISSING_PICTURE_2500_TIMES},
    {"MissingPicturesThroughLinksBy40PathsOfAFolderOf32765NamesGot2500Times",
     PICKUP_CROWDED_LINKED_MISSING_PICTURES_2500_TIMES},
    {"AChestOf100ItemsEachASmallPicture", PICKUP_CHEST_100_SMALL_PICTURES},
    {"AChestOf100ItemsEachASmallPictureOnDirect3D", PICKUP_CHEST_100_SMALL_PICTURES, drawtest::eRoad::Direct3D},
    {"AChestOf100ItemsEachAMessageASoundAndASmallPicture", PICKUP_CHEST_100_WITH_SMALL_PICTURES},
};

// Pictures of the screen's size from distinct files beside one file shown as
// often, on each road and display, each named "<what>/<files><road>": the
// runaway trees at each file depth, then the chest an author writes; the
// 24-bit ones also with their files dropped from the system's cache.
struct cPictureFilesBench {
  const char* what;
  int distinctCase, oneFileCase;
  bool fromDiskToo = false;
};
const cPictureFilesBench kPictureFilesBenches[] = {
    {"ScreenPicturesInATreeOf64DistinctItems", PICKUP_DISTINCT_FILES_TREE_24, PICKUP_ONE_FILE_TREE_24, true},
    {"ScreenPicturesAt8BitsInATreeOf64DistinctItems", PICKUP_DISTINCT_FILES_TREE_8, PICKUP_ONE_FILE_TREE_8},
    {"ScreenPicturesAt32BitsInATreeOf64DistinctItems", PICKUP_DISTINCT_FILES_TREE_32, PICKUP_ONE_FILE_TREE_32},
    {"AChestOfItemsEachAMessageASoundAndAScreenPicture", PICKUP_CHEST_DISTINCT_SCREENS, PICKUP_CHEST_ONE_SCREEN_FILE,
     true},
};
struct cPictureRoad {
  const char* name;
  drawtest::eRoad road;
  int bpp;
};
const cPictureRoad kPictureRoads[] = {{"OnDirectDraw", drawtest::eRoad::DirectDraw, 32},
                                      {"OnDirect3D", drawtest::eRoad::Direct3D, 32},
                                      {"OnAnEightBitDisplay", drawtest::eRoad::DirectDraw, 8}};

void RegisterPickupBench(const std::string& name, int pickupCase, drawtest::eRoad road, int bpp, bool fromDisk) {
  benchmark::RegisterBenchmark(("BM_PickupFrame/" + name).c_str(), BM_PickupFrame, pickupCase, road, bpp, fromDisk)
      ->ArgName("pickup")
      ->Arg(1)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

const bool kPickupBenchesRegistered = [] {
  for (const cPickupBench& bench : kPickupBenches)
    RegisterPickupBench(bench.name, bench.pickupCase, bench.road, bench.bpp, bench.fromDisk);
  for (const cPictureFilesBench& bench : kPictureFilesBenches) {
    for (const cPictureRoad& road : kPictureRoads) {
      const std::string what = std::string(bench.what) + "/";
      RegisterPickupBench(what + "DistinctFiles" + road.name, bench.distinctCase, road.road, road.bpp, false);
      RegisterPickupBench(what + "OneFile" + road.name, bench.oneFileCase, road.road, road.bpp, false);
      if (bench.fromDiskToo)
        RegisterPickupBench(what + "DistinctFilesFromTheDisk" + road.name, bench.distinctCase, road.road, road.bpp, true);
    }
  }
  return true;
}();

// What each part of a picture's load costs, for the distinct files of the
// screen's size at the file's bits of argument 1, each part's product kept
// until the last file is done, as shown pictures keep theirs, and all of it
// in memory the process is given anew (what one iteration made goes back to
// the system before the next):
// 0 the price's look at each file: its stamp and its headers;
// 1 reading each file whole;
// 2 decoding each file, read before, untimed;
// 3 loading each into a surface as the picture command does, the pictures
//   decoded before (untimed) and kept: making the surface's pixels;
// 4 the same load with nothing kept: the file read, decoded and its surface
//   made, as when a file is shown for the first time;
// 5 as much memory as the load keeps (the file's bytes, its decoded planes
//   and its surface), given anew and written once, and nothing else.
// The time of one file is "per_picture".
enum ePictureStep : int { STEP_LOOK, STEP_READ, STEP_DECODE, STEP_PIXELS, STEP_WHOLE_LOAD, STEP_FRESH_MEMORY };

void BM_DistinctPictureStep(benchmark::State& state, drawtest::eRoad road, int bpp) {
  cPickupStage stage(road, false, bpp, true);
  const auto step = static_cast<ePictureStep>(state.range(0));
  const int bits = static_cast<int>(state.range(1));
  std::vector<std::string> files;
  for (int k = 0; k < kDistinctPictures; ++k) files.push_back(g_Database.m_Pictures[FirstDistinctPicture(bits) + k].m_strFile);
  const std::size_t keptPictureBytes = g_SurfacePictures.MaxBytes();
  g_SurfacePictures.SetMaxBytes(std::size_t{1} << 30);
  std::vector<std::vector<std::uint8_t>> bytes(files.size());
  std::vector<plat::sBmpImage> images(files.size());
  std::vector<DDSURFACEDATA> surfaces(files.size());
  std::vector<std::vector<std::uint8_t>> fresh(files.size());
  // What a load keeps of one file, as step 5 makes it.
  std::size_t keptBytes = 0;
  {
    std::vector<std::uint8_t> file;
    plat::ReadFileBytes(files[0], static_cast<std::uintmax_t>(plat::kMaxBmpFileBytes), file);
    plat::sBmpImage image;
    plat::DecodeBmp(file, image);
    keptBytes = file.size() + image.indices.size() + image.rgb.size() * sizeof(std::uint32_t) +
                static_cast<std::size_t>(image.width) * image.height * (bpp == 8 && road == drawtest::eRoad::DirectDraw ? 1 : 4);
  }
  const auto prepare = [&] {
    for (DDSURFACEDATA& surface : surfaces) DDReleaseSurface(&surface);
    for (auto& b : bytes) std::vector<std::uint8_t>().swap(b);
    for (auto& image : images) image = plat::sBmpImage();
    for (auto& f : fresh) std::vector<std::uint8_t>().swap(f);
    g_FileSurfaces.Clear();
    g_SparePixels.Clear();
    g_SurfacePictures.Clear();
    if (step == STEP_DECODE) {
      for (std::size_t k = 0; k < files.size(); ++k)
        plat::ReadFileBytes(files[k], static_cast<std::uintmax_t>(plat::kMaxBmpFileBytes), bytes[k]);
    }
    if (step == STEP_PIXELS) {
      for (const std::string& file : files) benchmark::DoNotOptimize(g_SurfacePictures.Load(file));
    }
    GiveFreeMemoryBack();
  };
  const auto run = [&] {
    for (std::size_t k = 0; k < files.size(); ++k) {
      switch (step) {
        case STEP_LOOK:
          benchmark::DoNotOptimize(ColdBitmapLoad(files[k]));
          break;
        case STEP_READ:
          plat::ReadFileBytes(files[k], static_cast<std::uintmax_t>(plat::kMaxBmpFileBytes), bytes[k]);
          break;
        case STEP_DECODE:
          plat::DecodeBmp(bytes[k], images[k]);
          break;
        case STEP_PIXELS:
        case STEP_WHOLE_LOAD:
          DDCreateSurfaceFromFile(&surfaces[k], files[k], 1, g_DrawLayer.nBpp, 1, DTMEMORYTYPE_SYSTEM, 0, 0, 0, 0, 0);
          break;
        case STEP_FRESH_MEMORY:
          fresh[k].assign(keptBytes, static_cast<std::uint8_t>(k));
          break;
      }
    }
    benchmark::ClobberMemory();
  };
  prepare();
  // Memory used again is touched once before it is timed.
  if (g_bMemoryUsedAgain) {
    run();
    prepare();
  }
  for (auto _ : state) {
    run();
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
  }
  for (DDSURFACEDATA& surface : surfaces) DDReleaseSurface(&surface);
  g_FileSurfaces.Clear();
  g_SurfacePictures.Clear();
  g_SurfacePictures.SetMaxBytes(keptPictureBytes);
  state.counters["per_picture"] = benchmark::Counter(static_cast<double>(files.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["kept_bytes"] = static_cast<double>(keptBytes);
}
void RegisterDistinctPictureSteps(const char* name, drawtest::eRoad road, int bpp) {
  benchmark::RegisterBenchmark((std::string("BM_DistinctPictureStep/") + name).c_str(), BM_DistinctPictureStep, road,
                               bpp)
      ->ArgNames({"step", "file_bits"})
      ->ArgsProduct({{STEP_LOOK, STEP_READ, STEP_DECODE, STEP_PIXELS, STEP_WHOLE_LOAD, STEP_FRESH_MEMORY}, {24, 8, 32}})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}
const bool kDistinctPictureStepsRegistered = [] {
  RegisterDistinctPictureSteps("OnDirectDraw", drawtest::eRoad::DirectDraw, 32);
  RegisterDistinctPictureSteps("OnDirect3D", drawtest::eRoad::Direct3D, 32);
  RegisterDistinctPictureSteps("OnAnEightBitDisplay", drawtest::eRoad::DirectDraw, 8);
  return true;
}();

// The list picked up runs a statement that counts its runs and stores the
// widest sight `stores` times: beside the statement without them (0), what
// the stores cost while the frame runs. The darkness they ask for is made
// once, before the frame is drawn (the pickup frames above include it).
void BM_SightStores(benchmark::State& state) {
  cPickupStage stage(drawtest::eRoad::Direct3D);
  cSafeVector<cCommand> list;
  list.push_back(SightStores(static_cast<int>(state.range(0))));
  for (auto _ : state) Player[0].RunItemCommands(list);
}
BENCHMARK(BM_SightStores)->ArgName("stores")->Arg(100)->Arg(0)->Unit(benchmark::kMicrosecond);
// A frame of an item getting itself twice, each list running an animation
// that lasts, after as many frames of it as the first argument says: the
// hero's list of animations has grown by what they ran, and every new
// entry is put at its front. Beside it the frame picking the empty item up.
void BM_AnimeFrameAfterFrames(benchmark::State& state, int pickupCase) {
  cPickupStage stage(drawtest::eRoad::DirectDraw);
  for (int64_t frame = 0; frame < state.range(0); ++frame) {
    stage.Frame(pickupCase, true);
    stage.ClearFrame(false);
  }
  const std::size_t grown = cPickupStage::AnimeEntries();
  g_Progress.m_CommonVars[1] = 0;
  const bool withPickup = state.range(1) != 0;
  const double counted = TimedFrames(state, stage, pickupCase, withPickup, [&] {
    cPickupStage::KeepAnimeEntries(grown);
    stage.ClearFrame(false);
  });
  state.counters["entries"] = static_cast<double>(grown);
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_AnimeFrameAfterFrames, ShortAnimeGettingItselfTwice, PICKUP_SELF_TWICE_SHORT_ANIME)
    ->ArgNames({"frames", "pickup"})
    ->ArgsProduct({{0, 60, 600}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The long animation's entries keep 48 KB each: its list is not grown for
// as long as the short one's.
BENCHMARK_CAPTURE(BM_AnimeFrameAfterFrames, LongAnimeGettingItselfTwice, PICKUP_SELF_TWICE_LONG_ANIME)
    ->ArgNames({"frames", "pickup"})
    ->ArgsProduct({{0, 60}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A frame of an item getting itself twice, each list showing a picture (or
// a message) and replacing the one of ID 1, after as many frames of it as
// the first argument says: pictures and messages shown until the stage ends
// pile up, and each replacement searches them (and a message's window is
// searched for in the pool of windows). They keep piling up over the timed
// frames, as in a game. Beside it the frame picking the empty item up.
std::size_t ShownPictures() { return g_GameScene->m_Pictures.size(); }
std::size_t ShownMessages() { return g_GameScene->m_Messages.size(); }
void BM_ReplacedFrameAfterFrames(benchmark::State& state, int pickupCase, std::size_t (*shownNow)()) {
  cPickupStage stage(drawtest::eRoad::DirectDraw);
  for (int64_t frame = 0; frame < state.range(0); ++frame) stage.Frame(pickupCase, true);
  const double shown = static_cast<double>(shownNow());
  g_Progress.m_CommonVars[1] = 0;
  const bool withPickup = state.range(1) != 0;
  const double counted = TimedFrames(state, stage, pickupCase, withPickup, [] {});
  state.counters["shown"] = shown;
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_ReplacedFrameAfterFrames, Pictures, PICKUP_SELF_TWICE_REPLACED_PICTURES, ShownPictures)
    ->ArgNames({"frames", "pickup"})
    ->ArgsProduct({{0, 50, 600}, {1, 0}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReplacedFrameAfterFrames, Messages, PICKUP_SELF_TWICE_REPLACED_MESSAGES, ShownMessages)
    ->ArgNames({"frames", "pickup"})
    ->ArgsProduct({{0, 50, 600}, {1, 0}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A character whose flow gets an item for ten seconds, on a stage of 10
// sub-steps: the item runs the 1000-term code and gets itself twice, got
// afresh in every sub-step. One frame of it.
void BM_FlowGettingAnItemEverySubStepFrame(benchmark::State& state) {
  cTestWorld world(cTestWorld::cOptions{.subSteps = 10});
  cCharaSim sim(world);
  sim.AddHero(cTestWorld::Definition(), 2, 5);
  cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
  items.resize(2);
  items[1].m_Commands = {CountingCode(1000), Get(1), Get(1)};
  cCharaData getter = cTestWorld::Definition();
  getter.m_Flows.push_back(cFlowBuilder().Trigger(TRIGGER_ALWAYS).Cmd(cCmdBuilder(FLOW_CMD_ITEM_GET).Params({0, 1}).Duration(100)));
  getter.m_nActiveRange = 3;
  sim.AddChara(getter, 4, 5);
  double counted = 0;
  for (auto _ : state) {
    ++world.Scene().m_nFrameCounter;
    sim.Frame();
    counted += std::exchange(g_Progress.m_CommonVars[1], 0);
  }
  // The leaves run in a frame.
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlowGettingAnItemEverySubStepFrame)->Unit(benchmark::kMillisecond);

// A frame picking up an item that shows a cold picture of the screen's size
// named in another case, "crowd\SCREEN.bmp", in a folder of as many names as
// the first argument says, or the empty item in its place: what the folder's
// readings come to inside item work, and how much of it they read.
void BM_PictureInABigFolderFrame(benchmark::State& state) {
  cPickupStage stage(drawtest::eRoad::DirectDraw);
  testsupport::MakeEmptyFiles("crowd", "Piece", static_cast<std::size_t>(state.range(0)));
  std::filesystem::copy_file("bmp/Screen.bmp", "crowd/Screen.bmp");
  const int picture = static_cast<int>(g_Database.m_Pictures.size());
  g_Database.m_Pictures.emplace_back().m_strFile = "crowd\\SCREEN.bmp";
  cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
  const int item = static_cast<int>(items.size());
  items.emplace_back().m_Commands = {ShowPicture(picture), CountingCode(1)};
  cSafeVector<cCommand> picked;
  picked.push_back(Get(state.range(1) != 0 ? item : 0));
  stage.ClearFrame(true);
  double counted = 0, entries = 0;
  for (auto _ : state) {
    ++g_GameScene->m_nFrameCounter;
    const std::uint64_t before = plat::FolderSearchesOfThisThread().entries;
    Player[0].RunItemCommands(picked);
    state.PauseTiming();
    entries += static_cast<double>(plat::FolderSearchesOfThisThread().entries - before);
    counted += std::exchange(g_Progress.m_CommonVars[1], 0);
    stage.ClearFrame(true);
    state.ResumeTiming();
  }
  // The pictures shown, and the entries of the folder read, in a frame.
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
  state.counters["entries"] = benchmark::Counter(entries, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PictureInABigFolderFrame)
    ->ArgNames({"names", "pickup"})
    ->ArgsProduct({{33000, 100000, 300000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// --refuse-openat2 runs every case as on a system that cannot be asked to
// open a path without following links; --memory-used-again every case with
// freed memory kept by the process (see g_bMemoryUsedAgain).
int main(int argc, char** argv) {
  const auto usedAgain = std::find(argv + 1, argv + argc, std::string_view("--memory-used-again"));
  if (usedAgain != argv + argc) {
    std::rotate(usedAgain, usedAgain + 1, argv + argc);
    --argc;
    g_bMemoryUsedAgain = true;
    // Blocks of the pictures' sizes come from the heap, which keeps what is
    // freed.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  }
  const auto refuse = std::find(argv + 1, argv + argc, std::string_view("--refuse-openat2"));
  if (refuse != argv + argc) {
    std::rotate(refuse, refuse + 1, argv + argc);
    --argc;
    if (!testsupport::RefuseSystemCall(SYS_openat2, ENOSYS)) {
      std::fprintf(stderr, "this system has no system-call filters\n");
      return 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
