#pragma once
// What the test script reaches in the windows of the process, as a user reaches it: while a modal
// dialog is shown only that dialog, else every visible window.
#include <QKeyCombination>
#include <QList>
#include <QString>

class QAction;
class QImage;
class QWidget;
class frmMain;

namespace testhooks::script {

// The windows a user can act in now: the modal dialog alone while one is shown, else every
// visible top-level window.
QList<QWidget*> reachableWindows();
// A visible widget with that objectName: in a reachable window when forInput (and enabled), in
// any visible window otherwise (for reading). nullptr when there is none.
QWidget* findWidget(const QString& name, bool forInput);
// A menu item with that objectName that a user can choose now: visible and enabled, in menus that
// are visible and enabled, in a reachable window. nullptr otherwise.
QAction* findMenuItem(const QString& name);
// A visible top-level window with that objectName or title.
QWidget* findWindow(const QString& nameOrTitle);
// Seen on a screen: visible, not transparent, and standing on the screens.
bool inSight(const QWidget& window);
// The screen as the user sees it (offscreen too): the main window, then every other visible
// window over it, each where it stands.
QImage screenShot(frmMain& w);
// Where a key press goes: the focus widget of the modal dialog, else of the active window, else
// of the main window (its grid when nothing visible there has the focus).
QWidget* keyTarget(frmMain& w);
// One key press and release, as a user makes it, starting at target.
void press(QWidget* target, QKeyCombination key, const QString& text);

} // namespace testhooks::script
