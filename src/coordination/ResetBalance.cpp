// The balance check at the reset line, and the remedies the user can choose when it fails.
#include "coordination/BankList.h"
#include "coordination/Coordination.h"
#include "coordination/frmBalance.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/LinesTable.h"
#include "model/MainRowCells.h"
#include "model/Trace.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

namespace coordination {

using model::TracedProc;

namespace {
// Compares the bank's balance at the reset date with the balance on the main grid's row above the
// red line, and turns the window to either the coordination commands or the mismatch commands.
// While they disagree, compareBalances asks the user for a remedy, applies it and checks again. A
// check leaves the difference in balanceDiff and the compared bank row in iComparedBankRow; the
// balancing line and the walk back read them, so a remedy must follow a check. A remedy that
// succeeds changes the reset date, the lines table or both, then reopens the connection and
// refreshes the grid so that the next check sees the change.
const QString kOpeningLine = QStringLiteral("יתרה התחלתית");

// A remedy whose statements failed changed nothing; the user is told why.
void reportWriteFailure(const TracedProc& p, const platform::DbError& e, QWidget& owner)
{
    platform::msgBox(QStringLiteral("התיקון לא נשמר בקובץ, והקובץ לא שונה:\r\n") + model::dbFailureForUser(p.name(), e),
                     platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), true, &owner);
}
} // namespace

QVector<DatedBalance> Coordination::shownMainRows() const
{
    QVector<DatedBalance> out;
    const auto& lines = w.grid.lines;
    // Row 0 of the grid is not a line, so grid row r belongs to lines[r - 1]. Both bounds are
    // tested because the grid and the list are separate and either may be the shorter.
    for (int r = 1; r < w.msfgMain->rows() && r - 1 < lines.size(); ++r)
        out.push_back({lines[r - 1].Date, model::sumFromText(w.msfgMain->textMatrix(r, model::colBalance))});
    return out;
}

QVector<DatedBalance> Coordination::shownBankRows() const
{
    // A bank row's balance cell shows its balance, whole agorot (FormatSum): the balances are
    // taken from the rows, so that no row of the grid is made for them.
    QVector<DatedBalance> out;
    // The row above the first bank row is taken off the count. A grid with no rows at all gives
    // -1, which the reserve raises to 0 and the loop passes over.
    const qsizetype n = std::min<qsizetype>(w.msfgBank->rows() - 1, bankRows.size());
    out.reserve(std::max<qsizetype>(n, 0));
    for (qsizetype i = 0; i < n; ++i)
        out.push_back({bankRows[i].date, bankRows[i].balance});
    return out;
}

