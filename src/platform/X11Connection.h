#pragma once
// The connection to the X server that Qt opened for the program's windows, for what Qt does not say
// to the window manager or the server itself. None where the desktop is not X11 (offscreen,
// Wayland): callers then do nothing.
#include <xcb/xcb.h>

namespace platform {

xcb_connection_t* x11Connection();

} // namespace platform
