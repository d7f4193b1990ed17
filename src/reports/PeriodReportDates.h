#pragma once
// The dates of the period report window: its default range from the reset date, the dates that
// a cell of a period column covers, the name the report is saved under and the command line of
// a copy that lists a cell's lines.
#include "reports/ReportPeriod.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

// From the day after the reset date: to the last day of the tenth month (m), to the Saturday
// 52 weeks on (w), or 60 days (d).
std::pair<QDate, QDate> defaultReportRange(PeriodKind kind, const QDate& ipusDate);

// The first and last day of period column `period` of the range, clipped to the range.
std::pair<QDate, QDate> cellDates(const ReportRange& range, int period);

// "<short> - סיכום <periodic> לפי <סוגים|סיווגים> מ- d.m.y עד d.m.y" (the system's short
// dates with "." for "/").
QString savedReportName(const QString& shortFileName, PeriodKind kind, bool typeView, const QDate& from,
                        const QDate& to);

// The arguments of the copy that lists a cell's lines: ["mrg",] "detail", the handle in eight
// upper-case hexadecimal digits, the style, the cell's first and last date (dd/mm/yyyy), the code
// and the file's path.
QStringList detailArguments(bool merged, quint32 handle, int style, const std::pair<QDate, QDate>& dates,
                            const QString& code, const QString& filePath);

} // namespace reports
