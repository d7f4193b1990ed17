/*
 * Turns amounts, kinds, names and date ranges into display text, and typed sums back into numbers.
 * Amounts go mostly through groupedDigits, which takes a whole number, usually agorot, and writes
 * it with the separators that sumSeparators keeps for each thread; callers pass the size without
 * its sign and append the minus at the end. The name helpers rest on apostropheKey, which treats
 * apostrophe and backtick as one character.
 */
#include "model/Formats.h"

#include "model/AmountText.h"
#include "model/Money.h"
#include "model/Trace.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace model {

QString FormatKind(const QString& kind)
{
    model::TracedProc p(QStringLiteral("FormatKind"));
    if (kind.isEmpty())
        return kind;
    const QChar first = kind.front();
    // The sign moves to the other end: "+3" becomes "3+", and the branch below turns "3+" back
    // into "+3". A leading sign is tested first, so it wins when both ends carry one.
    if (first == QLatin1Char('+') || first == QLatin1Char('-'))
        return kind.mid(1) + first;
    const QChar last = kind.back();
    if (last == QLatin1Char('+') || last == QLatin1Char('-'))
        return last + kind.left(kind.size() - 1);
    return kind;
}

static QLocale sumLocale()
{
    QLocale loc; // the system's separators
    loc.setNumberOptions(QLocale::DefaultNumberOptions); // the C locale omits grouping otherwise
    return loc;
}

