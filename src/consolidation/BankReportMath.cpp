#include "consolidation/BankReportMath.h"

#include "model/Trace.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace consolidation {

Consolidation consolidate(const QDate& fromDate, int nReportDays, QVector<FileFigures> files)
{
    Consolidation c;
    c.fromDate = fromDate;
    c.nReportDays = std::max(0, nReportDays);
    c.files = std::move(files);
    const int n = c.nReportDays;
    const int nFiles = c.nFiles();
    c.dayTotalIncome.fill(0, n);
    c.dayTotalExpense.fill(0, n);
    c.dayTotals.fill(0, n);
    c.dayTotalExcess.fill(0, n);
    c.income.resize(nFiles);
    c.expense.resize(nFiles);
    c.dayBalances.resize(nFiles);
    c.excess.resize(nFiles);
    for (int k = 0; k < nFiles; ++k) {
        const FileFigures& f = c.files[k];
        const qint64 credit = globals::convertedAgorot(f.credit, f.factor);
        c.creditSum += credit;
        qint64 running = f.opening;   // unconverted
        c.income[k].resize(n);
        c.expense[k].resize(n);
        c.dayBalances[k].resize(n);
        c.excess[k].resize(n);
        for (int d = 0; d < n; ++d) {
            running += f.income.value(d) - f.expense.value(d);
            const qint64 in = globals::convertedAgorot(f.income.value(d), f.factor);
            const qint64 out = globals::convertedAgorot(f.expense.value(d), f.factor);
            const qint64 balance = globals::convertedAgorot(running, f.factor);
            c.income[k][d] = in;
            c.expense[k][d] = out;
            c.dayBalances[k][d] = balance;
            c.excess[k][d] = balance - credit;
            c.dayTotalIncome[d] += in;
            c.dayTotalExpense[d] += out;
            c.dayTotals[d] += balance;
            c.dayTotalExcess[d] += balance - credit;
        }
    }
    return c;
}

namespace {

constexpr qint32 rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

std::array<qint32, kPaletteSize> makePalette()
{
    std::array<qint32, kPaletteSize> p{rgb(0, 0, 255),    rgb(220, 0, 220),   rgb(0, 220, 220),
                                       rgb(235, 200, 57), rgb(153, 38, 153),  rgb(153, 153, 38),
                                       rgb(64, 128, 255), rgb(128, 64, 255),  rgb(64, 128, 255),
                                       rgb(64, 64, 128),  rgb(64, 128, 64),   rgb(128, 64, 64),
                                       rgb(192, 0, 255),  rgb(64, 192, 255),  rgb(0, 64, 192)};
    for (int i = 15; i < kPaletteSize; ++i)
        p[i] = roundHalfEven(double(p[i - 15]) * 0.7);
    return p;
}

} // namespace

qint32 graphColor(int k)
{
    static const std::array<qint32, kPaletteSize> palette = makePalette();
    // Files beyond the palette take its colours again.
    return palette[((k % kPaletteSize) + kPaletteSize) % kPaletteSize];
}

int roundHalfEven(double value)
{
    return int(std::nearbyint(value));   // the default rounding mode: to nearest, ties to even
}

int halfDays(int nReportDays)
{
    return roundHalfEven(nReportDays / 2.0);
}

int printBlockCount(int nFiles, int filesPerBlock)
{
    if (filesPerBlock <= 0)
        return 0;
    return (nFiles + 1 + filesPerBlock - 1) / filesPerBlock;
}

QString fourDecimals(double value)
{
    return QLocale().toString(value, 'f', 4);
}

QString conversionLabel(double factor)
{
    if (factor == 0)
        return QStringLiteral("ללא המרה");
    if (factor > 0)
        return QStringLiteral("מוכפל ב: ") + fourDecimals(factor);
    return QStringLiteral("מחולק ב: ") + fourDecimals(-factor);
}

} // namespace consolidation
