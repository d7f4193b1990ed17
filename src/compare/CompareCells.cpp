#include "compare/CompareCells.h"

#include "model/Money.h"
#include "reports/ReportEngine.h"

#include <cmath>

namespace compare {

QString amountText(double amount, bool forceShow)
{
    return reports::formatAmount(amount, forceShow, reports::MinusPlace::Before);
}

QString diffClass(double x)
{
    if (maingrid::toAgorot(x) == 0)
        return QStringLiteral("nodifftd");
    return x < 0 ? QStringLiteral("posdifftd") : QStringLiteral("negdifftd");
}

QString movementClass(double difference, bool income)
{
    return diffClass(income ? -difference : difference);
}

QString percentText(double a, double b)
{
    if (maingrid::toAgorot(b) == 0)
        return {};
    const QString size = amountText(std::fabs(a - b) * 100 / std::fabs(b), true);
    return (a < b && size != QLatin1String("0") ? QStringLiteral("-") : QString()) + size + QLatin1Char('%');
}

} // namespace compare
