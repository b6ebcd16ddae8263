#include "graphics/SurfaceWarmer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "graphics/FileSurfacePool.h"
#include "graphics/PictureCache.h"
#include "graphics/SparePixelPool.h"

cSurfaceWarmer& g_SurfaceWarmer = *new cSurfaceWarmer();

cSurfaceWarmer::~cSurfaceWarmer() { Stop(); }

void cSurfaceWarmer::Start(const sFileLoadRoad& road, std::vector<sWarmLoad> loads, std::vector<sWarmBlank> blanks) {
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending = sPlan{road, std::move(loads), std::move(blanks)};
    if (m_bRunning) return;  // the running thread takes the plan next
    m_bStopping.store(false);
    m_bRunning = true;
    finished = std::move(m_Thread);
    m_Thread = std::thread([this] { Run(); });
  }
  // A thread that has said it is done has nothing left but to return.
  if (finished.joinable()) finished.join();
}

void cSurfaceWarmer::Wait() {
  {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Idle.wait(lock, [this] { return !m_bRunning; });
  }
  JoinFinished();
}

void cSurfaceWarmer::Stop() {
  m_bStopping.store(true);
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.reset();
  }
  Wait();
}

bool cSurfaceWarmer::Busy() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_bRunning;
}

// Only the thread that called Start, Wait or Stop joins, so two callers on
// different threads never join the same thread; the warmer is driven from
// the drawing thread alone.
void cSurfaceWarmer::JoinFinished() {
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_bRunning) return;
    finished = std::move(m_Thread);
  }
  if (finished.joinable()) finished.join();
}

void cSurfaceWarmer::Run() {
  for (;;) {
    sPlan plan;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (!m_Pending || m_bStopping.load()) {
        m_Pending.reset();
        m_bRunning = false;
        m_Idle.notify_all();
        return;
      }
      plan = std::move(*m_Pending);
      m_Pending.reset();
    }
    Warm(plan);
  }
}

void cSurfaceWarmer::Warm(const sPlan& plan) {
  WarmLoads(plan);
  WarmBlanks(plan);
}

void cSurfaceWarmer::SetStepHookForTests(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_StepHook = std::move(hook);
}

bool cSurfaceWarmer::BeginStep() {
  if (m_bStopping.load()) return false;
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    hook = m_StepHook;
  }
  if (hook) hook();
  return !m_bStopping.load();
}

namespace {

// How many pixels of one making the loads of a plan have asked for so far,
// and how many were kept already when the first one asked.
template <class tMaking>
struct sClaims {
  tMaking making;
  std::size_t kept = 0;
  std::size_t claimed = 0;
};

// The claims of `making` among `all`, added with `kept` (counted when first
// asked for) if there are none yet.
template <class tMaking, class tSame, class tCount>
sClaims<tMaking>& ClaimsOf(std::vector<sClaims<tMaking>>& all, const tMaking& making, tSame same, tCount count) {
  for (sClaims<tMaking>& claims : all) {
    if (same(claims.making, making)) return claims;
  }
  all.push_back({making, count(making), 0});
  return all.back();
}

}  // namespace

void cSurfaceWarmer::WarmLoads(const sPlan& plan) {
  // Each file is read once. Each load claims pixels of its recipe: pixels
  // kept already serve as many claims as there are of them, renewed so that
  // what is made after them drops others first; the rest are made.
  std::size_t pictureRoom = g_SurfacePictures.MaxBytes();
  std::size_t pixelRoom = g_FileSurfaces.MaxBytes();
  std::map<std::string, std::shared_ptr<const plat::sBmpImage>> pictures;
  std::vector<sClaims<cFileSurfacePool::sRecipe>> claims;
  for (const sWarmLoad& load : plan.loads) {
    auto found = pictures.find(load.file);
    if (found == pictures.end()) {
      if (!BeginStep()) return;
      std::shared_ptr<const plat::sBmpImage> picture = g_SurfacePictures.LoadWithin(load.file, pictureRoom);
      // No room left: the loads from here on are left as they are.
      if (!picture && pictureRoom == 0) return;
      found = pictures.emplace(load.file, std::move(picture)).first;
    }
    const cFileSurfacePool::sRecipe recipe =
        FileLoadRecipe(plan.road, found->second, load.mirrorW, load.mirrorH, load.bCopy);
    if (!recipe.picture) continue;
    if (recipe.Bytes() > pixelRoom) return;
    pixelRoom -= recipe.Bytes();
    auto& mine = ClaimsOf(
        claims, recipe, [](const auto& a, const auto& b) { return a.SameMaking(b); },
        [](const auto& r) { return g_FileSurfaces.CountMadeBy(r); });
    if (++mine.claimed <= mine.kept && g_FileSurfaces.RenewOneMadeBy(recipe)) continue;
    if (!BeginStep()) return;
    std::unique_ptr<plat::cPixelSurface> pixels = MakeFileLoadPixels(recipe);
    if (!pixels) return;
    g_FileSurfaces.Keep(recipe, std::move(pixels));
  }
}

namespace {

struct sShape {
  int width = 0;
  int height = 0;
  plat::ePixelDepth depth = plat::ePixelDepth::Argb32;

  bool operator==(const sShape&) const = default;
};

// The shape of the pixels DDCreateSurface makes for `blank` on `road`; false
// when it makes none (a Direct3D copy row draws through its primary's).
bool BlankShape(const sFileLoadRoad& road, const sWarmBlank& blank, sShape& shape) {
  shape.width = blank.width;
  shape.height = blank.height;
  if (road.road == cFileSurfacePool::eRoad::Direct3D) {
    if (blank.bCopy) return false;
    AdjustTextureSize(road.bTexturePow2, road.bTextureSquare, shape.width, shape.height);
    shape.depth = plat::ePixelDepth::Argb32;
    return true;
  }
  shape.depth = road.depth;
  return true;
}

// New pixels with every page touched once, here rather than on the thread
// that takes them.
std::unique_ptr<plat::cPixelSurface> TouchedPixels(const sShape& shape) {
  auto pixels = std::make_unique<plat::cPixelSurface>();
  if (!pixels->CreateUnset(shape.width, shape.height, shape.depth)) return nullptr;
  const plat::sPixelLock px = pixels->Lock();
  for (int y = 0; y < px.height; ++y) {
    if (shape.depth == plat::ePixelDepth::Indexed8) {
      std::fill_n(px.Row8(y), px.width, std::uint8_t{0});
    } else {
      std::fill_n(px.Row32(y), px.width, 0u);
    }
  }
  return pixels;
}

}  // namespace

void cSurfaceWarmer::WarmBlanks(const sPlan& plan) {
  std::size_t room = g_SparePixels.MaxBytes();
  std::vector<sClaims<sShape>> claims;
  for (const sWarmBlank& blank : plan.blanks) {
    sShape shape;
    if (!BlankShape(plan.road, blank, shape)) continue;
    const std::size_t bytes = PixelBytes(shape.width, shape.height, shape.depth);
    if (bytes > room) return;
    room -= bytes;
    auto& mine = ClaimsOf(
        claims, shape, [](const sShape& a, const sShape& b) { return a == b; },
        [](const sShape& s) { return g_SparePixels.CountOf(s.width, s.height, s.depth); });
    if (++mine.claimed <= mine.kept && g_SparePixels.RenewOneOf(shape.width, shape.height, shape.depth)) continue;
    if (!BeginStep()) return;
    std::unique_ptr<plat::cPixelSurface> pixels = TouchedPixels(shape);
    if (!pixels) return;
    g_SparePixels.Keep(std::move(pixels));
  }
}
