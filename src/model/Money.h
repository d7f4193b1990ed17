#pragma once
// Money in whole agorot. Amounts are kept as doubles in the files and on screen; every test of
// an amount (is it zero, are two the same) is made on whole agorot so that sums which cancel
// only up to the float error (0.1 + 0.2 − 0.3) count as the zero they are.
#include <QtGlobal>

#include <cmath>

// The amount in whole agorot, rounded to the nearest; a half agora goes to the even neighbour.
inline qint64 toAgorot(double amount)
{
    const double scaled = amount * 100.0;
    qint64 agorot = std::llround(scaled);   // halves away from zero
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5 && agorot % 2 != 0)
        agorot -= scaled > 0 ? 1 : -1;
    return agorot;
}

inline double fromAgorot(qint64 agorot) { return double(agorot) / 100.0; }
