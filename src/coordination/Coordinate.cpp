// The coordinate command: links the marked lines with the marked bank rows. One line takes the
// bank's date and amount; several lines take the bank row's date and must add up to its amount
// within one agora, else a balancing line is added and a second copy (type 0) lets the user
// settle them before the link is made. It writes only the working copy (and savedDunmar).
#include "coordination/Coordination.h"
#include "coordination/CoordinateRules.h"

#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/LineOrder.h"
#include "model/LinesTable.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "model/WorkingTables.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/Processes.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace coordination {

using model::TracedProc;

namespace {
const QString kSidesDiffer = QStringLiteral("לא ניתן להתאים שורת/ות הכנסה לשורת/ות הוצאה");
const QString kCannotJoinSides = QStringLiteral("לא ניתן לאחד שורת/ות הכנסה עם שורת/ות הוצאה");
const QString kBankDatesDiffer = QStringLiteral("לא ניתן לאחד שורות בבנק בעלות תאריכים שונים");
const QString kBalancingDetail = QStringLiteral("(שורת איזון יתרה)");
} // namespace

// Turns the marked ids into indexes in g.lines, counted from 0, unlike the marked bank rows, which
// are grid rows counted from 1. An id that is no longer among the lines is left out, so the result
// can be shorter than the set of marks.
QList<int> Coordination::markedLineIndexes() const
{
    QList<int> out;
    if (!w.grid.paintedIDs)
        return out;
    for (const QString& id : *w.grid.paintedIDs) {
        const int i = w.getLineIndexByID(lineRecord::idNamed(id.trimmed()));
        if (i >= 0)
            out << i;
    }
    // A QSet has no fixed order; sorting makes lines.first(), which decides the side in the cases
    // below, the topmost marked line.
    std::sort(out.begin(), out.end());
    return out;
}

// Joins what failed with the reason and shows both to the user. Trouble with the working tables
// takes the place of the database's own reason, and nothing is shown while the program is ending.
void Coordination::reportCoordinationError(const QString& proc, const QString& whatFailed,
                                           const platform::DbError& e)
{
    QString why = model::dbFailureForUser(proc, e);
    // A working table that something else took away or took the name of is said as such: the
    // file is not to blame for it.
    if (const QString trouble = workingTablesTrouble(); !trouble.isEmpty())
        why = trouble;
    const QString message = whatFailed + QStringLiteral("\r\n") + why;
    // A statement that the stop of the program ended: the end follows, nothing is said.
    if (platform::processes::endAsked())
        return;
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("דונמר"), true, &w);
}

// Writes the working table first, then the record, then the grid. If the statement throws, the
// record and the shown row still hold the old values. The index counts from 0, so the line is at
// grid row index + 1.
void Coordination::setInOutAndDate(int index, double in, double out, const QDate& date)
{
    TracedProc p(QStringLiteral("setInOutAndDate"));
    lineRecord& L = w.grid.lines[index];
    w.connections.executeSQL(p.name(),
                             QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET \"in\"=?, \"out\"=?, date=? WHERE id=?"),
                             {in, out, date.toString(Qt::ISODate), L.id});
    L.In = in;
    L.out = out;
    L.Date = date;
    platform::FlexGrid* m = w.msfgMain;
    m->setTextMatrix(index + 1, model::colIn, model::FormatSum(in));
    m->setTextMatrix(index + 1, model::colOut, model::FormatSum(out));
    m->setTextMatrix(index + 1, model::colDate, model::shortDateText(date));
}

// Changes the date alone and leaves the amounts, for lines that together make up one bank row. The
// caller holds the transaction when several lines must change together.
void Coordination::setTheDate(int index, const QDate& date)
{
    TracedProc p(QStringLiteral("setTheDate"));
    lineRecord& L = w.grid.lines[index];
    w.connections.executeSQL(p.name(), QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET date=? WHERE id=?"),
                             {date.toString(Qt::ISODate), L.id});
    L.Date = date;
    w.msfgMain->setTextMatrix(index + 1, model::colDate, model::shortDateText(date));
}

