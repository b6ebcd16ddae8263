#include "platform/GrantedWindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <cstring>
#include <mutex>
#include <type_traits>

namespace plat {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The few calls of the X library this needs, taken from the copy SDL's X11
// road has loaded already: the player links no X library of its own and
// runs where there is none.
struct sXlib {
  decltype(&XSync) sync = nullptr;
  decltype(&XFlush) flush = nullptr;
  decltype(&XGetGeometry) getGeometry = nullptr;
  decltype(&XTranslateCoordinates) translateCoordinates = nullptr;
  decltype(&XSendEvent) sendEvent = nullptr;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&XFree) free = nullptr;
  decltype(&XQueryTree) queryTree = nullptr;
  decltype(&XGrabServer) grabServer = nullptr;
  decltype(&XUngrabServer) ungrabServer = nullptr;

  bool Complete() const {
    return sync && flush && getGeometry && translateCoordinates && sendEvent && internAtom && getWindowProperty &&
           free && queryTree && grabServer && ungrabServer;
  }
};

const sXlib* Xlib() {
  static sXlib xlib;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    void* library = SDL_LoadObject("libX11.so.6");  // kept for the whole run
    if (library == nullptr) return;
    auto take = [library](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(SDL_LoadFunction(library, name));
    };
    take(xlib.sync, "XSync");
    take(xlib.flush, "XFlush");
    take(xlib.getGeometry, "XGetGeometry");
    take(xlib.translateCoordinates, "XTranslateCoordinates");
    take(xlib.sendEvent, "XSendEvent");
    take(xlib.internAtom, "XInternAtom");
    take(xlib.getWindowProperty, "XGetWindowProperty");
    take(xlib.free, "XFree");
    take(xlib.queryTree, "XQueryTree");
    take(xlib.grabServer, "XGrabServer");
    take(xlib.ungrabServer, "XUngrabServer");
  });
  return xlib.Complete() ? &xlib : nullptr;
}

// The X window behind an SDL window; false on any other road.
bool X11WindowOf(std::uint32_t sdlWindowId, Display*& display, ::Window& window) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(sdlWindowId);
  if (sdlWindow == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdlWindow, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  window = info.info.x11.window;
  return display != nullptr && window != 0;
}

// What the window system tells a client whose window changed: its size and
// its place on the screen (a sent report gives the place on the root window).
void ReportConfiguration(const sXlib& xlib, Display* display, ::Window window, int x, int y, int width,
                         int height) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.display = display;
  event.xconfigure.event = window;
  event.xconfigure.window = window;
  event.xconfigure.x = x;
  event.xconfigure.y = y;
  event.xconfigure.width = width;
  event.xconfigure.height = height;
  xlib.sendEvent(display, window, False, StructureNotifyMask, &event);
}

// The window a window's _NET_SUPPORTING_WM_CHECK property names, or 0.
::Window CheckWindowNamedBy(const sXlib& xlib, Display* display, ::Window window, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* value = nullptr;
  const int status =
      xlib.getWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &value);
  ::Window named = 0;
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && value != nullptr) {
    named = *reinterpret_cast<const ::Window*>(value);  // format 32 comes as longs
  }
  if (value != nullptr) xlib.free(value);
  return named;
}

bool IsChildOfRoot(const sXlib& xlib, Display* display, ::Window window) {
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (xlib.queryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) found = children[i] == window;
  if (children != nullptr) xlib.free(children);
  return found;
}

// True when a window manager runs on the display: one that follows the
// desktop's conventions names a check window of its own on the root window,
// and the check window names itself. Such a manager carries a switch out and
// reports the size it gave, in its own time. A manager that died leaves the
// root's property behind while another client keeps the server from
// resetting, naming a window that is gone; the named window is looked for
// among the root's children before it is asked anything, since asking a
// window that is gone is an error that ends the process. The server is held
// meanwhile, so that the window cannot go between the look and the question.
bool AWindowManagerRuns(const sXlib& xlib, Display* display) {
  const Atom check = xlib.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  xlib.grabServer(display);
  const ::Window named = CheckWindowNamedBy(xlib, display, DefaultRootWindow(display), check);
  const bool runs =
      named != 0 && IsChildOfRoot(xlib, display, named) && CheckWindowNamedBy(xlib, display, named, check) == named;
  xlib.ungrabServer(display);
  xlib.flush(display);
  return runs;
}

}  // namespace

bool ReadGrantedClientSize(std::uint32_t sdlWindowId, int& width, int& height) {
  Display* display = nullptr;
  ::Window window = 0;
  const sXlib* xlib = Xlib();
  if (xlib == nullptr || !X11WindowOf(sdlWindowId, display, window)) return false;
  // Whatever SDL asked for so far is carried out (or refused) first.
  xlib->sync(display, False);
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned grantedWidth = 0;
  unsigned grantedHeight = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (xlib->getGeometry(display, window, &root, &x, &y, &grantedWidth, &grantedHeight, &border, &depth) == 0) {
    return false;
  }
  width = static_cast<int>(grantedWidth);
  height = static_cast<int>(grantedHeight);
  return true;
}

bool TakeGrantedWindowSize(std::uint32_t sdlWindowId) {
  SDL_Window* sdlWindow = SDL_GetWindowFromID(sdlWindowId);
  int width = 0;
  int height = 0;
  if (sdlWindow == nullptr || !ReadGrantedClientSize(sdlWindowId, width, height)) return false;
  int keptWidth = 0;
  int keptHeight = 0;
  SDL_GetWindowSize(sdlWindow, &keptWidth, &keptHeight);
  if (keptWidth == width && keptHeight == height) return false;

  const sXlib& xlib = *Xlib();
  Display* display = nullptr;
  ::Window window = 0;
  X11WindowOf(sdlWindowId, display, window);
  // A window manager's report of the size it gives may be on its way; a
  // report of the size read before it would then be the last SDL hears.
  if (AWindowManagerRuns(xlib, display)) return false;
  int rootX = 0;
  int rootY = 0;
  ::Window child = 0;
  ::Window root = DefaultRootWindow(display);
  xlib.translateCoordinates(display, window, root, 0, 0, &rootX, &rootY, &child);
  // SDL takes a reported size only when it differs from the size reported
  // last, which is the one the window still has: another size goes first.
  ReportConfiguration(xlib, display, window, rootX, rootY, width + 1, height);
  ReportConfiguration(xlib, display, window, rootX, rootY, width, height);
  xlib.flush(display);
  xlib.sync(display, False);
  SDL_PumpEvents();
  return true;
}

#else

bool ReadGrantedClientSize(std::uint32_t, int&, int&) { return false; }

bool TakeGrantedWindowSize(std::uint32_t) { return false; }

#endif

}  // namespace plat
