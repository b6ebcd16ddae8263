#pragma once
// The size the window system has actually given an SDL window, and SDL made
// to agree with it.
//
// SDL keeps a window's size itself and changes it when it asks for one or
// when the window system reports a change. A switch to desktop full screen
// makes SDL take the desktop's size at once; under X11 the window manager is
// then to carry the switch out and report the new size. Without a window
// manager nobody does: the window keeps its size, and when it was already on
// the screen (a dialog showed it before the switch) no report ever comes, so
// SDL, its renderer and the frame area go on with a size the window does not
// have, and the picture is drawn for a screen-sized window of which only a
// corner is seen. (A window switched before it is first shown is reported
// once it is shown, and SDL takes the real size then.)
//
// Only the X11 road can be asked; on the others SDL's size is the window's.

#include <cstdint>

namespace plat {

// The client size the window system gives the SDL window of this id. False,
// leaving the sizes alone, where the window system cannot be asked (not X11,
// no such window).
bool ReadGrantedClientSize(std::uint32_t sdlWindowId, int& width, int& height);

// When SDL keeps another size than the window system gives the window and no
// window manager runs (one carries a switch out and reports the size itself),
// has SDL take the given one, as a report of the window system would; the events
// are pumped, so SDL's size and its renderer's output agree with the window
// on return. True when SDL's size had to change. Main thread.
bool TakeGrantedWindowSize(std::uint32_t sdlWindowId);

}  // namespace plat
