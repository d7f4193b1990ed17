#include "reports/ReportEngine.h"

#include "model/Trace.h"

#include <QLocale>

#include <cmath>

namespace reports {

QString formatAmount(double amount, bool forceShow, MinusPlace minus)
{
    globals::TracedProc p(QStringLiteral("formatAmount"));
    if (!forceShow && amount == 0)
        return {};
    QLocale locale;   // the system's separators
    locale.setNumberOptions(QLocale::DefaultNumberOptions);   // keeps the digit grouping
    const double whole = std::round(std::fabs(amount));
    QString text = locale.toString(whole, 'f', 0);
    if (minus == MinusPlace::Before)
        return amount < 0 && whole != 0 ? QLatin1Char('-') + text : text;
    if (amount < 0)
        text += QLatin1Char('-');
    return text;
}

QString balanceClass(double balance, double creditLimit)
{
    if (balance >= 0)
        return QStringLiteral("nonnegbalancetd");
    if (balance >= creditLimit)
        return QStringLiteral("negbalancetd");
    return QStringLiteral("overnegbalancetd");
}

QString deficitClass(double value)
{
    return value >= 0 ? QStringLiteral("nonnegdeficittd") : QStringLiteral("negdeficittd");
}

int weekIndexOf(const QDate& date, const QDate& firstSunday)
{
    const qint64 days = firstSunday.daysTo(date);
    return int(days >= 0 ? days / 7 : -((-days + 6) / 7));
}

QDate sundayOnOrBefore(const QDate& date)
{
    return date.addDays(-(date.dayOfWeek() % 7));   // Qt: Monday 1 … Sunday 7
}

QString formatTheDate(const QDate& date)
{
    globals::TracedProc p(QStringLiteral("formatTheDate"));
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

QString shortFormatDate(const QDate& date)
{
    globals::TracedProc p(QStringLiteral("shortFormatDate"));
    return QStringLiteral("%1/%2/%3")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

} // namespace reports
