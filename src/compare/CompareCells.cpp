/*
 * Turns sums in agorot into the text, colour class and percent of a comparison cell. diffClass
 * treats a rise as worse, which suits expenses, so movementClass flips the sign for income before
 * asking it.
 */
#include "compare/CompareCells.h"

#include "model/Formats.h"
#include "reports/ReportEngine.h"

#include <cmath>

namespace compare {

QString amountText(model::AgorotSum agorot, bool forceShow)
{
    return reports::formatAmount(agorot, forceShow, reports::MinusPlace::Before);
}

QString diffClass(model::AgorotSum x)
{
    if (x == 0)
        return QStringLiteral("nodifftd");
    return x < 0 ? QStringLiteral("posdifftd") : QStringLiteral("negdifftd");
}

QString movementClass(model::AgorotSum difference, bool income)
{
    return diffClass(income ? -difference : difference);
}

QString percentText(model::AgorotSum a, model::AgorotSum b)
{
    if (b == 0)
        return {};
    if (a.isBeyond() || b.isBeyond())
        return model::kBeyondText;
    // |a − b| × 100 / |b| to the nearest whole number, in integers: (2n + d) / 2d
    using UWide = unsigned __int128;
    // Taken unsigned, larger minus smaller, so that operands of opposite sign cannot overflow a
    // signed type.
    const UWide change = a > b ? UWide(a.wide()) - UWide(b.wide()) : UWide(b.wide()) - UWide(a.wide());
    const UWide base = b < 0 ? UWide(0) - UWide(b.wide()) : UWide(b.wide());
    UWide percent = 0;
    if (change <= ~UWide(0) / 256 && base <= ~UWide(0) / 4) {
        // For 150 against 200: (2 × 50 × 100 + 200) / 400 = 10200 / 400, cut to 25.
        percent = (2 * change * 100 + base) / (2 * base);
    } else {
        // past what the integers hold: a quotient that needs no agora
        const long double q = std::round(static_cast<long double>(change) * 100 / static_cast<long double>(base));
        if (!(q < 0x1p127L))
            return model::kBeyondText;
        percent = UWide(q);
    }
    // A fall that rounds to nothing loses its sign: 999 against 1000 gives "0%".
    return (a < b && percent != 0 ? QStringLiteral("-") : QString()) + model::groupedWideDigits(percent, 0)
           + QLatin1Char('%');
}

} // namespace compare
