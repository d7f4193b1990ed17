/*
 * Does exact arithmetic on whole numbers of any size in base 10^9. Zero is the empty limb list and
 * the top limb is not 0; isZero, the comparison and approxDividedByPowerOfTen rely on this, so
 * operations that can leave zeros on top end with trim. Shifts split n into n / 9 whole limbs,
 * inserted or erased, and n % 9 digits, done by one multiplication or division per limb. Products
 * and carries go through 64 bits, which a limb times a limb needs.
 */
#include "model/DecimalNatural.h"

#include <algorithm>
#include <cmath>

namespace model {

namespace {
constexpr quint32 kBase = 1'000'000'000;
constexpr int kLimbDigits = 9;
constexpr quint32 kPowersOfTen[kLimbDigits + 1] = {1,      10,      100,      1'000,      10'000,
                                                   100'000, 1'000'000, 10'000'000, 100'000'000, kBase};
} // namespace

// The value 0 leaves no limbs; 1,234,567,890 gives the limbs 234567890 and 1.
DecimalNatural::DecimalNatural(quint64 value)
{
    for (; value != 0; value /= kBase)
        m_limbs.push_back(quint32(value % kBase));
}

DecimalNatural DecimalNatural::fromDigits(std::string_view digits)
{
    DecimalNatural n;
    quint32 limb = 0;
    int inLimb = 0;
    // from the last digit up: every nine digits make one limb
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it < '0' || *it > '9')
            continue;
        // inLimb counts digits, not characters, so a skipped point does not disturb the weights:
        // "12.50" adds 0, 50, 200 and 1000.
        limb += quint32(*it - '0') * kPowersOfTen[inLimb];
        if (++inLimb == kLimbDigits) {
            n.m_limbs.push_back(limb);
            limb = 0;
            inLimb = 0;
        }
    }
    // The top limb may hold fewer than nine digits. Leading zeros in the text can make it 0, hence
    // the trim.
    if (inLimb > 0)
        n.m_limbs.push_back(limb);
    n.trim();
    return n;
}

DecimalNatural DecimalNatural::powerOfTen(qint64 n)
{
    DecimalNatural p(1);
    p.shiftUp(n);
    return p;
}

void DecimalNatural::trim()
{
    while (!m_limbs.empty() && m_limbs.back() == 0)
        m_limbs.pop_back();
}

int DecimalNatural::digitAt(qint64 n) const
{
    const qint64 limb = n / kLimbDigits;
    if (limb >= qint64(m_limbs.size()))
        return 0;
    return int(m_limbs[size_t(limb)] / kPowersOfTen[n % kLimbDigits] % 10);
}

void DecimalNatural::shiftUp(qint64 n)
{
    // Zero must return here: the limbs inserted below would otherwise turn it into a non-empty
    // list of zeros.
    if (isZero())
        return;
    const quint32 scale = kPowersOfTen[n % kLimbDigits];
    quint64 carry = 0;
    for (quint32& limb : m_limbs) {
        const quint64 v = quint64(limb) * scale + carry;
        limb = quint32(v % kBase);
        carry = v / kBase;
    }
    // The carry is smaller than scale, so one more limb holds it. 5 shifted by 11 becomes 500
    // here, then gets one zero limb below it.
    if (carry != 0)
        m_limbs.push_back(quint32(carry));
    m_limbs.insert(m_limbs.begin(), size_t(n / kLimbDigits), 0);
}

bool DecimalNatural::shiftDown(qint64 n)
{
    const size_t whole = size_t(std::min<qint64>(n / kLimbDigits, qint64(m_limbs.size())));
    // Looked at before the erase, since these limbs are lost with it.
    bool dropped = std::any_of(m_limbs.begin(), m_limbs.begin() + qsizetype(whole), [](quint32 l) { return l != 0; });
    m_limbs.erase(m_limbs.begin(), m_limbs.begin() + qsizetype(whole));
    const quint32 scale = kPowersOfTen[n % kLimbDigits];
    if (scale != 1 && !m_limbs.empty()) {
        quint64 remainder = 0;
        for (auto it = m_limbs.rbegin(); it != m_limbs.rend(); ++it) {
            // Long division from the top limb down. The remainder is below scale, at most 10^8, so
            // v fits 64 bits and the quotient stays below kBase.
            const quint64 v = remainder * kBase + *it;
            *it = quint32(v / scale);
            remainder = v % scale;
        }
        dropped = dropped || remainder != 0;
        trim();
    }
    return dropped;
}

