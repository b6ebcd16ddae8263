#include "core/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CoreTestSupport.h"
#include "core/Log.h"
#include "platform/MessageCore.h"

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Waits on the real clock without touching the message core, so the test
// thread serves no send while it waits.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = 5000ms) {
  const auto deadline = SteadyClock::now() + limit;
  while (!condition()) {
    if (SteadyClock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

long long MillisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

struct cWorkerState {
  std::atomic<int> runs{0};
  std::atomic<int> wakes{0};
  std::atomic<int> ticks{0};
  std::atomic<bool> release{false};
  std::atomic<bool> sending{false};
  std::atomic<bool> ended{false};
  std::atomic<LRESULT> sendAnswer{-1};
  HWND target = nullptr;
};

cWorkerState& State(void* argument) { return *static_cast<cWorkerState*>(argument); }

std::uint32_t RunOnce(void* argument) {
  ++State(argument).runs;
  return 0;
}

// A thread in the usual shape: reads its queue until WM_QUIT.
int MessageLoop(void* argument) {
  cWorkerState& state = State(argument);
  MSG msg;
  while (plat::GetMessage(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_APP) ++state.wakes;
  }
  state.ended = true;
  return 1;
}

// Works in 1 ms steps and looks for WM_QUIT between them.
std::uint32_t TickingLoop(void* argument) {
  cWorkerState& state = State(argument);
  MSG msg;
  while (!plat::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    ++state.ticks;
    plat::Sleep(1);
  }
  state.ended = true;
  return 0;
}

// Never reads its queue; ends only when the test lets it.
std::uint32_t IgnoresQuit(void* argument) {
  cWorkerState& state = State(argument);
  while (!state.release) plat::Sleep(1);
  state.ended = true;
  return 0;
}

// One step of 400 ms, deaf to messages, then behaves like MessageLoop.
int LongStepThenLoops(void* argument) {
  {
    const cThread::cStep step;
    ++State(argument).ticks;
    std::this_thread::sleep_for(400ms);
  }
  return MessageLoop(argument);
}

// One step of 400 ms, then a pause of 50 ms outside any step before the thread
// reads its queue as MessageLoop does: the close of a frame that ends just
// before the thread looks at its messages.
int LongStepPauseThenLoops(void* argument) {
  {
    const cThread::cStep step;
    ++State(argument).ticks;
    std::this_thread::sleep_for(400ms);
  }
  std::this_thread::sleep_for(50ms);
  return MessageLoop(argument);
}

// Enters one step and stays in it, never reading its queue, until the test
// lets it; then behaves like MessageLoop.
int StaysInOneStepUntilReleased(void* argument) {
  cWorkerState& state = State(argument);
  {
    const cThread::cStep step;
    ++state.ticks;
    while (!state.release) std::this_thread::sleep_for(1ms);
  }
  return MessageLoop(argument);
}

// Keeps entering steps of 5 ms with 1 ms between them and never reads its
// queue until the test lets it; then behaves like MessageLoop.
int KeepsSteppingUntilReleased(void* argument) {
  cWorkerState& state = State(argument);
  while (!state.release) {
    {
      const cThread::cStep step;
      ++state.ticks;
      std::this_thread::sleep_for(5ms);
    }
    std::this_thread::sleep_for(1ms);
  }
  return MessageLoop(argument);
}

// Sends to the target window, then behaves like MessageLoop.
int SendsThenLoops(void* argument) {
  cWorkerState& state = State(argument);
  state.sending = true;
  state.sendAnswer = plat::SendMessage(state.target, WM_USER + 5, 3, 0);
  return MessageLoop(argument);
}

LRESULT AnswersSeven(HWND, UINT, WPARAM, LPARAM) { return 7; }

class ThreadTest : public coretest::cCoreFixture {
 protected:
  void SetUp() override {
    cCoreFixture::SetUp();
    StartReport();
    m_AbandonedBefore = AbandonedThreadCount();
  }

  bool ReportMentions(const std::string& text) {
    return coretest::ReadWholeFile(ReportFile()).find(text) != std::string::npos;
  }

  // The polls after which Exit gave the thread up, from its report line; -1
  // when there is none.
  int ReportedPolls(std::uint32_t id) {
    const std::string report = coretest::ReadWholeFile(ReportFile());
    const std::string line = "thread " + std::to_string(id) + " did not stop after ";
    const std::size_t at = report.find(line);
    if (at == std::string::npos) return -1;
    return std::atoi(report.c_str() + at + line.size());
  }

  std::size_t m_AbandonedBefore = 0;
};

TEST_F(ThreadTest, StartRunsTheProcedureAndWaitEndLeavesTheObjectIdle) {
  cWorkerState state;
  cThread thread;
  ASSERT_TRUE(thread.Start(&RunOnce, &state));
  EXPECT_TRUE(thread.IsHeld());
  const std::uint32_t id = thread.GetThreadId();
  EXPECT_NE(id, 0u);

  thread.WaitEnd();
  EXPECT_EQ(state.runs, 1);
  EXPECT_FALSE(thread.IsHeld());
  EXPECT_EQ(thread.GetThreadId(), 0u);
  EXPECT_FALSE(plat::ThreadHasQueue(id)) << "the thread leaves the message core when it ends";

  // The same object starts again once it is idle.
  ASSERT_TRUE(thread.Start(&RunOnce, &state));
  thread.WaitEnd();
  EXPECT_EQ(state.runs, 2);
}

// A thread that sends to the waiting thread's window before it ends: the
// wait must serve the send, or both threads would wait for each other.
TEST_F(ThreadTest, WaitEndServesSendsFromTheThreadItWaitsFor) {
  cWorkerState state;
  state.target = plat::CreateWindowHandle(&AnswersSeven);
  cThread thread;
  ASSERT_TRUE(thread.Start(&SendsThenLoops, &state));
  ASSERT_TRUE(WaitUntil([&] { return state.sending.load(); }));
  plat::PostThreadMessage(thread.GetThreadId(), WM_QUIT, 0, 0);
  thread.WaitEnd();
  EXPECT_EQ(state.sendAnswer, 7);
  EXPECT_TRUE(state.ended);
}

// The new thread owns its queue before Start returns, so nothing posted at
// once is lost (the shell wakes new threads this way).
TEST_F(ThreadTest, MessagePostedRightAfterStartIsReceived) {
  for (int round = 0; round < 20; ++round) {
    cWorkerState state;
    cThread thread;
    ASSERT_TRUE(thread.Start(&MessageLoop, &state));
    ASSERT_TRUE(plat::PostThreadMessage(thread.GetThreadId(), WM_APP, 0, 0)) << "round " << round;
    thread.Exit();
    EXPECT_EQ(state.wakes, 1) << "round " << round;
    EXPECT_TRUE(state.ended) << "round " << round;
  }
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
}

TEST_F(ThreadTest, ExitWritesItsLogLinesOnlyWhenAThreadIsHeld) {
  LogInit(1, "EC_Game.txt");

  cThread idle;
  idle.Exit();
  EXPECT_FALSE(std::filesystem::exists(DebugLogFile())) << "an idle object writes nothing";

  cWorkerState state;
  cThread running;
  ASSERT_TRUE(running.Start(&MessageLoop, &state));
  running.Exit();
  EXPECT_TRUE(state.ended);
  const std::vector<std::string> expected = {"Exit A", "Exit B", "Exit C", "Exit D", "Exit E"};
  EXPECT_EQ(coretest::ReadLines(DebugLogFile()), expected);
  EXPECT_FALSE(running.IsHeld());
}

TEST_F(ThreadTest, SuspendAndResumeOnAnIdleObjectAnswerTrue) {
  cThread idle;
  EXPECT_TRUE(idle.Suspend());
  EXPECT_TRUE(idle.Resume());
  EXPECT_FALSE(idle.IsHeld());
}

// Suspended twice, as nested pauses do: one resume is not enough to let it
// run, and Exit must still end it instead of giving up on it.
TEST_F(ThreadTest, ExitResumesASuspendedThreadAndEndsIt) {
  cWorkerState state;
  cThread thread;
  ASSERT_TRUE(thread.Start(&TickingLoop, &state));
  ASSERT_TRUE(WaitUntil([&] { return state.ticks > 0; }));
  ASSERT_TRUE(thread.Suspend());
  ASSERT_TRUE(thread.Suspend());
  // The pause takes hold at the thread's next checkpoint (its sleep): one
  // more tick may come before it, however late the thread gets to run, and
  // none after it.
  const int ticksAtSuspend = state.ticks;
  std::this_thread::sleep_for(50ms);
  ASSERT_LE(state.ticks, ticksAtSuspend + 1) << "the thread pauses at its next checkpoint";

  thread.Exit();
  EXPECT_TRUE(state.ended);
  EXPECT_FALSE(thread.IsHeld());
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
}

TEST_F(ThreadTest, ThreadIgnoringQuitIsReportedAndAbandonedAfterAboutTwoHundredPolls) {
  cWorkerState state;
  cThread thread;
  ASSERT_TRUE(thread.Start(&IgnoresQuit, &state));
  const std::uint32_t id = thread.GetThreadId();

  const auto start = SteadyClock::now();
  thread.Exit();
  const long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 150);
  EXPECT_LE(elapsed, 3000);  // loose: sanitizer builds on a busy machine are slow

  EXPECT_FALSE(thread.IsHeld());
  EXPECT_FALSE(state.ended) << "the thread was not killed";
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore + 1);
  EXPECT_TRUE(ReportMentions("thread " + std::to_string(id) + " did not stop"));

  // Once it ends on its own it no longer counts.
  state.release = true;
  EXPECT_TRUE(WaitUntil([&] { return AbandonedThreadCount() == m_AbandonedBefore; }));
  EXPECT_TRUE(state.ended);
}

