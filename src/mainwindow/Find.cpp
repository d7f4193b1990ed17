/*
 * Searches one column of either grid and moves the current cell to the row found, as a plain text
 * find or as a match search that takes its text from one grid and looks in the other.
 * showFindDialog() and cmdSpecialFind_Click() set the grid, the column and the start row; doFind()
 * turns these into a FindRequest, lets findStep() walk the rows and then moves the grid to the
 * hit. The start row and the match-search flag live in the application's variables when their
 * accessors are installed, otherwise in this object. Cell events can change the start row, so
 * doFind() writes it back after moving cells.
 */
#include "mainwindow/Find.h"

#include "mainwindow/FindSearch.h"
#include "mainwindow/frmFind.h"
#include "model/GridSetup.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/MarkedLines.h"
#include "shell/frmMain.h"

#include <QPushButton>

namespace mainwindow {

using model::TracedProc;

Find::Find(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("find"));
    findCol = model::colKindCopy;
}

// A second call returns the existing object, so the buttons are not connected twice. The window
// owns the object as its QObject parent.
Find& Find::install(frmMain& window)
{
    if (Find* f = of(window))
        return *f;
    auto* f = new Find(window);
    connect(window.cmdFind, &QPushButton::clicked, f, [f] { f->showFindDialog(); });
    connect(window.cmdSpecialFind, &QPushButton::clicked, f, [f] { f->cmdSpecialFind_Click(); });
    for (auto [button, shift] : {std::pair{window.cmdNext, 0}, std::pair{window.cmdPrev, 1}}) {
        // The step proc gets 0 for cmdNext and 1 for cmdPrev. The focus then returns from the
        // button to the grid that was searched.
        connect(button, &QPushButton::clicked, f, [f, shift = shift] {
            if (f->F3HandlerProc)
                f->F3HandlerProc(shift);
            (f->findInMainGrid ? f->w.msfgMain : f->w.msfgBank)->setFocus();
        });
    }
    return *f;
}

// Looks the object up by the name its constructor sets, among direct children only; null before
// install().
Find* Find::of(frmMain& window)
{
    return window.findChild<Find*>(QStringLiteral("find"), Qt::FindDirectChildrenOnly);
}

void Find::clearFindPosition()
{
    w.state.findPosition = false;
}

bool Find::findOnlyBelowRed() const
{
    return w.findOnlyBelowRed;
}

void Find::setFindOnlyBelowRed(bool on)
{
    w.findOnlyBelowRed = on;
}

// Returns a reference, so an assignment to findRow() changes the application's variable when there
// is one.
int& Find::findRow()
{
    return findRowRef ? findRowRef() : m_ownFindRow;
}

