#pragma once
// Money in whole agorot: amounts are compared and summed as integers so that 8,700.01 against
// 8,700.00 is the same one agora as 1,000.01 against 1,000.00.
//
// Every conversion between money and agorot: which one, for what, and what it gives beyond its
// bound (the largest amount kept is 10^12 shekels, kMaxAmountAgorot; 64 bits pass 9.2 * 10^16).
//
//   conversion                 what it reads                       beyond the bound
//   -------------------------  ----------------------------------  --------------------------
//   platform::decimalAgorot    a number written in decimal digits  nothing: no number
//   platform::amountAgorot     an amount the file keeps as a REAL  nothing: no number
//   platform::storedAgorot,    a line's amount as the file keeps   nothing: no number (SQL
//     StatementRow::           it (integer, REAL or text)          isnumeric() says the same)
//     storedAgorot, SQL agorot()
//   readTypedAmount            what the user types, or a bank's    refused as too large
//     (AmountText.h)           file holds
//   shownTextAgorot            the text of an amount cell          0
//   shownAgorot                the amount FormatSum shows          saturates at 64 bits
//   toAgorot                   a figure worked out in doubles      saturates at 64 bits
//                              (a balance, a chart's scale)
//   clampedInteger             any whole number in a double        saturates; NaN gives 0
//   fromAgorot                 agorot, back to shekels in a        rounds past 2^53 agorot
//                              double (drawing, older procedures)
//   CompoundSeries             the lines of an amount that grows   the line's figure, to be
//     (CompoundSeries.h)       by a percent at every step, from    refused (AgorotSum:
//                              the decimal digits typed            beyond past 128 bits)
//   AgorotSum (AgorotSum.h),   every sum and running balance, in   "beyond", shown as
//     SQL agorotsum()          128 bits                            kBeyondText
//   ConversionFactor           a figure times a file's factor,     "beyond"
//     (AgorotSum.h)            exactly (3.7 is 37/10)
//
// A stored or typed amount is rounded once, from its own digits, halves away from zero ("1.005"
// gives 101); a figure worked out in doubles is rounded from the double (1.005 gives 100), by
// halfAwayFromZero, as is every other figure of money the program rounds (one shown in whole
// shekels included). A growing series is worked out exactly from the digits typed, and each of
// its lines rounded once from that exact figure (CompoundSeries), never step on step.
#include "model/AgorotSum.h"
#include "platform/StoredAmount.h"

#include <QString>
#include <QtGlobal>

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace model {

// A whole number held in a double as a 64-bit integer, never cast out of range: beyond the 64
// bits it saturates, a NaN gives 0.
inline qint64 clampedInteger(double whole)
{
    if (std::isnan(whole))
        return 0;
    if (whole >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    if (whole <= -0x1p63)
        return -std::numeric_limits<qint64>::max();
    return static_cast<qint64>(whole);
}

// The one rounding of money: a figure (of agorot, or of shekels where whole shekels are shown)
// to the nearest whole number, halves away from zero: 62.5 gives 63, -62.5 gives -63.
template <std::floating_point Figure>
Figure halfAwayFromZero(Figure figure)
{
    return std::round(figure);
}

// A figure worked out from amounts (a balance, a converted sum) in agorot: amount * 100, halves
// away from zero (0.625 gives 63, -0.625 gives -63); beyond the 64 bits it saturates, one that is
// no number gives 0. A stored or typed amount is read from its digits instead
// (platform::amountAgorot: 1.005 gives 101 there, 100 here).
inline qint64 toAgorot(double amount)
{
    return clampedInteger(halfAwayFromZero(amount * 100.0));
}

inline double fromAgorot(qint64 agorot)
{
    return double(agorot) / 100.0;
}

// Whether a figure is an amount the program keeps: at most kMaxAmountAgorot either way from zero.
bool isKeptAmount(AgorotSum agorot);

// The amount in agorot as FormatSum shows it (what sumFromText reads back from that text), found
// without writing the text below 10^13 shekels, in any locale.
qint64 shownAgorot(double amount);

// The agorot an amount cell shows, as sumFromText reads its text; 0 for a text that is no amount
// the program keeps (the second copy shows a stored amount that is no number as it is stored).
// The totals of marked rows add these.
qint64 shownTextAgorot(const QString& text);

} // namespace model