#include "SlowWatch.h"

#include <algorithm>
#include <utility>

namespace sweep {

cSlowWatch::cSlowWatch(tSetTimer setTimer, tClock clock) : m_SetTimer(std::move(setTimer)), m_Clock(std::move(clock)) {}

void cSlowWatch::Arm(double seconds) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Pauses > 0) {
    m_Left = seconds;
  } else {
    m_SetTimer(seconds);
  }
}

void cSlowWatch::Pause() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  // A pause within a pause (two tunes' synthesisers made at once) keeps the
  // outer one's budget and start.
  if (m_Pauses++ > 0) return;
  m_Left = m_SetTimer(0.0);
  m_PausedFrom = m_Clock();
}

void cSlowWatch::Resume() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Pauses == 0 || --m_Pauses > 0) return;
  m_PausedCpu += m_Clock() - m_PausedFrom;
  m_SetTimer(m_Left);
}

double cSlowWatch::FrameTime() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const double now = m_Clock();
  // A pause still open: its part so far is this frame's, the rest the next.
  if (m_Pauses > 0) {
    m_PausedCpu += now - m_PausedFrom;
    m_PausedFrom = now;
  }
  const double time = now - m_FrameStart - std::exchange(m_PausedCpu, 0.0);
  m_FrameStart = now;
  return std::max(0.0, time);
}

}  // namespace sweep
