// Completing a coordination: unlinked bank rows up to the target date become lines (a second
// copy of type 1), unlinked lines move to the day after it (type 2), the balances at the target
// date are compared and the working copy replaces the lines table in one transaction. Also the
// ways out without saving and back to the automatic check.
#include "coordination/Coordination.h"
#include "coordination/CoordinateRules.h"
#include "coordination/CoordinationCommit.h"

#include "model/WorkingTables.h"
#include "model/AgorotSum.h"
#include "model/DatePredicates.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/LinesTable.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include <limits>
#include <optional>

namespace coordination {

using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

// Searches from the end and returns a grid row, counted from 1, so the record is bankRows[result -
// 1]. It returns -1 when no row is dated on or before the day, and callers must test for that
// before indexing.
int Coordination::lastBankRowUpTo(const QDate& day) const
{
    for (int r = int(bankRows.size()); r >= 1; --r)
        if (bankRows[r - 1].date <= day)
            return r;
    return -1;
}

// First step of the completion. Each unmarked bank row below the reset row and up to the target
// date is inserted as a working line tagged 'coord1'. If any were made, the second copy opens for
// them; if none, control goes straight on to checkForUnconfirmedRows.
void Coordination::checkForUnconfirmedBankRows()
{
    TracedProc p(QStringLiteral("checkForUnconfirmedBankRows"));
    auto& g = w.grid;
    unmarkAll();
    platform::FlexGrid* b = w.msfgBank;
    const QDate target = w.state.targetDate;
    int made = 0;
    try {
        platform::Connection::Transaction t(*w.state.cn);
        model::NewLineIds ids(*w.state.cn, model::kWorkingLines);
        // Grid row 0 has no bank record, so the scan starts at 1 at the lowest, and it stops at
        // the shorter of the grid and the record list.
        for (int r = std::max(1, g.iBankRowAboveRed + 1); r < b->rows() && r <= bankRows.size(); ++r) {
            const BankRow& row = bankRows[r - 1];
            if (row.date > target || b->textMatrix(r, model::colMark) == QLatin1String("v"))
                continue;
            const bool income = row.out == 0;
            auto blankIfEmpty = [](const QString& s) {
                const QString t = s.trimmed();
                return t.isEmpty() ? QStringLiteral(" ") : t;
            };
            // The memo column carries the bank row's grid number for the time being: row 7 is
            // stored as "7". takeReturnedLines reads it back to link the line with that row and
            // then replaces it. A row with out == 0 is income and gets kind "+0" and TypeNum 1;
            // otherwise "-0" and 2.
            w.connections.executeSQL(
                p.name(),
                QStringLiteral("INSERT INTO ") + model::kWorkingLines + QStringLiteral(" (id, \"in\", \"out\", memo, kind, TypeNum, confirm, "
                               "detail, date, zee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'coord1')"),
                {ids.next(), row.in, row.out,
                 QString::number(r), income ? QStringLiteral("+0") : QStringLiteral("-0"), income ? 1 : 2,
                 blankIfEmpty(bankRows.confirm(r - 1)), blankIfEmpty(bankRows.description(r - 1)),
                 row.date.toString(Qt::ISODate)});
            ++made;
        }
        // The commit and the end of the transaction's scope come before startLineDialog, which
        // closes the connection.
        t.commit();
    } catch (const platform::DbError& e) {
        reportCoordinationError(p.name(), QStringLiteral("שורות הבנק לא נוספו, והקובץ לא שונה."), e);
        return;
    }
    p.log(QStringLiteral("new lines from the bank: ") + QString::number(made));
    if (made > 0)
        startLineDialog(1);
    else
        checkForUnconfirmedRows();
}

// Second step: collects the lines below the reset row that are unmarked, visible and dated up to
// the target, and moves them to the day after it. With none to move, it goes on to
// compareFinalBalances; otherwise it ends by opening the second copy with type 2.
void Coordination::checkForUnconfirmedRows()
{
    TracedProc p(QStringLiteral("checkForUnconfirmedRows"));
    auto& g = w.grid;
    platform::FlexGrid* m = w.msfgMain;
    const QDate target = w.state.targetDate;
    QVariantList ids;
    for (int r = std::max(1, g.iRowAboveRed + 1); r < m->rows() && r - 1 < g.nLines; ++r) {
        const lineRecord& L = g.lines[r - 1];
        if (m->textMatrix(r, model::colMark) == QLatin1String("v") || m->rowHeight(r) < 1 || L.Date > target)
            continue;
        ids << L.id;
    }
    p.log(QStringLiteral("unconfirmed lines: ") + QString::number(ids.size()));
    if (ids.isEmpty()) {
        compareFinalBalances();
        return;
    }
    const int lastBankRow = lastBankRowUpTo(target);
    // The date of the last bank row up to the target, or an invalid date when there is none; in
    // that case the relate values are left alone below.
    theNewIpusDate = lastBankRow > 0 ? bankRows[lastBankRow - 1].date : QDate();
    try {
        platform::Connection& cn = *w.state.cn;
        platform::Connection::Transaction t(cn);
        for (const QVariant& id : ids)
            cn.execute(QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET zee='coord2' WHERE id=?"), {id});
        // The copy is taken after the tagging, because saveCopy picks lines by their tag, and
        // before the updates below, so that savedDunmar keeps the old relate values and dates.
        saveCopy();
        if (theNewIpusDate.isValid()) {
            // Lines of open invoices keep their relate value.
            const QStringList kinds = invoiceKinds(w.state.theInvoiceCategs);
            // This must run before the dates are moved. Afterwards every 'coord2' line is dated
            // one day past the target, later than theNewIpusDate, and the date condition would
            // match none of them.
            QString sql = QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET relate=0 WHERE zee='coord2' AND ") + model::lineDay
                          + QStringLiteral("<=?");
            QVariantList params{theNewIpusDate.toString(Qt::ISODate)};
            if (!kinds.isEmpty()) {
                // One placeholder per kind, so three kinds give "(?,?,?)". The date was put in
                // params first because its placeholder comes first in the statement; the kinds
                // follow in the same order as their marks.
                sql += QStringLiteral(" AND kind NOT IN (") + QStringList(kinds.size(), QStringLiteral("?")).join(',')
                       + QLatin1Char(')');
                for (const QString& k : kinds)
                    params << k;
            }
            cn.execute(sql, params);
        }
        // A target of 31 March puts all the tagged lines on 1 April, whatever their earlier dates
        // were, which takes them out of the balance at the target date.
        cn.execute(QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET date=? WHERE zee='coord2'"),
                   {target.addDays(1).toString(Qt::ISODate)});
        t.commit();
    } catch (const platform::DbError& e) {
        reportCoordinationError(p.name(), QStringLiteral("השורות לא הועברו אל אחרי תאריך היעד, והקובץ לא שונה."), e);
        return;
    }
    startLineDialog(2);
}

// Last step: sets the bank's balance at the target date against the balance of the last visible
// line up to that date. The verdict either sends the user to the mismatch screen or fills a plan
// for commitWorkingCopy. The lock, the table name and the screen change after a successful commit,
// so a failed one leaves the coordination open.
void Coordination::compareFinalBalances()
{
    TracedProc p(QStringLiteral("compareFinalBalances"));
    auto& g = w.grid;
    // The grid is read again first, since the comparison below uses the balances in g.lines and
    // the row heights of the grid.
    w.cmdRefresh_Click();
    // The lines may not all be read again: nothing is compared, nothing said.
    if (platform::processes::endAsked()) {
        p.log(QStringLiteral("the program is ending"));
        return;
    }
    const QDate target = w.state.targetDate;
    const int bankRow = lastBankRowUpTo(target);
    // No balance to compare with: nothing is committed.
    if (bankRow < 0) {
        platform::msgBox(QStringLiteral("bank problem in compareFinalBalances"), MsgButtons::OK,
                         MsgIcon::None, QString(), false, &w);
        w.sendStatusToCaller(QStringLiteral("bankproblem"));
        return;
    }
    // The balances in whole agorot, not their two-decimal texts: a difference of 0.0100002 is no
    // agora.
    const qint64 bankBalance = model::toAgorot(bankRows[bankRow - 1].balance);
    const QDate newIpusDate = bankRows[bankRow - 1].date;
    int mainRow = -1;
    // Row r shows lines[r - 1], so the search starts at the lower of the two limits: 40 lines in a
    // grid of 39 rows start at row 38. Rows of one pixel or less count as hidden and are passed
    // over.
    for (int r = std::min(g.nLines, int(w.msfgMain->rows()) - 1); r >= 1; --r)
        if (w.msfgMain->rowHeight(r) > platform::twipsPerPixel && g.lines[r - 1].Date <= target) {
            mainRow = r;
            break;
        }
    if (mainRow < 0) {
        platform::msgBox(QStringLiteral("dunmar problem in compareFinalBalances"), MsgButtons::OK,
                         MsgIcon::None, QString(), false, &w);
        w.sendStatusToCaller(QStringLiteral("problem"));
        return;
    }
    // Bank balance less line balance, in agorot. A result that does not fit 64 bits comes back
    // empty and is handed to finalVerdict as infinity, not as a wrapped number that might look
    // small.
    const std::optional<qint64> difference =
        (model::AgorotSum(bankBalance) - g.lines[mainRow - 1].balance).narrow();
    const double d = difference ? model::fromAgorot(*difference)
                                : std::numeric_limits<double>::infinity();
    p.log(QStringLiteral("d=") + QString::number(d, 'g', 12));
    CommitPlan plan;
    switch (finalVerdict(d)) {
    case FinalVerdict::Differ:
        finalBalancesDontMatch();
        return;
    case FinalVerdict::Agree:
        // The balances agree, so the line they were compared at is named as the new reset line.
        plan.newResetId = g.lines[mainRow - 1].id;
        break;
    case FinalVerdict::RoundingLine:
        // The flag gives the side of the rounding line: it is true when the bank's balance is the
        // higher one, as with d = 0.01, and false for d = -0.01.
        plan.rounding = RoundingLine{newIpusDate, d > 0};
        break;
    }
    plan.linesAsCopied = g.linesFingerprint;
    try {
        commitWorkingCopy(*w.state.cn, plan);
    } catch (const platform::DbError& e) {
        // The lines table is as it was; the coordination screen stays open.
        reportCoordinationError(p.name(), QStringLiteral("שמירת ההתאמה בקובץ נכשלה. הקובץ לא שונה."), e);
        return;
    }
    // Committed: the file is no longer being coordinated, though it stays this run's alone until
    // the run ends (its working tables stay until then).
    g.coordinatingLock.reset();
    w.closeCn();
    // The connection is closed and opened again before tableName goes back to the lines table, so
    // what is read from here on comes from the committed lines and not from the working copy.
    w.reopenCon();
    g.tableName = QStringLiteral("dunmar");
    if (plan.rounding)
        w.state.ipusDate = newIpusDate;
    platform::msgBox(QStringLiteral("ההתאמה האוטומטית הסתיימה בהצלחה. תאריך האיפוס החדש הוא ")
                         + model::shortDateText(newIpusDate),
                     MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("התאמה"), false, &w);
    w.sendStatusToCaller(QStringLiteral("ok"));
    okFile();
    w.msfgBank->hide();
    switchToFullScreen();
    if (w.mustExitAfterCompletingCoordination || w.startedByCaller) {
        w.exitProg(model::ExitStatus::Done);
        return;
    }
    w.mustExitAfterCompletingCoordination = false;
    goToIpusLine();
}

// Leaves the automatic check for the manual one. Nothing is committed: the working copy is set
// aside by pointing tableName back at the lines table, and the marks and links made on the copy
// are dropped.
void Coordination::finalBalancesDontMatch()
{
    TracedProc p(QStringLiteral("compareFinalBalances"));
    auto& g = w.grid;
    g.balancesMatched = false;
    platform::msgBox(QStringLiteral("ההתאמה האוטומטית נכשלה. הינך מועבר להתאמה ידנית"), MsgButtons::OK,
                     MsgIcon::Critical, QStringLiteral("תקלה"), false, &w);
    w.sendStatusToCaller(QStringLiteral("finalbalancesdontmatch"));
    const QList<QWidget*> hidden{w.cmdExitCoordination, w.cmdCoordinate, w.chkShowCoordinatedRows,
                                 w.cmdSpecialFind, w.cmdNext, w.cmdPrev, w.cmdSetTargetDate};
    for (QWidget* c : hidden)
        c->hide();
    w.mnuFindMatches->setVisible(false);
    showMismatchScreen();
    // The table name, marks and links are reset before cmdRefresh_Click, so that the reload reads
    // the lines table and does not bring back marks that belonged to the working copy.
    g.tableName = QStringLiteral("dunmar");
    g.paintedIDs = QSet<QString>();
    g.paintedBankRows.clear();
    g.rowLinks.clear();
    // The grid shows the lines table again, as the file holds it.
    w.cmdRefresh_Click();
    goToIpusLine();
}

// Asks before leaving, with a question that depends on which button is visible. Cancel keeps the
// screen open; Yes to saving hands over to cmdBankCoordination_Click and returns; No, or no
// question at all, leads to the full screen without saving.
void Coordination::cmdExitCoordination_Click()
{
    TracedProc p(QStringLiteral("cmdExitCoordination_Click"), true);
    auto& g = w.grid;
    w.msfgMain->setFocus();
    w.call_msfgMainLeaveCell();
    // True when bank rows lie below the reset row. In a grid of 20 rows, a reset row of 19 is the
    // last one and nothing is asked; with 15, rows 16 to 19 remain.
    const bool rowsAfterReset = g.iBankRowAboveRed < w.msfgBank->rows() - 1;
    if (w.cmdGoToAutomaticCoordination->isVisible() && rowsAfterReset) {
        const auto a = platform::msgBox(QStringLiteral("?האם אתה בטוח שברצונך לצאת ממסך ההתאמה"),
                                        MsgButtons::OKCancel, MsgIcon::Question,
                                        QStringLiteral("יציאה"), false, &w);
        w.msfgMain->setFocus();
        if (a == platform::MsgResult::Cancel)
            return;
    }
    if (w.cmdCoordinate->isVisible()) {
        if (rowsAfterReset) {
            const auto a = platform::msgBox(QStringLiteral("?האם ברצונך לשמור שינויים ולהשלים את ההתאמה"),
                                            MsgButtons::YesNoCancel, MsgIcon::Question,
                                            QStringLiteral("יציאה"), false, &w);
            w.msfgMain->setFocus();
            if (a == platform::MsgResult::Cancel)
                return;
            w.chkShowCoordinatedRows->setChecked(true);
            if (a == platform::MsgResult::Yes) {
                cmdBankCoordination_Click();
                return;
            }
        }
    }
    switchReallyToFullScreen();
}

// Goes back from the manual screen to the automatic check by opening a connection for the bank and
// comparing the balances again. A database error on opening goes to the trace, without a message
// here.
void Coordination::cmdGoToAutomaticCoordination_Click()
{
    TracedProc p(QStringLiteral("cmdGoToAutomaticCoordination_Click"), true);
    w.msfgMain->setFocus();
    w.call_msfgMainLeaveCell();
    try {
        w.connections.openCnNew(w.iBank);
    } catch (const platform::DbError& e) {
        p.log(e.message());
    }
    compareBalances();
}

} // namespace coordination
