#include "compare/CompareCells.h"

#include "model/Formats.h"
#include "reports/ReportEngine.h"

namespace compare {

QString amountText(qint64 agorot, bool forceShow)
{
    return reports::formatAmount(agorot, forceShow, reports::MinusPlace::Before);
}

QString diffClass(qint64 x)
{
    if (x == 0)
        return QStringLiteral("nodifftd");
    return x < 0 ? QStringLiteral("posdifftd") : QStringLiteral("negdifftd");
}

QString movementClass(qint64 difference, bool income)
{
    return diffClass(income ? -difference : difference);
}

QString percentText(qint64 a, qint64 b)
{
    if (b == 0)
        return {};
    // |a − b| × 100 / |b| to the nearest whole number, in integers: (2n + d) / 2d
    const quint64 change = a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
    const quint64 base = b < 0 ? quint64(0) - quint64(b) : quint64(b);
    const quint64 percent = (2 * change * 100 + base) / (2 * base);
    return (a < b && percent != 0 ? QStringLiteral("-") : QString()) + maingrid::groupedWhole(percent)
           + QLatin1Char('%');
}

} // namespace compare
