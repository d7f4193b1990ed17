/*
 * Keeps the reset marker in the lines table in step with the reset date, and takes the user to the
 * red lines drawn from it. cmdIpus_Click sets the date from the current row, updateIpus moves the
 * marker in the file, and a reload then shows the result. The date, the marked line's id and the
 * red line rows are shared through the window's state. m_placed remembers the last move, so that
 * updateIpusAfterLine can skip the next one when a written line cannot have changed the outcome.
 */
#include "maingrid/ResetLine.h"

#include "model/CellRules.h"
#include "model/DatePredicates.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/ResetLinePlacement.h"
#include "model/ResetMarker.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QPushButton>

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;

// For rows dated 1, 3 and 7 May and a reset date of 5 May the scan notes row 2, stops at row 3 and
// returns 2. If the first row is already later, the result is 0, just under the fixed row.
int bankRowAboveRed(const QVector<QDate>& rowDates, const QDate& ipusDate)
{
    int iFirstRow = -1;
    int iLastRow = -1;
    for (int i = 0; i < rowDates.size(); ++i) {
        const QDate d = rowDates[i];
        if (!d.isValid())
            continue;
        if (d > ipusDate) {
            iFirstRow = i + 1;
            // The first later date ends the scan, so an earlier date further down does not count:
            // 3, 7 and 4 May with a reset date of 5 May give row 1.
            break;
        }
        iLastRow = i + 1;
    }
    if (iLastRow != -1)
        return iLastRow;
    if (iFirstRow != -1)
        return iFirstRow - 1;
    return 0;   // no dated row: no row outside the grid is addressed
}

ResetLine::ResetLine(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("resetLine"));
}

ResetLine* ResetLine::of(frmMain& window)
{
    return window.findChild<ResetLine*>(QStringLiteral("resetLine"), Qt::FindDirectChildrenOnly);
}

ResetLine& ResetLine::install(frmMain& window)
{
    // Connecting twice would run both click procedures twice for one click.
    if (ResetLine* existing = of(window))
        return *existing;
    auto* r = new ResetLine(window);
    connect(window.cmdIpus, &QPushButton::clicked, r, [r] { r->cmdIpus_Click(); });
    connect(window.cmdGoToIpusLine, &QPushButton::clicked, r, [r] { r->cmdGoToIpusLine_Click(); });
    return *r;
}

void ResetLine::updateIpus()
{
    TracedProc p(QStringLiteral("updateIpus"));
    if (w.state.progMode == 4)
        return;
    auto& g = w.grid;
    // The old placement is forgotten before the move, so that after a failure updateIpusAfterLine
    // has none to rely on.
    m_placed = {};
    try {
        if (g.ipusID.trimmed().isEmpty())
            p.log(QStringLiteral("no marked line: nothing to unmark"));
        const model::ResetMarkerMove moved = model::moveResetMarker(*w.state.cn, w.grid.linesTable(), g.ipusID, w.state.ipusDate);
        m_placed = model::placementAfter(*w.state.cn, w.grid.linesTable(), moved);
        // The move may settle on another date than the one asked for, and the state has to follow
        // it. The daily summary counts one row a day: with a first line on 1 May and a reset date
        // of 5 May the red line belongs under row 4 + 1 = 5.
        if (moved.dateMoved) {
            w.state.ipusDate = moved.ipusDate;
            if (w.state.progMode == 6 && !g.lines.isEmpty())
                g.iBankRowAboveRed = int(g.lines[0].Date.daysTo(moved.ipusDate)) + 1;
        }
        g.ipusID = moved.ipusID;
        p.log(moved.ipusID.isEmpty() ? QStringLiteral("no dated line") : QStringLiteral("ipusID=") + moved.ipusID);
    } catch (const platform::DbError& e) {
        platform::msgBox(QStringLiteral("שורת האיפוס לא עודכנה בקובץ: ") + model::dbFailureForUser(p.name(), e),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), true, &w);
        // Show the marker where the file has it.
        w.openDB(true);
    }
}

