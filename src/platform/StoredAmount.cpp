#include "platform/StoredAmount.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

std::optional<DecimalText> readDecimalText(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    DecimalText n;
    if (p != end && (*p == '+' || *p == '-')) {
        n.negative = *p == '-';
        ++p;
    }
    const char* const mantissa = p;
    n.beforePoint = -1;   // until the point is met
    for (; p != end && (isDigit(*p) || (*p == '.' && n.beforePoint < 0)); ++p) {
        if (*p == '.')
            n.beforePoint = n.digits;
        else
            ++n.digits;
    }
    n.mantissa = std::string_view(mantissa, size_t(p - mantissa));
    if (n.digits == 0)
        return std::nullopt;
    if (n.beforePoint < 0)
        n.beforePoint = n.digits;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            exponentNegative = *p == '-';
            ++p;
        }
        if (p == end)
            return std::nullopt;
        for (; p != end && isDigit(*p); ++p)
            n.exponent = std::min<qint64>(n.exponent * 10 + (*p - '0'), 1'000'000);
        if (exponentNegative)
            n.exponent = -n.exponent;
    }
    if (p != end)
        return std::nullopt;
    return n;
}

std::optional<qint64> decimalAgorot(std::string_view text)
{
    const std::optional<DecimalText> n = readDecimalText(text);
    if (!n)
        return std::nullopt;
    // Digit k of the mantissa is worth 10^(beforePoint - 1 - k + exponent) shekels: the first
    // `whole` digits spell the whole agorot, and the one after them decides the rounding.
    const qint64 whole = n->beforePoint + n->exponent + 2;
    qint64 agorot = 0;
    int roundingDigit = 0;
    qint64 k = 0;
    for (const char c : n->mantissa) {
        if (c == '.')
            continue;
        if (k >= whole) {
            if (k == whole)
                roundingDigit = c - '0';
            break;
        }
        agorot = agorot * 10 + (c - '0');
        if (agorot > kMaxAmountAgorot)
            return std::nullopt;
        ++k;
    }
    // the digits the mantissa leaves out before the agora are zeros
    for (; k < whole && agorot != 0; ++k) {
        agorot *= 10;
        if (agorot > kMaxAmountAgorot)
            return std::nullopt;
    }
    if (roundingDigit >= 5 && ++agorot > kMaxAmountAgorot)
        return std::nullopt;
    return n->negative ? -agorot : agorot;
}

std::optional<qint64> amountAgorot(double amount)
{
    // Beyond the largest amount by more than any rounding; a NaN fails too.
    if (!(std::fabs(amount) < 2e12))
        return std::nullopt;
    // An amount far from a half agora, as nearly every stored amount is, needs no digits: below
    // 2^41 shekels its shortest text lies within 2^-13 shekels of the double, and amount * 100
    // within 2^-6 agora of the exact product, so the text rounds to the agora nearest that
    // product whenever the product is more than 1/16 agora away from a half.
    const double hundredfold = amount * 100.0;
    const double nearest = std::round(hundredfold);
    if (std::fabs(hundredfold - nearest) < 0.4375) {
        if (std::fabs(nearest) > double(kMaxAmountAgorot))
            return std::nullopt;
        return static_cast<qint64>(nearest);
    }
    char text[40];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, amount, std::chars_format::scientific);
    return decimalAgorot(std::string_view(text, size_t(written.ptr - text)));
}

} // namespace platform