// Counts the marked lines and bank rows and hands them to the handler for that case. The handlers
// throw on a database error, which is reported here in one place, and set marks.linked when a link
// was made.
void Coordination::cmdCoordinate_Click()
{
    TracedProc p(QStringLiteral("cmdCoordinate_Click"), true);
    platform::FlexGrid* m = w.msfgMain;
    platform::FlexGrid* b = w.msfgBank;
    savedMainRow = m->row();
    savedBankRow = b->row();
    // Which grid was active is read from the blue colour in the file name label's style, before
    // the focus is moved to the main grid below. completeHandlingMultipleDunmarLines uses it to
    // give the focus back.
    wasMainGridActive = w.lblFileName->styleSheet().contains(QLatin1String("rgb(0,0,255)"));
    m->setFocus();
    CoordinateMarks marks{markedLineIndexes(), w.grid.paintedBankRows};
    const CoordinateCase c = coordinateCase(int(marks.lines.size()), int(marks.bankRows.size()));
    // The handlers index bankRows[r - 1] without a test of their own, so one mark outside 1 to
    // bankRows.size() ends the command before anything is written.
    for (int r : marks.bankRows)
        if (r < 1 || r > bankRows.size())
            return;

    try {
        switch (c) {
        case CoordinateCase::NoLines:
        case CoordinateCase::NoBankRows:
        case CoordinateCase::ManyToMany:
            refuseCoordination(coordinateRefusal(c, int(marks.bankRows.size())));
            break;
        case CoordinateCase::OneToOne: coordinateOneToOne(marks); break;
        case CoordinateCase::OneToMany: coordinateOneToMany(marks); break;
        case CoordinateCase::ManyToOne: coordinateManyToOne(marks); break;
        }
    } catch (const platform::DbError& e) {
        reportCoordinationError(p.name(), QStringLiteral("הקישור לא נשמר בקובץ."), e);
    }

    // The selected rows are put back unless a link was made while coordinated rows are not shown;
    // the old rows may then be among those just hidden.
    if (!(marks.linked && !w.chkShowCoordinatedRows->isChecked())) {
        if (savedMainRow >= 1 && savedMainRow < m->rows())
            m->setRow(savedMainRow);
        if (savedBankRow >= 1 && savedBankRow < b->rows())
            b->setRow(savedBankRow);
    }
}

void Coordination::refuseCoordination(const QString& text)
{
    platform::msgBox(text, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("דונמר"), true, &w);
}

// The line takes the bank row's amounts and date, however far its own amount was from them: a line
// of 99.90 linked with a bank row of 100.00 becomes 100.00. Only the side must match, and when it
// does not, both marks are toggled.
void Coordination::coordinateOneToOne(CoordinateMarks& marks)
{
    auto& g = w.grid;
    const int i = marks.lines.first();
    const BankRow& br = bankRows[marks.bankRows.first() - 1];
    if ((g.lines[i].out <= 0) != (br.out <= 0)) {
        refuseCoordination(kSidesDiffer);
        toggleMainRow(i, true);
        toggleBankRow(marks.bankRows.first(), true);
        return;
    }
    setInOutAndDate(i, br.in, br.out, br.date);
    linkMarks(marks);
}

// One line takes the sum of several bank rows, which must share one date and one side. All rows
// are tested before the single write at the end, so a refusal halfway leaves the line as it was.
void Coordination::coordinateOneToMany(CoordinateMarks& marks)
{
    const int i = marks.lines.first();
    const BankRow& first = bankRows[marks.bankRows.first() - 1];
    const bool income = first.out == 0;
    if ((w.grid.lines[i].out == 0) != income) {
        refuseCoordination(kSidesDiffer);
        return;
    }
    coordinationDate = first.date;
    qint64 in = 0;
    qint64 out = 0;
    for (int r : marks.bankRows) {
        const BankRow& br = bankRows[r - 1];
        if (br.date != coordinationDate) {
            refuseCoordination(kBankDatesDiffer);
            return;
        }
        if ((br.out == 0) != income) {
            refuseCoordination(kCannotJoinSides);
            return;
        }
        in += toAgorot(br.in);
        // The sums are kept in whole agorot, where 0.10 and 0.20 make exactly 30; adding them as
        // doubles would not give exactly 0.30.
        out += toAgorot(br.out);
    }
    setInOutAndDate(i, model::fromAgorot(in), model::fromAgorot(out), coordinationDate);
    linkMarks(marks);
}