// Reads the line's day back from the file and lets placementStands decide, from both days and the
// write mark, whether the marker can stay. In doubt, or after a database error, it falls through
// to the full move.
void ResetLine::updateIpusAfterLine(qint64 lineId, const QVariant& dayBefore)
{
    if (w.state.progMode != 4 && m_placed.mark.opening != 0) {
        try {
            platform::Connection& cn = *w.state.cn;
            const platform::TableName table = w.grid.linesTable();
            const model::LineDayChange change{dayBefore, model::storedLineDay(cn, table, lineId)};
            const platform::WriteMark now = cn.writeMark();
            if (model::placementStands(m_placed, now, table, w.grid.ipusID, w.state.ipusDate, change)) {
                TracedProc p(QStringLiteral("updateIpus"));
                p.log(QStringLiteral("the line lies after the reset date: the marker stays, ipusID=")
                      + m_placed.ipusID);
                // The placement now also covers this write, so the next one is compared with the
                // present state of the file.
                m_placed.mark = now;
                return;
            }
        } catch (const platform::DbError&) {
            // told by the move, which reports what failed
        }
    }
    updateIpus();
}

void ResetLine::cmdIpus_Click()
{
    TracedProc p(QStringLiteral("cmdIpus_Click"), true);
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    if (w.cmdCoordinate->isVisible() || g.openDBisBusy)
        return;
    m->SetFocus();
    w.call_msfgMainLeaveCell();
    // On the fixed row this would be -1; it is raised to 0 to stay a valid index, and the range
    // check further down rejects that row.
    const int i = std::max(m->row() - 1, 0);
    g.theID = i < g.lines.size() ? g.lines[i].idText() : QString();
    g.theOffset = m->row() - m->topRow();
    // Kept in a variable because writing the new line can move the current row.
    const int currentRow = m->row();

    w.cmdIpus->setEnabled(false);
    if (g.isThereNewLine) {
        bool go = true;
        w.maybeWriteNewLineToDB(go);
        if (!go) {
            // The button was disabled above, so an early return has to enable it again.
            w.cmdIpus->setEnabled(true);
            return;
        }
    }
    if (currentRow < m->fixedRows() || currentRow - 1 >= g.lines.size()) {
        w.cmdIpus->setEnabled(true);
        return;
    }
    // The date has to be set first, because updateIpus places the marker by it. The reload comes
    // last and shows the file as the move left it.
    w.state.ipusDate = g.lines[currentRow - 1].Date;
    updateIpus();
    w.openDB(true);
    // The application may be closing by the time the reload returns; the grids are then left
    // alone.
    if (w.processEnding)
        return;
    w.maybeDrawLine();

    FlexGrid* b = w.msfgBank;
    if (!b->isHidden()) {
        if (w.state.progMode == 6) {
            if (!g.lines.isEmpty())
                g.iBankRowAboveRed = int(g.lines[0].Date.daysTo(w.state.ipusDate)) + 1;
        } else {
            QVector<QDate> dates;
            // Row 0 is the fixed row. Starting at 1 puts the date of row r at dates[r - 1], as
            // bankRowAboveRed expects.
            for (int r = 1; r < b->rows(); ++r)
                dates << model::parseCellDate(b->textMatrix(r, model::colDate));
            g.iBankRowAboveRed = bankRowAboveRed(dates, w.state.ipusDate);
        }
        w.maybeDrawBankLine();
    }
    w.cmdIpus->setEnabled(true);
    m->SetFocus();
}

void ResetLine::cmdGoToIpusLine_Click()
{
    TracedProc p(QStringLiteral("cmdGoToIpusLine_Click"), true);
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    if (g.openDBisBusy)
        return;
    m->SetFocus();
    // Keeps the two grids from following each other while each is sent to its own red line;
    // released at the end.
    g.suspendRowMatching = true;
    w.call_msfgMainLeaveCell();
    const int row = model::clipRow(g.iRowAboveRed, m->rows());
    if (row > 0) {
        m->setTopRow(row);
        m->setRow(row);
        m->setCol(model::colKind);
        w.call_msfgMainEnterCell();
    }
    GridNavigation* nav = GridNavigation::of(w);
    FlexGrid* b = w.msfgBank;
    // With the chart shown, the bank grid is matched to the main row. Otherwise it goes to its own
    // red line, and the leave and enter procedures are called by hand around the move.
    if (!w.picChart->isHidden()) {
        if (nav)
            nav->matchBankRowToMainRow();
    } else if (!b->isHidden() && b->rows() > 1) {
        b->SetFocus();
        if (nav)
            nav->msfgBank_LeaveCell();
        const int bankRow = model::clipRow(g.iBankRowAboveRed, b->rows());
        b->setTopRow(bankRow);
        b->setRow(bankRow);
        b->setCol(model::colKind);
        if (nav)
            nav->msfgBank_EnterCell();
        m->SetFocus();
    }
    g.suspendRowMatching = false;
}

} // namespace maingrid
