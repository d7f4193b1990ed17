#pragma once
// The range of a period report: fitting the requested dates to the dates of the file's lines,
// the number of period columns and the period of a date.
#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

enum class PeriodKind { Day, Week, Month };

// "d", "w" or "m"; anything else is no period kind.
bool periodKindFromCode(const QString& code, PeriodKind* kind);

struct ReportRange {
    PeriodKind kind = PeriodKind::Month;
    QDate from, to;
    QDate firstSunday;      // the Sunday on or before `from` (week reports)
    int nPeriods = 0;
    QStringList warnings;   // the moves of the range, each its message and the new date
};

// Moves the start forward and the end back to the periods that hold the first line (firstLine)
// and the last line (lastLine); a start later than the first line or an end earlier than the last
// is kept. Then counts the periods.
ReportRange fitRange(PeriodKind kind, QDate from, QDate to, const QDate& firstLine,
                     const QDate& lastLine);

// The number of period columns of a range (already fitted).
int periodCount(PeriodKind kind, const QDate& from, const QDate& to);
// The period of a date, from 0; negative or not below nPeriods when outside the range.
int periodIndex(const ReportRange& range, const QDate& date);
// Weekday Sunday 1 … Saturday 7.
int weekdayFromSunday(const QDate& date);

} // namespace reports
