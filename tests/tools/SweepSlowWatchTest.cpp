// The sweep's slow watch: a frame's budget of processor time, held over a
// pause (the sound font's load) and given back after it, with the time the
// pause took left out of the frame's measured time. A fake timer and clock stand
// for the process's user-time timer.

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_DOUBLE_EQ(watch.FrameTime(5.0), c.measured);
    EXPECT_DOUBLE_EQ(watch.FrameTime(5.25), 0.25) << "the next frame";
  }
}

// A pause open when a frame's end is read: its part before that end is the
// frame's, the rest the next's. An end read before another thread's pause
// began leaves the whole pause to the next frame.
TEST(SweepSlowWatchTest, APauseOpenAtAFramesEndCountsInEachFrameForItsPart) {
  const struct {
    const char* name;
    double pausedAt, frameEnd, resumedAt, nextEnd;
    double frame, next;  // measured
  } cases[] = {
      {"a pause across the end", 1.0, 2.0, 3.0, 4.0, 1.0, 1.0},
      {"an end read before the pause began", 10.5, 10.0, 12.0, 13.0, 10.0, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sFakeTimer timer;
    sweep::cSlowWatch watch = timer.Watch();
    timer.clock = c.pausedAt;
    watch.Pause();
    EXPECT_DOUBLE_EQ(watch.FrameTime(c.frameEnd), c.frame);
    timer.clock = c.resumedAt;
    watch.Resume();
    EXPECT_DOUBLE_EQ(watch.FrameTime(c.nextEnd), c.next);
  }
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
    EXPECT_DOUBLE_EQ(watch.FrameTime(timer.clock), c.spentBefore) << "the 2 s paused left out";
  }
}

TEST(SweepSlowWatchTest, AResumeWithoutAPauseChangesNothing) {
  sFakeTimer timer;
  sweep::cSlowWatch watch = timer.Watch();
  watch.Arm(1.0);
  watch.Resume();
  EXPECT_EQ(timer.sets, std::vector<double>{1.0});
  EXPECT_DOUBLE_EQ(watch.FrameTime(2.0), 2.0);
}

}  // namespace
