#include "model/CompoundSeries.h"

#include "platform/StoredAmount.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace model {

std::optional<CompoundSeries> CompoundSeries::read(std::string_view amount, std::string_view percent)
{
    const std::optional<platform::DecimalText> a = platform::readDecimalText(amount);
    const std::optional<platform::DecimalText> p = platform::readDecimalText(percent);
    if (!a || !p)
        return std::nullopt;
    CompoundSeries s;
    s.m_negative = a->negative;
    s.m_amount = DecimalNatural::fromDigits(a->mantissa);
    s.m_amountPower = a->lastDigitPower();
    // 1 + percent / 100 = (10^shift + change) / 10^shift, the change being the percent's digits
    DecimalNatural change = DecimalNatural::fromDigits(p->mantissa);
    qint64 decimals = -p->lastDigitPower();
    if (decimals < 0) {
        change.shiftUp(-decimals);
        decimals = 0;
    }
    s.m_factorShift = decimals + 2;
    const DecimalNatural one = DecimalNatural::powerOfTen(s.m_factorShift);
    if (p->negative) {
        s.m_factor = difference(one, change);
        s.m_factorNegative = change > one;
    } else {
        s.m_factor = one;
        s.m_factor += change;
    }
    s.m_factorAbove = s.m_factor.approxDividedByPowerOfTen(s.m_factorShift) * (1 + 1e-15L);
    s.startAgain();
    return s;
}

void CompoundSeries::startAgain()
{
    m_guard = std::max(m_guard, -2 - m_amountPower);
    m_kept = m_amount;
    m_kept.shiftUp(m_amountPower + 2 + m_guard);
    m_error = 0;
    for (qint64 k = 0; k < m_line; ++k)
        step();
}

void CompoundSeries::step()
{
    m_kept = m_kept * m_factor;
    const bool dropped = m_kept.shiftDown(m_factorShift);
    // kept * factor lies below the exact line by less than error * factor, and the digits
    // dropped take it below by less than one more
    if (m_factor.isZero())
        m_error = 0;
    else if (m_error > 0)
        m_error = (m_error * m_factorAbove + (dropped ? 1 : 0)) * (1 + 1e-15L);
    else if (dropped)
        m_error = 1;
}

namespace {
// A bound of the error as a whole number at least as large; nothing when it is not finite.
std::optional<DecimalNatural> wholeAbove(long double error)
{
    if (!std::isfinite(error))
        return std::nullopt;
    const long double whole = std::ceil(error);
    if (whole < 0x1p62L)
        return DecimalNatural(quint64(whole));
    char text[5000];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, whole, std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    return DecimalNatural::fromDigits(std::string_view(text, size_t(written.ptr - text)));
}
} // namespace

std::optional<DecimalNatural> CompoundSeries::decided() const
{
    DecimalNatural agorot = m_kept.roundedShiftDown(m_guard);
    if (m_error == 0)
        return agorot;
    // the exact line lies between kept and kept + error: decided when both round alike
    std::optional<DecimalNatural> above = wholeAbove(m_error);
    if (!above)
        return std::nullopt;
    *above += m_kept;
    if (above->roundedShiftDown(m_guard) != agorot)
        return std::nullopt;
    return agorot;
}

AgorotSum CompoundSeries::next()
{
    if (m_started) {
        step();
        ++m_line;
    }
    m_started = true;
    std::optional<DecimalNatural> agorot = decided();
    while (!agorot) {
        m_guard *= 2;
        startAgain();
        agorot = decided();
    }
    const std::optional<__int128> figure = agorot->wide();
    if (!figure)
        return AgorotSum::beyond();
    const bool negative = m_negative != (m_factorNegative && m_line % 2 == 1);
    return AgorotSum::ofWide(negative ? -*figure : *figure);
}

} // namespace model