// A frame that outlasts the 200 polls is waited for: the thread takes the
// quit message after it and ends in order, neither abandoned nor reported.
// A thread that pauses after its step before it reads its queue gets polls
// of its own for that, although the polls spent on the step passed 200.
TEST_F(ThreadTest, ExitWaitsForAStepInProgressInsteadOfGivingTheThreadUp) {
  const struct {
    const char* name;
    cThread::IntProcedure procedure;
  } cases[] = {
      {"reads its queue right after the step", &LongStepThenLoops},
      {"pauses 50 ms before it reads its queue", &LongStepPauseThenLoops},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cWorkerState state;
    cThread thread;
    ASSERT_TRUE(thread.Start(c.procedure, &state));
    ASSERT_TRUE(WaitUntil([&] { return state.ticks.load() > 0; }));
    const std::uint32_t id = thread.GetThreadId();

    const auto start = SteadyClock::now();
    thread.Exit();
    EXPECT_GE(MillisecondsSince(start), 300) << "the step was not waited for";
    EXPECT_TRUE(state.ended) << "given up";
    EXPECT_FALSE(thread.IsHeld());
    EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
    EXPECT_FALSE(ReportMentions("thread " + std::to_string(id) + " did not stop"));
  }
}

// A thread that never reads its queue but stays inside steps is waited for
// through 10000 polls of steps and 200 more, then given up: Exit must not wait
// for it for ever, nor give it up before those polls are spent. The polls
// come from Exit's own report line; a thread that never leaves its step is
// seen in it at every poll, so its count is exact. Both cases are ended at
// once, each from a thread of its own.
TEST_F(ThreadTest, ExitGivesUpAThreadThatKeepsSteppingAfter10000And200Polls) {
  struct sCase {
    const char* name;
    cThread::IntProcedure procedure;
    int fewestPolls;
    int mostPolls;
  };
  const sCase cases[] = {
      {"one step that does not end", &StaysInOneStepUntilReleased, 10200, 10200},
      // Seen outside its steps now and then, so the last poll that saw it in
      // one may come a few polls before the wait for steps is spent.
      {"steps of 5 ms, 1 ms apart", &KeepsSteppingUntilReleased, 10001, 10200},
  };
  constexpr std::size_t kCases = std::size(cases);
  cWorkerState states[kCases];
  cThread threads[kCases];
  std::uint32_t ids[kCases] = {};
  for (std::size_t i = 0; i < kCases; ++i) {
    ASSERT_TRUE(threads[i].Start(cases[i].procedure, &states[i]));
    ids[i] = threads[i].GetThreadId();
  }
  for (cWorkerState& state : states) ASSERT_TRUE(WaitUntil([&] { return state.ticks.load() > 0; }));

  std::atomic<int> exited{0};
  // Counted before the test lets the threads end (which takes them off the count).
  std::atomic<std::size_t> abandonedAfterExits{0};
  std::vector<std::thread> closers;
  for (cThread& thread : threads) {
    closers.emplace_back([&] {
      thread.Exit();
      if (exited.fetch_add(1) + 1 == static_cast<int>(kCases)) abandonedAfterExits = AbandonedThreadCount();
    });
  }
  // Every poll sleeps at least 1 ms; a minute is far beyond 10200 of them
  // even on a loaded machine under a sanitizer.
  const bool gaveUp = WaitUntil([&] { return exited.load() == static_cast<int>(kCases); }, 60000ms);
  for (cWorkerState& state : states) state.release = true;  // lets threads waited for too long end
  for (std::thread& closer : closers) closer.join();

  EXPECT_TRUE(gaveUp) << "Exit waited for a stepping thread without bound";
  if (gaveUp) {
    EXPECT_EQ(abandonedAfterExits.load(), m_AbandonedBefore + kCases);
  }
  for (std::size_t i = 0; i < kCases; ++i) {
    SCOPED_TRACE(cases[i].name);
    const int polls = ReportedPolls(ids[i]);
    EXPECT_GE(polls, cases[i].fewestPolls);
    EXPECT_LE(polls, cases[i].mostPolls);
    EXPECT_FALSE(threads[i].IsHeld());
    EXPECT_TRUE(WaitUntil([&] { return states[i].ended.load(); }));
  }
  EXPECT_TRUE(WaitUntil([&] { return AbandonedThreadCount() == m_AbandonedBefore; }));
}

