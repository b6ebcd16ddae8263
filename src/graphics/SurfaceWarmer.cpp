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

void cSurfaceWarmer::WarmLoads(const sPlan& plan) {
  // Each file is read once; each recipe is made as often as loads ask for it
  // (a DirectDraw sheet and its system-memory copy are made alike).
  std::map<std::string, std::shared_ptr<const plat::sBmpImage>> pictures;
  std::vector<std::pair<cFileSurfacePool::sRecipe, std::size_t>> wanted;
  for (const sWarmLoad& load : plan.loads) {
    if (m_bStopping.load()) return;
    auto found = pictures.find(load.file);
    if (found == pictures.end()) found = pictures.emplace(load.file, g_SurfacePictures.Load(load.file)).first;
    cFileSurfacePool::sRecipe recipe = FileLoadRecipe(plan.road, found->second, load.mirrorW, load.mirrorH, load.bCopy);
    if (!recipe.picture) continue;
    bool counted = false;
    for (auto& entry : wanted) {
      if (!entry.first.SameMaking(recipe)) continue;
      ++entry.second;
      counted = true;
      break;
    }
    if (!counted) wanted.emplace_back(std::move(recipe), 1);
  }
  for (const auto& [recipe, count] : wanted) {
    for (std::size_t kept = g_FileSurfaces.CountMadeBy(recipe); kept < count; ++kept) {
      if (m_bStopping.load()) return;
      std::unique_ptr<plat::cPixelSurface> pixels = MakeFileLoadPixels(recipe);
      if (!pixels) break;
      g_FileSurfaces.Keep(recipe, std::move(pixels));
    }
  }
}

namespace {

// The shape of the pixels DDCreateSurface makes for `blank` on `road`; false
// when it makes none (a Direct3D copy row draws through its primary's).
bool BlankShape(const sFileLoadRoad& road, const sWarmBlank& blank, int& width, int& height,
                plat::ePixelDepth& depth) {
  width = blank.width;
  height = blank.height;
  if (road.road == cFileSurfacePool::eRoad::Direct3D) {
    if (blank.bCopy) return false;
    AdjustTextureSize(road.bTexturePow2, road.bTextureSquare, width, height);
    depth = plat::ePixelDepth::Argb32;
    return true;
  }
  depth = road.depth;
  return true;
}

// New pixels with every page touched once, here rather than on the thread
// that takes them.
std::unique_ptr<plat::cPixelSurface> TouchedPixels(int width, int height, plat::ePixelDepth depth) {
  auto pixels = std::make_unique<plat::cPixelSurface>();
  if (!pixels->CreateUnset(width, height, depth)) return nullptr;
  const plat::sPixelLock px = pixels->Lock();
  for (int y = 0; y < px.height; ++y) {
    if (depth == plat::ePixelDepth::Indexed8) {
      std::fill_n(px.Row8(y), px.width, std::uint8_t{0});
    } else {
      std::fill_n(px.Row32(y), px.width, 0u);
    }
  }
  return pixels;
}

}  // namespace

void cSurfaceWarmer::WarmBlanks(const sPlan& plan) {
  struct sShape {
    int width, height;
    plat::ePixelDepth depth;
    std::size_t count;
  };
  std::vector<sShape> wanted;
  for (const sWarmBlank& blank : plan.blanks) {
    sShape shape{0, 0, plat::ePixelDepth::Argb32, 1};
    if (!BlankShape(plan.road, blank, shape.width, shape.height, shape.depth)) continue;
    bool counted = false;
    for (sShape& other : wanted) {
      if (other.width != shape.width || other.height != shape.height || other.depth != shape.depth) continue;
      ++other.count;
      counted = true;
      break;
    }
    if (!counted) wanted.push_back(shape);
  }
  for (const sShape& shape : wanted) {
    for (std::size_t kept = g_SparePixels.CountOf(shape.width, shape.height, shape.depth); kept < shape.count; ++kept) {
      if (m_bStopping.load()) return;
      std::unique_ptr<plat::cPixelSurface> pixels = TouchedPixels(shape.width, shape.height, shape.depth);
      if (!pixels) break;
      g_SparePixels.Keep(std::move(pixels));
    }
  }
}
