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
// Pickups cut at the frame's units of nested item work, each in a frame of
// its own: of an item whose list gets itself 100 or 1000 times, of one that
// gets itself twice, of items doubling 21 levels deep with none getting
// itself and of items doubling 7 levels deep over a cold picture (both
// roads), a sound or the widest sight (Direct3D), all cut at the other
// nested lists' units, of a long list of simple code and one of 100-term sums,
// and of items getting themselves twice over a leaf of 1000-term code, a
// picture of the screen's size, a sound (served by a stand-in main thread
// that sleeps 1 ms between serves, as the player's does), the widest sight of the hero (its darkness drawn anew) and a search
// for the nearest of 1000 characters; a frame of a stage of 10 sub-steps
// whose character's flow gets the 1000-term code leaf's item in every
// sub-step. The pictures and the sight on both roads; the pictures cold,
// every pickup from a state of its own with nothing kept to make them from
// (a picture shown until the stage ends never goes back to be kept). Beside
// them, the reference of the fullest pickup that runs whole, as many
// one-command items got as the units allow, and the busy stage's frame
// above. A frame lasts 16.7 ms.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "graphics/DrawLayerTestSupport.h"
#include "graphics/FileSurfacePool.h"
#include "platform/BmpDecoder.h"
#include "platform/MessageCore.h"
#include "support/CharaSim.h"
#include "support/FlowBuilder.h"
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

// "C1 = C1 + 1 + 1 ...": a statement of `terms` terms that counts its runs.
cCommand CountingCode(int terms) {
  std::string sum = "C1 = C1 + 1";
  for (int i = 1; i < terms; ++i) sum += " + 0";
  return ItemCommand(FLOW_CMD_CODE, {}, sum);
}

// A picture of the screen's size shown until the stage ends, and a sound.
constexpr int kScreenPicture = 1;
cCommand ShowPicture() {
  std::vector<int> params(15, 0);
  params[0] = kScreenPicture;
  params[8] = 1;
  return ItemCommand(FLOW_CMD_PICTURE, params);
}
cCommand PlaySound() { return ItemCommand(FLOW_CMD_SOUND, {1}); }

// Item `index` runs `leaf`, counts its runs in C1 (unless the leaf counts
// them itself) and gets itself twice: inside itself, all it does is charged,
// and picking it up doubles the work at every level down to the nesting
// bound.
void AddSelfDoublingList(cSafeVector<cItemData>& items, int index, const cCommand& leaf) {
  if (static_cast<int>(items.size()) < index + 1) items.resize(index + 1);
  items[index].m_Commands = {leaf};
  if (leaf.m_strText.rfind("C1 = C1", 0) != 0) items[index].m_Commands.push_back(CountingCode(1));
  items[index].m_Commands.push_back(Get(index));
  items[index].m_Commands.push_back(Get(index));
}

// Items first .. first + levels - 1 each get the next twice, and the last
// runs `leaf` and counts its runs in C1 (unless the leaf counts them itself):
// none comes back to itself, and picking up the first doubles the work at
// every level.
void AddDoublingTree(cSafeVector<cItemData>& items, int first, int levels, const cCommand& leaf) {
  if (static_cast<int>(items.size()) < first + levels + 1) items.resize(first + levels + 1);
  for (int i = first; i < first + levels; ++i) items[i].m_Commands = {Get(i + 1), Get(i + 1)};
  items[first + levels].m_Commands = {leaf};
  if (leaf.m_strText.rfind("C1 = C1", 0) != 0) items[first + levels].m_Commands.push_back(CountingCode(1));
}

// Stands in for the main thread's message loop: it serves the requests sent
// to the main window between sleeps of 1 ms, as the player's loop does.
class cMainThreadStandIn {
 public:
  cMainThreadStandIn() : m_Thread([this] { Run(); }) {
    while (m_Window.load() == nullptr) std::this_thread::yield();
    g_hMainWnd = m_Window.load();
  }
  ~cMainThreadStandIn() {
    g_hMainWnd = nullptr;
    m_Stop = true;
    m_Thread.join();
  }
  cMainThreadStandIn(const cMainThreadStandIn&) = delete;
  cMainThreadStandIn& operator=(const cMainThreadStandIn&) = delete;

 private:
  static LRESULT Served(HWND, UINT, WPARAM, LPARAM) { return 0; }
  void Run() {
    plat::CreateThreadQueue();
    m_Window = plat::CreateWindowHandle(&Served);
    while (!m_Stop) {
      MSG msg;
      if (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) plat::DispatchMessage(&msg);
      plat::Sleep(1);
    }
    plat::DestroyThreadQueue();
  }