// The main window's close calls Exit while the game thread waits for the same
// thread object: both see the end, the thread is collected once, and the
// object is idle and usable afterwards. A thread given up by Exit is still
// waited for by the waiter until it ends.
TEST_F(ThreadTest, ExitFromOneThreadWhileAnotherWaitsEndsTheThreadForBoth) {
  struct sCase {
    const char* name;
    cThread::IntProcedure procedure;
    bool takesQuit;
    int rounds;
  };
  const sCase cases[] = {
      {"takes the quit message", &MessageLoop, true, 40},
      {"ignores it until released", [](void* argument) -> int { return static_cast<int>(IgnoresQuit(argument)); },
       false, 1},
  };
  for (const sCase& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      cWorkerState state;
      cThread thread;
      ASSERT_TRUE(thread.Start(c.procedure, &state));
      std::atomic<bool> waiting{false};
      std::atomic<bool> waited{false};
      std::atomic<bool> endedWhenWaited{false};
      std::thread waiter([&] {
        waiting = true;
        thread.WaitEnd();
        endedWhenWaited = state.ended.load();
        waited = true;
      });
      ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
      std::this_thread::sleep_for(2ms);  // let it reach its polls

      thread.Exit();
      EXPECT_FALSE(thread.IsHeld());
      EXPECT_EQ(thread.GetThreadId(), 0u);
      if (!c.takesQuit) {
        EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore + 1);
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(waited) << "the waiter stopped waiting for a thread still running";
        state.release = true;
      }
      waiter.join();
      EXPECT_TRUE(endedWhenWaited);
      EXPECT_TRUE(WaitUntil([&] { return AbandonedThreadCount() == m_AbandonedBefore; }));

      // The object starts a thread again.
      ASSERT_TRUE(thread.Start(&RunOnce, &state));
      thread.WaitEnd();
      EXPECT_EQ(state.runs, 1);
    }
  }
}

