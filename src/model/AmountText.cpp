#include "model/AmountText.h"

#include "model/Formats.h"
#include "model/Money.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace model {

namespace {

bool isMinus(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

// The number's text in plain digits ("1234.5e-3"): the locale's digits, decimal point and
// exponent mark written the plain way, its group separators dropped. Empty when the text holds
// a character of some other kind (the locale spells its exponent in a way not known here).
QString plainDigits(const QString& text, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString exponentMark = locale.exponential();
    QString out;
    out.reserve(text.size());
    bool inExponent = false;
    qsizetype i = 0;
    const auto at = [&text, &i](const QString& s) {
        return !s.isEmpty() && QStringView(text).mid(i).startsWith(s);
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.digitValue() >= 0) {
            out += QChar(u'0' + c.digitValue());
            ++i;
        } else if (inExponent) {
            if (c == QLatin1Char('+') || isMinus(c))
                out += isMinus(c) ? QLatin1Char('-') : QLatin1Char('+');
            else
                return {};
            ++i;
        } else if (at(point)) {
            out += QLatin1Char('.');
            i += point.size();
        } else if (at(group)) {
            i += group.size();
        } else if (c.isSpace()) {
            ++i;   // a blank typed for the locale's own grouping blank
        } else if (c == QLatin1Char('e') || c == QLatin1Char('E') || at(exponentMark)) {
            out += QLatin1Char('e');
            i += at(exponentMark) ? exponentMark.size() : 1;
            inExponent = true;
        } else {
            return {};
        }
    }
    return out;
}

} // namespace

std::optional<NumberText> readNumberText(const QString& text)
{
    NumberText n;
    // Direction marks are not read: some locales write them around their signs, and a field
    // that shows a figure as the grid draws it starts with one (rightToLeftText).
    QString t = text;
    t.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    t = t.trimmed();
    // One sign, at either end: "-5", "5-", "+5", "5+"; the minus sign U+2212 is a minus
    // wherever "-" is ("−5", "5−").
    const auto isSign = [](QChar c) { return isMinus(c) || c == QLatin1Char('+'); };
    if (!t.isEmpty() && isSign(t.back())) {
        n.negative = isMinus(t.back());
        t.chop(1);
    } else if (!t.isEmpty() && isSign(t.front())) {
        n.negative = isMinus(t.front());
        t.remove(0, 1);
    }
    t = t.trimmed();
    if (t.isEmpty() || isSign(t.front()) || isSign(t.back()))
        return std::nullopt;
    bool tooLarge = false;
    for (const bool system : {true, false}) {
        const QLocale locale = system ? QLocale() : QLocale::c();
        bool ok = false;
        const double v = locale.toDouble(t, &ok);
        if (ok && std::isfinite(v)) {
            n.magnitude = v;
            n.text = t;
            n.systemSeparators = system;
            return n;
        }
        // a number beyond the double's range reads as infinite and not ok; "inf" as ok
        tooLarge = tooLarge || (!ok && std::isinf(v));
    }
    if (!tooLarge)
        return std::nullopt;
    n.magnitude = HUGE_VAL;
    n.text = t;
    return n;
}

namespace {
QByteArray shortestDigits(double value)
{
    char shortest[32];
    const std::to_chars_result written = std::to_chars(shortest, shortest + sizeof shortest, value);
    return QByteArray(shortest, qsizetype(written.ptr - shortest));
}

// A number's text in the plain form, minus first: its own digits, or, for a locale's form not
// written in plain digits, the shortest digits that give the same double.
QByteArray plainForm(const NumberText& n)
{
    QByteArray digits = plainDigits(n.text, n.systemSeparators ? QLocale() : QLocale::c()).toLatin1();
    if (digits.isEmpty())
        digits = shortestDigits(n.magnitude);
    return n.negative ? '-' + digits : digits;
}
} // namespace

QString plainDecimalOf(double value)
{
    return QString::fromLatin1(shortestDigits(value));
}

std::optional<QString> plainDecimalText(const QString& text)
{
    const std::optional<NumberText> n = readNumberText(text);
    if (!n || !std::isfinite(n->magnitude))
        return std::nullopt;
    return QString::fromLatin1(plainForm(*n));
}

bool plainDecimalIsZero(const QString& plain)
{
    const QByteArray bytes = plain.toLatin1();
    const std::optional<platform::DecimalText> d =
        platform::readDecimalText(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!d)
        return true;
    for (const char c : d->mantissa)
        if (c != '0' && c != '.')
            return false;
    return true;
}

TypedAmount readTypedAmount(const QString& text)
{
    TypedAmount a;
    const std::optional<NumberText> n = readNumberText(text);
    if (!n)
        return a;
    a.verdict = AmountVerdict::TooLarge;
    if (!std::isfinite(n->magnitude))
        return a;
    const QByteArray plain = plainForm(*n);
    const std::optional<qint64> agorot =
        platform::decimalAgorot(std::string_view(plain.constData(), size_t(plain.size())));
    if (!agorot)
        return a;
    a.verdict = AmountVerdict::Accepted;
    a.agorot = *agorot;
    return a;
}

QString maxAmountText()
{
    return ltrText(FormatSum(fromAgorot(kMaxAmountAgorot)));
}

QString amountTooLargeMessage(const QString& where)
{
    return QStringLiteral("הסכום ") + where + QStringLiteral(" גדול מדי: התוכנה שומרת סכומים עד ")
           + maxAmountText();
}

AmountReading readAmountOrRefusal(const QString& text, const QString& notANumber,
                                  const QString& where)
{
    const TypedAmount typed = readTypedAmount(text);
    AmountReading r;
    r.verdict = typed.verdict;
    switch (typed.verdict) {
    case AmountVerdict::Accepted:
        r.value = fromAgorot(typed.agorot);
        break;
    case AmountVerdict::NotANumber:
        r.refusal = notANumber;
        break;
    case AmountVerdict::TooLarge:
        r.refusal = amountTooLargeMessage(where);
        break;
    }
    return r;
}

} // namespace model