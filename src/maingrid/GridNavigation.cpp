/*
 * Moves the current cell of the main and bank grids, paints it, and keeps the two grids in step.
 * install() ties the grid signals and the window's hooks to one object. A key goes through
 * msfgMain_KeyDown to moveMain, which leaves the cell, changes column and row, and enters the new
 * one; entering checks the row left behind and then repaints both cells. Two flags in w.grid hold
 * this together: suspendEnterAndLeaveCell mutes the main grid's handlers during moves made by
 * code, and suspendRowMatching stops the grids from chasing each other in progMode 6.
 */
#include "maingrid/GridNavigation.h"

#include "model/CellRules.h"
#include "model/GridSetup.h"
#include "model/Formats.h"
#include "model/MainRowCells.h"
#include "maingrid/NavigationKeys.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;
using platform::fromQColor;
using platform::rgb;

namespace {

// Nearly black but not quite. The tests on cellBackColor() below, < 2 and >= 10, recognise the
// focused cell by this dark value, so the colour and those tests have to change together.
const int kCurrentCell = rgb(1, 0, 0);
const int kWhite = rgb(255, 255, 255);
const int kBlack = 0;

QString flag(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The Visible property of a control: its own flag, whether or not its window is shown.
bool shown(const QWidget* w) { return w && !w->isHidden(); }

const QString kSuspendOn = QStringLiteral("setting suspendEnterAndLeaveCell to true") + QString(60, '=');

void traceSuspendBack(const TracedProc& p, bool value)
{
    p.log(QStringLiteral("setting suspendEnterAndLeaveCell back to ") + flag(value)
          + QStringLiteral("======================"));
}

} // namespace

GridNavigation::GridNavigation(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("gridNavigation"));
}

// Looks among the window's direct children for the object name the constructor sets; the two
// strings must stay equal, or install() would build a second object.
GridNavigation* GridNavigation::of(frmMain& window)
{
    return window.findChild<GridNavigation*>(QStringLiteral("gridNavigation"),
                                             Qt::FindDirectChildrenOnly);
}

GridNavigation& GridNavigation::install(frmMain& window)
{
    if (GridNavigation* existing = of(window))
        return *existing;
    auto* nav = new GridNavigation(window);
    nav->connectGrids();
    // A commit installed before the navigation left its handler here: it becomes the commit.
    if (window.call_msfgMainLeaveCellProc)
        nav->commitCurrentCell = window.call_msfgMainLeaveCellProc;
    window.call_msfgMainLeaveCellProc = [nav] { nav->call_msfgMainLeaveCell(QStringLiteral("frmMain")); };
    window.call_msfgMainEnterCellProc = [nav] { nav->call_msfgMainEnterCell(QStringLiteral("frmMain")); };
    // The lambdas hold a plain pointer to the navigation, which works because it is a child of the
    // window that stores them.
    window.msfgBank_LeaveCellProc = [nav] { nav->msfgBank_LeaveCell(); };
    window.msfgBank_EnterCellProc = [nav] { nav->msfgBank_EnterCell(); };
    window.matchBankRowToMainRowProc = [nav] { nav->matchBankRowToMainRow(); };
    window.getLineIndexByIDProc = [nav](qint64 lineID) { return nav->getLineIndexByID(lineID); };
    return *nav;
}

void GridNavigation::connectGrids()
{
    FlexGrid* m = w.msfgMain;
    FlexGrid* b = w.msfgBank;
    connect(m, &FlexGrid::EnterCell, this, &GridNavigation::msfgMain_EnterCell);
    // The commit object (objectName "cellCommit") handles the grid's own LeaveCell itself.
    connect(m, &FlexGrid::LeaveCell, this, [this] {
        // The lookup is made at each event, so a commit object that is created after the
        // navigation is respected too.
        if (!w.findChild<QObject*>(QStringLiteral("cellCommit"), Qt::FindDirectChildrenOnly))
            msfgMain_LeaveCell();
    });
    connect(m, &FlexGrid::RowColChange, this, &GridNavigation::msfgMain_RowColChange);
    connect(m, &FlexGrid::GotFocus, this, &GridNavigation::msfgMain_GotFocus);
    connect(m, &FlexGrid::LostFocus, this, &GridNavigation::msfgMain_LostFocus);
    connect(m, &FlexGrid::KeyDown, this, &GridNavigation::msfgMain_KeyDown);
    connect(m, &FlexGrid::Click, this, &GridNavigation::msfgMain_Click);
    connect(m, &FlexGrid::Scroll, this, &GridNavigation::msfgMain_Scroll);
    connect(m, &FlexGrid::SelChange, this, &GridNavigation::msfgMain_SelChange);
    connect(m, &FlexGrid::Validate, this, &GridNavigation::msfgMain_Validate);
    connect(b, &FlexGrid::EnterCell, this, &GridNavigation::msfgBank_EnterCell);
    connect(b, &FlexGrid::LeaveCell, this, &GridNavigation::msfgBank_LeaveCell);
    connect(b, &FlexGrid::GotFocus, this, &GridNavigation::msfgBank_GotFocus);
    connect(b, &FlexGrid::LostFocus, this, &GridNavigation::msfgBank_LostFocus);
    connect(b, &FlexGrid::KeyDown, this, &GridNavigation::msfgBank_KeyDown);
    connect(b, &FlexGrid::Scroll, this, &GridNavigation::msfgBank_Scroll);
    connect(b, &FlexGrid::SelChange, this, &GridNavigation::msfgBank_SelChange);
    connect(b, &FlexGrid::Validate, this, &GridNavigation::msfgBank_Validate);
}

// ---- small procedures -------------------------------------------------------------------

int GridNavigation::clipRowNum(int row) const { return model::clipRow(row, w.msfgMain->rows()); }
int GridNavigation::clipBankRowNum(int row) const { return model::clipRow(row, w.msfgBank->rows()); }

// Only the lowest bit of the shade picks the colour, so 0 and 2 look alike and so do 1 and 3. A
// line without a shade entry counts as shade 0.
int GridNavigation::getMainRowBackColor(int iLine) const
{
    if (w.state.progMode == 0)
        return kWhite;
    const auto& shades = w.grid.alternatingIndexes;
    const int shade = iLine >= 0 && iLine < shades.size() ? shades[iLine] : 0;
    return fromQColor(model::display::mainRowColors[size_t(shade & 1)]);
}

