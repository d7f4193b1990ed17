/*
 * Converts each file's daily income, expense and balance by that file's factor and adds them up
 * over the files, day by day. The result is kept twice: to the agora, and in whole shekels for
 * display. The display totals are rounded from exact fractions and not added from rounded figures,
 * so they can differ from the sum of the figures shown. Small helpers for the graphs, the printing
 * and the factor captions follow.
 */
#include "consolidation/BankReportMath.h"

#include "model/Money.h"
#include "model/Trace.h"
#include "model/WideGcd.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace consolidation {

namespace {

using model::AgorotSum;
using Wide = AgorotSum::Wide;

// An exact fraction of agorot, numerator / denominator; a sum of fractions whose common
// denominator passes 128 bits goes on as a long double (factors of many unrelated digits).
class ConvertedFigure {
public:
    ConvertedFigure() = default;
    ConvertedFigure(AgorotSum numerator, Wide denominator) : m_num(numerator), m_den(denominator) {}

    ConvertedFigure& operator+=(const ConvertedFigure& o)
    {
        // Beyond is sticky: once either side is out of range the sum stays so, whatever is added
        // later.
        if (m_num.isBeyond() || o.m_num.isBeyond()) {
            m_num = AgorotSum::beyond();
            return *this;
        }
        if (!m_approximate && !o.m_approximate) {
            if (m_den == o.m_den) {
                m_num += o.m_num;
                return *this;
            }
            // Adds over the least common denominator: for 1/4 + 1/6, g is 2, common is 12, and 3 +
            // 2 gives 5/12. The members are written only after all three products fit, so on
            // overflow the code below still finds both operands whole.
            const Wide g = model::wideGcd(m_den, o.m_den);
            Wide common = 0, a = 0, b = 0;
            if (!__builtin_mul_overflow(m_den / g, o.m_den, &common)
                && !__builtin_mul_overflow(m_num.wide(), common / m_den, &a)
                && !__builtin_mul_overflow(o.m_num.wide(), common / o.m_den, &b)) {
                m_num = AgorotSum::ofWide(a) + AgorotSum::ofWide(b);
                m_den = common;
                return *this;
            }
        }
        // value() looks at m_approximate, so the sum must be taken before the flag is set. From
        // then on m_approx alone holds the figure.
        m_approx = value() + o.value();
        m_approximate = true;
        return *this;
    }

    // As shown: whole shekels in agorot, halves away from zero; a figure that rounds to 0
    // keeps its side as one agora.
    AgorotSum shown() const
    {
        if (m_num.isBeyond())
            return m_num;
        Wide whole = 0;
        Wide den100 = 0;
        if (m_approximate || __builtin_mul_overflow(m_den, Wide(100), &den100)) {
            const long double shekels = model::halfAwayFromZero(value() / 100);
            // Written as a negation so that NaN is caught too. Below 2^120 the later
            // multiplication by 100 still fits in 128 bits.
            if (!(std::fabs(shekels) < 0x1p120L))
                return AgorotSum::beyond();
            whole = Wide(shekels);
        } else {
            whole = model::roundedQuotient(m_num, den100).wide();
        }
        // 30 agorot round to 0 shekels and are shown as 1 agora, -30 as -1; an exact zero stays 0.
        if (whole == 0)
            return m_approximate ? AgorotSum((value() > 0) - (value() < 0)) : AgorotSum(m_num.sign());
        return AgorotSum::ofWide(whole * 100);
    }

private:
    long double value() const
    {
        return m_approximate ? m_approx : static_cast<long double>(m_num.wide()) / static_cast<long double>(m_den);
    }

    AgorotSum m_num;
    Wide m_den = 1;
    bool m_approximate = false;
    long double m_approx = 0;
};

} // namespace

namespace {

// Every figure of the page grown to n days and nFiles files.
void sizeFigures(ConsolidatedFigures& f, int nFiles, int n)
{
    // fill with a size also resizes, so each list ends up with n empty sums.
    for (auto* perFile : {&f.income, &f.expense, &f.dayBalances, &f.excess}) {
        perFile->resize(nFiles);
        for (auto& days : *perFile)
            days.fill(AgorotSum(), n);
    }
    for (auto* totals : {&f.dayTotalIncome, &f.dayTotalExpense, &f.dayTotals, &f.dayTotalExcess})
        totals->fill(AgorotSum(), n);
}

} // namespace

