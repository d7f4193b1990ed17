/*
 * Fits a requested range to the dates of the file's lines and maps dates to period columns.
 * fitRange moves the start, then the end, and then derives firstSunday and nPeriods from the final
 * dates; periodIndex relies on those, so it needs a range that fitRange has filled. Months are
 * compared through monthNumber and weeks by their Sundays.
 */
#include "reports/ReportPeriod.h"

#include "reports/ReportEngine.h"
#include "model/MainRowCells.h"


namespace reports {

namespace {
const QString kStartDay = QStringLiteral("תאריך ההתחלה יוזז קדימה אל היום הראשון בו יש תנועות: ");
const QString kEndDay = QStringLiteral("תאריך הסיום יוזז אחורה אל היום האחרון בו יש תנועות: ");
const QString kStartWeek =
    QStringLiteral("תאריך ההתחלה יוזז קדימה אל תחילת השבוע הראשון בו יש תנועות: ");
const QString kEndWeek = QStringLiteral("תאריך הסיום יוזז אחורה אל סוף השבוע האחרון בו יש תנועות: ");
const QString kStartMonth =
    QStringLiteral("תאריך ההתחלה יוזז קדימה אל תחילת החודש הראשון בו יש תנועות: ");
const QString kEndMonth = QStringLiteral("תאריך הסיום יוזז אחורה אל סוף החודש האחרון בו יש תנועות: ");

// Numbers months without a gap over the turn of the year: December 2023 is 24287 and January 2024
// is 24288, so a difference is a count of months.
int monthNumber(const QDate& d) { return d.year() * 12 + d.month() - 1; }
} // namespace

// On an unknown code *kind keeps its old value.
bool periodKindFromCode(const QString& code, PeriodKind* kind)
{
    if (code == QLatin1String("d"))
        *kind = PeriodKind::Day;
    else if (code == QLatin1String("w"))
        *kind = PeriodKind::Week;
    else if (code == QLatin1String("m"))
        *kind = PeriodKind::Month;
    else
        return false;
    return true;
}

// Qt counts Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
int weekdayFromSunday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

ReportRange fitRange(PeriodKind kind, QDate from, QDate to, const QDate& firstLine,
                     const QDate& lastLine)
{
    ReportRange r;
    r.kind = kind;
    bool startMoves = false;
    bool endMoves = false;
    QDate newFrom, newTo;
    QString startText, endText;
    // newFrom and newTo depend on the line dates alone, so both can be set here. Whether the end
    // moves has to wait, because moving the start can change `to`.
    switch (kind) {
    case PeriodKind::Day:
        startMoves = from < firstLine;
        newFrom = firstLine;
        startText = kStartDay;
        newTo = lastLine;
        endText = kEndDay;
        break;
    case PeriodKind::Week:
        // True when the first line lies in a later Sunday-to-Saturday week than `from`. From
        // Thursday 4 January 2024, a first line on Monday 8 is 4 days on but has the smaller
        // weekday, 2 against 5, so the start moves to Sunday 7; a first line on Saturday 6 leaves
        // it.
        startMoves = from.daysTo(firstLine) > 6
                     || (from < firstLine && weekdayFromSunday(firstLine) < weekdayFromSunday(from));
        newFrom = firstLine.addDays(-(weekdayFromSunday(firstLine) - 1));
        startText = kStartWeek;
        newTo = lastLine.addDays(7 - weekdayFromSunday(lastLine));
        endText = kEndWeek;
        break;
    case PeriodKind::Month:
        startMoves = monthNumber(from) < monthNumber(firstLine);
        newFrom = QDate(firstLine.year(), firstLine.month(), 1);
        startText = kStartMonth;
        newTo = QDate(lastLine.year(), lastLine.month(), 1).addMonths(1).addDays(-1);
        endText = kEndMonth;
        break;
    }
    if (startMoves) {
        from = newFrom;
        // The whole request lay before the first line. The range shrinks to the new start day,
        // which gives one column.
        if (to < from)
            to = from;
        r.warnings << startText + model::shortDateText(from);
    }
    // the end side is judged after the start side's move
    switch (kind) {
    case PeriodKind::Day:
        endMoves = to > lastLine;
        break;
    case PeriodKind::Week:
        endMoves = lastLine.daysTo(to) > 6
                   || (to > lastLine && weekdayFromSunday(to) < weekdayFromSunday(lastLine));
        break;
    case PeriodKind::Month:
        endMoves = monthNumber(to) > monthNumber(lastLine);
        break;
    }
    if (endMoves) {
        to = newTo;
        // The whole request lay after the last line: the range becomes the single day newTo, with
        // a warning for the end side alone.
        if (from > to)
            from = to;
        r.warnings << endText + model::shortDateText(to);
    }
    r.from = from;
    r.to = to;
    r.firstSunday = sundayOnOrBefore(from);
    r.nPeriods = periodCount(kind, from, to);
    return r;
}

// Counts periods touched, not full ones: Wednesday 3 to Monday 8 January 2024 is six days but two
// week columns.
int periodCount(PeriodKind kind, const QDate& from, const QDate& to)
{
    switch (kind) {
    case PeriodKind::Day:
        return int(from.daysTo(to)) + 1;
    case PeriodKind::Week:
        return weekIndexOf(to, sundayOnOrBefore(from)) + 1;
    case PeriodKind::Month:
        return monthNumber(to) - monthNumber(from) + 1;
    }
    return 0;
}

// Counts from the same base as periodCount, so range.to falls in column nPeriods - 1. There is no
// range check here; the caller compares the result with nPeriods.
int periodIndex(const ReportRange& range, const QDate& date)
{
    switch (range.kind) {
    case PeriodKind::Day:
        return int(range.from.daysTo(date));
    case PeriodKind::Week:
        return weekIndexOf(date, range.firstSunday);
    case PeriodKind::Month:
        return monthNumber(date) - monthNumber(range.from);
    }
    return -1;
}

} // namespace reports