int GridNavigation::getLineIndexByID(qint64 lineID) const
{
    const auto& g = w.grid;
    int from = g.iRowAboveRed - 1;
    if (from < 0 || g.searchAllLines)
        from = 0;
    int result = -1;
    // noId is the id of an empty record, which is no line.
    for (int i = from; lineID != lineRecord::noId && i < g.nLines && i < g.lines.size(); ++i) {
        if (g.lines[i].id == lineID) {
            result = i;
            break;
        }
    }
    model::writeLog(QStringLiteral("getLineIndexByID"),
                      QStringLiteral("in getLineIndexByID: lineID=") + QString::number(lineID)
                          + QStringLiteral(", going to return ") + QString::number(result));
    return result;
}

void GridNavigation::maybeDrawLine()
{
    w.maybeDrawLine();
}

void GridNavigation::maybeDrawBankLine()
{
    w.maybeDrawBankLine();
}

// Does nothing for the heading row, where the index is -1, for a row without a record, or for a
// colour number outside the list.
void GridNavigation::selectColorOfCurrentLine()
{
    const int i = w.msfgMain->row() - 1;
    if (!w.cmbColors || i < 0 || i >= w.grid.nLines || i >= w.grid.lines.size())
        return;
    const int n = model::getColorNum(w.grid.classification, w.grid.lines[i].Memo);
    if (n >= 0 && n < w.cmbColors->count())
        w.cmbColors->setCurrentIndex(n);
}

void GridNavigation::setTitleColours(QLabel* title, QLabel* beside, const QColor& fore,
                                     const QColor& back)
{
    for (QLabel* l : {title, beside}) {
        if (!l)
            continue;
        // Without this flag the label would not paint the Window colour set below.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::WindowText, fore);
        l->setPalette(pal);
    }
    // The second label repeats the title's text, so a changed title shows there after the next
    // focus change.
    if (title && beside)
        beside->setText(title->text());
}

void GridNavigation::call_msfgMainEnterCell(const QString& callerName)
{
    TracedProc p(QStringLiteral("call_msfgMainEnterCell"));
    p.log(callerName + QStringLiteral(" is going to call msfgMain_EnterCell"));
    msfgMain_EnterCell();
    p.log(QStringLiteral("returned from ") + callerName + QStringLiteral("'s call of msfgMain_EnterCell"));
}

void GridNavigation::call_msfgMainLeaveCell(const QString& callerName)
{
    TracedProc p(QStringLiteral("call_msfgMainLeaveCell"));
    p.log(callerName + QStringLiteral(" is going to call msfgMain_LeaveCell"));
    msfgMain_LeaveCell();
    p.log(QStringLiteral("returned from ") + callerName + QStringLiteral("'s call of msfgMain_LeaveCell"));
}

// ---- msfgMain: cell events ----------------------------------------------------------------

