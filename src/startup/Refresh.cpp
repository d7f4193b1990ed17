/*
 * Reloads the open file and brings the user back to the same place. cmdRefresh_Click first settles
 * pending edits, then stores the current line's id and offset in the window's grid state, and then
 * calls openDB. In the daily-summary layout it also recomputes the summary and restores the day
 * grid's row.
 */
#include "startup/Refresh.h"

#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/Connections.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QPushButton>

namespace startup {

using model::TracedProc;

Refresh::Refresh(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("refresh"));
}

Refresh* Refresh::of(frmMain& window)
{
    return window.findChild<Refresh*>(QStringLiteral("refresh"), Qt::FindDirectChildrenOnly);
}

Refresh& Refresh::install(frmMain& window)
{
    if (Refresh* existing = of(window))
        return *existing;
    auto* r = new Refresh(window);
    connect(window.cmdRefresh, &QPushButton::clicked, r, [r] { r->cmdRefresh_Click(); });
    // Gives code that holds only the window the same refresh as the button.
    window.cmdRefresh_ClickProc = [r] { r->cmdRefresh_Click(); };
    return *r;
}

int Refresh::getLineIndexByID(qint64 lineID) const
{
    return w.getLineIndexByID(lineID);
}

void Refresh::cmdRefresh_Click()
{
    TracedProc p(QStringLiteral("cmdRefresh_Click"));
    auto& g = w.grid;
    platform::FlexGrid* m = w.msfgMain;
    g.isLoaded = true;

    w.tryToSetFocus();
    // Leaving the cell comes before the line's id is read and before the reload, which would
    // otherwise replace an unfinished edit.
    w.call_msfgMainLeaveCell();

    Connections::DBMsgBox(p.name(), QStringLiteral("here 1"));
    const int i = model::MyMax(m->row() - 1, 0);
    // A grid without lines has no line to keep.
    g.theID = i < g.nLines && i < g.lines.size() ? g.lines[i].idText() : QString();
    p.log(QStringLiteral("theID=") + g.theID);
    Connections::DBMsgBox(p.name(), QStringLiteral("here 2"));

    // With the current row at 12 and the top row at 9 the offset is 3.
    g.theOffset = m->row() - m->topRow();
    p.log(QStringLiteral("theOffset=") + QString::number(g.theOffset));
    // The daily summary's day grid comes back on the day it showed, wherever the main grid is.
    const int dayRow = w.msfgBank->row();
    const int dayTop = w.msfgBank->topRow();

    w.cmdRefresh->setEnabled(false);
    bool retval = true;
    // If this turns retval false, the reload is skipped and the unsaved line stays in the grid.
    w.maybeWriteNewLineToDB(retval);
    p.log(QStringLiteral("theretval=") + (retval ? QStringLiteral("True") : QStringLiteral("False")));

    if (retval) {
        w.openDB(true);
        // The program may have begun to end during openDB; nothing more of the window is touched
        // then.
        if (w.processEnding)
            return;
        if (w.state.progMode == 6) {
            if (refreshDailySummaryProc)
                refreshDailySummaryProc();
            platform::FlexGrid* b = w.msfgBank;
            // A day grid with one row or none has no day to return to.
            if (!b->isHidden() && b->rows() > 1) {
                g.suspendRowMatching = true;
                b->SetFocus();
                w.msfgBank_LeaveCell();
                // The recomputed grid may be shorter than before, so both saved rows are clipped
                // to its present row count.
                b->setRow(model::clipRow(dayRow, b->rows()));
                b->setTopRow(model::clipRow(dayTop, b->rows()));
                w.msfgBank_EnterCell();
                g.suspendRowMatching = false;
                if (!m->isHidden())
                    m->SetFocus();
            }
        }
    }

    w.cmdRefresh->setEnabled(true);
    p.log(QStringLiteral("going to set focus"));
    if (m->isVisible() && m->isEnabled())
        m->SetFocus();
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode));
}

} // namespace startup
