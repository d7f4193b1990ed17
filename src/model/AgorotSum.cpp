/*
 * Does the exact arithmetic behind sums of agorot: reading them from SQL, converting them by a
 * factor and writing them as text. A factor becomes a reduced fraction; numerator() multiplies by
 * its top and roundedQuotient() divides by its bottom, so rounding happens once, at the end.
 * Overflow or unreadable digits turn into the "beyond" mark, which passes through each later step
 * and comes out as kBeyondText.
 */
#include "model/AgorotSum.h"
#include "model/WideGcd.h"

#include <cmath>
#include <limits>

namespace model {

namespace {

using Wide = AgorotSum::Wide;
using UWide = unsigned __int128;

// Negates in unsigned arithmetic, because the lowest 128-bit value has no positive counterpart in
// the signed type.
UWide wideMagnitude(Wide v)
{
    return v < 0 ? UWide(0) - UWide(v) : UWide(v);
}

// 10^k; nothing past 10^38.
std::optional<Wide> powerOfTen(int k)
{
    Wide p = 1;
    for (int i = 0; i < k; ++i) {
        if (__builtin_mul_overflow(p, Wide(10), &p))
            return std::nullopt;
    }
    return p;
}

// The decimal digits of a sum that passes 64 bits, as the SQL aggregate writes them.
std::optional<Wide> wideFromDigits(const QString& text)
{
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        ++i;
    // An empty text or a lone minus is no number.
    if (i >= text.size())
        return std::nullopt;
    Wide v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const Wide digit = c.unicode() - u'0';
        // Each digit is added with the sign already on it: "-12" goes 0, -1, -12.
        if (__builtin_mul_overflow(v, Wide(10), &v) || __builtin_add_overflow(v, negative ? -digit : digit, &v))
            return std::nullopt;
    }
    return v;
}

} // namespace

std::optional<qint64> AgorotSum::narrow() const
{
    if (isBeyond() || m_value > std::numeric_limits<qint64>::max() || m_value < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return qint64(m_value);
}

double AgorotSum::approxShekels() const
{
    return isBeyond() ? 0.0 : double(m_value) / 100.0;
}

AgorotSum AgorotSum::fromSql(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const std::optional<Wide> v = wideFromDigits(value.toString());
        // Text that is not a whole number also becomes beyond, rather than passing for 0.
        return v ? ofWide(*v) : beyond();
    }
    default:
        return value.isNull() ? AgorotSum() : AgorotSum(value.toLongLong());
    }
}

ConversionFactor::ConversionFactor(double factor)
{
    // Zero and NaN leave m_none set, so figures pass through unchanged.
    if (factor == 0 || std::isnan(factor))
        return;
    // Cleared before the early returns below, so a factor that cannot be held gives beyond and not
    // an unconverted figure.
    m_none = false;
    // The factor as the decimal number it was typed as: its first 15 significant digits.
    const QString text = QString::number(std::fabs(factor), 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = e < 0 ? text : text.left(e);
    int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        // Each digit after the point lowers the exponent by one: 3.7 becomes 37 with exponent -1,
        // and 1.5e-07 becomes 15 with exponent -8.
        exponent -= int(mantissa.size() - point - 1);
        mantissa.remove(point, 1);
    }
    const std::optional<Wide> digits = wideFromDigits(mantissa);
    const std::optional<Wide> scale = powerOfTen(std::abs(exponent));
    // An infinite factor ends here too, as its text has no digits.
    if (!digits || !scale || *digits == 0) {
        m_beyond = true;
        return;
    }
    Wide num = *digits;
    Wide den = 1;
    if (exponent >= 0) {
        if (__builtin_mul_overflow(num, *scale, &num)) {
            m_beyond = true;
            return;
        }
    } else {
        den = *scale;
    }
    // Reducing keeps the later product small, so fewer sums overflow: 0.5 is 5/10 and becomes 1/2.
    const Wide g = wideGcd(num, den);
    num /= g;
    den /= g;
    // A negative factor divides by its size: -4 is read as 4/1 and turned into 1/4. Both parts are
    // above zero here, so the new denominator is valid.
    if (factor < 0)
        std::swap(num, den);
    m_num = num;
    m_den = den;
}

AgorotSum ConversionFactor::numerator(AgorotSum agorot) const
{
    if (m_none)
        return agorot;
    Wide product = 0;
    if (m_beyond || agorot.isBeyond() || __builtin_mul_overflow(agorot.wide(), m_num, &product))
        return AgorotSum::beyond();
    return AgorotSum::ofWide(product);
}

// For 5 agorot and 3.7 the numerator is 185 over 10, that is 18.5, which gives 19.
AgorotSum ConversionFactor::agorot(AgorotSum agorot) const
{
    if (m_none)
        return agorot;
    return roundedQuotient(numerator(agorot), m_den);
}

// Divides the magnitudes and puts the sign back last, so halves go away from zero on both sides. A
// denominator of zero or less gives beyond.
AgorotSum roundedQuotient(AgorotSum numerator, Wide denominator)
{
    if (numerator.isBeyond() || denominator <= 0)
        return AgorotSum::beyond();
    const UWide size = wideMagnitude(numerator.wide());
    const UWide d = UWide(denominator);
    UWide q = size / d;
    const UWide r = size % d;
    // Compares the remainder with what is missing to the next whole: 104650 / 100 gives 1046 and
    // 50, 50 is missing, so it becomes 1047.
    if (r >= d - r)
        ++q;   // a half or more: away from zero
    const Wide whole = Wide(q);
    return AgorotSum::ofWide(numerator.wide() < 0 ? -whole : whole);
}

QString FormatAgorotSum(AgorotSum agorot)
{
    if (agorot.isBeyond())
        return kBeyondText;
    QString text = groupedWideDigits(wideMagnitude(agorot.wide()), 2);
    if (agorot.wide() < 0)
        text += QLatin1Char('-');
    return text;
}

QString FormatShekelSum(AgorotSum agorot, MinusPlace minus)
{
    if (agorot.isBeyond())
        return kBeyondText;
    const Wide whole = roundedQuotient(agorot, 100).wide();
    const QString text = groupedWideDigits(wideMagnitude(whole), 0);
    // Before looks at the rounded figure and After at the exact one, which is why they differ for
    // a sum that rounds to 0.
    if (minus == MinusPlace::Before)
        return whole < 0 ? QLatin1Char('-') + text : text;
    return agorot.wide() < 0 ? text + QLatin1Char('-') : text;
}

// Euclid's method: 15 and 100 come down to 5. With b at 0 the answer is a, so two positive numbers
// never give 0 and the caller can divide by the result.
__int128 wideGcd(__int128 a, __int128 b)
{
    while (b != 0) {
        const __int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace model