// One check without any question to the user. compareAtReset gives the verdict, and both matching
// results take the same path until the end, where they part over whether there is anything new to
// coordinate.
BalanceCheckResult Coordination::reallyCompareBalances()
{
    TracedProc p(QStringLiteral("reallyCompareBalances"));
    auto& g = w.grid;
    platform::FlexGrid* bank = w.msfgBank;
    const int savedBankRow = bank->row();
    const int savedBankCol = bank->col();
    // With no row above the red line the main balance counts as 0, so the bank is then compared
    // with an empty file.
    const double mainBalance =
        g.iRowAboveRed >= 1 ? model::sumFromText(w.msfgMain->textMatrix(g.iRowAboveRed, model::colBalance)) : 0;
    const ResetComparison cmp = compareAtReset(shownBankRows(), w.state.ipusDate, mainBalance);
    const bool match = cmp.result == bcrMatchNewRows || cmp.result == bcrMatchNoNewRows;
    balanceDiff = cmp.balanceDiff;
    // Other results leave the earlier row in place. walkToPreviousDay starts from this member,
    // while g.iBankRowAboveRed below takes the compared row whatever the result.
    if (cmp.result == bcrBalancesDiffer || cmp.result == bcrDatesDontMatch)
        iComparedBankRow = cmp.comparedBankRow;
    g.balancesMatched = match;
    p.log(QStringLiteral("result ") + QString::number(cmp.result) + QStringLiteral(" diff ")
          + QString::number(cmp.balanceDiff, 'f', 2));

    if (match) {
        // The chime of agreement, in the background; silent where there is no audio output.
        platform::playSound(QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(QStringLiteral("media/ir_end.wav")));
        w.cmdGoToAutomaticCoordination->hide();
        w.mnuFindMatches->setVisible(true);
        const QList<QWidget*> commands{w.cmdCoordinate, w.chkShowCoordinatedRows,
                                       w.cmdSpecialFind, w.cmdSetTargetDate,
                                       w.cmdExitCoordination};
        for (QWidget* c : commands)
            c->show();
        for (QPushButton* b : {w.cmdReport, w.cmdMonthReport, w.cmdIpus, w.cmdSubtractFromTzefi,
                               w.cmdTzefi, w.cmdClose})
            b->hide();
        frmMain::setMenuVisible(w.mnuReports, false);
        w.mnuSetIpusLine->setEnabled(false);
        w.mnuClose->setEnabled(false);
        setBankButtonCaption(QString());
        w.sendStatusToCaller(QStringLiteral("auto"));
    } else {
        showMismatchScreen();
        // Here the connection is closed at once; on a match it is closed at the end, after
        // createTempTable.
        w.closeCnNew();
        w.sendStatusToCaller(QStringLiteral("balancesdontmatch"));
    }
    g.iBankRowAboveRed = cmp.comparedBankRow;

    if (match) {
        paintBankRowsCoordinated(g.iBankRowAboveRed);
        bank->refresh();
        w.callForm_Resize();
    }
    // The inner max keeps the upper bound from falling below 1, which std::clamp requires. With 5
    // grid rows, a compared row of 0 becomes 1 and one of 7 becomes 4; with the top row alone the
    // result is 1 and the block below is skipped.
    const int resetRow = std::clamp(g.iBankRowAboveRed, 1, std::max(1, bank->rows() - 1));
    if (bank->rows() > 1) {
        bank->setTopRow(resetRow);
        bank->setRow(resetRow);
        bank->setCol(model::colKind);
    }
    w.msfgBank_EnterCell();
    w.maybeDrawBankLine();

    BalanceCheckResult result = cmp.result;
    if (match) {
        // The loader paints every row above the red line as coordinated while the balances
        // agree; the user's earlier marks are dropped.
        g.paintedIDs = QSet<QString>();
        w.cmdRefresh_Click();
        if (refreshMainSummaryLabelsProc)
            refreshMainSummaryLabelsProc();
        goToIpusLine();
        // Without new bank rows there is nothing to coordinate, so the file is finished with
        // okFile right after the message and no working copy is made.
        if (cmp.result == bcrMatchNoNewRows) {
            platform::msgBox(QStringLiteral("אין תנועות חדשות בבנק. תאריך האיפוס הוא ")
                                 + model::shortDateText(w.state.ipusDate),
                             platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                             QStringLiteral("התאמה"), true, &w);
            okFile();
            switchReallyToFullScreen();
        } else if (!createTempTable()) {
            // No coordination without its working copy: back to the lines, the bank's rows kept
            // for the next one.
            g.balancesMatched = false;
            abandonIntake();
        }
        w.closeCnNew();
    } else {
        // showMismatchScreen has refilled the grid and the reset row was selected above, so the
        // user's own cell is put back, provided the row still exists.
        if (savedBankRow >= 0 && savedBankRow < bank->rows()) {
            bank->setRow(savedBankRow);
            bank->setCol(savedBankCol);
        }
        w.msfgBank_EnterCell();
        goToIpusLine();
    }
    return result;
}

