#pragma once
// A window of this program that belongs to a window of another process: a second copy's window
// belongs to the main window of the copy that started it. The window manager keeps such a window
// above the window it belongs to and sends it the focus that window would take, so it is in front
// whenever it shows, whatever that window does meanwhile (a user's click on it, its activation by
// its program). On a desktop without X11 windows (offscreen) nothing of this applies.
#include <QtGlobal>

class QWidget;

namespace platform {

// The id by which another process names this shown top-level window on the desktop (its X11
// window); 0 where there is none.
quint32 desktopWindowId(QWidget& window);

// After window is shown: it belongs to owner (a desktopWindowId of another process; 0: none) as
// a modal window of it, for the window manager alone (no window of this process is blocked), and
// it asks to be the active window. The showing of the window drops what it belonged to, so this
// follows every show.
void belongTo(QWidget& window, quint32 owner);

} // namespace platform
