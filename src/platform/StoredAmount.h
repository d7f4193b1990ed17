#pragma once
// A stored amount in whole agorot: the one reading of an amount the file keeps (a REAL, a whole
// number or a number written as text) or the user types, into the integers that money is kept,
// summed and compared in. The SQL function agorot() that every connection registers gives the
// same answer, so that a query sums each line's agorot as the grid shows them.
#include <QtGlobal>

#include <optional>
#include <string_view>

namespace platform {

// The largest amount kept: 10^12 shekels. Up to it every agora of an amount, and of the sums of
// a file's amounts, survives the REAL the file stores it in.
constexpr qint64 kMaxAmountAgorot = 100'000'000'000'000LL;

// A number written in plain decimal: an optional sign, digits with an optional decimal point, an
// optional exponent ("1.005", "-2.5e3", ".5", "7.", "1e-07"), read into its parts. Its value is
// the mantissa's digits, read as one whole number, times 10^(beforePoint + exponent - digits).
struct DecimalText {
    bool negative = false;
    std::string_view mantissa;   // the digits as written, with the decimal point among them
    qint64 digits = 0;           // how many digits the mantissa holds (at least one)
    qint64 beforePoint = 0;      // how many of them stand before the point
    qint64 exponent = 0;         // as written, held within 10^6 either way
    qint64 lastDigitPower() const { return beforePoint + exponent - digits; }
};
// Nothing for any other text (blanks, group separators and a minus at the end included).
std::optional<DecimalText> readDecimalText(std::string_view text);

// The agorot of an amount written in plain decimal: an optional sign, digits with an optional
// decimal point, an optional exponent ("1.005", "-2.5e3", ".5", "7.", "1e-07"). Rounded from the
// digits themselves to the agora, halves away from zero: "1.005" gives 101, "0.285" gives 29,
// "-0.625" gives -63, "-0.004" gives 0. Nothing for any other text (blanks, group separators and
// a minus at the end included) or for an amount beyond kMaxAmountAgorot either way from zero.
std::optional<qint64> decimalAgorot(std::string_view text);

// The agorot of a stored amount held in a double: decimalAgorot of the double's shortest decimal
// text, the fewest significant digits that read back as the same double. That text is what was
// typed or written whenever it had up to 15 significant digits, and the text the grid always
// showed: 1.005 gives 101 and 0.285 gives 29, though the doubles are 1.00499... and 0.28499...;
// 777,239,042,415.5549 gives 77723904241555 (never amount * 100, whose own rounding error decides
// such halves and, near 10^12, the agora after ...49). SQLite writes a REAL with 15 significant
// digits ("777239042415.555"), which would round that amount up: its text is not used.
// Nothing for an amount that is not finite or lies beyond kMaxAmountAgorot either way from zero:
// such an amount is no number.
std::optional<qint64> amountAgorot(double amount);

} // namespace platform
