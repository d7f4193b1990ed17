// The loader's grid: made ready for the lines, filled with them, the position restored and the
// red line drawn above the reset line.
#include "startup/LoadSteps.h"
#include "startup/LoadRows.h"

#include "model/Balances.h"
#include "model/DisplayConstants.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"
#include "shell/StatusLabel.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QSet>

#include <memory>

namespace startup {

using namespace detail;

namespace {
// Said above the lines of the second copy when an amount it shows is no number.
const QString kNoNumberAmountsNote =
    QStringLiteral("סכום המסומן באדום אינו סכום תקין, ואם לא יתוקן יישמר במקומו 0.");
} // namespace

int Loader::clipRowNum(int row) const
{
    return model::clipRow(row, w.msfgMain->rows());
}

// Walks the loaded lines in order and gives a zero-based index, or -1 for an id that names no
// number or no loaded line. The grid row is one higher because row 0 holds the headings: index 4
// is row 5, and a miss plus one gives row 0, which togglePaintedAboveRed rejects.
int Loader::getLineIndexByID(const QString& id) const
{
    const qint64 n = lineRecord::idNamed(id);
    if (n == lineRecord::noId)
        return -1;
    for (int i = 0; i < w.grid.nLines; ++i)
        if (w.grid.lines[i].id == n)
            return i;
    return -1;
}

void Loader::initMainGrid()
{
    TracedProc p(QStringLiteral("initMainGrid"));
    auto* grid = w.msfgMain;
    const int headerBack = platform::fromQColor(model::display::headerBackColor);
    const int white = platform::rgb(255, 255, 255);
    for (int c = grid->fixedCols(); c < grid->cols(); ++c) {
        grid->setTextMatrix(0, c, model::mainHeading(c, w.state.progMode));
        grid->setCellBackColor(0, c, headerBack);
        grid->setCellForeColor(0, c, white);
    }
}

// First of three steps: it switches redraw off and clears isLoaded; fillGrid switches redraw on
// again at its end, and restorePosition sets isLoaded once the position stands. rows counts the
// heading row too, since the lines start at row 1.
void Loader::prepareGrid(int rows)
{
    auto* grid = w.msfgMain;
    // Every cell of the data rows is written again by the fill, so the cells are cleared by
    // overwriting them rather than by emptying the grid first.
    grid->setRedraw(false);
    grid->setCols(model::mainGridCols(w.state.progMode));
    grid->setRows(rows);
    grid->setFixedRows(1);
    grid->setFixedCols(model::FixedCols);
    initMainGrid();
    w.grid.isLoaded = false;
    grid->setColAlignment(model::colMark, platform::flexAlignCenterCenter);
    for (int c = 2; c < grid->cols(); ++c)
        grid->setColAlignment(c, platform::flexAlignRightTop);
    // The line is looked up by its object name before one is made, so a frame that already exists
    // in the window is used again instead of a second one being added.
    if (!m_frameLine) {
        m_frameLine = w.findChild<QFrame*>(QStringLiteral("frameLine"));
        if (!m_frameLine) {
            m_frameLine = new QFrame(grid->parentWidget());
            m_frameLine->setObjectName(QStringLiteral("frameLine"));
            m_frameLine->setStyleSheet(QStringLiteral("background-color: rgb(255,0,0); border: none;"));
            m_frameLine->hide();
        }
    }
    // In mode 4 maybeDrawLine returns at once, so the raise it would do for the other modes is
    // done here.
    if (w.state.progMode == 4)
        m_frameLine->raise();
    grid->lower();
}

// Shades, balances and painted flags are set on the lines before mainRows gets them, and the row
// functions are handed to the grid before matched lines are painted. A missing reset line is
// reported in the main view, but the fill still goes on to its end.
void Loader::fillGrid(const StoredAmountTextsById& storedAmountTexts, bool zeeFound)
{
    auto& g = w.grid;
    auto* grid = w.msfgMain;
    dbMsg(QStringLiteral("openDB"), QStringLiteral("updating display"));
    setStatus(shell::status::updatingDisplay);
    prepareLines();
    model::MainRowContext ctx;
    ctx.progMode = w.state.progMode;
    ctx.balancingLineID = g.balancingLineID;
    ctx.theCredit = w.state.theCredit;
    // The second copy shows an amount that is no number as it is stored, in a cell marked as
    // such (mainRowCells), and says above the lines what the mark means: OK replaces it with 0.
    if (w.state.progMode == 4 && w.newLineDialogType == 3)
        showNoNumberNote(!storedAmountTexts.isEmpty());
    MainRows rows = mainRows(g, ctx, grid->backColorFixed(), storedAmountTexts);
    grid->setRowMaker(1, g.nLines, std::move(rows.make), std::move(rows.texts));
    dbMsg(QStringLiteral("openDB"), QStringLiteral("finished updating display"));
    // m_errorShown is set before the box opens, so the flag already stands while the message is on
    // screen.
    if (mainView() && !zeeFound) {
        m_errorShown = true;
        platform::msgBox(QStringLiteral("no line with zee found"), MsgButtons::OK, MsgIcon::None,
                         QStringLiteral("דונמר"), false, &w);
        dbMsg(QStringLiteral("openDB"), QStringLiteral("no line with zee found"));
    }
    if (g.balancesMatched && togglePaintProc)
        paintMatchedLines();
    grid->refresh();
    grid->setRedraw(true);
}

void Loader::prepareLines()
{
    auto& g = w.grid;
    model::fillDayShades(g.lines, g.nLines, g.alternatingIndexes);
    model::fillRunningBalances(g.lines, g.nLines);
    // paintedIDs may be null or empty; each line's isPainted is then set to false, so no flag from
    // an earlier load is left standing.
    const bool anyPainted = g.paintedIDs && !g.paintedIDs->isEmpty();
    for (int i = 0; i < g.nLines; ++i) {
        lineRecord& L = g.lines[i];
        w.msfgMain->setRowHeight(i + 1, model::rowHeightTwips);
        L.isPainted = anyPainted && g.paintedIDs->contains(L.idText());
    }
}

// The note is removed before it is added again, so repeated loads never stack it: "A" becomes "A
// note", and the next load cuts that back to "A" first. The leading space belongs to the removed
// text, so the caption returns exactly to what it was.
void Loader::showNoNumberNote(bool anyNoNumber)
{
    const QString note = QLatin1Char(' ') + kNoNumberAmountsNote;
    QString caption = w.lblNewLines->text();
    caption.remove(note);
    w.lblNewLines->setText(anyNoNumber ? caption + note : caption);
}

// togglePaintProc takes no row, so each line is made the current row before the call. The suspend
// flags cover the whole pass, and suspendSummaryLabels is lowered just before the summary labels
// are refreshed once for all the lines. The caller has checked that togglePaintProc is set.
void Loader::paintMatchedLines()
{
    auto& g = w.grid;
    auto* grid = w.msfgMain;
    g.suspendMainRedraw = true;
    g.allowPaintAboveRed = true;
    g.suspendSummaryLabels = true;
    for (int r = 1; r <= g.iRowAboveRed; ++r) {
        grid->setRow(r);
        togglePaintProc(true);
    }
    // On the working copy the lines of every link made so far are coordinated too.
    if (g.tableName != QLatin1String("dunmar")) {
        // searchAllLines is up only while the linked ids are looked up and painted.
        g.searchAllLines = true;
        for (const model::RowLink& link : g.rowLinks)
            for (qint64 id : link.lineIds) {
                const int i = w.getLineIndexByID(id);
                // An id without a loaded line is passed over, and a line already flagged as
                // painted is not toggled a second time.
                if (i >= 0 && !g.lines[i].isPainted) {
                    grid->setRow(i + 1);
                    togglePaintProc(true);
                }
            }
        g.searchAllLines = false;
    }
    g.suspendSummaryLabels = false;
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    g.allowPaintAboveRed = false;
    g.suspendMainRedraw = false;
}

// On a refresh the former view comes back: with theRow 40 and theOffset 12, row 28 goes to the top
// and row 40 becomes current, both clipped because the new load may hold fewer rows. On a first
// load the main view scrolls only if the row above the red line is out of sight, and the top row
// becomes current.
void Loader::restorePosition(bool reasonIsRefresh, int theRow)
{
    auto& s = w.state;
    auto& g = w.grid;
    auto* grid = w.msfgMain;
    // The load made the grid's columns anew: they get the layout's widths (and the column-width
    // snapshot its values) before the position is set and the column-width timer starts.
    w.callForm_Resize();
    dbMsg(QStringLiteral("openDB"),
          QStringLiteral("reasonIsRefresh=") + (reasonIsRefresh ? "True" : "False"));
    if (reasonIsRefresh) {
        if (g.paintedIDs && togglePaintProc)
            togglePaintedAboveRed();
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("theRow=") + QString::number(theRow));
        model::writeLog(QStringLiteral("openDB"), QStringLiteral("theOffset=") + QString::number(g.theOffset));
        grid->setTopRow(clipRowNum(theRow - g.theOffset));
        grid->setRow(clipRowNum(theRow));
        yieldOnce();
    } else {
        if (mainView() && !grid->rowIsVisible(clipRowNum(g.iRowAboveRed)))
            grid->setTopRow(clipRowNum(g.iRowAboveRed));
        grid->setRow(clipRowNum(grid->topRow()));
    }