// Several lines against one bank row. If the sums agree, the lines take the bank's date and are
// linked at once; if not, settleInSecondCopy adds a balancing line and the user returns to this
// command after the second copy.
void Coordination::coordinateManyToOne(CoordinateMarks& marks)
{
    auto& g = w.grid;
    const BankRow& br = bankRows[marks.bankRows.first() - 1];
    const bool bankIncome = br.out <= 0;
    const bool linesIncome = g.lines[marks.lines.first()].out == 0;
    if (linesIncome != bankIncome) {
        refuseCoordination(kSidesDiffer);
        return;
    }
    coordinationDate = br.date;
    qint64 in = 0;
    qint64 out = 0;
    for (int i : marks.lines) {
        const lineRecord& L = g.lines[i];
        // The balancing line may stand on the other side from the lines it balances, for instance
        // an expense among income lines that add up to too much, so it is excused from the side
        // test.
        if ((L.out == 0) != linesIncome && L.id != g.balancingLineID) {
            refuseCoordination(kCannotJoinSides);
            return;
        }
        in += model::shownTextAgorot(w.msfgMain->textMatrix(i + 1, model::colIn));
        // The amounts are read from the grid's texts, so what is added up is what the user sees.
        out += model::shownTextAgorot(w.msfgMain->textMatrix(i + 1, model::colOut));
    }
    // The excuse ends once the lines have passed the test. If the sums still differ, a new
    // balancing line is made and takeReturnedLines sets the id again.
    g.balancingLineID = -1;
    const qint64 d = manyToOneDifference(br.in, br.out, in, out);
    if (linesAgree(d)) {
        completeHandlingMultipleDunmarLines(marks.lines, marks.bankRows.first());
        marks.linked = true;
        return;
    }
    settleInSecondCopy(marks.lines, d);
}

// Writes the balancing line and prepares the marked lines for the second copy in one transaction.
// A database error leaves through the transaction to cmdCoordinate_Click, before any dialog is
// opened.
void Coordination::settleInSecondCopy(const QList<int>& lines, qint64 d)
{
    auto& g = w.grid;
    platform::Connection& cn = *w.state.cn;
    {
        platform::Connection::Transaction t(cn);
        const double amount = model::fromAgorot(d > 0 ? d : -d);
        // The sign of d picks the side and the amount is stored without it: d = 250 gives "in"
        // 2.50 with kind "+0" and TypeNum 1, d = -250 gives "out" 2.50 with "-0" and 2.
        cn.execute(QStringLiteral("INSERT INTO ") + model::kWorkingLines + QStringLiteral(" (id, detail, \"in\", \"out\", date, kind, "
                                  "TypeNum, zee) VALUES (?, ?, ?, ?, ?, ?, ?, 'coord0')"),
                   {model::nextLineId(cn, model::kWorkingLines), kBalancingDetail,
                    d > 0 ? amount : 0.0, d > 0 ? 0.0 : amount,
                    coordinationDate.toString(Qt::ISODate),
                    d > 0 ? QStringLiteral("+0") : QStringLiteral("-0"), d > 0 ? 1 : 2});
        for (int i : lines)
            cn.execute(QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET zee='coord9' WHERE id=?"),
                       {g.lines[i].id});
        // saveCopy selects by the 'coord9' tag set just above, and it must come before the date
        // update so that the saved rows keep their own dates.
        saveCopy();
        for (int i : lines)
            cn.execute(QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET date=? WHERE id=?"),
                       {coordinationDate.toString(Qt::ISODate),
                        g.lines[i].id});
        t.commit();
    }
    // The marks are kept aside for the return from the second copy, where takeReturnedLines adds
    // the balancing line's id to them.
    g.copyOfPaintedIDs = g.paintedIDs.value_or(QSet<QString>());
    startLineDialog(0);
}

