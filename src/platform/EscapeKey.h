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

} // namespace platform