    // Set only now that rows, widths and position are in place, and before the enter-cell
    // procedure and the red line are run.
    g.isLoaded = true;
    grid->setCol(model::colKind);
    w.call_msfgMainEnterCell();
    maybeDrawLine();
    if (s.progMode == 6 && !reasonIsRefresh) {
        // Row matching is held off while the bank grid's line is drawn, since this is a load and
        // not a move by the user.
        g.suspendRowMatching = true;
        w.maybeDrawBankLine();
        g.suspendRowMatching = false;
    }
    g.isThereNewLine = false;
    if (reasonIsRefresh && w.picChart && w.picChart->isVisible() && scrollChartProc && w.HScrollChart)
        scrollChartProc(0, true);
    endState();
}

void Loader::togglePaintedAboveRed()
{
    auto& g = w.grid;
    g.allowPaintAboveRed = true;
    g.searchAllLines = true;
    // The loop runs over its own copy of the set, so it is not disturbed if painting changes
    // paintedIDs.
    const QSet<QString> ids = *g.paintedIDs;
    for (const QString& id : ids) {
        const int r = getLineIndexByID(id) + 1;
        if (r >= 1 && r <= g.iRowAboveRed) {
            w.msfgMain->setRow(r);
            togglePaintProc(false);
        }
    }
    g.allowPaintAboveRed = false;
    g.searchAllLines = false;
}

