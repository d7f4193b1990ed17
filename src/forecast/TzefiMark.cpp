// cmdTzefi_Click: the forecast mark of the current line.
#include "forecast/ForecastLines.h"
#include "forecast/TzefiMarking.h"
#include "forecast/frmTzefi.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

namespace forecast {

namespace {
QString yesNo(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
} // namespace

// The dialog leaves its answer in w.state, planTzefiMark turns it into statements, and the table
// is written before the line in memory and the grid are touched.
void ForecastLines::cmdTzefi_Click()
{
    model::TracedProc p(QStringLiteral("cmdTzefi_Click"), true);
    auto& g = w.grid;
    platform::FlexGrid* m = w.msfgMain;
    const int row = m->row();
    // Grid row 1 is lines[0], so row 0 has no line. The index is held against both the list's size
    // and nLines.
    if (row < 1 || row - 1 >= g.lines.size() || row - 1 >= g.nLines)
        return;
    const int savedCol = m->col();
    lineRecord& line = g.lines[row - 1];
    // The unsaved last row gets no UPDATE; its mark changes in memory and on screen only.
    const bool isNewLine = g.isThereNewLine && row == m->rows() - 1;
    p.log(QStringLiteral("isThereNewLine=") + yesNo(g.isThereNewLine));
    p.log(QStringLiteral("msfgMain.Rows=") + QString::number(m->rows()));
    p.log(QStringLiteral(".isTzefi=") + yesNo(line.isTzefi));
    p.log(QStringLiteral(".relate=") + QString::number(line.relate));

    // Cleared before each showing, or a cancel left from an earlier one would be read as this
    // answer.
    w.state.didCancelTzefi = false;
    {
        // The block destroys the dialog before its answer is read from w.state.
        frmTzefi dlg(w.state, &w);
        dlg.preset(line.isTzefi, line.relate);
        p.log(QStringLiteral("going to show frmTzefi"));
        dlg.exec();
    }
    p.log(QStringLiteral("didCancelTzefi=") + yesNo(w.state.didCancelTzefi));
    if (!w.state.didCancelTzefi) {
        p.log(QStringLiteral("wasTzefiChecked=") + yesNo(w.state.wasTzefiChecked));
        p.log(QStringLiteral("wasAutoSubtractChecked=") + yesNo(w.state.wasAutoSubtractChecked));
        const TzefiChange change = planTzefiMark(
            line.isTzefi, line.relate, {w.state.wasTzefiChecked, w.state.wasAutoSubtractChecked});
        bool written = true;
        if (!isNewLine && !change.statements.isEmpty()) {
            try {
                platform::Connection& cn = *w.state.cn;
                // One answer can need two statements, as S1 then S2; they are committed together,
                // so the table does not keep the mark without its relate value.
                platform::Connection::Transaction t(cn);
                for (TzefiStatement s : change.statements)
                    w.connections.executeSQL(p.name(), tzefiStatementSql(s, g.tableName),
                                             {line.id});
                t.commit();
            } catch (const platform::DbError& e) {
                platform::msgBox(msgNotSaved + model::dbFailureForUser(p.name(), e), platform::MsgButtons::OK,
                                 platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
                // After a failed write the line and its cells keep their old mark, in step with
                // the table.
                written = false;
            }
        }
        if (written && !change.statements.isEmpty()) {
            line.isTzefi = change.isTzefi;
            line.relate = change.relate;
            p.log(QStringLiteral("lines(msfgMain.Row - 1).isPainted=") + yesNo(line.isPainted));
            repaintForecastCells(row);
        }
    }
    if (m->col() != savedCol)
        m->setCol(savedCol);
    p.log(QStringLiteral("will now set focus"));
    w.tryToSetFocus();
}

} // namespace forecast
