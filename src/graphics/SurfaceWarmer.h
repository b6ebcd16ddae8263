#pragma once
// cSurfaceWarmer: makes ahead, on a thread of its own, what a coming scene
// start will load from bitmap files: each file's picture into
// g_SurfacePictures, and the pixels of each surface made from it, by the
// recipe its load will ask for, into g_FileSurfaces; and the pixels of the
// empty surfaces it will make, touched once, into g_SparePixels. The start
// then finds them kept, as if a scene before it had made and released the
// same surfaces, so the first start of a process costs what a later one
// does: no file read and decoded, no surface memory touched for the first
// time on the drawing thread.
//
// The drawing thread describes the loads and the road they will be made on
// when it starts the warmer. The warmer's thread reads nothing else of the
// drawing layer and keeps what it makes only through those two caches,
// which are safe across threads; it writes no log or report line. A file
// that cannot be read or decoded is left to its load, which reports it.
// Pixels already kept for a load are not made again, so warming a start
// that a scene before has already warmed costs only the files' stamps.
//
// A start warmed beyond what the caches hold would gain nothing: each warmed
// picture would be dropped for a later one before its load came, and with it
// the pixels made from it. So the warmer goes in load order and stops at the
// first load whose picture, or whose pixels, would no longer fit beside those
// before it within the bound of g_SurfacePictures, or of g_FileSurfaces;
// and the empty surfaces likewise within the bound of g_SparePixels. What a
// start loads first is then found kept, and what follows is loaded as if
// nothing had been warmed.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "graphics/BitmapLoad.h"

// One surface a coming start loads from a file, as DDCreateSurfaceFromFile
// is asked for it.
struct sWarmLoad {
  std::string file;  // program form
  int mirrorW = 0;
  int mirrorH = 0;
  bool bCopy = false;
};

// One empty surface a coming start makes, as DDCreateSurface is asked for it.
struct sWarmBlank {
  int width = 0;
  int height = 0;
  bool bCopy = false;
};

class cSurfaceWarmer {
 public:
  cSurfaceWarmer() = default;
  ~cSurfaceWarmer();
  cSurfaceWarmer(const cSurfaceWarmer&) = delete;
  cSurfaceWarmer& operator=(const cSurfaceWarmer&) = delete;

  // Warms `loads` and `blanks` on `road` on the warmer's thread and returns
  // at once. While an earlier warming runs, these follow it, in place of any
  // that were waiting.
  void Start(const sFileLoadRoad& road, std::vector<sWarmLoad> loads, std::vector<sWarmBlank> blanks = {});
  // Returns once nothing is warming; what was warmed is kept by then.
  void Wait();
  // Drops the work not begun and returns once the file or surface in hand is
  // done: what was warmed by then is kept, the rest is left to the loads, and
  // the next Start warms again. For a start that is due now (it never waits
  // for more than one file's work), and for a drawing layer that goes away.
  void Stop();
  bool Busy() const;
  // Whether a Stop is dropping the work not begun.
  bool Stopping() const { return m_bStopping.load(); }

  // Tests: called on the warmer's thread before each file and surface it
  // begins, so that a test can hold one in hand.
  void SetStepHookForTests(std::function<void()> hook);

 private:
  struct sPlan {
    sFileLoadRoad road;
    std::vector<sWarmLoad> loads;
    std::vector<sWarmBlank> blanks;
  };

  void Run();
  void Warm(const sPlan& plan);
  void WarmLoads(const sPlan& plan);
  void WarmBlanks(const sPlan& plan);
  // On the warmer's thread, before each file or surface: false once the work
  // not begun is dropped.
  bool BeginStep();
  void JoinFinished();

  mutable std::mutex m_Mutex;
  std::condition_variable m_Idle;
  std::optional<sPlan> m_Pending;
  bool m_bRunning = false;
  std::atomic<bool> m_bStopping{false};
  std::function<void()> m_StepHook;
  std::thread m_Thread;  // the last thread started; joined once it has ended
};

// The drawing layer's warmer. Never destroyed: the layer's end stops it
// (DDUnInit), and a thread still running at exit must not meet its end.
extern cSurfaceWarmer& g_SurfaceWarmer;