// Measures the grid in twips, lets redLineGeometry place the line under row iRowAboveRed and
// converts back to pixels for the frame. Without a visible place the frame is hidden, so no line
// stays behind at an old position.
void Loader::maybeDrawLine()
{
    TracedProc p(QStringLiteral("maybeDrawLine"));
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
    if (w.state.progMode == 4 || !m_frameLine)
        return;
    const int row = w.grid.iRowAboveRed;
    dbMsg(p.name(), QStringLiteral("iRowAboveRed=") + QString::number(row));
    auto* grid = w.msfgMain;
    constexpr int tpp = platform::twipsPerPixel;
    model::GridMetrics m;
    m.left = grid->x() * tpp;
    m.top = (grid->y() + grid->viewport()->y()) * tpp;
    m.width = grid->width() * tpp;
    m.height = grid->viewport()->height() * tpp;
    m.rows = grid->rows();
    m.row1Height = grid->rows() > 1 ? grid->rowHeight(1) : 0;
    m.rowIsVisible = grid->rowIsVisible(row);
    // Position and height are asked for only while the row is visible; otherwise both are 0.
    m.rowPos = m.rowIsVisible ? grid->rowPos(row) : 0;
    m.rowHeight = m.rowIsVisible ? grid->rowHeight(row) : 0;
    p.log(m.rowIsVisible ? QStringLiteral("is visible") : QStringLiteral("is NOT visible"));
    const model::RedLineGeometry geo = redLineGeometry(m);
    if (!geo.visible) {
        m_frameLine->hide();
        return;
    }
    p.log(QStringLiteral("vertScrollBarIsVisible=") + (model::vertScrollBarIsVisible(m) ? "True" : "False"));
    // Whole-number division can give 0 for a size below one pixel, so the width is kept at 1 or
    // more and the height at 2 or more.
    m_frameLine->setGeometry(geo.left / tpp, geo.top / tpp, std::max(geo.width / tpp, 1),
                             std::max(model::redLineHeightTwips / tpp, 2));
    m_frameLine->show();
    m_frameLine->raise();
}

} // namespace startup
