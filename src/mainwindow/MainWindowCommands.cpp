/*
 * Carries out small commands on whatever window it is handed: moving focus to a grid, reloading
 * the browser, running the comparison, and enabling or disabling bank and report commands.
 * Controls are looked up by objectName at each call, so nothing is cached, and a name that finds
 * no object is passed over.
 */
#include "mainwindow/MainWindowCommands.h"

#include "model/MainPublicState.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QWidget>

namespace mainwindow {

namespace {

void focusGrid(QWidget* window, const char* gridName)
{
    if (!window)
        return;
    QWidget* grid = window->findChild<QWidget*>(gridName);
    // isHidden looks at the grid's own hidden flag, not at whether its parents are shown.
    if (!grid || grid->isHidden() || !grid->isEnabled())
        return;
    grid->setFocus(Qt::MouseFocusReason);
}

void setEnabledByName(QWidget* window, const char* name, bool enabled)
{
    QObject* o = window->findChild<QObject*>(name);
    // A QMenu is also a QWidget, so this test must come before the widget one to reach the
    // menuAction. A null lookup fails all three casts and changes nothing.
    if (QMenu* m = qobject_cast<QMenu*>(o)) {
        m->setEnabled(enabled);
        m->menuAction()->setEnabled(enabled);
    } else if (QAction* a = qobject_cast<QAction*>(o)) {
        a->setEnabled(enabled);
    } else if (QWidget* w = qobject_cast<QWidget*>(o)) {
        w->setEnabled(enabled);
    }
}

} // namespace

void lblFileName_Click(QWidget* window) { focusGrid(window, "msfgMain"); }
void Label1_Click(QWidget* window) { focusGrid(window, "msfgMain"); }
void lblBankInfo_Click(QWidget* window) { focusGrid(window, "msfgBank"); }

void lblChart_DblClick(QWidget* window)
{
    if (!window)
        return;
    // Calling reload by name avoids depending on the browser's class, but needs reload to be a
    // slot or invokable method.
    if (QObject* browser = window->findChild<QObject*>("wbMain"))
        QMetaObject::invokeMethod(browser, "reload");
}

void mnuCompare_Click(MainPublicState& state, const std::function<void()>& showCompare)
{
    // The comparison is modal: when it closes, the main window is back in the mode it had.
    const auto before = state.progMode;
    state.progMode = 7;
    if (showCompare)
        showCompare();
    state.progMode = before;
}

void setBankAndReportCommandsEnabled(QWidget* window, bool enabled)
{
    if (!window)
        return;
    for (const char* n : bankAndReportCommandNames)
        setEnabledByName(window, n, enabled);
}

} // namespace mainwindow
