#pragma once
// cSlowWatch: the sweep's watchdog for a slow load or frame, with a pause.
//
// Each frame arms it with its budget of processor time (the unchanged run's
// time for that frame plus the margin); a timer on the process's user time
// signals when the budget is spent. Each MIDI synthesiser made while no
// finished one is kept loads the sound font (the first MIDI tune's, mostly),
// with threads of its own, and the sweep's workers do not warm it (that
// would leave the synthesiser's threads behind). So each run pays it at its
// first MIDI tune, and a change that plays a MIDI tune at another frame than
// the unchanged run does pays it there. That time is not the change's, and
// the timer's signal, landing on whichever thread runs, cannot tell it apart
// by its stack. So the watch is paused while a synthesiser is made: the
// frame's time left is kept and given back after, and the processor time
// spent meanwhile is left out of the frame's measured time (FrameTime), the
// unchanged run's as a changed run's. What the other threads do during the
// load goes unwatched.
//
// Thread contract: every member may be called from any thread; the timer
// setter and the clock are called under the watch's lock. The timer's
// signal handler must not call into the watch.

#include <functional>
#include <mutex>

namespace sweep {

class cSlowWatch {
 public:
  // Sets the timer to `seconds` of processor time (0: off) and returns the
  // time it had left (0: off or spent).
  using tSetTimer = std::function<double(double seconds)>;
  // The process's processor time so far, in seconds.
  using tClock = std::function<double()>;

  cSlowWatch(tSetTimer setTimer, tClock clock);

  // A frame's budget; while paused, kept for the resume.
  void Arm(double seconds);
  // Off, and off after a resume.
  void Disarm() { Arm(0.0); }
  void Pause();
  void Resume();
  // The processor time from the last call (or from 0) to now, less the
  // time paused meanwhile (of a pause still open, its part so far). The
  // clock is read under the lock: a time read before it could precede a
  // pause another thread begins and ends before the lock is taken, which
  // would count that pause against this frame and again in the next.
  double FrameTime();

 private:
  std::mutex m_Mutex;
  tSetTimer m_SetTimer;
  tClock m_Clock;
  int m_Pauses = 0;
  double m_Left = 0.0;         // while paused: the budget the resume gives back
  double m_PausedFrom = 0.0;   // the clock when the pause began
  double m_PausedCpu = 0.0;    // since the last FrameTime
  double m_FrameStart = 0.0;   // the clock at the last FrameTime
};

}  // namespace sweep
