#pragma once
// Stands in for the player's main thread: a thread of its own with one
// window, the main window (g_hMainWnd) while it lives, whose procedure
// serves what other threads send it as it comes, in its sleeps of 1 ms
// too, as the player's message loop does.

#include <atomic>
#include <thread>

#include "core/MainWindow.h"
#include "platform/MessageCore.h"

class cMainThreadStandIn {
 public:
  explicit cMainThreadStandIn(WNDPROC procedure) : m_Thread([this, procedure] { Run(procedure); }) {
    while (m_Window.load() == nullptr) std::this_thread::yield();
    g_hMainWnd = m_Window.load();
  }
  ~cMainThreadStandIn() {
    g_hMainWnd = nullptr;
    m_Stop = true;
    m_Thread.join();
  }
  cMainThreadStandIn(const cMainThreadStandIn&) = delete;
  cMainThreadStandIn& operator=(const cMainThreadStandIn&) = delete;

 private:
  void Run(WNDPROC procedure) {
    plat::CreateThreadQueue();
    m_Window = plat::CreateWindowHandle(procedure);
    while (!m_Stop) {
      MSG msg;
      if (plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) plat::DispatchMessage(&msg);
      plat::Sleep(1);
    }
    plat::DestroyThreadQueue();
  }

  std::atomic<HWND> m_Window{nullptr};
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};
