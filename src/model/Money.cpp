#include "model/Money.h"

#include "model/Formats.h"

#include <limits>

namespace model {

qint64 shownAgorot(double amount)
{
    if (std::fabs(amount) < kDigitByDigitLimit) {
        // FormatSum writes these agorot digit by digit: halves away from zero
        return toAgorot(amount);
    }
    return toAgorot(sumFromText(FormatSum(amount)));
}

bool isKeptAmount(AgorotSum agorot)
{
    return !agorot.isBeyond() && agorot.wide() <= platform::kMaxAmountAgorot
           && agorot.wide() >= -platform::kMaxAmountAgorot;
}

qint64 shownTextAgorot(const QString& text)
{
    return platform::amountAgorot(sumFromText(text)).value_or(0);
}

} // namespace model