/*
 * Does the date arithmetic of the report window without touching the file or the window. A range's
 * first and last periods may be partial, so cellDates takes those ends from the range and computes
 * the others from the calendar.
 */
#include "reports/PeriodReportDates.h"

#include "reports/PeriodReportBuild.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPages.h"
#include "model/MainRowCells.h"
#include "platform/Mailbox.h"

namespace reports {

std::pair<QDate, QDate> defaultReportRange(PeriodKind kind, const QDate& ipusDate)
{
    const QDate from = ipusDate.addDays(1);
    switch (kind) {
    case PeriodKind::Month:
        // With a reset date of 14 March 2024, from is 15 March; 1 March plus ten months less a day
        // gives 31 December.
        return {from, QDate(from.year(), from.month(), 1).addMonths(10).addDays(-1)};
    case PeriodKind::Week:
        // 363 days are 51 weeks and 6 days, so a Sunday start ends on a Saturday.
        return {from, sundayOnOrBefore(from).addDays(363)};
    case PeriodKind::Day:
        break;
    }
    return {from, from.addDays(59)};
}

// Expects a period from 0 to nPeriods - 1; when there is one period, both ends come from the
// range.
std::pair<QDate, QDate> cellDates(const ReportRange& range, int period)
{
    QDate first;
    if (period == 0) {
        first = range.from;
    } else {
        switch (range.kind) {
        case PeriodKind::Month:
            first = QDate(range.from.year(), range.from.month(), 1).addMonths(period);
            break;
        case PeriodKind::Week:
            // firstSunday can lie before range.from: for Wednesday 3 January 2024 it is 31
            // December, and period 1 starts on 7 January.
            first = range.firstSunday.addDays(7 * period);
            break;
        case PeriodKind::Day:
            first = range.from.addDays(period);
            break;
        }
    }
    QDate last;
    if (period == range.nPeriods - 1) {
        last = range.to;
    } else {
        switch (range.kind) {
        case PeriodKind::Month:
            last = QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1);
            break;
        case PeriodKind::Week:
            // Also right for a partial first week: with Sunday as 1, Wednesday (4) gets 3 more
            // days.
            last = first.addDays(7 - weekdayFromSunday(first));
            break;
        case PeriodKind::Day:
            last = first;
            break;
        }
    }
    return {first, last};
}

QString savedReportName(const QString& shortFileName, PeriodKind kind, bool typeView, const QDate& from,
                        const QDate& to)
{
    // A "/" in a file name would be read as a folder separator.
    const auto dotted = [](const QDate& d) { return model::shortDateText(d).replace(QLatin1Char('/'), QLatin1Char('.')); };
    return shortFileName + QStringLiteral(" - סיכום ") + periodWord(kind) + QStringLiteral(" לפי ")
           + (typeView ? QStringLiteral("סוגים") : QStringLiteral("סיווגים")) + QStringLiteral(" מ- ")
           + dotted(from) + QStringLiteral(" עד ") + dotted(to);
}

QStringList detailArguments(bool merged, quint32 handle, int style, const std::pair<QDate, QDate>& dates,
                            const QString& code, const QString& filePath)
{
    QStringList args;
    if (merged)
        args << QStringLiteral("mrg");
    args << QStringLiteral("detail") << platform::Mailbox::handleToText(handle)
         << QString::number(style) << formatTheDate(dates.first) << formatTheDate(dates.second) << code
         << filePath;
    return args;
}

} // namespace reports
