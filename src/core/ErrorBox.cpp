/*
 * Routes each box to the drawing layer's own box while that layer has started and is not windowed,
 * and to the platform box otherwise. ErrorBox counts its calls per thread, and ErrorBoxf reaches
 * that count through it.
 */
#include "core/ErrorBox.h"

#include <cstdarg>

#include "core/MainWindow.h"
#include "core/StringUtil.h"
#include "core/DisplayServices.h"
#include "platform/MessageBox.h"

namespace {

// Only ErrorBox raises this count, so a box from DebugErrorBoxf never changes it.
thread_local std::uint64_t t_ErrorBoxes = 0;

// Without display services the platform box is used.
bool DrawingLayerRunsFullScreen(cDisplayServices* services) {
  if (services == nullptr) return false;
  const cDisplayDescription display = services->Describe();
  return display.started && !display.windowed;
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, UINT type) {
  cDisplayServices* services = GetDisplayServices();
  if (DrawingLayerRunsFullScreen(services)) {
    // The drawing layer logs a box it could not show; 0 tells the caller.
    return services->MesBox(text, caption, type);
  }
  return plat::MessageBox(text, caption, type);
}

int ErrorBox(const std::string& text) {
  ++t_ErrorBoxes;
  return ShowMessageBox(text, "エラー", MB_OK);
}

std::uint64_t ErrorBoxesOfThisThread() { return t_ErrorBoxes; }

int ErrorBoxf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = CutAtCharBoundary(FormatStringV(format, args), kMessageTextLimit);
  va_end(args);
  return ErrorBox(text);
}

// Goes straight to ShowMessageBox, bypassing ErrorBox, so the per-thread count ignores the debug
// switch.
int DebugErrorBoxf(const char* format, ...) {
  if (!LogIsEnabled()) return 0;
  va_list args;
  va_start(args, format);
  const std::string text = CutAtCharBoundary(FormatStringV(format, args), kMessageTextLimit);
  va_end(args);
  return ShowMessageBox(text, "エラー", MB_OK);
}

// The close is posted only after the box is dismissed, because the box blocks this thread.
void OutOfMemoryExit() {
  ErrorBox("メモリが不足しています！");
  PostCloseToMainWindow();
}
