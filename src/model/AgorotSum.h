#pragma once
// Sums and balances of agorot. One amount fits 64 bits (at most 10^12 shekels), but a sum of
// many does not: 92,234 amounts of 10^12 shekels pass them. A sum is kept in 128 bits, and
// past those it is "beyond": it then stays beyond whatever is added to it, and is shown as the
// text kBeyondText rather than as a wrapped number.
#include "model/Formats.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace model {

// What a sum beyond the 128 bits shows in place of its figure.
inline const QString kBeyondText = QStringLiteral("הסכום גדול מכפי שהתוכנה יכולה להציג");

class AgorotSum {
public:
    using Wide = __int128;

    constexpr AgorotSum() = default;
    // An amount of agorot is a sum of one.
    constexpr AgorotSum(qint64 agorot) : m_value(agorot) {}
    constexpr AgorotSum(int agorot) : m_value(agorot) {}
    AgorotSum(double) = delete;   // amounts in shekels go through toAgorot or shownAgorot first

    static constexpr AgorotSum ofWide(Wide agorot)
    {
        AgorotSum s;
        s.m_value = agorot;
        return s;
    }
    static constexpr AgorotSum beyond() { return ofWide(kBeyond); }

    constexpr bool isBeyond() const { return m_value == kBeyond; }
    // The agorot; meaningless for a sum beyond.
    constexpr Wide wide() const { return m_value; }
    // The agorot when they fit 64 bits.
    std::optional<qint64> narrow() const;
    // Near the figure in shekels, for drawing and for what compares in doubles; 0 for a sum beyond.
    double approxShekels() const;
    // -1, 0 or 1; a sum beyond counts as above zero.
    int sign() const { return isBeyond() ? 1 : (m_value > 0) - (m_value < 0); }

    AgorotSum& operator+=(AgorotSum other)
    {
        if (isBeyond() || other.isBeyond() || __builtin_add_overflow(m_value, other.m_value, &m_value))
            m_value = kBeyond;
        return *this;
    }
    AgorotSum& operator-=(AgorotSum other) { return *this += -other; }
    AgorotSum operator-() const { return isBeyond() ? *this : ofWide(-m_value); }
    friend AgorotSum operator+(AgorotSum a, AgorotSum b) { return a += b; }
    friend AgorotSum operator-(AgorotSum a, AgorotSum b) { return a -= b; }
    friend constexpr bool operator==(AgorotSum a, AgorotSum b) { return a.m_value == b.m_value; }
    // Figures compare by value; a sum beyond sorts below every figure.
    friend constexpr std::strong_ordering operator<=>(AgorotSum a, AgorotSum b)
    {
        return a.m_value < b.m_value ? std::strong_ordering::less
               : a.m_value > b.m_value ? std::strong_ordering::greater
                                       : std::strong_ordering::equal;
    }

    // What the SQL aggregate agorotsum() gives: an integer, or the decimal digits of a sum that
    // passes 64 bits as text; NULL (no lines) is 0.
    static AgorotSum fromSql(const QVariant& value);

private:
    // The one value a 128-bit sum cannot otherwise reach by negation: it marks a sum beyond.
    static constexpr Wide kBeyond = Wide(1) << 127;
    Wide m_value = 0;
};

// The figure converted by a factor (0 none, above 0 times the factor, below 0 divided by its
// size) in exact arithmetic: the factor is read as the decimal number it was typed as (3.7 is
// 37/10, not the double nearest to it). The result is an exact fraction of agorot.
class ConversionFactor {
public:
    explicit ConversionFactor(double factor);
    bool isNone() const { return m_none; }
    // The figure times the factor, as numerator / denominator() of agorot; beyond when the
    // product passes 128 bits.
    AgorotSum numerator(AgorotSum agorot) const;
    AgorotSum::Wide denominator() const { return m_den; }
    // The figure converted and taken to the nearest agora, halves away from zero.
    AgorotSum agorot(AgorotSum agorot) const;

private:
    bool m_none = true;
    bool m_beyond = false;   // a factor whose digits pass what the arithmetic holds
    AgorotSum::Wide m_num = 1;
    AgorotSum::Wide m_den = 1;
};

// numerator / denominator (denominator above 0) to the nearest whole number, halves away from
// zero; beyond stays beyond.
AgorotSum roundedQuotient(AgorotSum numerator, AgorotSum::Wide denominator);

// A sum as FormatAgorot writes an amount: two decimals, grouped, the minus after; kBeyondText
// for a sum beyond.
QString FormatAgorotSum(AgorotSum agorot);
// A sum in whole shekels (halves away from zero), grouped by the system's separators:
// -104650 -> "1,047-". With MinusPlace::After any sum below zero carries the minus, so -40 ->
// "0-"; with MinusPlace::Before the minus leads and a sum that rounds to 0 has none:
// -104650 -> "-1,047", -40 -> "0". A zero never shows a minus; kBeyondText for a sum beyond.
QString FormatShekelSum(AgorotSum agorot, MinusPlace minus = MinusPlace::After);

} // namespace model