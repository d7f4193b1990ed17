#pragma once
// Money in whole agorot: amounts are compared and summed as integers so that 8,700.01 against
// 8,700.00 is the same one agora as 1,000.01 against 1,000.00.
#include <QtGlobal>

#include <cmath>
#include <limits>

namespace maingrid {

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

// A figure worked out from amounts (a balance, a converted sum) in agorot: amount * 100, halves
// away from zero (0.625 gives 63, -0.625 gives -63); beyond the 64 bits it saturates, one that is
// no number gives 0. A stored or typed amount is read from its digits instead
// (platform::amountAgorot: 1.005 gives 101 there, 100 here).
inline qint64 toAgorot(double amount)
{
    return clampedInteger(std::round(amount * 100.0));
}

inline double fromAgorot(qint64 agorot)
{
    return double(agorot) / 100.0;
}

// Whole shekels, halves away from zero: 104650 gives 1047, -104650 gives -1047, -49 gives 0.
inline qint64 wholeShekels(qint64 agorot)
{
    const qint64 shekels = ((agorot < 0 ? -agorot : agorot) + 50) / 100;
    return agorot < 0 ? -shekels : shekels;
}

} // namespace maingrid