  std::atomic<HWND> m_Window{nullptr};
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

// The common palette's items, a scene with a hero to pick them up and a
// drawing layer for pictures and the hero's light. A pickup of an item runs
// a stage item's list that gets it; what the item gets of itself is charged.
// Each pickup is a frame of its own.
class cPickupStage {
 public:
  static constexpr int kSelf100 = 1, kSelf1000 = 2, kOneCommand = 3, kManyCounts = 4, kManySums = 5;
  static constexpr int kDoubling = 10, kCodeLeaf = 11, kPictureLeaf = 12, kSoundLeaf = 13, kSightLeaf = 14,
                       kTargetLeaf = 15, kTree = 20, kTreeLevels = 21, kPictureTree = 50, kSoundTree = 60,
                       kSightTree = 70, kLeafTreeLevels = 7;
  static constexpr int kCrowd = 1000;

  explicit cPickupStage(drawtest::eRoad road)
      : m_Folder("world_bench", testsupport::cTempFolder::kMakeWorkingFolder), m_Layer(road, 640, 480) {
    std::filesystem::create_directories("bmp");
    const std::vector<std::uint32_t> pixels(640 * 480, 0x00336699u);
    const std::vector<std::uint8_t> bmp = plat::EncodeBmp24(640, 480, pixels);
    std::ofstream("bmp/Screen.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    g_Database = cDatabase();
    g_Database.m_Pictures.resize(kScreenPicture + 1);
    g_Database.m_Pictures[kScreenPicture].m_strFile = "bmp\\Screen.bmp";

    const cCommand count = CountingCode(1);
    cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
    items.resize(kSightTree + kLeafTreeLevels + 1);
    for (const auto& [index, gets] : {std::pair{kSelf100, 100}, std::pair{kSelf1000, 1000}}) {
      items[index].m_Commands = {count};
      items[index].m_Commands.insert(items[index].m_Commands.end(), gets, Get(index));
    }
    items[kOneCommand].m_Commands = {count};
    // Each gets itself first, down to the nesting bound, where the long list
    // runs charged.
    for (const auto& [index, code] : {std::pair{kManyCounts, count}, std::pair{kManySums, CountingCode(100)}}) {
      items[index].m_Commands = {Get(index)};
      items[index].m_Commands.insert(items[index].m_Commands.end(), 2 * kNestedItemWorkPerFrame, code);
    }
    AddSelfDoublingList(items, kDoubling, count);
    AddDoublingTree(items, kTree, kTreeLevels, count);
    AddDoublingTree(items, kPictureTree, kLeafTreeLevels, ShowPicture());
    AddDoublingTree(items, kSoundTree, kLeafTreeLevels, PlaySound());
    AddDoublingTree(items, kSightTree, kLeafTreeLevels, ItemCommand(FLOW_CMD_CODE, {}, "my.sight = 40"));
    AddSelfDoublingList(items, kCodeLeaf, CountingCode(1000));
    AddSelfDoublingList(items, kPictureLeaf, ShowPicture());
    AddSelfDoublingList(items, kSoundLeaf, PlaySound());
    AddSelfDoublingList(items, kSightLeaf, ItemCommand(FLOW_CMD_CODE, {}, "my.sight = 40"));
    std::vector<int> nearest(16, 0);
    nearest[1] = 2;  // the nearest character, anywhere
    nearest[3] = 1;
    AddSelfDoublingList(items, kTargetLeaf, ItemCommand(FLOW_CMD_SET_TARGET, nearest));
    m_Whole.m_Commands.assign(kNestedItemWorkPerFrame, Get(kOneCommand));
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

  // Each pickup in a frame of its own.
  void PickUp(int item) {
    ++m_Scene.m_nFrameCounter;
    m_Outer.m_Commands = {Get(item)};
    Player[0].RunItemCommands(m_Outer.m_Commands);
  }
  // As many get-items of a one-command item as the frame's units allow: the
  // fullest pickup that runs whole.
  void PickUpTheFullestWholeList() {
    ++m_Scene.m_nFrameCounter;
    Player[0].RunItemCommands(m_Whole.m_Commands);
  }
  // What a pickup left shown, as the stage's end takes it away. Cold, the
  // pixels kept from it and the memory they held go back to the system too:
  // the next pickup makes its pictures in memory the process has to be given
  // anew, as in a stage whose pictures stay shown.
  void ClearShown(bool cold) {
    ReleasePictures();
    if (!cold) return;
    g_FileSurfaces.Clear();
    malloc_trim(0);
  }

 private:
  testsupport::cTempFolder m_Folder;
  drawtest::cTestLayer m_Layer;
  cGameScene m_Scene;
  cItemData m_Outer, m_Whole;
};

// A pickup cut at the frame's units (each in a frame of its own), on the
// DirectDraw road unless another is named. The pictures start cold.
void BM_PickupCut(benchmark::State& state, int item, drawtest::eRoad road = drawtest::eRoad::DirectDraw) {
  cPickupStage stage(road);
  const bool cold = item == cPickupStage::kPictureLeaf || item == cPickupStage::kPictureTree;
  std::optional<cMainThreadStandIn> mainThread;
  if (item == cPickupStage::kSoundLeaf || item == cPickupStage::kSoundTree) mainThread.emplace();
  if (item == cPickupStage::kTargetLeaf) stage.Crowd();
  stage.ClearShown(cold);
  double counted = 0;
  for (auto _ : state) {
    stage.PickUp(item);
    state.PauseTiming();
    stage.ClearShown(cold);
    counted += std::exchange(g_Progress.m_CommonVars[1], 0);
    state.ResumeTiming();
  }
  // The counting statements run in a pickup: one a leaf.
  state.counters["counted"] = benchmark::Counter(counted, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_PickupCut, AListGettingItself100Times, cPickupStage::kSelf100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, AListGettingItself1000Times, cPickupStage::kSelf1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, AListGettingItselfTwice, cPickupStage::kDoubling)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ItemsDoubling21LevelsDeepNoneGettingItself, cPickupStage::kTree)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ALongListOfSimpleCode, cPickupStage::kManyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ALongListOfHundredTermSums, cPickupStage::kManySums)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ThousandTermCodeGettingItselfTwice, cPickupStage::kCodeLeaf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ColdScreenPicturesGettingItselfTwiceOnDirectDraw, cPickupStage::kPictureLeaf,
                  drawtest::eRoad::DirectDraw)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ColdScreenPicturesGettingItselfTwiceOnDirect3D, cPickupStage::kPictureLeaf,
                  drawtest::eRoad::Direct3D)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, SoundsGettingItselfTwice, cPickupStage::kSoundLeaf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PickupCut, WidestSightGettingItselfTwiceOnDirectDraw, cPickupStage::kSightLeaf,
                  drawtest::eRoad::DirectDraw)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, WidestSightGettingItselfTwiceOnDirect3D, cPickupStage::kSightLeaf,
                  drawtest::eRoad::Direct3D)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, TargetSearchesAmong1000GettingItselfTwice, cPickupStage::kTargetLeaf)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ColdScreenPicturesInItemsDoubling7DeepOnDirectDraw, cPickupStage::kPictureTree,
                  drawtest::eRoad::DirectDraw)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, ColdScreenPicturesInItemsDoubling7DeepOnDirect3D, cPickupStage::kPictureTree,
                  drawtest::eRoad::Direct3D)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PickupCut, SoundsInItemsDoubling7Deep, cPickupStage::kSoundTree)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PickupCut, WidestSightInItemsDoubling7DeepOnDirect3D, cPickupStage::kSightTree,
                  drawtest::eRoad::Direct3D)
    ->Unit(benchmark::kMillisecond);

void BM_PickupOfTheFullestWholeListReference(benchmark::State& state) {
  cPickupStage stage(drawtest::eRoad::DirectDraw);
  for (auto _ : state) stage.PickUpTheFullestWholeList();
  benchmark::DoNotOptimize(g_Progress.m_CommonVars[1]);
}
BENCHMARK(BM_PickupOfTheFullestWholeListReference)->Unit(benchmark::kMillisecond);

// A character whose flow gets an item for ten seconds, on a stage of 10
// sub-steps: the item runs the 1000-term code and gets itself twice, got
// afresh in every sub-step. One frame of it.
void BM_FlowGettingAnItemEverySubStepFrame(benchmark::State& state) {
  cTestWorld world(cTestWorld::cOptions{.subSteps = 10});
  cCharaSim sim(world);
  sim.AddHero(cTestWorld::Definition(), 2, 5);
  cSafeVector<cItemData>& items = g_CommonPalette.m_Items;
  AddSelfDoublingList(items, 1, CountingCode(1000));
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

}  // namespace

BENCHMARK_MAIN();
