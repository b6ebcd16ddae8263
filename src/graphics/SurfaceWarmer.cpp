#include "graphics/SurfaceWarmer.h"

#include <map>
#include <memory>
#include <utility>

#include "graphics/FileSurfacePool.h"
#include "graphics/PictureCache.h"

cSurfaceWarmer& g_SurfaceWarmer = *new cSurfaceWarmer();

cSurfaceWarmer::~cSurfaceWarmer() { Stop(); }

void cSurfaceWarmer::Start(const sFileLoadRoad& road, std::vector<sWarmLoad> loads) {
  std::thread finished;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending = sPlan{road, std::move(loads)};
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