// Brings back three of the six buttons that a match hides, and the two menu items it disables. It
// refills the bank grid, so a caller that wants the current cell kept must save it first.
void Coordination::showMismatchScreen()
{
    w.cmdGoToAutomaticCoordination->show();
    for (QPushButton* b : {w.cmdIpus, w.cmdSubtractFromTzefi, w.cmdClose})
        b->show();
    w.mnuSetIpusLine->setEnabled(true);
    w.mnuClose->setEnabled(true);
    w.callForm_Resize();
    w.msfgBank_LeaveCell();
    fillBankGrid(bankRows);   // the same rows, read once by the intake
    setBankButtonCaption(QStringLiteral("יציאה"));
}

// Loops until the balances agree or the user declines. A remedy that fails or finds nothing simply
// returns, so the check runs again on unchanged data and the question comes back.
void Coordination::compareBalances()
{
    TracedProc p(QStringLiteral("compareBalances"));
    for (;;) {
        const BalanceCheckResult r = reallyCompareBalances();
        if (r == bcrMatchNewRows || r == bcrMatchNoNewRows)
            return;
        // Building a new file is offered when the file holds a single line whose detail starts
        // with the opening text. That text is 12 characters long, hence left(12); a longer detail
        // still qualifies.
        const bool offerNewDunmar = w.grid.nLines == 1
            && w.msfgMain->textMatrix(1, model::colDetail).left(12) == kOpeningLine;
        switch (m_balance->ask(r == bcrBalancesDiffer, offerNewDunmar)) {
        case frmBalance::Choice::DoNothing:
        case frmBalance::Choice::None:   // closed (Esc, its title bar): nothing is done
            return;
        case frmBalance::Choice::PrevDay:
            walkToPreviousDay();
            break;
        case frmBalance::Choice::BalancingLine:
            addBalancingLine();
            break;
        case frmBalance::Choice::NewDunmar:
            buildNewFile();
            break;
        }
    }
}

// Moves the reset date and leaves the lines as they are. The search itself is the free function of
// the same name, which must be called with its namespace because this member hides it.
void Coordination::walkToPreviousDay()
{
    TracedProc p(QStringLiteral("optPrevDay"));
    const WalkResult r = coordination::walkToPreviousDay(shownMainRows(), w.grid.iRowAboveRed, shownBankRows(),
                                           iComparedBankRow, w.state.ipusDate);
    if (r.outcome == WalkOutcome::TooFarBack) {
        platform::msgBox(QStringLiteral("לא נמצא ב-") + QString::number(kMaxWalkDays)
                             + QStringLiteral(" הימים הקודמים יום בו היו יתרות תואמות"),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("יתרה"), true, &w);
        return;
    }
    // Other outcomes end without a message; compareBalances then asks again.
    if (r.outcome != WalkOutcome::Found)
        return;
    w.state.ipusDate = r.day;
    if (updateIpusProc)
        updateIpusProc();
    w.closeCn();
    w.reopenCon();
    w.cmdRefresh_Click();
}

// Adds one line on the reset date for the whole difference, with the sign expressed by the column.
// A balanceDiff of 150 gives in 150, out 0 and TypeNum 1; a balanceDiff of -40 gives in 0, out 40
// and TypeNum 2.
void Coordination::addBalancingLine()
{
    TracedProc p(QStringLiteral("optBalancingLine"));
    const bool income = balanceDiff > 0;
    try {
        w.connections.executeSQL(
            p.name(),
            QStringLiteral("INSERT INTO ") + w.grid.linesTable().sql()
                + QStringLiteral(" (id, kind, date, confirm, detail, \"in\", \"out\", TypeNum, zee, "
                                 "memo) VALUES (?, ?, ?, ' ', ?, ?, ?, ?, ' ', ?)"),
            {model::nextLineId(*w.state.cn, w.grid.linesTable()),
             income ? QStringLiteral("+0") : QStringLiteral("-0"),
             w.state.ipusDate.toString(Qt::ISODate), QStringLiteral("שורת איזון יתרה"),
             income ? balanceDiff : 0.0, income ? 0.0 : -balanceDiff, income ? 1 : 2,
             QStringLiteral("newline ללא צבע")});
    } catch (const platform::DbError& e) {
        reportWriteFailure(p, e, w);
        return;
    }
    w.closeCn();
    w.reopenCon();
    w.cmdRefresh_Click();
}

