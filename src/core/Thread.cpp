#include "core/Thread.h"

#include <atomic>
#include <exception>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/Log.h"
#include "core/MainWindow.h"
#include "platform/MessageCore.h"
#include "platform/WinTypes.h"

namespace {

// The end state is decided once, by whichever side gets there first: the
// thread finishing its procedure, or Exit giving up on it.
enum eThreadState : int { kRunning, kFinished, kAbandoned };

constexpr int kExitPolls = 200;
// How long Exit waits for a thread inside a step (cThread::cStep).
constexpr int kStepExitPolls = 10000;
// Resume answers false only once the thread has left the message core, so a
// few tries are plenty; the poll loop of Exit keeps resuming anyway.
constexpr int kResumeTries = 8;

std::atomic<long> g_AbandonedRunning{0};

// The record of the cThread the calling thread runs on; null elsewhere.
thread_local cThreadRecord* t_Record = nullptr;

}  // namespace

struct cThreadRecord {
  std::thread thread;
  std::uint32_t id = 0;
  std::atomic<int> state{kRunning};
  // Set once the procedure is over, whether or not Exit gave the thread up.
  std::atomic<bool> ended{false};
  std::atomic<bool> inStep{false};
};

namespace {

void MarkFinished(cThreadRecord& record) {
  int expected = kRunning;
  if (!record.state.compare_exchange_strong(expected, kFinished)) {
    // Exit gave up on this thread before it got here.
    g_AbandonedRunning.fetch_sub(1);
  }
}

// A failure escaping a thread procedure would otherwise end the whole process
// (std::terminate) without a word. Its text goes to the logs instead and the
// main window is asked to close, as for a failing frame step; the thread then
// leaves the message core and ends normally.
void RunCatchingFailures(const std::function<void()>& body) {
  try {
    body();
  } catch (const char* text) {
    LogFatal(g_hMainWnd.load(), "%s", text != nullptr ? text : "");
  } catch (const std::string& text) {
    LogFatal(g_hMainWnd.load(), "%s", text.c_str());
  } catch (const std::exception& failure) {
    LogFatal(g_hMainWnd.load(), "%s", failure.what());
  } catch (...) {
    LogFatal(g_hMainWnd.load(), "%s", "a thread procedure failed with an unknown exception");
  }
}

}  // namespace

cThread::~cThread() { Exit(); }

bool cThread::Start(Procedure procedure, void* argument) {
  return Launch([procedure, argument] { procedure(argument); });
}

bool cThread::Start(IntProcedure procedure, void* argument) {
  return Launch([procedure, argument] { procedure(argument); });
}

bool cThread::Launch(std::function<void()> body) {
  if (const Record held = Held()) {
    if (held->state.load() == kRunning) {
      ReportPrintf("cThread::Start: thread %u is still running; no second thread started", held->id);
      return false;
    }
    Collect(held);
  }

  const std::lock_guard<std::mutex> lock(m_Lock);
  if (m_bStartsRefused) {
    LogPrintf("cThread::Start: refused, the threads are being ended");
    return false;
  }
  auto record = std::make_shared<cThreadRecord>();
  std::promise<plat::ThreadId> started;
  std::future<plat::ThreadId> startedId = started.get_future();
  try {
    // The thread joins the message core before its procedure runs, and Start
    // returns only then: a message posted right after Start has a queue to go to.
    record->thread = std::thread([record, body = std::move(body), started = std::move(started)]() mutable {
      t_Record = record.get();
      started.set_value(plat::CreateThreadQueue());
      RunCatchingFailures(body);
      plat::DestroyThreadQueue();
      MarkFinished(*record);
      record->ended.store(true);
    });
  } catch (const std::system_error&) {
    return false;
  }
  record->id = startedId.get();
  m_ThreadId = record->id;
  m_hThread = std::move(record);
  return true;
}

void cThread::RefuseStarts() {
  const std::lock_guard<std::mutex> lock(m_Lock);
  m_bStartsRefused = true;
}

void cThread::AllowStarts() {
  const std::lock_guard<std::mutex> lock(m_Lock);
  m_bStartsRefused = false;
}

bool cThread::StartsRefused() const {
  const std::lock_guard<std::mutex> lock(m_Lock);
  return m_bStartsRefused;
}