Consolidation consolidate(const QDate& fromDate, int nReportDays, QVector<FileFigures> files)
{
    Consolidation c;
    c.fromDate = fromDate;
    c.nReportDays = std::max(0, nReportDays);
    c.files = std::move(files);
    const int n = c.nReportDays;
    const int nFiles = c.nFiles();
    sizeFigures(c, nFiles, n);
    sizeFigures(c.shown, nFiles, n);
    QVector<ConvertedFigure> totalIncome(n), totalExpense(n), totals(n), totalExcess(n);
    for (int k = 0; k < nFiles; ++k) {
        const FileFigures& f = c.files[k];
        const model::ConversionFactor factor(f.factor);
        const auto exact = [&](AgorotSum agorot) {
            return ConvertedFigure(factor.numerator(agorot), factor.denominator());
        };
        const AgorotSum credit = factor.agorot(f.credit);
        c.creditSum += credit;
        // The balance runs in the file's own unit and is converted afresh each day, so rounding
        // does not pile up over the period.
        AgorotSum running = f.opening;   // unconverted
        for (int d = 0; d < n; ++d) {
            const AgorotSum dayIn = f.income.value(d), dayOut = f.expense.value(d);
            running += dayIn - dayOut;
            const AgorotSum in = factor.agorot(dayIn), out = factor.agorot(dayOut);
            const AgorotSum balance = factor.agorot(running);
            c.income[k][d] = in;
            c.expense[k][d] = out;
            c.dayBalances[k][d] = balance;
            c.excess[k][d] = balance - credit;
            c.dayTotalIncome[d] += in;
            c.dayTotalExpense[d] += out;
            c.dayTotals[d] += balance;
            c.dayTotalExcess[d] += balance - credit;

            const ConvertedFigure exactIn = exact(dayIn), exactOut = exact(dayOut);
            // The credit is taken off before the conversion here, while the figures to the agora
            // subtract two already rounded sums.
            const ConvertedFigure exactBalance = exact(running), exactExcess = exact(running - f.credit);
            c.shown.income[k][d] = exactIn.shown();
            c.shown.expense[k][d] = exactOut.shown();
            c.shown.dayBalances[k][d] = exactBalance.shown();
            c.shown.excess[k][d] = exactExcess.shown();
            totalIncome[d] += exactIn;
            totalExpense[d] += exactOut;
            totals[d] += exactBalance;
            totalExcess[d] += exactExcess;
        }
    }
    // The totals are rounded only now: three files with 40 agorot each show 1 agora apiece, but
    // their total of 120 shows as 1 shekel.
    for (int d = 0; d < n; ++d) {
        c.shown.dayTotalIncome[d] = totalIncome[d].shown();
        c.shown.dayTotalExpense[d] = totalExpense[d].shown();
        c.shown.dayTotals[d] = totals[d].shown();
        c.shown.dayTotalExcess[d] = totalExcess[d].shown();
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
    // Each further colour is 0.7 of the one 15 places before, taken on the packed number and not
    // per channel: 16711680 becomes 11698176, which is blue 178 with green 128.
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

// Halves go to the even neighbour: 5 days give 2, 7 days give 4.
int halfDays(int nReportDays)
{
    return roundHalfEven(nReportDays / 2.0);
}

int printBlockCount(int nFiles, int filesPerBlock)
{
    if (filesPerBlock <= 0)
        return 0;
    // Rounds up, counting one place more than there are files: with 3 to a block, 5 files need 2
    // blocks and 6 files need 3.
    return (nFiles + 1 + filesPerBlock - 1) / filesPerBlock;
}

QString fourDecimals(double value)
{
    return QLocale().toString(value, 'f', 4);
}

// The sign carries the direction: a positive factor multiplies and a negative one divides by its
// size, so -4 is captioned as a division by 4.0000.
QString conversionLabel(double factor)
{
    if (factor == 0)
        return QStringLiteral("ללא המרה");
    if (factor > 0)
        return QStringLiteral("מוכפל ב: ") + fourDecimals(factor);
    return QStringLiteral("מחולק ב: ") + fourDecimals(-factor);
}

} // namespace consolidation