// Turns the single opening line into the balance before the first bank row and adds the bank rows
// after it as lines, in one transaction.
void Coordination::buildNewFile()
{
    TracedProc p(QStringLiteral("optNewDunmar"));
    if (bankRows.isEmpty() || w.grid.lines.isEmpty())
        return;
    // The rows up to the target date become lines; without one, no line could carry the reset
    // marker, and the file is left as it is.
    int last = 0;
    // Stops at the first row after the target date, so the rows must be in date order. For rows on
    // the 3rd, 4th and 6th with a target of the 5th, last is 2. An invalid target date takes all
    // the rows.
    for (int i = 0; i < bankRows.size(); ++i) {
        if (w.state.targetDate.isValid() && bankRows[i].date > w.state.targetDate)
            break;
        last = i + 1;
    }
    if (last == 0) {
        platform::msgBox(QStringLiteral("לא נמצאו תנועות בבנק עד תאריך היעד"),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("יתרה"), true, &w);
        return;
    }
    const BankRow& first = bankRows.first();
    // Undoes the first row's movement: a balance of 700 after an out of 300 gives an opening of
    // 1000.
    const double opening = first.balance - first.in + first.out;
    const platform::TableName table = w.grid.linesTable();
    platform::Connection& cn = *w.state.cn;
    try {
        platform::Connection::Transaction t(cn);
        // A negative opening is stored as a positive out: -50 becomes in 0, out 50 and TypeNum 2.
        // An opening of exactly 0 takes the income kind. The line's zee is blanked, since the
        // marker goes to the last inserted line.
        cn.execute(QStringLiteral("UPDATE ") + table.sql()
                       + QStringLiteral(" SET \"in\"=?, \"out\"=?, date=?, zee=' ', kind=?, "
                                        "TypeNum=? WHERE id=?"),
                   {opening > 0 ? opening : 0.0, opening > 0 ? 0.0 : -opening,
                    first.date.addDays(-1).toString(Qt::ISODate),
                    opening >= 0 ? QStringLiteral("+0") : QStringLiteral("-0"), opening >= 0 ? 1 : 2,
                    w.grid.lines.first().id});
        model::NewLineIds ids(cn, table);
        for (int i = 0; i < last; ++i) {
            const BankRow& b = bankRows[i];
            // A row with neither in nor out counts as income.
            const bool income = b.out == 0;
            const auto blankIfEmpty = [](const QString& s) {
                return s.isEmpty() ? QStringLiteral(" ") : s;
            };
            // Just the last row inserted gets the reset marker in zee; the others get a space.
            cn.execute(QStringLiteral("INSERT INTO ") + table.sql()
                           + QStringLiteral(" (id, kind, date, confirm, detail, \"in\", \"out\", "
                                            "TypeNum, zee) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {ids.next(), income ? QStringLiteral("+0") : QStringLiteral("-0"),
                        b.date.toString(Qt::ISODate), blankIfEmpty(bankRows.confirm(i)),
                        blankIfEmpty(bankRows.description(i)), b.in, b.out, income ? 1 : 2,
                        i == last - 1 ? QStringLiteral("ZZZZZZZZZZ") : QStringLiteral(" ")});
        }
        t.commit();
    } catch (const platform::DbError& e) {
        reportWriteFailure(p, e, w);
        return;
    }
    w.closeCn();
    w.reopenCon();
    // The reset date follows the line that carries the marker. It is set after the commit, so a
    // failed write leaves the old date standing, and before the refresh.
    w.state.ipusDate = bankRows[last - 1].date;
    w.cmdRefresh_Click();
    if (updateIpusProc)
        updateIpusProc();
}

} // namespace coordination
