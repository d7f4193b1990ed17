#pragma once
// What the test script reaches in the windows of the process, as a user reaches it: while a modal
// dialog is shown only that dialog, else every visible window.
#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QImage;
class QWidget;
class frmMain;

namespace testhooks::script {

// The windows a user can act in now: the modal dialog alone while one is shown, else every
// visible top-level window.
QList<QWidget*> reachableWindows();

// A name in the script is "NAME", or "WINDOW/NAME": the one inside the visible top-level window
// whose objectName is WINDOW. A name held in more than one window, or by more than one visible
// widget in one window, finds nothing: it is a clash, said in the script's refusal. Hidden
// widgets and hidden windows hold no name.
struct Found {
    QObject* object = nullptr;   // the one that holds the name, if the use can take it
    bool held = false;           // held by one or more
    QString clash;               // held by more than one: which windows hold it

    QWidget* widget() const;
    template <typename T>
    T* as() const { return qobject_cast<T*>(object); }
};
// How the script uses what it looks up: reads it (any visible window), acts on it (a reachable
// window, the widget enabled too), or shows it (a widget made in a visible window, hidden or not).
enum class Use { Read, Act, Show };
// The widget that name finds: a visible one (for Show: shown or not), the top-level window itself
// counting as held in it.
Found findWidget(const QString& name, Use use);
// The menu item that name finds, in a menu a user sees in a reachable window (all visible); taken
// when it can be chosen now: it and the menus that lead to it enabled.
Found findMenuItem(const QString& name);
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
