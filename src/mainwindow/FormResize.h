#pragma once
// The main window's resize path and the small window commands that go with it.
//
// Form_Resize reads the window (mode, sizes, flags, the work rectangle, every control's place and
// the grids' shape), lays it out with the layout arithmetic, applies the result in one step and
// runs the closing steps: the current cell of msfgMain and of msfgBank is left and entered again
// through their handlers, the red reset-line markers are drawn again and, in the second copy,
// the strip is hidden.
//
// install() creates the object once (a child of the window named "formResize") and:
//  - makes it the window's callForm_Resize (a layout asked for by code, with enableResizing set)
//    and runs it after every resize of the window;
//  - creates timerColWidth (300 ms, a child of the window; the loader starts it after a load):
//    each tick balances a column border the user dragged in msfgMain through the detail column
//    and copies the widths to msfgBank (balanceUserColumnResize); widths set by code are kept;
//  - installs setBankAndReportCommandsEnabled, the clicks of lblFileName, Label1 and lblBankInfo,
//    the double click of lblChart and the Reports menu's mnuCompare.
// It looks up the grid services (GridNavigation, Loader) when it runs, so it may be installed
// before or after them.
#include <QObject>
#include <QSet>
#include <QVector>

#include "mainwindow/MainLayout.h"

#include <functional>
#include <optional>

class frmMain;
class QTimer;

namespace mainwindow {

class FormResize : public QObject {
    Q_OBJECT
public:
    explicit FormResize(frmMain& window);

    static FormResize& install(frmMain& window);
    static FormResize* of(frmMain& window);

    // The layout of the window; with no FormResize installed it keeps no column snapshot.
    static void Form_Resize(frmMain& window);
    void Form_Resize() { Form_Resize(w); }

    // Places the marked rows' totals and counts of both bands again for the texts they show now
    // (markedTotalsPlaces), under the columns of the last layout; the window's
    // placeMarkedTotals.
    void placeMarkedTotals();
    // Gives the totals and counts of both bands their band's colours (called when a band's
    // colours change).
    void colourMarkedTotals();

    // Lays the window out again when a figure of the lines grid (one just typed, a balance it
    // moved) has grown wider than its column; the window's fitFigureColumns.
    void fitFigureColumns();

    // One tick of timerColWidth.
    void timerColWidth_Timer();

    // Reports menu, compare item: mode 7, then the comparison window through showCompareProc.
    void mnuCompare_Click();

    // The widths of msfgMain's columns 0 .. 20 as the layout or the timer last set or accepted
    // them; element 0 is the grid's column 0 at install.
    QVector<int> savedColWidths;
    // Columns of msfgMain whose border the user dragged and the timer has not handled yet.
    QSet<int> draggedCols;
    // The grid's rows need more height than it has (set by every full layout).
    bool vertScrollBarIsVisible = false;
    QTimer* timerColWidth = nullptr;
    // Shows the comparison report modally, owned by the window. While it is empty the user is
    // told that the comparison window is not part of this edition.
    std::function<void()> showCompareProc;

private:
    void closingSteps();
    bool eventFilter(QObject* watched, QEvent* event) override;

    frmMain& w;
    bool m_busy = false;
    std::optional<MarkedTotalsColumns> m_totalsColumns;
};

} // namespace mainwindow