void Find::showFindDialog()
{
    TracedProc p(QStringLiteral("showFindDialog"));
    findInMainGrid = true;
    platform::FlexGrid* m = w.msfgMain;
    // A current cell outside the searchable columns opens no dialog and leaves the previous column
    // and row untouched.
    if (m->col() < model::colKindCopy || m->col() > model::colTypeCopy)
        return;
    findCol = m->col();
    findRow() = m->row();
    // The dialog is kept between uses; the QPointer turns null if it is destroyed, and a new one
    // is then made.
    if (!m_dialog)
        m_dialog = new frmFind(*this, &w);
    QStringList headings;
    for (int c = model::colKindCopy; c <= model::colTypeCopy; ++c)
        headings << m->textMatrix(0, c);
    m_dialog->initForm(headings, w.state.progMode != 6 && w.msfgBank->isVisible());
    w.state.findPosition = false;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void Find::cmdSpecialFind_Click()
{
    TracedProc p(QStringLiteral("cmdSpecialFind_Click"), true);
    bool& matchSearch = isMatchSearchRef ? isMatchSearchRef() : m_ownMatchSearch;
    // After a match search that hit, the button repeats the search through the step proc instead
    // of taking a new text from the current cell.
    if (matchSearch) {
        if (F3HandlerProc)
            F3HandlerProc(0);
        return;
    }
    const bool mainActive = w.lastFocusInMain;
    if (mainActive) {
        w.msfgMain->setFocus();
        if (msfgMain_GotFocusProc)
            msfgMain_GotFocusProc();
    } else {
        w.msfgBank->setFocus();
        if (msfgBank_GotFocusProc)
            msfgBank_GotFocusProc();
    }
    // The lines grid is searched only in progMode 0 with the bank grid active last; in the other
    // cases the text comes from the lines grid and the bank grid is searched.
    findInMainGrid = w.state.progMode == 0 && !mainActive;
    platform::FlexGrid* source = findInMainGrid ? w.msfgBank : w.msfgMain;
    const int col = source->col();
    if (col < model::colKindCopy || col > model::colTypeCopy)
        return;
    findCol = col;
    // findStep() moves before it tests, so starting on the reset row makes the row below it the
    // first one tested.
    findRow() = findInMainGrid ? w.grid.iRowAboveRed : w.grid.iBankRowAboveRed;
    findText = source->textMatrix(source->row(), col).trimmed();
    w.findOnlyBelowRed = true;
    w.state.findPosition = false;
    doFind(true, false);
}

void Find::doFind(bool forward, bool isPlainFind)
{
    TracedProc p(QStringLiteral("doFind"));
    platform::FlexGrid* g = findInMainGrid ? w.msfgMain : w.msfgBank;
    const int resetRow = findInMainGrid ? w.grid.iRowAboveRed : w.grid.iBankRowAboveRed;
    FindRequest request;
    request.forward = forward;
    request.isMatchSearch = !isPlainFind;
    request.firstRow = w.findOnlyBelowRed ? resetRow + 1 : 1;
    request.text = findText;
    if (!isPlainFind && findCol == model::colConfirm) {
        // With 4 digits to compare, "123456" is searched as "3456". The max() stops a negative
        // count, for which right() would return the whole text.
        request.text = findText.right(std::max(0, int(w.state.nDigitsForConfirmComparison)));
        request.compareTails = true;
    }
    // The grid's own cell events would move findRow: the walk starts where the last one ended.
    const int savedCol = g->col();
    int startRow = findRow();
    g->setCol(findCol);
    int& row = findRow();
    row = startRow;

    FindGridView view;
    view.rows = g->rows();
    view.cell = [g, this](int r) { return g->textMatrix(r, findCol); };
    view.isCoordinated = [g](int r) { return g->textMatrix(r, model::colMark).trimmed() == QLatin1String("v"); };
    auto askWrap = [this](bool atLastRow) {
        return platform::msgBox(
                   atLastRow ? QStringLiteral("החיפוש הגיע לשורה האחרונה. האם ברצונך להמשיך מהשורה הראשונה?")
                             : QStringLiteral("החיפוש הגיע לשורה הראשונה. האם ברצונך להמשיך מהשורה האחרונה?"),
                   platform::MsgButtons::OKCancel, platform::MsgIcon::Question,
                   QStringLiteral("חיפוש"), true, &w)
               == platform::MsgResult::OK;
    };
    const FindOutcome outcome = findStep(view, request, row, w.state.findPosition, askWrap);
    if (outcome == FindOutcome::NotFound) {
        const QString where = findInMainGrid ? QStringLiteral("דונמר") : QStringLiteral("בנק");
        // The message quotes request.text, which is the shortened text when only the last digits
        // were compared. The heading is read from the lines grid for both grids.
        platform::msgBox((isPlainFind ? QStringLiteral("לא נמצא הטקסט ")
                                      : QStringLiteral("לא נמצאה התאמה ל- "))
                             + QLatin1Char('"') + request.text + QLatin1Char('"')
                             + QStringLiteral(" בטור ה") + w.msfgMain->textMatrix(0, findCol)
                             + QStringLiteral(" ב") + where,
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         isPlainFind ? QStringLiteral("חיפוש") : QStringLiteral("חיפוש התאמה"), true,
                         &w);
        return;
    }
    if (outcome == FindOutcome::Refused) {
        if (isPlainFind && m_dialog)
            m_dialog->close();
        w.activateWindow();
        return;
    }

    // row refers to the shared start row, which the cell events below may change, so the hit is
    // kept in a copy.
    const int found = row;
    g->setFocus();
    w.state.findPosition = false;
    // The search moved the column; it is put back first so that the leave handler runs on the cell
    // the user was really in.
    g->setCol(savedCol);
    if (findInMainGrid)
        w.call_msfgMainLeaveCell();
    else
        w.msfgBank_LeaveCell();
    g->setRow(found);
    g->setCol(findCol);
    // Keeps a neighbouring row inside the data rows: for a hit in row 1, row 0 becomes 1. If the
    // hit or a neighbour is out of sight, a hit in row 40 scrolls row 35 to the top and a hit in
    // row 3 scrolls to row 1.
    auto clip = [g](int r) { return std::clamp(r, 1, std::max(1, g->rows() - 1)); };
    if (!g->rowIsVisible(clip(found - 1)) || !g->rowIsVisible(found) || !g->rowIsVisible(clip(found + 1)))
        g->setTopRow(clip(found - 5));
    if (findInMainGrid)
        w.call_msfgMainEnterCell();
    else
        w.msfgBank_EnterCell();
    findRow() = found;
    if (isPlainFind)
        return;
    reducePaintToPair();
    // Marking moved the current rows (whose cell events put the search buttons back): the next
    // step starts from the row found, with the stepping buttons.
    findRow() = found;
    w.cmdSpecialFind->hide();
    w.cmdNext->show();
    w.cmdPrev->show();
    (isMatchSearchRef ? isMatchSearchRef() : m_ownMatchSearch) = true;
}

// After a match-search hit exactly two rows stay marked: the current row of each grid.
void Find::reducePaintToPair()
{
    auto& g = w.grid;
    // Holds the summary labels back while marks are removed and set; they are refreshed once at
    // the end, after the flag is cleared.
    g.suspendSummaryLabels = true;
    w.msfgMain->setRedraw(false);
    // Removing the marks can move the current row, and togglePaintProc works on the current line,
    // so the row is kept and restored before it is marked.
    const int mainRow = w.msfgMain->row();
    if (togglePaintProc) {
        shell::unpaintMarkedLines(w, togglePaintProc);
        w.msfgMain->setRow(mainRow);
        togglePaintProc(false);
    }
    w.msfgMain->setRedraw(true);
    w.msfgMain->refresh();
    // The same order for the bank grid: keep the row, clear every mark, return to the row and mark
    // it.
    const int bankRow = w.msfgBank->row();
    if (unmarkBankRowsProc)
        unmarkBankRowsProc();
    if (toggleBankPaintProc) {
        w.msfgBank->setRow(bankRow);
        toggleBankPaintProc(false);
    }
    g.suspendSummaryLabels = false;
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
}

} // namespace mainwindow