// Records the link by line ids and bank row numbers, then repaints both sides. The link is in
// rowLinks before the first toggle, so the toggles run with it already in place.
void Coordination::linkMarks(CoordinateMarks& marks)
{
    auto& g = w.grid;
    model::RowLink link;
    for (int i : marks.lines)
        link.lineIds << g.lines[i].id;
    link.bankRows = marks.bankRows;
    g.rowLinks.append(link);
    marks.linked = true;

    {
        // The summary labels are held back while the lines are toggled and refreshed once further
        // down, after the bank rows. The earlier setting is restored, not simply cleared, in case
        // a caller had already suspended them.
        const bool saved = g.suspendSummaryLabels;
        g.suspendSummaryLabels = true;
        for (int i : marks.lines) {
            toggleMainRow(i, true);
            toggleMainRow(i, true);
        }
        g.suspendSummaryLabels = saved;
    }
    for (int r : marks.bankRows) {
        toggleBankRow(r, true);
        toggleBankRow(r, true);
    }
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    if (highlightRowLinkProc)
        highlightRowLinkProc(int(g.rowLinks.size()) - 1);
    maybeHideNewRowLink();
}

// Gives all the lines the bank row's date, links them and repaints. It uses coordinationDate,
// which coordinateManyToOne sets beforehand. The link is added after the commit, so a failed write
// leaves no link behind.
void Coordination::completeHandlingMultipleDunmarLines(const QList<int>& lines, int bankRow)
{
    TracedProc p(QStringLiteral("completeHandlingMultipleDunmarLines"));
    auto& g = w.grid;
    model::RowLink link;
    for (int i : lines)
        link.lineIds << g.lines[i].id;
    link.bankRows = {bankRow};
    {
        platform::Connection::Transaction t(*w.state.cn);
        for (int i : lines)
            setTheDate(i, coordinationDate);
        t.commit();
    }
    g.rowLinks.append(link);
    // With a minimum height of 0, linked rows can be hidden completely when maybeHideNewRowLink
    // runs.
    w.msfgMain->setRowHeightMin(0);
    const bool saved = g.suspendSummaryLabels;
    g.suspendSummaryLabels = true;
    for (int i : lines) {
        toggleMainRow(i, true);
        toggleMainRow(i, true);
    }
    w.maybeDrawLine();
    toggleBankRow(bankRow, true);
    toggleBankRow(bankRow, true);
    if (highlightRowLinkProc)
        highlightRowLinkProc(int(g.rowLinks.size()) - 1);
    maybeHideNewRowLink();
    g.suspendSummaryLabels = saved;
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    if (w.chkShowCoordinatedRows->isChecked()) {
        if (savedMainRow >= 1 && savedMainRow < w.msfgMain->rows())
            w.msfgMain->setRow(savedMainRow);
        if (savedBankRow >= 1 && savedBankRow < w.msfgBank->rows())
            w.msfgBank->setRow(savedBankRow);
        // cmdCoordinate_Click moved the focus to the main grid, so it goes back to the bank grid
        // when that was the active one.
        if (wasMainGridActive)
            w.msfgMain->setFocus();
        else
            w.msfgBank->setFocus();
    }
}

// Copies the lines tagged 'coord9' or 'coord2' to the saved table and blanks the tag in the copy,
// leaving it on the working lines. Callers tag the lines first, change them afterwards, and hold
// the transaction that covers all three steps.
void Coordination::saveCopy()
{
    TracedProc p(QStringLiteral("saveCopy"));
    platform::Connection& cn = *w.state.cn;
    model::requireWorkingName(cn, model::kSavedLines);
    cn.copyTable(model::kWorkingLines, model::kSavedLines,
                 QStringLiteral("zee IN ('coord9','coord2')"));
    cn.execute(QStringLiteral("UPDATE ") + model::kSavedLines + QStringLiteral(" SET zee=' ' WHERE zee IN ('coord2','coord9')"));
}

