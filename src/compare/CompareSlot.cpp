/*
 * Opens a cash-flow file for one side of the comparison and reads from it what the sums need.
 * openSlot fills the connection, the dates, the classification and a first period. After the
 * period is changed, fitSlotPeriod should run first, then readOpening and readSlotLines, because
 * both read by the slot's current dates. Database errors become a message only in openSlot; the
 * later readers let exceptions through to the caller.
 */
#include "compare/CompareSlot.h"

#include "model/Money.h"
#include "model/LinesTable.h"
#include "model/Trace.h"
#include "model/MainRowCells.h"
#include "platform/Connection.h"

namespace compare {

namespace {

// A merged file carries the rows of the files it was merged from, with their factors.
bool isMergedFile(platform::Connection& cn)
{
    // The table is looked for first, since counting rows of a missing table would fail. A table
    // that exists but is empty means an ordinary file.
    return cn.tableExists(QStringLiteral("mergedBanks"))
           && cn.scalar(QStringLiteral("SELECT count(*) FROM mergedBanks")).toLongLong() > 0;
}

} // namespace

std::optional<CompareSlot> openSlot(const QString& filePath, QString* error,
                                    const std::function<bool(platform::Connection&)>& mayRead)
{
    model::TracedProc p(QStringLiteral("initFile"));
    CompareSlot slot;
    slot.filePath = filePath;
    try {
        slot.cn = std::make_shared<platform::Connection>();
        p.log(QStringLiteral("gonna open cn"));
        slot.cn->openUserFile(filePath, platform::Connection::Access::ReadOnly);
        model::requireLinesWithIds(*slot.cn);
        p.log(QStringLiteral("opened cn"));
        // The check runs on the open connection, before the dates and the classification are read.
        // The cleared error lets the caller tell a refusal from a failure and show no message.
        if (mayRead && !mayRead(*slot.cn)) {
            if (error)
                error->clear();
            return std::nullopt;
        }
        const auto span = reports::lineDateSpan(*slot.cn);
        if (!span) {
            if (error)
                *error = QStringLiteral("אין בקובץ תנועות, ולכן אין ממה להכין השוואה");
            return std::nullopt;
        }
        slot.minDate = span->first;
        slot.maxDate = span->second;
        slot.data = reports::readReportData(*slot.cn, isMergedFile(*slot.cn));
    } catch (const std::exception& e) {
        // Returning drops the slot, and with it the only reference to the connection made here.
        if (error)
            *error = QStringLiteral("לא ניתן לקרוא את הקובץ: ") + model::dbFailureForUser(p.name(), e);
        return std::nullopt;
    }
    // Lines dated 31/12 to 31/1 give the period 1/1 to 31/1, so the first day's lines fall into
    // the opening balance. With a single date the next day would lie past the end, so that date is
    // kept.
    slot.from = slot.minDate < slot.maxDate ? slot.minDate.addDays(1) : slot.minDate;
    slot.to = slot.maxDate;
    return slot;
}

QString slotName(int slot)
{
    return slot == 0 ? QStringLiteral("ראשון") : QStringLiteral("שני");
}

QStringList fitSlotPeriod(CompareSlot& slot, int index)
{
    QStringList warnings;
    // A period wholly before the file's dates shrinks to the first day: 1/1 to 31/1 in a file
    // starting on 1/3 becomes 1/3 to 1/3. Only the start is reported, though the end moved with
    // it.
    if (slot.from < slot.minDate) {
        slot.from = slot.minDate;
        if (slot.to < slot.from)
            slot.to = slot.from;
        warnings << QStringLiteral("תאריך ההתחלה ה") + slotName(index)
                        + QStringLiteral(" יוזז קדימה אל היום הראשון בו יש תנועות: ")
                        + model::shortDateText(slot.from);
    }
    // The mirror case, tested after the start was fixed: 1/6 to 30/6 in a file ending on 31/5
    // becomes 31/5 alone. The start cannot fall before minDate again, as maxDate is not earlier
    // than it.
    if (slot.to > slot.maxDate) {
        slot.to = slot.maxDate;
        if (slot.to < slot.from)
            slot.from = slot.to;
        warnings << QStringLiteral("תאריך הסיום ה") + slotName(index)
                        + QStringLiteral(" יוזז אחורה אל היום האחרון בו יש תנועות: ")
                        + model::shortDateText(slot.to);
    }
    return warnings;
}

reports::ReportRange slotRange(const CompareSlot& slot)
{
    reports::ReportRange range;
    range.kind = reports::PeriodKind::Month;
    range.from = slot.from;
    range.to = slot.to;
    // Derived from the dates on each call, so the count cannot go stale when the period changes.
    range.nPeriods = reports::periodCount(range.kind, slot.from, slot.to);
    return range;
}

void readOpening(CompareSlot& slot)
{
    slot.data.credit = reports::readCredit(*slot.cn);
    // Depends on slot.from and on the factors openSlot read, so it must be computed again whenever
    // the start date moves.
    slot.opening = reports::openingBalance(*slot.cn, slot.from, slot.data.factors);
}

QVector<reports::LineGroup> readSlotLines(const CompareSlot& slot)
{
    return reports::readLineGroups(*slot.cn, slotRange(slot));
}

} // namespace compare
