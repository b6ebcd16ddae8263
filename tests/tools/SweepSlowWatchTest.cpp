// The sweep's slow watch: a frame's budget of processor time, held over a
// pause (the sound font's load) and given back after it, with the time the
// pause took left out of the frame's measured time. A fake timer and clock stand
// for the process's user-time timer.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "SlowWatch.h"

namespace {

// The user-time timer: counts down as the clock runs, and says what it had
// left when set.
struct sFakeTimer {
  double clock = 0.0;
  double armedAt = 0.0;
  double budget = 0.0;  // 0: off
  std::vector<double> sets;

  double Left() const { return budget > 0.0 ? std::max(0.0, budget - (clock - armedAt)) : 0.0; }
  double Set(double seconds) {
    const double left = Left();
    budget = seconds;
    armedAt = clock;
    sets.push_back(seconds);
    return left;
  }
  sweep::cSlowWatch Watch() {
    return sweep::cSlowWatch([this](double seconds) { return Set(seconds); }, [this] { return clock; });
  }
};

TEST(SweepSlowWatchTest, APauseKeepsTheFramesTimeLeftAndGivesItBack) {
  sFakeTimer timer;
  sweep::cSlowWatch watch = timer.Watch();
  watch.Arm(1.0);
  timer.clock = 0.25;
  watch.Pause();
  EXPECT_EQ(timer.budget, 0.0) << "off while the font loads";
  timer.clock = 3.25;
  watch.Resume();
  EXPECT_DOUBLE_EQ(timer.budget, 0.75);
}

// The frame that loads the font measures its own time, in the unchanged
// run as in a changed one; the frames after it are measured whole.
TEST(SweepSlowWatchTest, AFramesMeasuredTimeLeavesOutEveryPauseWithinIt) {
  struct sPause {
    double from, to;  // the clock
  };
  struct sCase {
    const char* name;
    std::vector<sPause> pauses;  // within the frame that ends at 5
    double measured;
  };
  const sCase cases[] = {
      {"no pause", {}, 5.0},
      {"one pause", {{1.0, 1.45}}, 4.55},
      {"two pauses", {{1.0, 1.5}, {2.0, 3.0}}, 3.5},
      {"a pause the whole frame long", {{0.0, 5.0}}, 0.0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sFakeTimer timer;
    sweep::cSlowWatch watch = timer.Watch();
    watch.Arm(10.0);
    for (const sPause& pause : c.pauses) {
      timer.clock = pause.from;
      watch.Pause();
      timer.clock = pause.to;
      watch.Resume();
    }
    timer.clock = 5.0;
    EXPECT_DOUBLE_EQ(watch.FrameTime(), c.measured);
    timer.clock = 5.25;
    EXPECT_DOUBLE_EQ(watch.FrameTime(), 0.25) << "the next frame";
  }
}

// A pause open when a frame's end is read: its part before that end is the
// frame's, the rest the next's.
TEST(SweepSlowWatchTest, APauseOpenAtAFramesEndCountsInEachFrameForItsPart) {
  sFakeTimer timer;
  sweep::cSlowWatch watch = timer.Watch();
  timer.clock = 1.0;
  watch.Pause();
  timer.clock = 2.0;
  EXPECT_DOUBLE_EQ(watch.FrameTime(), 1.0);
  timer.clock = 3.0;
  watch.Resume();
  timer.clock = 4.0;
  EXPECT_DOUBLE_EQ(watch.FrameTime(), 1.0);
}

// The clock's last reading on this thread.
thread_local double t_LastRead = 0.0;

// The synthesiser's threads pause and resume the watch while the player's
// thread ends its frames. Each frame's time is the clock's run from the
// frame before less its part of each pause, as the clock's readings of the
// frame's ends and the pauses' ends show: a frame's end read apart from the
// pauses would take a pause begun after it from that frame and count it in
// the next.
TEST(SweepSlowWatchTest, FramesFromOneThreadLeaveOutThePausesOfAnother) {
  struct sSpan {
    double from, to;
  };
  // Each reading moves the clock on a second and lets the other thread run:
  // a reading under the watch's lock changes nothing by it, one taken apart
  // from the lock gives the other thread its moment to pause and resume.
  std::atomic<long> ticks{0};
  sweep::cSlowWatch watch([](double) { return 0.0; }, [&ticks] {
    t_LastRead = static_cast<double>(++ticks);
    std::this_thread::yield();
    return t_LastRead;
  });
  // Few enough that the yields cost little beside a busy process on the
  // same processor, which takes its time slice at each.
  constexpr int kCount = 1000;
  std::vector<sSpan> pauses;
  pauses.reserve(kCount);
  std::atomic<int> pausesDone{0};
  std::thread synthesisers([&] {
    for (int i = 0; i < kCount; ++i) {
      watch.Pause();
      const double from = t_LastRead;
      watch.Resume();
      pauses.push_back({from, t_LastRead});
      pausesDone.store(i + 1);
    }
  });
  std::vector<sSpan> frames;
  std::vector<double> measured;
  const auto endFrame = [&] {
    const double start = frames.empty() ? 0.0 : frames.back().to;
    measured.push_back(watch.FrameTime());
    frames.push_back({start, t_LastRead});
  };
  for (int i = 0; i < kCount; ++i) endFrame();
  // One frame more after the last pause has ended, so that every pause lies
  // among the frames.
  while (pausesDone.load() < kCount) endFrame();
  endFrame();
  synthesisers.join();
  int wrong = 0;
  int framesWithAPause = 0;
  std::size_t p = 0;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    double expected = frames[f].to - frames[f].from;
    while (p < pauses.size() && pauses[p].to <= frames[f].from) ++p;
    for (std::size_t q = p; q < pauses.size() && pauses[q].from < frames[f].to; ++q) {
      expected -= std::min(pauses[q].to, frames[f].to) - std::max(pauses[q].from, frames[f].from);
    }
    if (expected < frames[f].to - frames[f].from) ++framesWithAPause;
    if (measured[f] != expected && ++wrong <= 3) {
      ADD_FAILURE() << "frame " << f << " from " << frames[f].from << " to " << frames[f].to << ": measured "
                    << measured[f] << ", not " << expected;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(framesWithAPause, 0);
}

TEST(SweepSlowWatchTest, WhatHappensToTheBudgetDuringAPauseLastsPastIt) {
  struct sCase {
    const char* name;
    void (*during)(sweep::cSlowWatch&);
    double spentBefore;  // of a 1 s budget, before the pause
    double after;        // the timer after the resume
  };
  const sCase cases[] = {
      {"a frame armed meanwhile: its whole budget", [](sweep::cSlowWatch& w) { w.Arm(2.0); }, 0.5, 2.0},
      {"the run's end meanwhile: off", [](sweep::cSlowWatch& w) { w.Disarm(); }, 0.5, 0.0},
      {"a budget already spent: off", [](sweep::cSlowWatch&) {}, 1.5, 0.0},
      {"a pause within the pause: the outer budget and time",
       [](sweep::cSlowWatch& w) {
         w.Pause();
         w.Resume();
       },
       0.5, 0.5},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    sFakeTimer timer;
    sweep::cSlowWatch watch = timer.Watch();
    watch.Arm(1.0);
    timer.clock = c.spentBefore;
    watch.Pause();
    timer.clock += 1.0;
    c.during(watch);
    EXPECT_EQ(timer.budget, 0.0) << "still off while paused";
    timer.clock += 1.0;
    watch.Resume();
    EXPECT_DOUBLE_EQ(timer.budget, c.after);
    EXPECT_DOUBLE_EQ(watch.FrameTime(), c.spentBefore) << "the 2 s paused left out";
  }
}

TEST(SweepSlowWatchTest, AResumeWithoutAPauseChangesNothing) {
  sFakeTimer timer;
  sweep::cSlowWatch watch = timer.Watch();
  watch.Arm(1.0);
  watch.Resume();
  EXPECT_EQ(timer.sets, std::vector<double>{1.0});
  timer.clock = 2.0;
  EXPECT_DOUBLE_EQ(watch.FrameTime(), 2.0);
}

}  // namespace