void GridNavigation::msfgMain_EnterCell()
{
    // Runs in a fixed order: put the search buttons back, return to a refused cell, check the date
    // of the row left behind, then record and paint the new cell. Each early return has to restore
    // both the suspend flag and the drawing it has switched off by then.
    TracedProc p(QStringLiteral("msfgMain_EnterCell"), true);
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    p.log(QStringLiteral("isLoaded=") + flag(g.isLoaded));
    if (!g.isLoaded)
        return;
    p.log(QStringLiteral("suspendEnterAndLeaveCell=") + flag(g.suspendEnterAndLeaveCell));
    if (g.suspendEnterAndLeaveCell)
        return;

    // Entering a cell ends a match search, so F3 starts a new special find instead of going on
    // with the old one.
    isMatchSearch = false;
    if (shown(w.cmdNext)) {
        w.cmdSpecialFind->setVisible(true);
        w.cmdNext->setVisible(false);
        w.cmdPrev->setVisible(false);
    }
    // The mark column is not recorded as entered: enteredMainRow and enteredMainCol still name the
    // cell before it, which is where a refused commit returns to.
    if (m->col() == model::colMark)
        return;

    // The row and column changes below raise cell events of their own, and the flag makes those
    // return at once. The old value is kept and restored, not simply set to false, because a
    // caller may already have raised the flag.
    const bool saved = g.suspendEnterAndLeaveCell;
    g.suspendEnterAndLeaveCell = true;
    p.log(kSuspendOn);

    w.state.suspend_cmbColors_Click = true;
    selectColorOfCurrentLine();
    w.state.suspend_cmbColors_Click = false;

    m->setRedraw(false);
    p.log(QStringLiteral(".row=") + QString::number(m->row()) + QStringLiteral(",.col=")
          + QString::number(m->col()));

    // The commit refused the cell, so the cursor goes back to the last cell entered. The flag is
    // cleared first, since the nested entry would otherwise take this branch again. A row of -99
    // means that none was entered yet.
    if (g.mustGoBack) {
        g.mustGoBack = false;
        if (g.enteredMainRow != -99)
            m->setRow(clipRowNum(g.enteredMainRow));
        if (g.enteredMainCol >= 0 && g.enteredMainCol < m->cols())
            m->setCol(g.enteredMainCol);
        // Restored before the nested call, which would otherwise return at the suspend check and
        // leave the cell unpainted.
        g.suspendEnterAndLeaveCell = saved;
        traceSuspendBack(p, saved);
        call_msfgMainEnterCell(QStringLiteral("msfgMain_EnterCell"));
        m->setRedraw(true);   // also when the nested entry was suspended
        return;
    }

    // The row check: a line is not left without a date.
    if (g.enteredMainRow != -99 && g.enteredMainRow != m->row() && !skipRowCheck) {
        const int r0 = m->row();
        const int c0 = m->col();
        m->setRow(clipRowNum(g.enteredMainRow));
        const bool onNewLine = m->row() == m->rows() - 1 && g.isThereNewLine;
        const bool badLinesCopy = w.state.progMode == 4 && w.newLineDialogType == 3;
        if (!onNewLine && !badLinesCopy) {
            m->setCol(model::colDate);
            if (m->text().trimmed().isEmpty()) {
                platform::msgBox(QStringLiteral("יש למלא תאריך"), platform::MsgButtons::OK,
                                 platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"), false, &w);
                m->SetFocus();
                // The cursor is already on the date column, so it steps to column 0 while events
                // are muted; the later move to the date is then a real change that enters the
                // cell.
                m->setCol(0);
                g.suspendEnterAndLeaveCell = saved;
                traceSuspendBack(p, saved);
                // Keeps the entry raised by the next move from running the date check a second
                // time on the same row.
                skipRowCheck = true;
                m->setCol(model::colDate);   // enters the date cell of the row without a date
                updateDisplay();
                m->setRedraw(true);
                return;
            }
        }
        // The old row has its date, so the cursor returns to the cell the user was heading for.
        m->setRow(clipRowNum(r0));
        m->setCol(c0);
        call_msfgMainEnterCell(QStringLiteral("msfgMain_EnterCell"));
    }

    skipRowCheck = false;
    // The next entry uses these two, both for the date check and for the way back after a refusal,
    // so they are set only once the cell is accepted.
    g.enteredMainRow = std::min(m->row(), m->rows() - 1);
    g.enteredMainCol = m->col();
    updateDisplay();
    findRow = m->row();
    // In the daily summary the bank grid follows to the same day. The flag is up when the bank
    // grid itself caused this entry, and following back would then go round in a circle.
    if (w.state.progMode == 6 && !g.suspendRowMatching)
        matchBankRowToMainRow();

    g.suspendEnterAndLeaveCell = saved;
    traceSuspendBack(p, saved);
    m->refresh();
    m->setRedraw(true);
}

void GridNavigation::updateDisplay()
{
    // Brings everything that depends on the current cell up to date: an unsaved new line that was
    // left, the keyboard language, the row marker with its links, and the colours of the old and
    // new cell.
    TracedProc p(QStringLiteral("updateDisplay"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    const int col = m->col();

    // Moving off the last row is what saves a new line. After a failed date check skipRowCheck is
    // set and the saving waits.
    if (g.isThereNewLine && !skipRowCheck && row != m->rows() - 1) {
        bool mayClose = true;
        w.maybeWriteNewLineToDB(mayClose);
    }
    if (model::isHebrewCol(qint16(col)))
        w.switchToHebrew();
    else
        w.switchToEnglish();
    selectColorOfCurrentLine();

    // A reload empties column 0: the marker is written again on the same row.
    if (row != markedMainRow || m->textMatrix(row, 0) != QLatin1String("o")) {
        // The old marker row may be gone after a deletion or reload, so it is cleared only when it
        // still exists.
        if (markedMainRow >= 1 && markedMainRow <= m->rows() - 1)
            m->setTextMatrix(clipRowNum(markedMainRow), 0, QString());
        m->setTextMatrix(clipRowNum(row), 0, QStringLiteral("o"));
        markedMainRow = row;
        if (shown(w.cmdCoordinate)) {
            // The old highlight is taken off for any new row, but a new one is set only when the
            // row is marked "v". The first link that contains the line's id is used.
            unhighlightRowLinks();
            const int i = row - 1;
            if (m->textMatrix(row, model::colMark) == QLatin1String("v") && i >= 0 && i < g.lines.size()) {
                const qint64 id = g.lines[i].id;
                for (int k = 0; k < w.grid.rowLinks.size(); ++k) {
                    if (w.grid.rowLinks[k].lineIds.contains(id)) {
                        highlightRowLink(k);
                        break;
                    }
                }
            }
        }
    }

    // These two columns keep their own colours, and lastDisplayRow and lastDisplayCol keep
    // pointing at the cell that is still painted as current.
    if (col == model::colMark || col == model::colBalance)
        return;

    // Dark text would vanish on the near-black cell, so it turns white; text in another colour
    // keeps it.
    if (m->cellForeColor() < 10)
        m->setCellForeColor(kWhite);
    m->setCellBackColor(kCurrentCell);

    const int lr = lastDisplayRow;
    const int lc = lastDisplayCol;
    // Gives the previously painted cell its normal look back. The range checks matter because rows
    // may have been removed since, and the last test keeps the new cell from being wiped when the
    // same cell is entered again.
    if (lc > model::colMark && lc < model::colBalance && lr > m->fixedRows() && lr < m->rows()
        && !(lr == row && lc == col)) {
        if (m->cellForeColor(lr, lc) == kWhite)
            m->setCellForeColor(lr, lc, kBlack);
        const int i = lr - 1;
        const lineRecord* L = i >= 0 && i < g.nLines && i < g.lines.size() ? &g.lines[i] : nullptr;
        // The order decides which colour wins: the kind cell of a line with relate -1 or 99 first,
        // then a painted line, which copies the colour of its own mark cell, then an amount cell
        // without a number, and last the alternating row shade.
        if (L && lc == model::colKind && (L->relate == -1 || L->relate == 99)) {
            m->setCellBackColor(lr, lc, fromQColor(model::display::balanceColumnColor));
        } else if (L && L->isPainted) {
            m->setCellBackColor(lr, lc, m->cellBackColor(lr, model::colMark));
            m->setCellForeColor(lr, lc, kBlack);
        } else if (L && model::isNoNumberAmountCell(*L, lc)) {
            m->setCellBackColor(lr, lc, fromQColor(model::display::noNumberAmountColor));
        } else {
            m->setCellBackColor(lr, lc, getMainRowBackColor(i));
        }
    }
    // Remembered for the next call, which restores this cell; the focus handlers compare against
    // it too.
    lastDisplayRow = row;
    lastDisplayCol = col;
}

void GridNavigation::msfgMain_LeaveCell()
{
    TracedProc p(QStringLiteral("msfgMainLeaveCell"), true);
    auto& g = w.grid;
    isMatchSearch = false;
    // Nothing is committed while the grid is loading or while canCommitCell is off.
    if (!g.isLoaded || !canCommitCell)
        return;
    if (g.suspendEnterAndLeaveCell) {
        p.log(QStringLiteral("suspendEnterAndLeaveCell is true"));
        return;
    }
    if (w.msfgMain->col() == model::colMark)
        return;
    // An installed commit takes over the whole leave step; the colour work below runs only without
    // one.
    if (commitCurrentCell) {
        commitCurrentCell();
        return;
    }
    const bool saved = g.suspendEnterAndLeaveCell;
    g.suspendEnterAndLeaveCell = true;
    p.log(QStringLiteral("setting suspendEnterAndLeaveCell to true==========================="));
    restoreLeftCellColours();
    g.suspendEnterAndLeaveCell = saved;
    traceSuspendBack(p, saved);
}

// Puts the cell being left back to its normal colours, working on the current cell, so it has to
// run before the cursor moves.
void GridNavigation::restoreLeftCellColours()
{
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int row = m->row();
    const int col = m->col();
    // Besides having nothing to paint, an empty grid would give std::clamp an upper bound below
    // its lower one, which is undefined.
    if (g.nLines <= 0)
        return;
    const int iLine = std::clamp(row - 1, 0, g.nLines - 1);
    if (iLine >= g.lines.size())
        return;
    const lineRecord& L = g.lines[iLine];
    if (m->cellForeColor() == kWhite)
        m->setCellForeColor(kBlack);
    // A painted line copies the colour of its mark cell in every column but the balance, which
    // keeps its own colour.
    if (L.isPainted && col != model::colBalance) {
        m->setCellBackColor(m->cellBackColor(row, model::colMark));
    } else {
        const int someColor = L.id == g.balancingLineID
                                  ? fromQColor(model::display::balancingLineColor)
                                  : getMainRowBackColor(iLine);
        // The balancing line or row shade is the fallback; the column cases below replace it. The
        // balance column follows the coordination buttons: with either one visible it has its
        // fixed colour, otherwise it alternates with the row.
        int back = someColor;
        if (col == model::colMark)
            back = fromQColor(model::display::markColumnColor);
        else if (col == model::colBalance)
            back = shown(w.cmdCoordinate) || shown(w.cmdGoToAutomaticCoordination)
                       ? fromQColor(model::display::balanceColumnColor)
                       : fromQColor(model::display::bankRowColors[size_t(
                             iLine < g.alternatingIndexes.size() ? g.alternatingIndexes[iLine] & 1 : 0)]);
        else if (col == 0)
            back = m->backColorFixed();
        else if (col == model::colKind && (L.relate == -1 || L.relate == 99))
            back = fromQColor(model::display::balanceColumnColor);
        else if (model::isNoNumberAmountCell(L, col))
            back = fromQColor(model::display::noNumberAmountColor);
        m->setCellBackColor(back);
    }
    // The cell is already restored, so the record is cleared and updateDisplay does not repaint it
    // at the next entry. With -99 its range check fails.
    if (row == lastDisplayRow && col == lastDisplayCol) {
        lastDisplayRow = -99;
        lastDisplayCol = -99;
    }
}

void GridNavigation::msfgMain_RowColChange()
{
    TracedProc p(QStringLiteral("msfgMain_RowColChange"), true);
    if (w.grid.isLoaded)
        p.log(QStringLiteral(".col=") + QString::number(w.msfgMain->col()));
}

void GridNavigation::msfgMain_Click()
{
    TracedProc p(QStringLiteral("msfgMain_Click"), true);
    FlexGrid* m = w.msfgMain;
    p.log(QStringLiteral(".row=") + QString::number(m->row()) + QStringLiteral(",.col=")
          + QString::number(m->col()));
    // One click is enough in the type column; 94 opens the editor with the cell's present text, as
    // if nothing had been typed.
    if (m->col() == model::colType && m->row() >= m->fixedRows() && m->row() < m->rows() && GridEditProc)
        GridEditProc(94);
}

void GridNavigation::msfgMain_Scroll()
{
    TracedProc p(QStringLiteral("msfgMain_Scroll"), true);
    p.log(QStringLiteral("is_msfgMainScroll_busy=") + flag(is_msfgMainScroll_busy));
    // Leaving the cell and redrawing the line may scroll the grid again; the flag makes such a
    // nested event return at once.
    if (is_msfgMainScroll_busy)
        return;
    // Runs the focus steps first, so an open editor can be dealt with before the cells move away
    // beneath it.
    msfgMain_GotFocus();
    is_msfgMainScroll_busy = true;
    call_msfgMainLeaveCell(QStringLiteral("msfgMain_Scroll"));
    maybeDrawLine();
    is_msfgMainScroll_busy = false;
    // timerSetRedraw: drawing of msfgMain back on 150 ms later
    QPointer<FlexGrid> m = w.msfgMain;
    QTimer::singleShot(150, this, [m] {
        if (m)
            m->setRedraw(true);
    });
}

void GridNavigation::msfgMain_Validate() { maybeDrawLine(); }
void GridNavigation::msfgBank_Validate() { maybeDrawBankLine(); }

void GridNavigation::msfgMain_SelChange() { selChange(true); }
void GridNavigation::msfgBank_SelChange() { selChange(false); }

// Serves both grids by picking that grid's own busy flag, row pair and refresh flag. When whole
// rows are selected, their cells in column 0 are painted dark as a row header would be.
void GridNavigation::selChange(bool main)
{
    FlexGrid* m = main ? w.msfgMain : w.msfgBank;
    bool& busy = main ? mainSelectionBusy : bankSelectionBusy;
    int* sel = main ? mainSelectionRows : bankSelectionRows;
    bool& paintRefresh = main ? mainPaintRefresh : bankPaintRefresh;
    auto& g = w.grid;
    if (busy)
        return;
    TracedProc p(main ? QStringLiteral("msfgMain_SelChange") : QStringLiteral("msfgBank_SelChange"), true);
    const bool saved = g.suspendEnterAndLeaveCell;
    // The bank grid's handlers do not look at the suspend flag, so it is raised for the main grid
    // alone.
    if (main) {
        g.suspendEnterAndLeaveCell = true;
        p.log(kSuspendOn);
    }
    busy = true;
    m->setRedraw(false);
    const int row = m->row(), col = m->col(), rowSel = m->rowSel(), colSel = m->colSel();
    // Clears the header cells painted last time before new ones are painted. The row limit covers
    // rows removed in between, and -1 means that nothing is painted.
    if (sel[0] >= 0) {
        for (int r = sel[0]; r <= sel[1] && r < m->rows(); ++r) {
            m->setCellForeColor(r, 0, kBlack);
            m->setCellBackColor(r, 0, m->backColorFixed());
        }
        sel[0] = sel[1] = -1;
    }
    // Whole rows means from the first free column to the last one. A selection from row 4 down to
    // row 7 stores 4 and 7 and darkens four header cells.
    if (col == m->fixedCols() && colSel == m->cols() - 1) {
        sel[0] = row;
        sel[1] = rowSel;
        for (int r = row; r <= rowSel && r < m->rows(); ++r) {
            m->setCellForeColor(r, 0, kWhite);
            m->setCellBackColor(r, 0, kCurrentCell);
        }
    }
    // A one-time request: the flag is cleared as it is served, so later selection changes skip the
    // extra refresh.
    if (paintRefresh) {
        paintRefresh = false;
        m->refresh();
    }
    m->setRedraw(true);
    if (main) {
        g.suspendEnterAndLeaveCell = saved;
        traceSuspendBack(p, saved);
    }
    busy = false;
}

// ---- focus --------------------------------------------------------------------------------

// The current cell of a grid that gets the focus turns from grey back to the focus colour.
void GridNavigation::showCurrentCellActive(FlexGrid* g, int lastRow, int lastCol)
{
    // The colour test restricts this to a cell that losing the focus had turned grey; a cell with
    // another colour keeps it.
    if (g->col() >= g->fixedCols() && g->row() == lastRow && g->col() == lastCol
        && g->cellBackColor() == fromQColor(model::display::inactiveCurrentRowColor))
        g->setCellBackColor(kCurrentCell);
}

// The current cell of a grid that loses the focus turns grey.
void GridNavigation::showCurrentCellInactive(FlexGrid* g, int lastRow, int lastCol)
{
    // Only a cell that still has the dark focus colour turns grey, and that grey is what
    // showCurrentCellActive looks for later.
    if (g->row() == lastRow && g->col() == lastCol && g->cellBackColor() < 2)
        g->setCellBackColor(fromQColor(model::display::inactiveCurrentRowColor));
}

// In the daily summary the line commands serve only while the cash-flow grid has the focus.
void GridNavigation::setDailySummaryLineCommands(bool enabled)
{
    if (w.state.progMode != 6)
        return;
    w.cmdIpus->setEnabled(enabled);
    w.cmdTzefi->setEnabled(enabled);
    w.cmdSubtractFromTzefi->setEnabled(enabled);
    w.cmbColors->setVisible(enabled);
}

void GridNavigation::msfgMain_GotFocus()
{
    TracedProc p(QStringLiteral("msfgMain_GotFocus"), true);
    FlexGrid* m = w.msfgMain;
    setTitleColours(w.lblFileName, w.Label1, model::display::activeTitleForeColor,
                    model::display::activeTitleBackColor);
    showCurrentCellActive(m, lastDisplayRow, lastDisplayCol);
    w.lastFocusInMain = true;
    setDailySummaryLineCommands(true);
    // Gives an editor that is still open the chance to hand over its text; on a fixed column the
    // step is skipped.
    if (m->col() >= m->fixedCols() && gotFocusEditorStepProc)
        gotFocusEditorStepProc();
}

void GridNavigation::msfgMain_LostFocus()
{
    TracedProc p(QStringLiteral("msfgMain_LostFocus"), true);
    FlexGrid* m = w.msfgMain;
    // Stays true after the focus has gone: it tells which of the two grids had it last, and only
    // the bank grid's focus step sets it to false.
    w.lastFocusInMain = true;
    setTitleColours(w.lblFileName, w.Label1, model::display::inactiveTitleForeColor,
                    model::display::inactiveTitleBackColor);
    showCurrentCellInactive(m, lastDisplayRow, lastDisplayCol);
    // Clicking elsewhere must not strand an unsaved new line, so it is written here when the
    // cursor is no longer on it.
    if (w.grid.isThereNewLine && m->row() != m->rows() - 1) {
        bool mayClose = true;
        w.maybeWriteNewLineToDB(mayClose);
    }
}

void GridNavigation::msfgBank_GotFocus()
{
    TracedProc p(QStringLiteral("msfgBank_GotFocus"), true);
    FlexGrid* b = w.msfgBank;
    setTitleColours(w.lblBankInfo, w.Label2, model::display::activeTitleForeColor,
                    model::display::activeTitleBackColor);
    showCurrentCellActive(b, lastBankDisplayRow, lastBankDisplayCol);
    w.lastFocusInMain = false;
    setDailySummaryLineCommands(false);
}

void GridNavigation::msfgBank_LostFocus()
{
    TracedProc p(QStringLiteral("msfgBank_LostFocus"), true);
    FlexGrid* b = w.msfgBank;
    setTitleColours(w.lblBankInfo, w.Label2, model::display::inactiveTitleForeColor,
                    model::display::inactiveTitleBackColor);
    showCurrentCellInactive(b, lastBankDisplayRow, lastBankDisplayCol);
}

// ---- keys ---------------------------------------------------------------------------------

void GridNavigation::moveMain(int row, int col)
{
    // The leave step comes first, while the grid still points at the old cell, because the commit
    // and the colours work on the current cell.
    FlexGrid* m = w.msfgMain;
    call_msfgMainLeaveCell(QStringLiteral("msfgMain_KeyDown"));
    // The column first: a row change that the date check refuses then leaves the user on
    // the date cell of the row without a date.
    if (col != m->col())
        m->setCol(col);
    if (row != m->row())
        m->setRow(row);
    call_msfgMainEnterCell(QStringLiteral("msfgMain_KeyDown"));
}

void GridNavigation::moveBank(int row, int col)
{
    FlexGrid* b = w.msfgBank;
    // Same pattern as moveMain: leave while the old cell is current, then move, then enter.
    msfgBank_LeaveCell();
    if (col != b->col())
        b->setCol(col);
    if (row != b->row())
        b->setRow(row);
    msfgBank_EnterCell();
}

void GridNavigation::msfgMain_KeyDown(int& keyCode, int shift)
{
    using namespace platform::flexkey;
    // Handles Ctrl+F, Escape and Insert itself and asks mainGridKeyMove about the rest; a key that
    // yields no target cell is left alone.
    TracedProc p(QStringLiteral("msfgMain_KeyDown"), true);
    FlexGrid* m = w.msfgMain;
    if (w.grid.openDBisBusy) {
        p.log(QStringLiteral("openDBisBusy is true"));
        keyCode = 0;   // a file is loading: the key changes nothing
        return;
    }
    const int col = m->col();
    // Key code 70 is F. The find opens only from the columns colKindCopy to colTypeCopy, and the
    // flag makes CellEditors::msfgMain_KeyPress drop the character that follows the key.
    if (keyCode == 70 && shift == CtrlMask) {
        if (col >= model::colKindCopy && col <= model::colTypeCopy) {
            mustIgnoreNextKeyPress = true;
            if (cmdFind_ClickProc)
                cmdFind_ClickProc();
        }
        return;
    }
    if (keyCode == Escape) {
        if (w.grid.isThereNewLine)
            dropNewLine();
        return;
    }
    if (keyCode == Insert) {
        if (cmdAdd_ClickProc)
            cmdAdd_ClickProc();
        return;
    }
    const GridShape shape{m->rows(), m->cols(), m->fixedRows(), m->fixedCols()};
    if (auto to = mainGridKeyMove(keyCode, shift, {m->row(), col}, shape))
        moveMain(to->row, to->col);
}

// Takes away the unsaved last row. The caller must have checked isThereNewLine, since the last row
// is removed without a further test.
void GridNavigation::dropNewLine()
{
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    // Removing the row shifts the current cell; with events muted, the dropped line is neither
    // committed nor checked for a date.
    g.suspendEnterAndLeaveCell = true;
    m->removeItem(m->rows() - 1);
    g.suspendEnterAndLeaveCell = false;
    g.isThereNewLine = false;
    // Points at the new last row: with 11 rows, the dropped line was row 10 and this becomes 9.
    // The old value would name a row that is gone.
    g.enteredMainRow = m->rows() - 1;
    g.nLines = std::max(0, g.nLines - 1);
    // Markers on the removed row are reset to -99, so that later painting does not try to restore
    // cells that no longer exist.
    if (markedMainRow >= m->rows())
        markedMainRow = -99;
    if (lastDisplayRow >= m->rows())
        lastDisplayRow = lastDisplayCol = -99;
    // Goes by way of column 0, so that the step to the kind column is a change even when the
    // cursor was there already.
    m->setCol(0);
    m->setCol(model::colKind);
    call_msfgMainEnterCell(QStringLiteral("msfgMain_KeyDown"));
    maybeDrawLine();
}

void GridNavigation::msfgBank_KeyDown(int& keyCode, int shift)
{
    using namespace platform::flexkey;
    TracedProc p(QStringLiteral("msfgBank_KeyDown"), true);
    FlexGrid* b = w.msfgBank;
    const int col = b->col();
    if (keyCode == 70 && shift == CtrlMask) {
        if (col >= model::colKindCopy && col <= model::colTypeCopy) {
            mustIgnoreNextKeyPress = true;
            if (cmdFind_ClickProc)
                cmdFind_ClickProc();
        }
        return;
    }
    const GridShape shape{b->rows(), b->cols(), b->fixedRows(), b->fixedCols()};
    // The last argument tells the key rules whether this is the daily summary, progMode 6.
    if (auto to = bankGridKeyMove(keyCode, shift, {b->row(), col}, shape, w.state.progMode == 6))
        moveBank(to->row, to->col);
}

// During a match search, F3 goes on forwards and Shift+F3 backwards; other modifiers do nothing.
// Without a search it opens the special find. It stays idle when the bank grid is hidden, in the
// daily summary, and while the find dialog is open.
void GridNavigation::F3Handler(int shift)
{
    TracedProc p(QStringLiteral("F3Handler"));
    if (!shown(w.msfgBank) || w.state.progMode == 6 || (isFindDialogVisible && isFindDialogVisible()))
        return;
    if (isMatchSearch) {
        if ((shift == 0 || shift == 1) && doFindProc)
            doFindProc(shift == 0);
        return;
    }
    if (cmdSpecialFind_ClickProc)
        cmdSpecialFind_ClickProc();
}

// ---- msfgBank: cell events ----------------------------------------------------------------

void GridNavigation::msfgBank_LeaveCell()
{
    TracedProc p(QStringLiteral("msfgBank_LeaveCell"), true);
    isMatchSearch = false;
    // This is the navigation's own hook, separate from the window's member of the same name, which
    // leads back to this method.
    if (msfgBank_LeaveCellProc)
        msfgBank_LeaveCellProc();
}

void GridNavigation::msfgBank_EnterCell()
{
    // Paints the bank cell and, in the daily summary, moves the main grid to the day of the bank
    // row.
    TracedProc p(QStringLiteral("msfgBank_EnterCell"), true);
    FlexGrid* b = w.msfgBank;
    auto& g = w.grid;
    const bool dailySummary = w.state.progMode == 6;
    isMatchSearch = false;
    if (!dailySummary && b->col() == model::colMark)
        return;
    // Entering the same cell again keeps the next and previous buttons, so a repaint does not
    // close a running search.
    if (shown(w.cmdNext) && !(b->row() == lastBankDisplayRow && b->col() == lastBankDisplayCol)) {
        w.cmdSpecialFind->setVisible(true);
        w.cmdNext->setVisible(false);
        w.cmdPrev->setVisible(false);
    }
    b->setRedraw(false);
    p.log(QStringLiteral(".row=") + QString::number(b->row()) + QStringLiteral(",.col=")
          + QString::number(b->col()));
    enteredBankCol = b->col();
    updateBankDisplay();

    if (dailySummary && !g.suspendRowMatching && g.nLines > 0) {
        FlexGrid* m = w.msfgMain;
        // In the daily summary each bank row is one day, counted from the first line's date: row 1
        // is that date and row 4 is three days later. The check on nLines above guards lines[0].
        const QDate day = g.lines[0].Date.addDays(b->row() - 1);
        if (scrollChartProc)
            scrollChartProc(b->row() - 1, false);
        p.log(QStringLiteral("going to scroll msfgMain"));
        int found = -1;
        for (int r = 1; r < m->rows(); ++r) {
            const QDate d = model::parseCellDate(m->textMatrix(r, model::colDate));
            // Takes the first row dated on that day or later, so a day without lines leads to the
            // next one that has some.
            if (d.isValid() && d >= day) {
                found = r;
                break;
            }
        }
        // No line on or after the day: msfgMain stays where it is.
        if (found > 0 && m->row() != found) {
            // Places the found row about half way down: with 6000 twips of height and rows of 300,
            // 20 rows fit, so row 50 gets top row 40. The minimum of 1 prevents a division by zero
            // when row 1 is hidden with height 0.
            const int h1 = std::max(1, m->rowHeight(1));
            const int top = clipRowNum(found - (m->height() * platform::twipsPerPixel / h1) / 2);
            // Raised around the move, because entering the main cell would otherwise call
            // matchBankRowToMainRow and move this grid in turn.
            g.suspendRowMatching = true;
            if (shown(m))
                m->SetFocus();
            call_msfgMainLeaveCell(QStringLiteral("msfgBank_EnterCell"));
            m->setRow(found);
            m->setTopRow(top);
            call_msfgMainEnterCell(QStringLiteral("msfgBank_EnterCell"));
            // The move needed the focus on the main grid for a moment; it goes back to where the
            // user is working.
            if (shown(b))
                b->SetFocus();
            g.suspendRowMatching = false;
        }
    }
    b->refresh();
    b->setRedraw(true);
}

void GridNavigation::updateBankDisplay()
{
    // The bank grid's counterpart of updateDisplay: row marker and links first, then the colours
    // of the new cell and of the one before it.
    TracedProc p(QStringLiteral("updateBankDisplay"));
    FlexGrid* b = w.msfgBank;
    const bool dailySummary = w.state.progMode == 6;
    const int row = b->row();
    const int col = b->col();

    if (row != markedBankRow) {
        // The daily summary gets no "o" in column 0, but markedBankRow still follows the row.
        if (!dailySummary) {
            if (markedBankRow >= 1 && markedBankRow <= b->rows() - 1)
                b->setTextMatrix(clipBankRowNum(markedBankRow), 0, QString());
            b->setTextMatrix(clipBankRowNum(row), 0, QStringLiteral("o"));
        }
        markedBankRow = row;
        if (shown(w.cmdCoordinate)) {
            unhighlightRowLinks();
            if (b->textMatrix(row, model::colMark) == QLatin1String("v")) {
                for (int k = 0; k < w.grid.rowLinks.size(); ++k) {
                    // Links hold bank lines by grid row and main lines by id, so no lookup is
                    // needed here.
                    if (w.grid.rowLinks[k].bankRows.contains(row)) {
                        highlightRowLink(k);
                        break;
                    }
                }
            }
        }
    }

    if (!dailySummary && (col == model::colMark || col == model::colBalance))
        return;
    if (b->cellForeColor() < 10)
        b->setCellForeColor(kWhite);
    b->setCellBackColor(kCurrentCell);

    const int lr = lastBankDisplayRow;
    const int lc = lastBankDisplayCol;
    // The daily summary paints from column 0 on; elsewhere only the columns between mark and
    // balance take part.
    const bool colInRange = dailySummary ? lc >= 0 : (lc > model::colMark && lc < model::colBalance);
    if (colInRange && lc < b->cols() && lr > b->fixedRows() && lr < b->rows()
        && !(lr == row && lc == col)) {
        if (b->cellForeColor(lr, lc) == kWhite)
            b->setCellForeColor(lr, lc, kBlack);
        int back = kWhite;
        // A painted row copies the colour of its own mark cell, and that goes before the other
        // rules.
        if (lr < w.grid.isBankRowPainted.size() && w.grid.isBankRowPainted[lr]) {
            back = b->cellBackColor(lr, model::colMark);
        } else if (!dailySummary) {
            const QDate d = model::parseCellDate(b->textMatrix(row, model::colDate));
            if (d.isValid() && w.state.targetDate.isValid() && d > w.state.targetDate)
                back = fromQColor(model::display::greyedBankRowColor);
        } else if (lc == model::dailySummaryCols[5]) {
            // the day's surplus or deficit takes the colour of its sign, as its text shows it (a
            // day's figure may pass the largest amount kept)
            const double net = model::sumFromText(b->textMatrix(lr, lc));
            if (net < 0)
                back = fromQColor(model::display::negativeSumColor);
            else if (net > 0)
                back = fromQColor(model::display::positiveSumColor);
        }
        b->setCellBackColor(lr, lc, back);
    }
    lastBankDisplayRow = row;
    lastBankDisplayCol = col;
}

// Moves the bank grid to the day of the main grid's current line. An unsaved new line or a cell
// without a valid date leaves the bank grid where it is.
void GridNavigation::matchBankRowToMainRow()
{
    TracedProc p(QStringLiteral("matchBankRowToMainRow"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    FlexGrid* b = w.msfgBank;
    if ((m->row() == m->rows() - 1 && g.isThereNewLine) || g.nLines <= 0)
        return;
    const QDate d = model::parseCellDate(m->textMatrix(m->row(), model::colDate));
    if (!d.isValid())
        return;
    // Inverse of the day calculation in msfgBank_EnterCell: the first line's date gives row 1 and
    // three days later gives row 4. Days outside the grid are clipped to its rows.
    const int dayIndex = int(g.lines[0].Date.daysTo(d)) + 1;
    const int r = clipBankRowNum(dayIndex);
    const int h1 = std::max(1, b->rowHeight(1));
    // Centres like the main grid but two rows lower in the list: with 20 rows fitting, row 50 gets
    // top row 42.
    const int top = clipBankRowNum(r - (b->height() * platform::twipsPerPixel / h1) / 2 + 2);
    if (scrollChartProc)
        scrollChartProc(r - 1, true);
    if (b->row() != r) {
        // Held until the bank cell is entered, since that entry would otherwise search the main
        // grid and move its cursor.
        g.suspendRowMatching = true;
        p.log(QStringLiteral("going to scroll msfgBank"));
        if (shown(b))
            b->SetFocus();
        msfgBank_LeaveCell();
        b->setRow(r);
        b->setTopRow(top);
        msfgBank_EnterCell();
        if (shown(m))
            m->SetFocus();
        g.suspendRowMatching = false;
    }
}

void GridNavigation::msfgBank_Scroll()
{
    TracedProc p(QStringLiteral("msfgBank_Scroll"), true);
    p.log(QStringLiteral("going to call msfgBank_LeaveCell"));
    // The leave step clears isMatchSearch, but scrolling does not end a search, so the value is
    // put back afterwards.
    const bool kept = isMatchSearch;
    msfgBank_LeaveCell();
    isMatchSearch = kept;
    p.log(QStringLiteral("returned from msfgBank_LeaveCell"));
    maybeDrawBankLine();
}

// ---- row links ----------------------------------------------------------------------------

void GridNavigation::paintLink(const model::RowLink& link, int colour)
{
    // Paints the main-grid side of one link. Lines that getLineIndexByID does not find are
    // skipped, and record i is painted on row i + 1.
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    const int kindRelateColour = fromQColor(model::display::balanceColumnColor);
    for (qint64 id : link.lineIds) {
        const int i = getLineIndexByID(id);
        if (i < 0)
            continue;
        const int r = i + 1;
        // The kind cell of such a line has a colour of its own and keeps it whether the link is
        // highlighted or not.
        const bool relateLine = g.lines[i].relate == -1 || g.lines[i].relate == 99;
        for (int c = model::colMark; c <= m->cols() - 2; ++c) {
            // A colour below 10 marks the current cell, which must stay visible as such. The last
            // column is not part of the painted range.
            if (m->cellBackColor(r, c) >= 10)
                m->setCellBackColor(r, c, c == model::colKind && relateLine ? kindRelateColour : colour);
        }
    }
}

// Returns every link to the matched colour rather than tracking which one was highlighted, so it
// can be called at any time and its cost grows with the number of links.
void GridNavigation::unhighlightRowLinks()
{
    FlexGrid* m = w.msfgMain;
    FlexGrid* b = w.msfgBank;
    const int matched = fromQColor(model::display::matchedRowColor);
    m->setRedraw(false);
    for (const model::RowLink& link : w.grid.rowLinks)
        paintLink(link, matched);
    m->refresh();
    m->setRedraw(true);
    b->setRedraw(false);
    for (const model::RowLink& link : w.grid.rowLinks)
        for (int r : link.bankRows)
            if (r >= 1 && r < b->rows())
                for (int c = model::colMark; c <= b->cols() - 2; ++c)
                    if (b->cellBackColor(r, c) >= 10)
                        b->setCellBackColor(r, c, matched);
    b->refresh();
    b->setRedraw(true);
}

void GridNavigation::highlightRowLink(int linkIndex)
{
    TracedProc p(QStringLiteral("highlightRowLink"));
    // An index outside the list is ignored, so callers need not check it.
    if (linkIndex < 0 || linkIndex >= w.grid.rowLinks.size())
        return;
    FlexGrid* m = w.msfgMain;
    FlexGrid* b = w.msfgBank;
    const int colour = fromQColor(model::display::linkHighlightColor);
    const model::RowLink& link = w.grid.rowLinks[linkIndex];
    m->setRedraw(false);
    paintLink(link, colour);
    // With suspendMainRedraw set, drawing stays off after this call and turning it on is left to
    // whoever set the flag; the bank grid has its own flag below.
    if (!w.grid.suspendMainRedraw) {
        m->refresh();
        m->setRedraw(true);
    }
    b->setRedraw(false);
    for (int r : link.bankRows)
        if (r >= 1 && r < b->rows())
            for (int c = model::colMark; c <= b->cols() - 2; ++c)
                if (b->cellBackColor(r, c) >= 10)
                    b->setCellBackColor(r, c, colour);
    if (!w.grid.suspendBankRedraw) {
        b->refresh();
        b->setRedraw(true);
    }
}

// ---- hidden rows --------------------------------------------------------------------------

void GridNavigation::toggleCoordinatedRowsVisibility(bool show)
{
    // Hides the rows marked "v" by giving them height 0 and shows them by restoring the normal
    // height; no row is removed, so row numbers and links stay valid.
    TracedProc p(QStringLiteral("toggleCoordinatedRowsVisibility"));
    const int h = show ? model::rowHeightTwips : 0;
    FlexGrid* m = w.msfgMain;
    FlexGrid* b = w.msfgBank;
    // A minimum row height would keep rows from shrinking to 0, so it is lifted first.
    m->setRowHeightMin(0);
    m->setRedraw(false);
    for (int r = m->fixedRows(); r < m->rows(); ++r)
        if (m->textMatrix(r, model::colMark) == QLatin1String("v"))
            m->setRowHeight(r, h);
    maybeDrawLine();
    m->setRedraw(true);

    b->setRowHeightMin(0);
    b->setRedraw(false);
    for (int r = b->fixedRows(); r < b->rows(); ++r)
        b->setRowHeight(r, b->textMatrix(r, model::colMark) == QLatin1String("v") ? h : model::rowHeightTwips);
    maybeDrawBankLine();
    b->setRedraw(true);
    // Hiding can put the current cell on a row of height 0, so the cursor is moved to a row that
    // can be seen.
    if (!show)
        goToVisibleRows();
}

void GridNavigation::goToVisibleRows()
{
    TracedProc p(QStringLiteral("goToVisibleRows"));
    // Collects all row heights into a plain list, since nearestShownRow works on heights and not
    // on a grid.
    auto heights = [](FlexGrid* grid) {
        QVector<int> h(grid->rows());
        for (int r = 0; r < grid->rows(); ++r)
            h[r] = grid->rowHeight(r);
        return h;
    };
    FlexGrid* m = w.msfgMain;
    const int mr = nearestShownRow(heights(m), m->row());
    // When the current row is still shown nothing happens, so no cell is left or committed without
    // need.
    if (mr != m->row()) {
        call_msfgMainLeaveCell(QStringLiteral("goToVisibleRows"));
        m->setRow(mr);
        call_msfgMainEnterCell(QStringLiteral("goToVisibleRows"));
    }
    FlexGrid* b = w.msfgBank;
    const int br = nearestShownRow(heights(b), b->row());
    if (br != b->row()) {
        // Left before the row changes and entered after it, so the old cell loses its highlight
        // and the new one gets it.
        msfgBank_LeaveCell();
        b->setRow(br);
        msfgBank_EnterCell();
    }
}

} // namespace maingrid