// At shut-down the main thread refuses sends; a thread blocked in a send to
// it must be released and end, not hold Exit until it gives up.
TEST_F(ThreadTest, ExitEndsAThreadBlockedInASendToARefusingMainThread) {
  cWorkerState state;
  state.target = plat::CreateWindowHandle(&AnswersSeven);
  cThread thread;
  ASSERT_TRUE(thread.Start(&SendsThenLoops, &state));
  ASSERT_TRUE(WaitUntil([&] { return state.sending.load(); }));
  std::this_thread::sleep_for(10ms);  // let it block in the send

  plat::RefuseSends(plat::CurrentThreadId());
  const auto start = SteadyClock::now();
  thread.Exit();
  EXPECT_LT(MillisecondsSince(start), 2000) << "no hang";
  EXPECT_EQ(state.sendAnswer, 0) << "a refused send answers 0";
  EXPECT_TRUE(state.ended);
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
}

TEST_F(ThreadTest, StartIsRefusedWhileTheHeldThreadRuns) {
  cWorkerState first;
  cThread thread;
  ASSERT_TRUE(thread.Start(&MessageLoop, &first));
  const std::uint32_t id = thread.GetThreadId();

  cWorkerState second;
  EXPECT_FALSE(thread.Start(&RunOnce, &second));
  EXPECT_EQ(second.runs, 0);
  EXPECT_EQ(thread.GetThreadId(), id) << "the running thread stays held";
  EXPECT_TRUE(ReportMentions("thread " + std::to_string(id) + " is still running"));

  thread.Exit();
  EXPECT_TRUE(first.ended);
}