// Opens the second copy of the program for the tagged lines: type 0 balances, 1 completes lines
// made from bank rows, 2 handles lines moved past the target. For type 0 this window stays in view
// but disabled; for the others it is hidden.
void Coordination::startLineDialog(qint32 type)
{
    TracedProc p(QStringLiteral("startLineDialog"));
    if (w.messages)
        w.messages->setCaption(QStringLiteral("dunmar messages"));
    w.timerCoordinationMessageChecker->start();
    w.newLineDialogType = type;
    if (type == 0)
        w.setEnabled(false);
    else
        w.hide();
    p.log(QStringLiteral("going to call closeCn"));
    // The connection is closed before the second copy is started, so callers must have committed,
    // and must not use the connection after this method returns.
    w.closeCn();
    p.log(QStringLiteral("returned from closeCn"));
    if (openNewDialogProc)
        openNewDialogProc(QString::number(type));
}

// Picks up the tagged lines once the second copy is done, and needs the connection open again. For
// type 0 it marks the balancing line for the reload; otherwise it links each line with its bank
// row through cmdCoordinate_Click.
void Coordination::takeReturnedLines(qint32 type)
{
    TracedProc p(QStringLiteral("timerCoordinationMessageChecker_Timer"));
    auto& g = w.grid;
    p.log(QStringLiteral("going to get new line(s) from ") + model::kWorkingLines);
    QVector<platform::Row> rows;
    try {
        // The tag 'coord9' is left out because it stands on the lines being balanced, which were
        // there before, and not on a new line.
        rows = w.state.cn->query(QStringLiteral("SELECT id, zee, memo FROM ") + model::kWorkingLines + QStringLiteral(" WHERE "
                                                "substr(zee,1,5)='coord' AND zee<>'coord9' ORDER BY ")
                                 + model::lineOrder());
    } catch (const platform::DbError& e) {
        p.log(e.message());
        return;
    }
    p.log(QStringLiteral("nNewLines=") + QString::number(rows.size()));
    if (type == 0) {
        for (const platform::Row& r : rows) {
            if (r.text(QStringLiteral("zee")) != QLatin1String("coord0"))
                continue;
            const QString id = r.value(QStringLiteral("id")).toString();
            g.balancingLineID = id.toLongLong();
            p.log(QStringLiteral("balancingLineID=") + id);
            // The reload marks it with the lines it balances and stays on it.
            if (!g.paintedIDs)
                g.paintedIDs.emplace();
            g.paintedIDs->insert(id);
            if (!g.copyOfPaintedIDs)
                g.copyOfPaintedIDs.emplace();
            // The id goes into both sets, since copyOfPaintedIDs was filled before the balancing
            // line could be among the marks.
            g.copyOfPaintedIDs->insert(id);
        }
        return;
    }
    // Type 1: each new line is linked with the bank row it was made from.
    w.cmdRefresh_Click();
    const QString noColour =
        g.classification.colorNames.isEmpty() ? QString() : g.classification.colorNames.last();
    for (const platform::Row& r : rows) {
        const qint64 id = r.integer(QStringLiteral("id"));
        bool ok = false;
        // The memo still holds the row number written by checkForUnconfirmedBankRows. A text that
        // is no number, a number outside the bank rows, or a line missing from the grid means
        // there is nothing to link, and the line is skipped.
        const int bankRow = r.text(QStringLiteral("memo")).trimmed().toInt(&ok);
        const int i = w.getLineIndexByID(id);
        if (i < 0 || !ok || bankRow < 1 || bankRow > bankRows.size())
            continue;
        // The loop runs over a copy of the list because toggling changes the marks. Bank rows left
        // marked would turn the one-to-one link below into another case.
        for (int m : QList<int>(g.paintedBankRows))
            toggleBankRow(m, true);
        toggleMainRow(i, false);
        toggleBankRow(bankRow, false);
        cmdCoordinate_Click();
        // The row number has done its work, so the memo gets the last colour name, or an empty
        // text when there are no colours. If this update fails, it is traced and the loop goes on
        // to the next line.
        g.lines[i].Memo = noColour;
        try {
            w.connections.executeSQL(p.name(), QStringLiteral("UPDATE ") + model::kWorkingLines + QStringLiteral(" SET memo=? WHERE id=?"),
                                     {noColour, id});
        } catch (const platform::DbError& e) {
            p.log(e.message());
        }
    }
}

} // namespace coordination
