#pragma once
// Money in whole agorot: amounts are compared and summed as integers so that 8,700.01 against
// 8,700.00 is the same one agora as 1,000.01 against 1,000.00.
#include <QtGlobal>

#include <cmath>

namespace maingrid {

// The amount in agorot, halves to the even neighbour (700.005 gives 70000, 700.015 gives 70002
// as far as the double holds them; 700.004 gives 70000).
inline qint64 toAgorot(double amount)
{
    return static_cast<qint64>(std::nearbyint(amount * 100.0));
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