// The main window's close refuses starts before it ends the threads: a start
// it races with is either refused, its procedure never run, or made before
// the refusal and then ended by the Exit that follows. Never a thread left
// running with nobody to end it.
TEST_F(ThreadTest, RefusedStartsRunNothingAndAStartMadeBeforeTheRefusalIsEndedByExit) {
  {
    cWorkerState state;
    cThread thread;
    thread.RefuseStarts();
    EXPECT_TRUE(thread.StartsRefused());
    EXPECT_FALSE(thread.Start(&RunOnce, &state));
    EXPECT_FALSE(thread.IsHeld());
    thread.AllowStarts();
    ASSERT_TRUE(thread.Start(&RunOnce, &state));
    thread.WaitEnd();
    EXPECT_EQ(state.runs, 1) << "only the allowed start ran";
  }

  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    cWorkerState state;
    cThread thread;
    std::atomic<bool> go{false};
    bool startAnswer = false;
    std::thread starter([&] {
      while (!go.load()) std::this_thread::yield();
      startAnswer = thread.Start(&MessageLoop, &state);
    });
    go = true;
    if (round % 2 == 1) std::this_thread::yield();
    thread.RefuseStarts();
    thread.Exit();
    starter.join();

    EXPECT_FALSE(thread.IsHeld());
    EXPECT_EQ(state.ended.load(), startAnswer) << "a thread started is ended; one refused never ran";
  }
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
}

TEST_F(ThreadTest, StartCollectsAThreadThatHasAlreadyEnded) {
  cWorkerState state;
  cThread thread;
  ASSERT_TRUE(thread.Start(&RunOnce, &state));
  ASSERT_TRUE(WaitUntil([&] { return !thread.IsRunning(); }));
  EXPECT_TRUE(thread.IsHeld());

  ASSERT_TRUE(thread.Start(&RunOnce, &state));
  thread.WaitEnd();
  EXPECT_EQ(state.runs, 2);
}

// A failure escaping the procedure must not end the whole process: the
// reason reaches the report and the main window is asked to close.
TEST_F(ThreadTest, FailureThrownByTheProcedureIsReportedAndClosesTheMainWindow) {
  struct Case {
    const char* name;
    cThread::Procedure procedure;
    const char* reportLine;
  };
  const Case cases[] = {
      {"text", [](void*) -> std::uint32_t { throw "stage load failed"; }, "stage load failed"},
      {"string", [](void*) -> std::uint32_t { throw std::string("bad step"); }, "bad step"},
      {"exception", [](void*) -> std::uint32_t { throw std::runtime_error("boom"); }, "boom"},
      {"anything else", [](void*) -> std::uint32_t { throw 42; },
       "a thread procedure failed with an unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartReport();
    TakePosted(WM_CLOSE);
    cThread thread;
    ASSERT_TRUE(thread.Start(c.procedure, nullptr));
    thread.WaitEnd();
    EXPECT_FALSE(thread.IsHeld());
    EXPECT_EQ(coretest::ReadLines(ReportFile()), std::vector<std::string>{c.reportLine});
    EXPECT_EQ(TakePosted(WM_CLOSE), 1);
  }
}

TEST_F(ThreadTest, DestructorEndsTheThread) {
  cWorkerState state;
  {
    cThread thread;
    ASSERT_TRUE(thread.Start(&MessageLoop, &state));
  }
  EXPECT_TRUE(state.ended);
  EXPECT_EQ(AbandonedThreadCount(), m_AbandonedBefore);
}

}  // namespace
