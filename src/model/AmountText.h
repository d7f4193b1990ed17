#pragma once
// Amounts written as text, as the user types them and as the grids show them: read once, by one
// reader. A typed amount is taken from its decimal digits into whole agorot (1.005 is 1.01:
// halves away from zero, as a person rounds), never through the nearest double; an amount
// beyond what the program keeps exactly is refused, typed or read from a bank's file.
#include "platform/StoredAmount.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace model {

// The largest amount kept: 10^12 shekels, typed, read from a bank's file or stored.
using platform::kMaxAmountAgorot;

// A text that reads as a number: the grid's form ("1,234.50-": a sign, minus or plus, at either
// end, the minus "-" or U+2212, the system's separators) or the plain form ("1234.5", "1e3");
// direction marks (U+200F, U+2066 and the like) are not read. `magnitude` is infinite for a
// number too large for a double ("1e999").
struct NumberText {
    bool negative = false;
    double magnitude = 0;
    QString text;                 // without its sign
    bool systemSeparators = true; // read with the system's separators, not the plain form's
};
// Nothing for a text that is no number (empty, letters, "inf", a second sign, a lone sign).
std::optional<NumberText> readNumberText(const QString& text);

// A number's text in the plain decimal form that platform::readDecimalText reads ("-1234.5e-3"),
// from the digits typed, the minus first; nothing for a text that is no number or too large for a
// double.
std::optional<QString> plainDecimalText(const QString& text);

// A double in that plain form: the fewest digits that read back as the same double (the
// calculator's result 0.333333333333333 gives "0.333333333333333", 1e-7 gives "1e-07").
QString plainDecimalOf(double value);

// Whether a number in that plain form is zero, every digit of it ("0.000", "-0"); an empty text,
// or one that is no such number, counts as zero.
bool plainDecimalIsZero(const QString& plain);

enum class AmountVerdict { Accepted, NotANumber, TooLarge };
struct TypedAmount {
    AmountVerdict verdict = AmountVerdict::NotANumber;
    qint64 agorot = 0;   // when accepted
};
// A typed amount in whole agorot, rounded from its digits as a stored amount is
// (platform::decimalAgorot); refused above kMaxAmountAgorot either way from zero.
TypedAmount readTypedAmount(const QString& text);

// The largest amount as the program shows it, set apart for right-to-left text.
QString maxAmountText();
// The refusal of a typed amount above the largest, naming its field: `where` is "בטור ההכנסה",
// "בשדה ההוצאה" and the like.
QString amountTooLargeMessage(const QString& where);

// A typed amount as the value to keep or the message that refuses it.
struct AmountReading {
    AmountVerdict verdict = AmountVerdict::NotANumber;
    double value = 0;     // accepted: the amount in shekels, of whole agorot; refused: 0
    QString refusal;      // refused: what the user is told; accepted: ""
    bool accepted() const { return verdict == AmountVerdict::Accepted; }
};
// Reads a typed amount (readTypedAmount): a text that is no number is refused with `notANumber`,
// one above the largest with amountTooLargeMessage(where).
AmountReading readAmountOrRefusal(const QString& text, const QString& notANumber = {},
                                  const QString& where = {});

} // namespace model