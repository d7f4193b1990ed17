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

#include <functional>
#include <utility>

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

// The windows a name looks in, of those given (all of them, or for "WINDOW/NAME" the ones named
// WINDOW), and the name itself.
struct Scope {
    QList<QWidget*> windows;
    QString name;
};

Scope scopeOf(const QString& scriptName, const QList<QWidget*>& windows)
{
    const qsizetype slash = scriptName.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {windows, scriptName};
    Scope scope{{}, scriptName.mid(slash + 1)};
    for (QWidget* top : windows)
        if (top->objectName() == scriptName.left(slash))
            scope.windows << top;
    return scope;
}

// A window as a refusal names it: its objectName, else its kind and title.
QString windowLabel(const QWidget& top)
{
    if (!top.objectName().isEmpty())
        return QLatin1Char('"') + top.objectName() + QLatin1Char('"');
    return QStringLiteral("a %1 titled \"%2\"").arg(QLatin1String(top.metaObject()->className()), top.windowTitle());
}

// Each window of the scope with what it holds of the name.
using Holders = QList<std::pair<QWidget*, QObjectList>>;

// The one holder of scriptName, taken if the use can take it in its window; a clash when more than
// one holds it.
Found onlyHolder(const QString& scriptName, const Holders& holders,
                 const std::function<bool(QObject&, QWidget& window)>& usable)
{
    Found found;
    QStringList where;
    qsizetype count = 0;
    QWidget* holding = nullptr;
    QObject* one = nullptr;
    for (const auto& [top, held] : holders) {
        if (held.isEmpty())
            continue;
        count += held.size();
        holding = top;
        one = held.first();
        where << windowLabel(*top) + (held.size() > 1 ? QStringLiteral(" (%1 of them)").arg(held.size()) : QString());
    }
    found.held = count > 0;
    if (where.size() > 1) {
        where.sort();
        const QString last = where.takeLast();
        found.clash = QStringLiteral("\"%1\" is held in %2 windows, %3 and %4: name the window, as WINDOW/%5")
                          .arg(scriptName).arg(where.size() + 1).arg(where.join(QStringLiteral(", ")), last,
                                                                     scopeOf(scriptName, {}).name);
    } else if (count > 1) {
        found.clash = QStringLiteral("\"%1\" is held by %2 visible widgets in the window %3")
                          .arg(scriptName).arg(count).arg(windowLabel(*holding));
    } else if (count == 1 && usable(*one, *holding)) {
        found.object = one;
    }
    return found;
}

// The menu item is shown in a visible bar or button of that window, through the visible menus
// that lead to it; with enabledToo, all of them enabled too (it can be chosen there).
bool shownIn(const QAction* a, const QWidget* window, bool enabledToo, int depth = 0)
{
    if (!a->isVisible() || (enabledToo && !a->isEnabled()) || depth > 8)
        return false;
    for (QObject* owner : a->associatedObjects()) {
        if (auto* m = qobject_cast<QMenu*>(owner)) {
            if ((!enabledToo || m->isEnabled()) && shownIn(m->menuAction(), window, enabledToo, depth + 1))
                return true;
        } else if (auto* bar = qobject_cast<QWidget*>(owner)) {
            if (bar->isVisible() && (!enabledToo || bar->isEnabled()) && bar->window() == window)
                return true;
        }
    }
    return false;
}

} // namespace

QWidget* Found::widget() const
{
    return qobject_cast<QWidget*>(object);
}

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

Found findWidget(const QString& name, Use use)
{
    const Scope scope = scopeOf(name, use == Use::Act ? reachableWindows() : visibleWindows());
    if (scope.name.isEmpty())
        return {};
    Holders holders;
    for (QWidget* top : scope.windows) {
        QObjectList held;
        if (top->objectName() == scope.name)
            held << top;
        // A dialog made with a parent is its child too: a widget is held only in its own window.
        for (QWidget* c : top->findChildren<QWidget*>(scope.name))
            if (c->window() == top && (use == Use::Show || c->isVisible()))
                held << c;
        holders.append({top, held});
    }
    return onlyHolder(name, holders, [use](QObject& held, QWidget&) {
        return use != Use::Act || static_cast<QWidget&>(held).isEnabled();
    });
}

Found findMenuItem(const QString& name)
{
    const Scope scope = scopeOf(name, reachableWindows());
    if (scope.name.isEmpty())
        return {};
    // An item is found under each window it is a child of (a dialog made with a parent is the
    // parent's child too); it is held in the one that shows it.
    QList<QAction*> items;
    for (QWidget* top : scope.windows)
        for (QAction* a : top->findChildren<QAction*>(scope.name))
            if (!items.contains(a))
                items << a;
    Holders holders;
    for (QWidget* top : scope.windows) {
        QObjectList held;
        for (QAction* a : items)
            if (shownIn(a, top, false))
                held << a;
        holders.append({top, held});
    }
    return onlyHolder(name, holders, [](QObject& held, QWidget& window) {
        return shownIn(static_cast<QAction*>(&held), &window, true);
    });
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
