#pragma once
// Display and storage formats of kinds and amounts, and the cleaning of texts for SQL and of
// list entries. Plain functions; the main window's traced procedures of the same names call them.
#include <QString>
#include <QtGlobal>

namespace model {

// Kinds are stored sign first and shown sign last; one function converts both ways:
// "+12" -> "12+", "12+" -> "+12", anything without a sign at either end unchanged.
QString FormatKind(const QString& kind);

// Two decimals, a leading zero, digit grouping and the system's separators, with "-" after the
// number for an amount below zero: 1234.5 -> "1,234.50", -1234.5 -> "1,234.50-",
// -0.001 -> "0.00-". Halves round away from zero.
QString FormatSum(double amount);

// A stored amount beyond what the program keeps, as a bookkeeper reads it: every digit, as
// FormatSum writes figures (2e12 -> "2,000,000,000,000.00", below zero with its minus); empty for
// one that is not finite or of more digits than a person reads (from 10^18 shekels on).
QString beyondAmountText(double amount);

// The same two decimals for an amount kept in whole agorot; a zero shows no minus.
QString FormatAgorot(qint64 agorot);

// A number typed in plain decimal (plainDecimalText, model/AmountText.h) as the grid writes
// figures, with every digit of it: at least two decimals, grouped, the system's separators, "-"
// after a number below zero ("0.125", "1,000,000.004", "0.0001-", "1,000.00"); a number whose
// digits are all zero shows "0.00", without a minus. Zeros past the second decimal are not
// written. A number of more digits than a field shows (a whole part past 38 digits, more than
// kFigureDecimalsLimit decimals, which only an exponent gives) keeps its own text, the minus
// moved after it ("1e-300-"). Empty for a text that is no such number.
QString FormatFigure(const QString& plainDecimal);
constexpr int kFigureDecimalsLimit = 60;

// Where a minus sign stands in a text of whole shekels.
enum class MinusPlace { After, Before };
// A whole number grouped by the system's separators: 1234567 -> "1,234,567".
QString groupedWhole(quint64 value);
// The same for a number of up to 128 bits; with decimals 2 its last two digits stand after the
// decimal separator (a figure in agorot).
QString groupedWideDigits(unsigned __int128 value, int decimals);
// Below this many shekels FormatSum writes an amount's agorot digit by digit (as a whole number
// of agorot it is exact in a double); above it, from the double's own text.
constexpr double kDigitByDigitLimit = 1e13;

// Reads back a text written by FormatSum (or a plain number): grouping separators are ignored,
// a trailing or leading minus makes it negative. ok is false when the text is not a number.
// An amount the user typed is read into exact agorot by readTypedAmount (model/AmountText.h);
// the agorot that a text or an amount shows: shownTextAgorot, shownAgorot (model/Money.h).
double sumFromText(const QString& text, bool* ok = nullptr);
// A text that reads left to right (a date, an amount, a range of dates) set inside right-to-left
// text: wrapped in the left-to-right isolate marks (U+2066 ... U+2069), so that its parts keep
// their order in a page, a caption, a field or a message (a path, a file name, a number with its
// sign, a Latin name). An empty text stays empty.
QString ltrText(const QString& text);
// A figure in the grid's text form as the grid draws it, in a field that takes its direction from
// its text (a QLineEdit lays out a text without letters left to right): preceded by the
// right-to-left mark U+200F, so that "0.0001-" is drawn "-0.0001", the minus on the left. The
// number readers do not read the mark (readNumberText). An empty text stays empty.
QString rightToLeftText(const QString& text);

// A range of two dates as shown in a page's title, "from-to": one left-to-right run (ltrText), so
// that neither date reads as negative; the page keeps the run on one line
// (reports::pageText).
QString dateRangeText(const QString& from, const QString& to);

// Every apostrophe becomes a backtick, character by character. Texts are stored and shown as
// typed; this is the key under which two texts are compared when older versions may have stored
// either form (a reference typed "12'3" and one stored as "12`3" are the same reference).
// fixString traces each call; apostropheKey is the same without the trace, for loops over rows.
QString fixString(const QString& text);
QString apostropheKey(const QString& text);

// Whether two names are the same as the user reads them: names are kept as typed, but older
// versions stored a backtick for each apostrophe ("צ`ק" for "צ'ק"), so the two count as one
// character here.
bool sameName(const QString& a, const QString& b);

// The type name of a type-list entry ("name      (category)"): the text before the first "(",
// without leading and trailing blanks. An entry without "(" gives the whole entry trimmed.
QString TrimType(const QString& entry);
// The entry without leading and trailing blanks.
QString TrimColor(const QString& entry);
QString TrimJump(const QString& entry);

} // namespace model