#pragma once
// Esc as Cancel in a secondary window: the key closes the window whichever of its controls has
// the focus, also a web view or a grid that takes every key for itself.
#include <QObject>

#include <functional>

class QWidget;

namespace platform {

// From now on, Esc pressed in `window` (or in any control inside it) runs `cancel` instead of
// reaching the control, unless `keepsEscape` says that control uses Esc for something of its
// own first (an open cell editor that Esc closes). Lasts as long as the window.
void cancelOnEscape(QWidget* window, std::function<void()> cancel,
                    std::function<bool(QObject*)> keepsEscape = {});

// From now on, Esc pressed in a web view's page is the Esc of the view's window: the page would
// take the key for itself, so it goes to the control that holds the view and from there up to
// the window (a dialog's Cancel, a window's own Esc). Called for every web view the program
// makes; the first call installs it for the whole application.
void passEscapeOutOfWebViews();

} // namespace platform
