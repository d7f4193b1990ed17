#include "model/Money.h"

#include "model/Formats.h"

#include <charconv>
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

double writtenAmount(long double figure)
{
    if (!std::isfinite(figure))
        return double(figure);
    char text[64];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, figure, std::chars_format::general, 15);
    double amount = 0;
    if (std::from_chars(text, written.ptr, amount).ec == std::errc::result_out_of_range) {
        // past a double's range: the infinity of its side; beneath it, a zero without a sign
        if (std::fabs(figure) < 1)
            return 0.0;
        return figure > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    }
    return amount;
}

qint64 shownTextAgorot(const QString& text)
{
    return platform::amountAgorot(sumFromText(text)).value_or(0);
}

} // namespace model