#include "testhooks/ScriptWindows.h"

#include "platform/FlexGrid.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace testhooks::script {

namespace {

QList<QWidget*> visibleWindows()
{
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out << top;
    return out;
}

// The first visible widget of that name; for input, the first one that is also enabled (two
// windows may each have a control of the same name while one of them is disabled).
QWidget* findIn(const QList<QWidget*>& windows, const QString& name, bool enabledOnly)
{
    for (QWidget* top : windows) {
        if (top->objectName() == name && (!enabledOnly || top->isEnabled()))
            return top;
        for (QWidget* c : top->findChildren<QWidget*>(name))
            if (c->isVisible() && (!enabledOnly || c->isEnabled()))
                return c;
    }
    return nullptr;
}

bool canChoose(const QAction* a, const QList<QWidget*>& windows, int depth = 0)
{
    if (!a->isVisible() || !a->isEnabled() || depth > 8)
        return false;
    for (QObject* owner : a->associatedObjects()) {
        if (auto* m = qobject_cast<QMenu*>(owner)) {
            if (m->isEnabled() && canChoose(m->menuAction(), windows, depth + 1))
                return true;
        } else if (auto* bar = qobject_cast<QWidget*>(owner)) {
            if (bar->isVisible() && bar->isEnabled() && windows.contains(bar->window()))
                return true;
        }
    }
    return false;
}

} // namespace

bool inSight(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return window.isVisible() && !window.testAttribute(Qt::WA_DontShowOnScreen)
           && window.windowOpacity() >= 1.0 && (!screen || screen->virtualGeometry().intersects(window.frameGeometry()));
}

QImage screenShot(frmMain& w)
{
    const QScreen* screen = w.screen();
    const QRect area = screen ? screen->geometry() : w.frameGeometry();
    QImage shot(area.size(), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    QPainter painter(&shot);
    QList<QWidget*> windows{&w};
    for (QWidget* top : visibleWindows())
        if (top != &w)
            windows << top;
    // A window shown transparent, or not put on the screen (waiting for its page), is not seen.
    for (QWidget* top : windows)
        if (top->isVisible() && !top->testAttribute(Qt::WA_DontShowOnScreen) && top->windowOpacity() > 0) {
            painter.setOpacity(top->windowOpacity());
            painter.drawPixmap(top->geometry().topLeft() - area.topLeft(), top->grab());
        }
    return shot;
}

QList<QWidget*> reachableWindows()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return {modal};
    return visibleWindows();
}

QWidget* findWidget(const QString& name, bool forInput)
{
    return findIn(forInput ? reachableWindows() : visibleWindows(), name, forInput);
}

QAction* findMenuItem(const QString& name)
{
    const QList<QWidget*> windows = reachableWindows();
    for (QWidget* top : windows)
        for (QAction* a : top->findChildren<QAction*>(name))
            if (canChoose(a, windows))
                return a;
    return nullptr;
}

QWidget* findWindow(const QString& nameOrTitle)
{
    for (QWidget* top : visibleWindows())
        if (top->objectName() == nameOrTitle || top->windowTitle() == nameOrTitle)
            return top;
    return nullptr;
}

QWidget* keyTarget(frmMain& w)
{
    QWidget* top = QApplication::activeModalWidget();
    if (!top) {
        QWidget* active = QApplication::activeWindow();
        top = active && active->isVisible() ? active : &w;
    }
    QWidget* target = top->focusWidget();
    if (target && target->isVisible())
        return target;
    return top == &w ? w.msfgMain : top;
}

void press(QWidget* target, QKeyCombination key, const QString& text)
{
    const QPointer<QWidget> top = target->window();
    const QPointer<QWidget> pressed = target;
    QKeyEvent down(QEvent::KeyPress, key.key(), key.keyboardModifiers(), text);
    QCoreApplication::sendEvent(target, &down);
    // The press may have moved the focus (the grid opens its editor) or closed the window: the
    // release goes where a user's release goes.
    QWidget* now = top && top->focusWidget() ? top->focusWidget() : pressed.data();
    if (!now)
        return;
    QKeyEvent up(QEvent::KeyRelease, key.key(), key.keyboardModifiers(), text);
    QCoreApplication::sendEvent(now, &up);
}

} // namespace testhooks::script
