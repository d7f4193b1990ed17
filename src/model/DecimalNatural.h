#pragma once
// A whole number of any size, at least 0, held in decimal: limbs of nine digits, the lowest
// first. Multiplying and dividing by powers of ten are shifts of its digits, so that a figure
// scaled by a power of ten is read off digit by digit, exactly (the money module's series).
#include <QtGlobal>

#include <compare>
#include <optional>
#include <string_view>
#include <vector>

namespace model {

class DecimalNatural {
public:
    DecimalNatural() = default;
    explicit DecimalNatural(quint64 value);
    // The digits of a text of digits, a decimal point among them skipped ("12.50" is 1250).
    static DecimalNatural fromDigits(std::string_view digits);
    // 10^n, n at least 0.
    static DecimalNatural powerOfTen(qint64 n);

    bool isZero() const { return m_limbs.empty(); }
    // The decimal digit worth 10^n: 0 above the number's digits (n at least 0).
    int digitAt(qint64 n) const;

    // Times 10^n (n at least 0).
    void shiftUp(qint64 n);
    // Divided by 10^n (n at least 0), the remainder dropped; true when it was not 0.
    bool shiftDown(qint64 n);
    // Divided by 10^n and taken to the nearest whole number, halves up (n at least 1).
    DecimalNatural roundedShiftDown(qint64 n) const;

    DecimalNatural& operator+=(const DecimalNatural& other);
    // The difference of the larger and the smaller.
    friend DecimalNatural difference(const DecimalNatural& a, const DecimalNatural& b);
    friend DecimalNatural operator*(const DecimalNatural& a, const DecimalNatural& b);
    friend std::strong_ordering operator<=>(const DecimalNatural& a, const DecimalNatural& b);
    friend bool operator==(const DecimalNatural& a, const DecimalNatural& b) = default;

    // The number when it fits 127 bits.
    std::optional<__int128> wide() const;
    // Near the number divided by 10^n (infinite past a long double's range), to 18 digits or more.
    long double approxDividedByPowerOfTen(qint64 n) const;

private:
    void trim();
    std::vector<quint32> m_limbs;   // base 10^9, lowest first, no zero limb on top
};

} // namespace model