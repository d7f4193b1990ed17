#pragma once
// A stored amount in whole agorot: the one conversion of a REAL (or a whole number) the file keeps
// into the integers that money is kept, summed and compared in. The SQL function agorot() that
// every connection registers gives the same answer, so that a query sums each line's agorot.
#include <QtGlobal>

#include <cmath>
#include <optional>

namespace platform {

// The largest amount kept: 10^12 shekels. Up to it every agora of an amount, and of the sums of
// a file's amounts, survives the REAL the file stores it in.
constexpr qint64 kMaxAmountAgorot = 100'000'000'000'000LL;

// The amount in agorot, halves away from zero as the grid shows it (0.625 gives 63; 1,000.005,
// which the double holds as 1,000.00499…, gives 100001 as amount * 100 does). Nothing for an
// amount that is not finite or lies beyond kMaxAmountAgorot either way from zero: such an amount
// is no number.
inline std::optional<qint64> amountAgorot(double amount)
{
    const double agorot = std::round(amount * 100.0);   // halves away from zero
    if (!(std::fabs(agorot) <= double(kMaxAmountAgorot)))   // a NaN or an infinity fails too
        return std::nullopt;
    return static_cast<qint64>(agorot);
}

} // namespace platform
