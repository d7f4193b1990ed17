// cmdSubtractFromTzefi_Click: the current line's amount taken off a forecast line.
#include "forecast/ForecastLines.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

namespace forecast {

namespace {
using platform::errorTitle;

// Shows the reason and gives the focus back to the main window; the caller must still return by
// itself.
void refuse(frmMain& w, const QString& message)
{
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation, errorTitle,
                     false, &w);
    w.tryToSetFocus();
}
} // namespace

// Collects the candidates of the line's side, lets the user pick one, lowers it in the grid and
// the table, then reloads. Every exit before the pick is accepted leaves the amounts as they were.
void ForecastLines::cmdSubtractFromTzefi_Click()
{
    model::TracedProc p(QStringLiteral("cmdSubtractFromTzefi_Click"), true);
    auto& g = w.grid;
    platform::FlexGrid* m = w.msfgMain;
    // The cell is left before the row and its line are read, so what leaving it changes is already
    // in them.
    w.call_msfgMainLeaveCell();
    const int row = m->row();
    if (row < 1 || row - 1 >= g.lines.size() || row - 1 >= g.nLines) {
        w.tryToSetFocus();
        return;
    }
    if (w.state.isMergedFile) {
        refuse(w, msgNoSubtractInMerged);
        return;
    }
    const lineRecord actual = g.lines[row - 1];
    if (actual.isTzefi) {
        refuse(w, msgTzefiFromTzefi);
        return;
    }
    // The side comes from the actual line's amounts, and from here on it decides the candidates,
    // the column and the field updated.
    const bool isIncome = isIncomeLine(actual);
    const double sumToSubtract = amountToSubtract(actual);
    p.log(QStringLiteral("isIncome=") + (isIncome ? QStringLiteral("True") : QStringLiteral("False")));

    // A second copy showing the lines made from unconfirmed bank rows holds only those lines:
    // the forecast lines are read from the table.
    const bool fromTable = w.state.progMode == 4 && w.newLineDialogType == 1;
    p.log(QStringLiteral("progMode=") + QString::number(w.state.progMode)
          + QStringLiteral(",newLineDialogType=") + QString::number(w.newLineDialogType));
    p.log(QStringLiteral("ipusDate=") + w.state.ipusDate.toString(Qt::ISODate));
    QVector<TzefiCandidate> candidates;
    try {
        // Candidates from the table carry lineIndex -1, so the grid step further down must be
        // skipped for them.
        if (fromTable) {
            w.closeCn();
            w.reopenCon();
            candidates = queryCandidates(*w.state.cn, g.tableName, isIncome, w.state.ipusDate,
                                         w.state.convFactor);
        } else {
            candidates = gridCandidates(g.lines, g.nLines, isIncome, w.state.ipusDate);
        }
    } catch (const platform::DbError& e) {
        refuse(w, QStringLiteral("לא ניתן לקרוא את שורות הצפי מהקובץ, ושום דבר לא שונה: ")
                      + model::dbFailureForUser(p.name(), e));
        return;
    }
    p.log(QStringLiteral("after loop, j=") + QString::number(candidates.size()));
    if (candidates.isEmpty()) {
        refuse(w, msgNoTzefiLines + (isIncome ? QStringLiteral("הכנסה") : QStringLiteral("הוצאה")));
        return;
    }

    const QString tx = pickListText(candidates, isIncome, m->font().family());
    // Set to -1 first, so a pick from an earlier run is not left in the state while the list is
    // open. Without a picker the choice also stays -1 and counts as a cancel.
    w.state.rwIndex = -1;
    const qint32 chosen = pickForecastProc ? pickForecastProc(tx, candidates.size()) : -1;
    w.state.rwIndex = chosen;
    p.log(QStringLiteral("rwIndex=") + QString::number(chosen));
    // The choice is used as an index, so anything outside 0 to size - 1 ends here with nothing
    // changed.
    if (chosen < 0 || chosen >= candidates.size()) {
        w.tryToSetFocus();
        return;
    }
    const TzefiCandidate& forecast = candidates[chosen];
    const double before = isIncome ? forecast.In : forecast.out;
    // A forecast of 500 less an actual 120 becomes 380; less an actual 700 it becomes 0, not -200.
    const double d = reducedForecast(before, sumToSubtract);

    bool isNewLine = false;
    if (!fromTable) {
        const qsizetype theTzefiInd = forecast.lineIndex;
        p.log(QStringLiteral("theTzefiInd=") + QString::number(theTzefiInd));
        // Row 0 lies above the lines, so lineIndex 4 is grid row 5.
        const int tzefiRow = int(theTzefiInd) + 1;
        isNewLine = g.isThereNewLine && tzefiRow == m->rows() - 1;
        lineRecord& target = g.lines[theTzefiInd];
        (isIncome ? target.In : target.out) = d;
        const int col = isIncome ? model::colIn : model::colOut;
        m->setTextMatrix(tzefiRow, col, model::FormatSum(d));
        repaintForecastCells(tzefiRow);
        if (calcBalancesProc)
            calcBalancesProc(tzefiRow);
    }
    p.log(QStringLiteral("isNewLine=") + (isNewLine ? QStringLiteral("True") : QStringLiteral("False")));
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    // An unsaved last row has no UPDATE sent. For the others the amount binds to the first
    // placeholder and the id to the second, so the list below must keep that order.
    if (!isNewLine) {
        const QString sql = QStringLiteral("UPDATE ") + g.linesTable().sql()
                            + (isIncome ? QStringLiteral(" set [in] = ?") : QStringLiteral(" set [out] = ?"))
                            + QStringLiteral(" WHERE id = ?");
        try {
            w.connections.executeSQL(p.name(), sql, {d, forecast.id.toLongLong()});
        } catch (const platform::DbError& e) {
            // the reload below puts the grid back as the file holds it
            platform::msgBox(msgNotSaved + model::dbFailureForUser(p.name(), e), platform::MsgButtons::OK,
                             platform::MsgIcon::Exclamation, errorTitle, true, &w);
        }
    }
    // The reload runs after a failed write as well as a good one, so the grid does not go on
    // showing an amount the file refused.
    w.cmdRefresh_Click();
    w.tryToSetFocus();
}

} // namespace forecast
