/*
 * Turns amounts, balances and dates into the cell texts, class names and week numbers a report
 * page is built from.
 */
#include "reports/ReportEngine.h"

#include "model/Trace.h"


namespace reports {

QString formatAmount(model::AgorotSum agorot, bool forceShow, MinusPlace minus)
{
    model::TracedProc p(QStringLiteral("formatAmount"));
    if (!forceShow && agorot == 0)
        return {};
    return model::FormatShekelSum(agorot, minus);
}

QString balanceClass(model::AgorotSum balance, model::AgorotSum creditLimit)
{
    if (balance >= 0)
        return QStringLiteral("nonnegbalancetd");
    // A limit of -50000 keeps a balance of -50000 in this class and puts -50001 in the next.
    if (balance >= creditLimit)
        return QStringLiteral("negbalancetd");
    return QStringLiteral("overnegbalancetd");
}

QString deficitClass(model::AgorotSum value)
{
    return value >= 0 ? QStringLiteral("nonnegdeficittd") : QStringLiteral("negdeficittd");
}

int weekIndexOf(const QDate& date, const QDate& firstSunday)
{
    const qint64 days = firstSunday.daysTo(date);
    // Division in C++ drops the fraction towards zero, so the 6 pushes negative days down: -1
    // gives -1, -7 gives -1 and -8 gives -2.
    return int(days >= 0 ? days / 7 : -((-days + 6) / 7));
}

QDate sundayOnOrBefore(const QDate& date)
{
    // The 7 of a Sunday becomes 0, so a Sunday stays itself.
    return date.addDays(-(date.dayOfWeek() % 7));   // Qt: Monday 1 … Sunday 7
}

QString formatTheDate(const QDate& date)
{
    model::TracedProc p(QStringLiteral("formatTheDate"));
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString shortFormatDate(const QDate& date)
{
    model::TracedProc p(QStringLiteral("shortFormatDate"));
    return QStringLiteral("%1/%2/%3")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace reports