namespace {

// The separators of the current locale, when its amounts are plain: ASCII digits in groups of
// three from the first thousand, one decimal separator. Such a locale is written digit by digit;
// any other goes through QLocale. Found once per locale by formatting sample amounts with it.
struct SumSeparators {
    QLocale locale;   // the default locale they were found for
    bool plain = false;
    QString group;
    QString decimal;
};

const SumSeparators& sumSeparators()
{
    // One copy per thread, so no lock is needed; the reference returned is valid only within its
    // thread, and its content changes when the default locale does.
    thread_local SumSeparators s{QLocale(QLocale::C), false, {}, {}};
    thread_local bool known = false;
    const QLocale system;
    // Without known, a default locale equal to the initial C locale would match the cache before
    // it was ever filled.
    if (known && s.locale == system)
        return s;
    known = true;
    s.locale = system;
    const QLocale current = sumLocale();
    s.group = current.groupSeparator();
    s.decimal = current.decimalPoint();
    const QString& g = s.group;
    const QString& d = s.decimal;
    // The samples test the zero before the decimals, grouping from the first thousand, and groups
    // of three further up; a locale that groups by twos above the thousand fails the last one. The
    // limit of 4 on the separators keeps the text within the buffer of groupedDigits.
    s.plain = !d.isEmpty() && !g.isEmpty() && d.size() <= 4 && g.size() <= 4
              && current.toString(0.0, 'f', 2) == QLatin1String("0") + d + QLatin1String("00")
              && current.toString(123.0, 'f', 2) == QLatin1String("123") + d + QLatin1String("00")
              && current.toString(1234.5, 'f', 2) == QLatin1String("1") + g + QLatin1String("234") + d + QLatin1String("50")
              && current.toString(9876543210123.25, 'f', 2)
                     == QLatin1String("9") + g + QLatin1String("876") + g + QLatin1String("543") + g
                            + QLatin1String("210") + g + QLatin1String("123") + d + QLatin1String("25");
    return s;
}

// The digits of a whole number, grouped; with decimals 2 its last two digits stand after the
// decimal separator (the number is in agorot).
QString groupedDigits(unsigned __int128 value, int decimals)
{
    const SumSeparators& sep = sumSeparators();
    // QLocale takes whole numbers of up to 64 bits, so a larger value is written below in ASCII
    // digits even when the locale is not plain.
    if (!sep.plain && value <= std::numeric_limits<quint64>::max()) {
        const QLocale locale = sumLocale();
        if (decimals == 0)
            return locale.toString(qulonglong(value));
        // whole shekels and agorot apart, in the locale's digits: exact at every size
        const quint64 agorot = quint64(value);
        const quint64 cents = agorot % 100;
        // The zero is added by hand because cents is formatted as a number: 120005 agorot end in
        // "05", not "5".
        return locale.toString(qulonglong(agorot / 100)) + sep.decimal
               + (cents < 10 ? locale.zeroDigit() : QString()) + locale.toString(qulonglong(cents));
    }
    // right to left, with the separators between
    char16_t buf[256];   // 39 digits, 13 separators and the decimals, each separator of up to 4
    char16_t* end = buf + 256;
    char16_t* at = end;
    const auto put = [&at](const QString& s) {
        for (qsizetype k = s.size() - 1; k >= 0; --k)
            *--at = s[k].unicode();
    };
    // 123456 with two decimals puts down 6 and 5, the decimal separator, then 4, 3, 2, a group
    // separator and 1, which reads 1,234.56 with comma and point.
    for (int k = 0; k < decimals; ++k) {
        *--at = char16_t(u'0' + int(value % 10));
        value /= 10;
    }
    if (decimals > 0)
        put(sep.decimal);
    int digits = 0;
    // Runs at least once, so that 5 agorot give 0.05 with a digit before the separator.
    do {
        if (digits > 0 && digits % 3 == 0)
            put(sep.group);
        *--at = char16_t(u'0' + int(value % 10));
        value /= 10;
        ++digits;
    } while (value != 0);
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

quint64 magnitude(qint64 v)
{
    // Negated as unsigned, because the lowest qint64 has no positive counterpart: -2^63 gives
    // 2^63.
    return v < 0 ? quint64(0) - quint64(v) : quint64(v);
}

} // namespace

QString FormatSum(double amount)
{
    model::TracedProc p(QStringLiteral("FormatSum"));
    const double size = std::fabs(amount);
    QString text;
    // A NaN fails this comparison and so goes to QLocale, away from the conversion to a whole
    // number.
    if (size < kDigitByDigitLimit) {
        text = groupedDigits(static_cast<quint64>(toAgorot(size)), 2);
    } else {
        const double rounded = halfAwayFromZero(size * 100.0) / 100.0;
        text = sumLocale().toString(rounded, 'f', 2);
    }
    // The sign comes from the amount given, not from the rounded figure.
    if (amount < 0)
        text += QLatin1Char('-');
    return text;
}

QString beyondAmountText(double amount)
{
    constexpr double readableLimit = 1e18;
    // An empty text tells the caller that there is no readable figure: infinity, NaN, or a size of
    // 10^18 or more.
    if (!std::isfinite(amount) || std::fabs(amount) >= readableLimit)
        return {};
    return FormatSum(amount);
}

QString FormatAgorot(qint64 agorot)
{
    QString text = groupedDigits(magnitude(agorot), 2);
    if (agorot < 0)
        text += QLatin1Char('-');
    return text;
}

namespace {
// The decimal digits as the locale writes them after its decimal separator.
QString decimalDigits(const std::string& digits)
{
    const SumSeparators& sep = sumSeparators();
    if (sep.plain)
        return QString::fromLatin1(digits.data(), qsizetype(digits.size()));
    const QLocale locale = sumLocale();
    QString text;
    // Digit by digit, since a number would lose its leading zeros: "05" would come out as 5.
    for (const char c : digits)
        text += locale.toString(int(c - '0'));
    return text;
}
} // namespace

QString FormatFigure(const QString& plainDecimal)
{
    const QByteArray bytes = plainDecimal.toLatin1();
    const std::optional<platform::DecimalText> d =
        platform::readDecimalText(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!d)
        return {};
    // value = digits * 10^power, the digits without zeros at either end
    std::string digits;
    for (const char c : d->mantissa)
        if (c != '.')
            digits += c;
    qint64 power = d->lastDigitPower();
    const size_t first = digits.find_first_not_of('0');
    // Only zeros: the result is 0.00, without a minus even when one was typed.
    if (first == std::string::npos)
        return groupedDigits(0, 2);
    digits.erase(0, first);
    const size_t last = digits.find_last_not_of('0');
    // Each zero cut from the end raises the power by one, so the value stays the same: "1200"
    // becomes the digits 12 with power 2.
    power += qint64(digits.size() - 1 - last);
    digits.erase(last + 1);
    constexpr qint64 wholeDigitsLimit = 38;   // within 128 bits
    const qint64 size = qint64(digits.size());
    const qint64 decimals = power < 0 ? -power : 0;
    // For 12.5 the digits are 125 and the power -1: one decimal and two whole digits. For 0.005
    // they are 5 and -3: three decimals and no whole digit.
    const qint64 wholeDigits = power < 0 ? std::max<qint64>(size + power, 0) : size + power;
    QString text;
    // A figure too long for either limit is shown as typed, ungrouped; its leading minus is
    // removed because the sign is appended below.
    if (wholeDigits > wholeDigitsLimit || decimals > kFigureDecimalsLimit) {
        text = plainDecimal.trimmed();
        if (d->negative)
            text.remove(0, 1);
    } else {
        unsigned __int128 whole = 0;
        // Positions past the stored digits are the zeros cut above: 12 with power 2 is read back
        // as 1200.
        for (qint64 k = 0; k < wholeDigits; ++k)
            whole = whole * 10 + unsigned(k < size ? digits[size_t(k)] - '0' : 0);
        // 0.005 needs two zeros before its digit 5; 12.5 takes the last digit of 125. The resize
        // then pads to two decimals, giving 12.50, while longer fractions keep all their digits
        // unrounded.
        std::string fraction = decimals > size ? std::string(size_t(decimals - size), '0') + digits
                                               : digits.substr(size_t(size - decimals));
        fraction.resize(std::max<size_t>(fraction.size(), 2), '0');
        text = groupedDigits(whole, 0) + sumSeparators().decimal + decimalDigits(fraction);
    }
    if (d->negative)
        text += QLatin1Char('-');
    return text;
}

QString groupedWhole(quint64 value)
{
    return groupedDigits(value, 0);
}

QString groupedWideDigits(unsigned __int128 value, int decimals)
{
    return groupedDigits(value, decimals);
}

double sumFromText(const QString& text, bool* ok)
{
    const std::optional<NumberText> n = readNumberText(text);
    // Text that is no number and a number that is not finite both give 0 with ok false, so only ok
    // tells them from a typed 0.
    const bool good = n && std::isfinite(n->magnitude);
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    return n->negative ? -n->magnitude : n->magnitude;
}

QString ltrText(const QString& text)
{
    // U+2066 and U+2069 isolate the text as left-to-right, so that surrounding Hebrew does not
    // reorder it. Empty text gets no marks and still tests as empty.
    return text.isEmpty() ? text : QChar(0x2066) + text + QChar(0x2069);
}

QString rightToLeftText(const QString& text)
{
    // The right-to-left mark comes first, so direction detection that goes by the first strong
    // character picks right-to-left even when the text begins with a Latin letter.
    return text.isEmpty() ? text : QChar(0x200F) + text;
}

QString dateRangeText(const QString& from, const QString& to)
{
    // Both dates share one isolate; this keeps the first on the left within right-to-left text.
    return ltrText(from + QLatin1Char('-') + to);
}

QString fixString(const QString& text)
{
    model::TracedProc p(QStringLiteral("fixString"));
    const QString result = apostropheKey(text);
    // The text is a reference or a detail: only how many characters changed is traced.
    p.log(QStringLiteral("changed: ") + QString::number(text.count(QLatin1Char('\'')))
          + QStringLiteral(" apostrophes"));
    return result;
}

QString apostropheKey(const QString& text)
{
    // One character replaces one, so the length does not change; sameName relies on that.
    QString result = text;
    result.replace(QLatin1Char('\''), QLatin1Char('`'));
    return result;
}

bool sameName(const QString& a, const QString& b)
{
    // The size test spares most unequal pairs the two copies that apostropheKey makes.
    return a.size() == b.size() && apostropheKey(a) == apostropheKey(b);
}

QString TrimType(const QString& entry)
{
    model::TracedProc p(QStringLiteral("TrimType"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    // Cuts at the first parenthesis, so "Rent (12)" gives "Rent"; a name that itself contains one
    // is cut there too.
    const qsizetype paren = entry.indexOf(QLatin1Char('('));
    const QString result = (paren < 0 ? entry : entry.left(paren)).trimmed();
    p.log(QStringLiteral("TrimType: -->") + result + QStringLiteral("<--"));
    return result;
}

QString TrimColor(const QString& entry)
{
    model::TracedProc p(QStringLiteral("TrimColor"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    // Unlike TrimType, a parenthesis is kept; only white space at the ends goes.
    return entry.trimmed();
}

QString TrimJump(const QString& entry)
{
    model::TracedProc p(QStringLiteral("TrimJump"));
    p.log(QStringLiteral("inputStr: -->") + entry + QStringLiteral("<--"));
    return entry.trimmed();
}

} // namespace model