cThread::cStep::cStep() : m_Record(t_Record) {
  if (m_Record != nullptr) m_Record->inStep.store(true);
}

cThread::cStep::~cStep() {
  if (m_Record != nullptr) m_Record->inStep.store(false);
}

cThread::Record cThread::Held() const {
  const std::lock_guard<std::mutex> lock(m_Lock);
  return m_hThread;
}

std::uint32_t cThread::GetThreadId() const {
  const std::lock_guard<std::mutex> lock(m_Lock);
  return m_ThreadId;
}

bool cThread::IsRunning() const {
  const Record held = Held();
  return held && held->state.load() == kRunning;
}

void cThread::WaitEnd() {
  const Record record = Held();
  if (!record) return;
  while (!record->ended.load()) plat::Sleep(1);
  Collect(record);
}

bool cThread::Suspend() {
  const std::uint32_t id = GetThreadId();
  if (id == 0) return true;
  return plat::RequestSuspend(id);
}

bool cThread::Resume() {
  const std::uint32_t id = GetThreadId();
  if (id == 0) return true;
  return plat::RequestResume(id);
}

void cThread::Exit() {
  const Record record = Held();
  if (!record) return;
  const std::uint32_t id = record->id;
  ResumeBeforeExit(id);

  LogPrintf("Exit A");
  plat::PostThreadMessage(id, WM_QUIT, 0, 0);
  LogPrintf("Exit B");
  LogPrintf("Exit C");

  int polls = 0;
  // The last poll, within the wait for a step, that found the thread inside
  // one; -1 while none has.
  int lastStepPoll = -1;
  bool abandoned = false;
  while (record->state.load() == kRunning) {
    const bool waitForStep = record->inStep.load() && polls < kStepExitPolls;
    if (waitForStep) lastStepPoll = polls;
    // A step that has just ended leaves the thread with the quit message still
    // to take; on a busy machine that takes more than the polls already spent
    // waiting for the step, so it gets its own count: the 200 polls after the
    // last one that saw it stepping. A thread that keeps entering steps is
    // still given up once the wait for steps is spent.
    const bool justLeftStep = lastStepPoll >= 0 && polls - lastStepPoll <= kExitPolls;
    if (polls >= kExitPolls && !waitForStep && !justLeftStep) {
      abandoned = Abandon(record, polls);
      break;
    }
    plat::Sleep(1);
    // A thread paused more than once needs more than one resume; extra
    // resumes of a running thread do nothing.
    plat::RequestResume(id);
    plat::PostThreadMessage(id, WM_QUIT, 0, 0);
    ++polls;
  }

  LogPrintf("Exit D");
  if (!abandoned) Collect(record);
  LogPrintf("Exit E");
}

void cThread::ResumeBeforeExit(std::uint32_t threadId) {
  for (int tries = 0; tries < kResumeTries; ++tries) {
    if (plat::RequestResume(threadId)) return;
  }
}

// Takes the record out of this object. Only one of the threads that wait for
// the same thread gets true; that one alone joins or detaches it, and a
// thread started since (the object reused) is left alone.
bool cThread::Release(const Record& record) {
  const std::lock_guard<std::mutex> lock(m_Lock);
  if (m_hThread != record) return false;
  m_hThread.reset();
  m_ThreadId = 0;
  return true;
}

void cThread::Collect(const Record& record) {
  if (Release(record) && record->thread.joinable()) record->thread.join();
}

bool cThread::Abandon(const Record& record, int polls) {
  // Counted before the state changes, so the thread finishing at this moment
  // can never take the count below zero.
  g_AbandonedRunning.fetch_add(1);
  int expected = kRunning;
  if (!record->state.compare_exchange_strong(expected, kAbandoned)) {
    g_AbandonedRunning.fetch_sub(1);  // it finished after all: collect it normally
    return false;
  }
  ReportPrintf("cThread::Exit: thread %u did not stop after %d polls; it is left running", record->id, polls);
  // A waiter elsewhere keeps its own hold on the record and goes on waiting
  // for the procedure's end; the thread itself is no longer joined.
  if (Release(record)) record->thread.detach();
  return true;
}

std::size_t AbandonedThreadCount() {
  const long count = g_AbandonedRunning.load();
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

bool QuitIsWaiting() {
  MSG quit;
  return plat::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}
