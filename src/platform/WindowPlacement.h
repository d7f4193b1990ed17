#pragma once
// Where the program's windows open: each window and dialog, at its first show, stands over the
// main window (centred on it, unless its own code placed it) and wholly on the free area of the
// main window's screen, shrunk to that area when it is larger.
#include <QRect>

class QWidget;

namespace platform {

// The window wanted, shrunk to the free area where it is larger, and moved into it where it
// would stand out (a window that already lies inside keeps its place).
QRect fitOnScreen(const QRect& wanted, const QRect& available);

// The frame of a window of frameSize centred on the owner's frame, then fitted on the screen.
QRect centredOver(const QSize& frameSize, const QRect& owner, const QRect& available);

// Places one window now: centred over the owner (or kept where its code moved it) and fitted on
// the owner's screen; without an owner only fitted on its own screen. Until the window manager
// has framed the window, its frame is taken to be the owner's.
void placeOverOwner(QWidget* window, const QWidget* owner);

// The width a window needs to show its whole title in the title bar: the title in the bold face
// of the window's font, with room for the bar's icon and buttons.
int widthForTitle(const QWidget* window);

// From now on every top-level window of the application is placed at its first show, over its
// parent's window or, for a window without a parent, over mainWindow. A later call names
// another main window.
void placeWindowsOver(QWidget* mainWindow);

} // namespace platform