DecimalNatural DecimalNatural::roundedShiftDown(qint64 n) const
{
    DecimalNatural q = *this;
    // The highest dropped digit alone decides the rounding, and it is read before the shift
    // removes it: with n = 2, 12349 gives 123 and 12350 gives 124.
    const bool up = digitAt(n - 1) >= 5;
    q.shiftDown(n);
    if (up)
        q += DecimalNatural(1);
    return q;
}

DecimalNatural& DecimalNatural::operator+=(const DecimalNatural& other)
{
    if (m_limbs.size() < other.m_limbs.size())
        m_limbs.resize(other.m_limbs.size(), 0);
    quint32 carry = 0;
    for (size_t i = 0; i < m_limbs.size(); ++i) {
        // At most 1,999,999,999, which still fits 32 bits.
        const quint32 v = m_limbs[i] + (i < other.m_limbs.size() ? other.m_limbs[i] : 0) + carry;
        carry = v >= kBase ? 1 : 0;
        m_limbs[i] = v - carry * kBase;
        // Past the other number's limbs and without a carry, the remaining limbs stay as they are.
        if (carry == 0 && i >= other.m_limbs.size())
            break;
    }
    if (carry != 0)
        m_limbs.push_back(carry);
    return *this;
}

DecimalNatural difference(const DecimalNatural& a, const DecimalNatural& b)
{
    // Subtracting the smaller from the larger guarantees that no borrow is left after the top
    // limb. 1,000,000,000 less 1 gives the limbs 999999999 and 0, and trim removes the 0.
    const bool aLarger = a >= b;
    DecimalNatural d = aLarger ? a : b;
    const DecimalNatural& smaller = aLarger ? b : a;
    qint64 borrow = 0;
    for (size_t i = 0; i < d.m_limbs.size(); ++i) {
        qint64 v = qint64(d.m_limbs[i]) - (i < smaller.m_limbs.size() ? smaller.m_limbs[i] : 0) - borrow;
        borrow = v < 0 ? 1 : 0;
        d.m_limbs[i] = quint32(v + borrow * kBase);
    }
    d.trim();
    return d;
}

DecimalNatural operator*(const DecimalNatural& a, const DecimalNatural& b)
{
    DecimalNatural p;
    if (a.isZero() || b.isZero())
        return p;
    p.m_limbs.assign(a.m_limbs.size() + b.m_limbs.size(), 0);
    for (size_t i = 0; i < a.m_limbs.size(); ++i) {
        quint64 carry = 0;
        for (size_t j = 0; j < b.m_limbs.size(); ++j) {
            // The largest possible sum is 10^18 - 1, so it fits 64 bits and the carry stays below
            // kBase.
            const quint64 v = quint64(a.m_limbs[i]) * b.m_limbs[j] + p.m_limbs[i + j] + carry;
            p.m_limbs[i + j] = quint32(v % kBase);
            carry = v / kBase;
        }
        // Earlier rows have not reached this limb, so the carry is stored, not added.
        p.m_limbs[i + b.m_limbs.size()] = quint32(carry);
    }
    p.trim();
    return p;
}

std::strong_ordering operator<=>(const DecimalNatural& a, const DecimalNatural& b)
{
    // More limbs means a larger number only because no zero limb stands on top.
    if (a.m_limbs.size() != b.m_limbs.size())
        return a.m_limbs.size() <=> b.m_limbs.size();
    for (size_t i = a.m_limbs.size(); i-- > 0;)
        if (a.m_limbs[i] != b.m_limbs[i])
            return a.m_limbs[i] <=> b.m_limbs[i];
    return std::strong_ordering::equal;
}

std::optional<__int128> DecimalNatural::wide() const
{
    constexpr __int128 largest = ~(__int128(1) << 127);
    __int128 v = 0;
    for (auto it = m_limbs.rbegin(); it != m_limbs.rend(); ++it) {
        // Tested before multiplying, because a signed 128-bit overflow would be undefined.
        if (v > (largest - *it) / kBase)
            return std::nullopt;
        v = v * kBase + *it;
    }
    return v;
}

long double DecimalNatural::approxDividedByPowerOfTen(qint64 n) const
{
    if (isZero())
        return 0;
    // the three limbs on top hold 19 digits or more; the rest is a power of ten
    long double top = 0;
    const size_t size = m_limbs.size();
    const size_t used = std::min<size_t>(3, size);
    for (size_t i = 0; i < used; ++i)
        top = top * kBase + m_limbs[size - 1 - i];
    // The limbs below the used ones count nine digits each: four limbs divided by 10^9 leave a
    // power of 0.
    const qint64 power = qint64(size - used) * kLimbDigits - n;
    if (power > 5000)
        return HUGE_VALL;
    if (power < -5000)
        return 0;
    return top * std::pow(10.0L, static_cast<long double>(power));
}

} // namespace model
