/*
 * Has the main window carry out a job and waits for it: a message is sent, then a shared done flag
 * is polled every millisecond. The wait stops early when the window is gone or a quit is pending.
 */
#include "world/MainWindowRequest.h"

#include "core/AppMessages.h"
#include "core/MainWindow.h"
#include "core/RequestFlags.h"
#include "core/Thread.h"
#include "platform/MessageCore.h"

bool SendMainWindowRequest(std::atomic<int>& done, UINT message, WPARAM wParam) {
  // The flag is cleared before sending, so a flag still set from an earlier request cannot end
  // this wait.
  done.store(0);
  plat::SendMessage(g_hMainWnd.load(), message, wParam, 0);
  while (done.load() == 0) {
    const HWND window = g_hMainWnd.load();
    if (window == nullptr || !plat::IsWindow(window)) return false;
    if (QuitIsWaiting()) return false;
    plat::Sleep(1);
  }
  return true;
}

bool RequestStageFileOpen() {
  return SendMainWindowRequest(g_FileRequestDone, WM_APP_OPEN_STAGE, 0) && g_FileRequestResult.load() != 0;
}

bool RequestNameEntry() { return SendMainWindowRequest(g_NameEntryDone, WM_APP_NAME_ENTRY, 0); }
