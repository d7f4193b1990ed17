/*
 * Reads stored date and number fields as dates, doubles or whole agorot, with an empty result for
 * what cannot be read. A variant is sorted by its type first; dates and amounts in text then go
 * through the same detail functions that the SQL functions call, so both give one verdict. Both
 * readings of number text share plainNumberText and so accept the same spellings; they differ only
 * in how the digits become a value.
 */
#include "platform/StoredValues.h"

#include "platform/ConnectionInternals.h"
#include "platform/StoredAmount.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform {

namespace detail {

QDate storedDateText(const QString& s)
{
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = iso.match(s);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid() || d.year() < 1)
        return {};
    // The hour group is empty when the text has no time; missing seconds count as 0. A time off
    // the clock spoils the whole text: "2024-02-29 24:00" is no date.
    if (!m.captured(4).isEmpty()) {
        const int seconds = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        if (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59 || seconds > 59)
            return {};
    }
    return d;
}

namespace {

// Optional sign, digits with optional groups of three after commas, optional fraction, optional
// exponent; at least one digit before the exponent. The commas are dropped when it is read.
// A negative amount may also carry its minus at the end, as the program shows it ("1,234.50-"):
// then there is no sign in front and no exponent.
// The number in plain decimal, its minus in front ("-1234.50"); nothing for a text of no number.
std::optional<QByteArray> plainNumberText(const QString& raw)
{
    QString s = raw.trimmed();
    bool trailingMinus = false;
    // "12-" goes on as "12" with its minus remembered; "-12-", "1e3-" and "12 -" are refused. A
    // lone "-" skips this branch and fails the digit test below.
    if (s.size() > 1 && s.endsWith(QLatin1Char('-'))) {
        s.chop(1);
        if (s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))
            || s.contains(QLatin1Char('e'), Qt::CaseInsensitive) || s != s.trimmed())
            return std::nullopt;
        trailingMinus = true;
    }
    // Commas must part groups of three: "1,234" matches, "12,34" and "1234,567" do not. Every part
    // is optional, so "+", "." and "e5" match too and need the digit test on the mantissa.
    static const QRegularExpression num(QStringLiteral(
        "^[+-]?(?:\\d{1,3}(?:,\\d{3})+|\\d+)?(?:\\.\\d*)?(?:[eE][+-]?\\d+)?$"));
    if (s.isEmpty() || !num.match(s).hasMatch())
        return std::nullopt;
    const QString mantissa = s.section(QRegularExpression(QStringLiteral("[eE]")), 0, 0);
    if (std::none_of(mantissa.begin(), mantissa.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    QByteArray plain = s.remove(QLatin1Char(',')).toLatin1();
    if (trailingMinus)
        plain.prepend('-');
    return plain;
}

} // namespace

std::optional<double> storedNumberText(const QString& raw)
{
    const std::optional<QByteArray> plain = plainNumberText(raw);
    if (!plain)
        return std::nullopt;
    bool ok = false;
    const double v = plain->toDouble(&ok);
    // A text can fit the pattern and still be too large for a double, as "1e999" is.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> storedTextAgorot(const QString& raw)
{
    // The amount comes from the digits, not from a double: 1.005 as a double lies just under that
    // value, and times 100 it would round to 100 agorot instead of 101.
    const std::optional<QByteArray> plain = plainNumberText(raw);
    return plain ? decimalAgorot(std::string_view(plain->constData(), size_t(plain->size())))
                 : std::nullopt;
}

std::optional<qint64> wholeAgorot(qint64 shekels)
{
    // The range is tested in shekels, before the multiplication, so the product cannot overflow.
    const qint64 most = kMaxAmountAgorot / 100;
    return shekels >= -most && shekels <= most ? std::optional<qint64>(shekels * 100) : std::nullopt;
}

bool plainIsoDate(const unsigned char* t, int n, QDate* date)
{
    if (!t || n != 10 || t[4] != '-' || t[7] != '-')
        return false;
    int v[3] = {0, 0, 0};
    // Year, month and day start at bytes 0, 5 and 8: "2024-02-29" gives 2024, 2 and 29.
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < len[k]; ++j) {
            const unsigned char c = t[from[k] + j];
            if (c < '0' || c > '9')
                return false;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    const int year = v[0], month = v[1], day = v[2];
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years, 1900 is not. The month is known to be 1 to 12 by now, so it
    // can index the table.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > (month == 2 && leap ? 29 : days[month - 1]))
        return false;
    // Written only for a valid date; on false the caller's value stays as it was.
    if (date)
        *date = QDate(year, month, day);
    return true;
}

} // namespace detail

QDate storedDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString:
        return detail::storedDateText(v.toString());
    default:
        return {};
    }
}

namespace {

// The forms a stored number field comes in, as a statement's row hands it over.
enum class StoredNumberForm { None, Whole, Real, Text };

// A Bool counts as a whole number, so true reads as 1, or as 100 agorot.
StoredNumberForm storedNumberForm(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return StoredNumberForm::None;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return StoredNumberForm::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return StoredNumberForm::Real;
    case QMetaType::QString:
        return StoredNumberForm::Text;
    default:
        return StoredNumberForm::None;
    }
}

} // namespace

std::optional<double> storedNumber(const QVariant& v)
{
    switch (storedNumberForm(v)) {
    case StoredNumberForm::Whole:
        return v.toDouble();
    case StoredNumberForm::Real: {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case StoredNumberForm::Text:
        return detail::storedNumberText(v.toString());
    case StoredNumberForm::None:
        break;
    }
    return std::nullopt;
}

std::optional<qint64> storedAgorot(const QVariant& v)
{
    switch (storedNumberForm(v)) {
    case StoredNumberForm::Whole:
        // An unsigned value past the signed range would turn negative in toLongLong: 2^64 - 1
        // would become -1 and pass as -100 agorot. This bound is coarse; wholeAgorot applies the
        // exact one.
        if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(kMaxAmountAgorot))
            return std::nullopt;
        return detail::wholeAgorot(v.toLongLong());
    case StoredNumberForm::Real:
        return amountAgorot(v.toDouble());
    case StoredNumberForm::Text:
        return detail::storedTextAgorot(v.toString());
    case StoredNumberForm::None:
        break;
    }
    return std::nullopt;
}

} // namespace platform
