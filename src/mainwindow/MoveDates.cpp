/*
 * Moves the dates of the lines held in the window's grid, and then those of the demonstration
 * bank, by a number of months the user types. The menu action leads to a prompt that repeats until
 * the answer is usable or the user gives up. The lines are then updated in one transaction, with a
 * refresh of the window before and after. The bank is touched only once the lines have been
 * committed.
 */
#include "mainwindow/MoveDates.h"

#include "model/DateShift.h"
#include "model/LineRecord.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QFile>
#include <QLocale>

#include <cmath>
#include <limits>

namespace mainwindow {

// Blank text gives neither a number nor a refusal, a bad number gives only a refusal, and a good
// one gives only months. So "-3" yields -3 and "3.0" yields 3, while "2.5" is refused as not
// whole.
MonthsAnswer readMonthsAnswer(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // The C locale is tried first and the user's locale only if that fails. Text such as "nan" can
    // parse here, and a NaN would slip through the size comparison, hence the separate finite
    // check.
    double value = t.toDouble(&ok);
    if (!ok)
        value = QLocale().toDouble(t, &ok);
    // The number must fit the 16-bit count of months the dates can take.
    if (!ok || !std::isfinite(value) || std::abs(value) > 32767)
        return {std::nullopt, QStringLiteral("מספר לא חוקי")};
    if (value != std::floor(value))
        return {std::nullopt, QStringLiteral("מספר לא שלם")};
    return {int(value), {}};
}

MoveDates::MoveDates(frmMain& window)
    : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("moveDates"));
}

// The window is the QObject parent and deletes the object, so the caller must not. Call this once
// per window: a second call would connect a second handler, and one click would run the move
// twice.
MoveDates& MoveDates::install(frmMain& w)
{
    auto* m = new MoveDates(w);
    connect(w.mnuMoveDates, &QAction::triggered, m, [m] { m->mnuMoveDates_Click(); });
    return *m;
}

void MoveDates::mnuMoveDates_Click()
{
    model::TracedProc p(QStringLiteral("mnuMoveDates_Click"), true);
    const QString title = QStringLiteral("הזזת תאריכים");
    int months = 0;
    for (;;) {
        bool cancelled = false;
        const QString text = platform::inputBox(QStringLiteral("מספר חודשים"), title,
                                                QStringLiteral("1"), &cancelled, &w);
        // Blank input ends the command just as cancelling does, so the reader's blank result never
        // reaches the loop below.
        if (cancelled || text.trimmed().isEmpty())
            return;
        const MonthsAnswer a = readMonthsAnswer(text);
        if (a.months) {
            months = *a.months;
            break;
        }
        platform::msgBox(a.refusal, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), true, &w);
    }
    // shiftLines computes from the lines in memory, so the refresh has to come before it. If the
    // process is ending afterwards, nothing is written.
    w.cmdRefresh_Click();
    if (w.processEnding)
        return;
    if (!shiftLines(months)) {
        platform::msgBox(QStringLiteral("הזזת התאריכים נכשלה; התאריכים לא שונו"),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation, title, true, &w);
        w.cmdRefresh_Click();
        return;
    }
    w.cmdRefresh_Click();
    shiftDemoBank(months);
    platform::msgBox(QStringLiteral("התאריכים הוזזו בהצלחה"), platform::MsgButtons::OK,
                     platform::MsgIcon::None, title, true, &w);
}

bool MoveDates::shiftLines(int months)
{
    const auto& g = w.grid;
    int count = g.nLines;
    // With nLines 5 and a new line present, count is 4 and indexes 0 to 3 are updated; this relies
    // on the new line being last.
    if (g.isThereNewLine)
        --count;   // the unsaved new line keeps its date
    try {
        const QString sql = QStringLiteral("UPDATE ") + g.linesTable().sql()
                            + QStringLiteral(" SET [date] = ? WHERE id = ?");
        platform::Connection::Transaction t(*w.state.cn);
        // The second bound keeps the index inside the list should nLines exceed its size.
        for (int i = 0; i < count && i < g.lines.size(); ++i) {
            const lineRecord& line = g.lines[i];
            if (line.Date == emptyDate || !line.Date.isValid())
                continue;   // a line without a date stays without one
            // The new date is worked out from the line in memory, not from the stored value, and
            // is written as ISO text.
            w.state.cn->execute(sql, {model::shiftDateByMonths(line.Date, months)
                                          .toString(Qt::ISODate),
                                      line.id});
        }
        // Reached only when every update has succeeded; an exception leaves the block before the
        // commit.
        t.commit();
    } catch (const std::exception& e) {
        model::writeLog(QStringLiteral("mnuMoveDates_Click"), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void MoveDates::shiftDemoBank(int months)
{
    // The demonstration bank is opened for this shift only: afterwards the file's own binding
    // decides again which bank data a coordination reads and whether it is deleted at exit.
    struct RestoreBankData {
        frmMain& w;
        bool isDemoBank;
        QString cnNewPath;
        // Runs on every way out, including the early return when the bank file does not exist.
        ~RestoreBankData()
        {
            w.isDemoBank = isDemoBank;
            w.cnNewPath = cnNewPath;
        }
    } restore{w, w.isDemoBank, w.cnNewPath};
    w.isDemoBank = true;
    if (!QFile::exists(w.connections.bankDataPath(98)))
        return;   // no demonstration bank here: the lines have moved, nothing more to do
    try {
        w.connections.openCnNew(98);
        auto& cnNew = *w.connections.cnNew;
        const auto rows = cnNew.query(QStringLiteral("SELECT [date], transactionID FROM demoOsh"));
        for (const auto& row : rows) {
            const QDate d = row.value(QStringLiteral("date")).toDate();
            // A null or unreadable date converts to an invalid QDate, and that row is left as it
            // is.
            if (!d.isValid())
                continue;
            cnNew.execute(QStringLiteral("UPDATE demoOsh SET [date] = ? WHERE transactionID = ?"),
                          {model::shiftDateByMonths(d, months).toString(Qt::ISODate),
                           row.value(QStringLiteral("transactionID"))});
        }
    } catch (const std::exception& e) {
        model::writeLog(QStringLiteral("mnuMoveDates_Click"), QString::fromUtf8(e.what()));
    }
    // Standing after the try block, this runs on failure too, and before restore's destructor puts
    // the window's own bank settings back.
    w.closeCnNew();
}

} // namespace mainwindow
