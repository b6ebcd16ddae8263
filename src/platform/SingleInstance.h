#pragma once
// One player per working folder. The running player holds an exclusive lock on
// a lock file in the folder (and a record lock, through which the system
// names the holder to a second start) and keeps its process id in it. A second start
// finds the lock taken; when the user wants to restart, the first player is
// asked to close (SIGTERM, which it turns into its close message and handles
// like any other close: placement saved, threads ended in order), and only if
// it still holds the lock after the wait is it ended outright.

#include <cstdint>
#include <string>

namespace plat {

// The lock file's name in the working folder (UTF-8): the guard's name,
// "ゲーム", with ".lock".
std::string InstanceLockFileName();

class cInstanceLock {
 public:
  // `nativePath` is a Linux path; nothing is opened yet.
  explicit cInstanceLock(std::string nativePath);
  ~cInstanceLock();
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  // Takes the lock without waiting and writes this process's id into the file.
  // False when another holder has it, or has not yet let go of all of it
  // (then HeldByOther() is true), or the file cannot be opened at all: also
  // when something other than a regular file has its name (a symbolic link
  // is not followed, a named pipe not waited on); OpenError() then says why.
  bool TryAcquire();
  bool HeldByOther() const { return m_HeldByOther; }
  const std::string& OpenError() const { return m_OpenError; }
  // Tries again every few milliseconds for up to `timeoutMs` (real time).
  bool WaitAcquire(std::uint32_t timeoutMs);
  bool IsHeld() const { return m_Fd >= 0; }
  void Release();

  // The process id the current holder wrote into the file; 0 when there is
  // none or it cannot be read. It is the holder's id in its own pid
  // namespace, which may name another process or none here.
  int OwnerPid() const;
  // The id, as this process sees it, of the process that holds the lock,
  // asked of the system through the lock itself; 0 when nobody holds it,
  // when the holder runs in a pid namespace this process cannot see, or
  // when it cannot be asked. Asked from another process than the holder.
  int HolderPid() const;

  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
  int m_Fd = -1;
  bool m_HeldByOther = false;
  std::string m_OpenError;
};

enum class eCloseOther {
  kNotRunning,  // the lock came free before anything was signalled; it is ours now
  kClosed,      // the holder closed within the wait; the lock is ours now
  kKilled,      // it did not close in time and was ended; the lock is ours
  kStillHeld,   // it was ended, yet the lock did not come free
  kFailed,      // the holder cannot be named through the lock (another pid
                // namespace) or cannot be signalled (not ours to end)
};

// Asks the lock's holder to close (SIGTERM) and waits up to `closeWaitMs` for
// the lock; when the holder still has it then, ends it (SIGKILL) and waits up
// to `killWaitMs` more. The close is the player's own, in order: it saves the
// window's placement (flushed to disk) and stops every thread, which on a
// busy machine or under a sanitizer takes well over the half second a killed
// process needs to go, so the close gets the longer wait. Only the process
// that holds the lock, as the system names it, is ever signalled; never this
// one, and never one named only by the file's text.
eCloseOther CloseOtherInstance(cInstanceLock& lock, std::uint32_t closeWaitMs = 5000, std::uint32_t killWaitMs = 500);

// How long a second start gives the running player to close in order: 5 s,
// or the milliseconds KESTROVA_CLOSE_WAIT_MS names (1 to 3600000; anything
// else keeps 5 s). Tests that run players under a sanitizer on a busy machine
// give the close the time it takes there, which no real start needs.
std::uint32_t InstanceCloseWaitMs();

// Turns SIGTERM into a close request: the handler only raises a flag, which
// the message loop takes with TakeCloseRequest and turns into the close
// message of the main window.
void InstallCloseRequestHandler();
// True once for every close request raised since the last call.
bool TakeCloseRequest();
// Raises a close request as the signal handler does (tests).
void RaiseCloseRequest();

}  // namespace plat
