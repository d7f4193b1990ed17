// The rows of a result: a Row kept by the caller, and the StatementRow read straight from the
// statement while forEachRow steps it.
#include "platform/Connection.h"

#include "platform/ConnectionInternals.h"
#include "platform/StoredAmount.h"

#include <QMetaType>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Row

Row::Row(QSharedPointer<const QStringList> names, QVector<QVariant> values)
    : m_names(std::move(names)), m_values(std::move(values))
{
}

const QStringList& Row::names() const
{
    static const QStringList empty;
    return m_names ? *m_names : empty;
}

// Two passes let an exact spelling win over an earlier field that differs only in case: with the
// fields "ID" and "id", asking for "id" gives 1 and "Id" gives 0. Of fields spelled alike the
// first is found. The result is -1 for an unknown field and for a row without names.
int Row::indexOf(const QString& field) const
{
    if (!m_names)
        return -1;
    const QStringList& n = *m_names;
    const qsizetype len = field.size();
    // exact spelling first (the usual case), then any case; names of another length never match
    for (int i = 0; i < n.size(); ++i) {
        if (n.at(i).size() == len && n.at(i) == field)
            return i;
    }
    for (int i = 0; i < n.size(); ++i) {
        if (n.at(i).size() == len && n.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An unknown field throws, so that a misspelt name is not taken for a NULL. isNull, text, number
// and integer read through here and throw likewise; has asks without an exception.
QVariant Row::value(const QString& field) const
{
    const int i = indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("Unknown field: %1").arg(field), false, SQLITE_ERROR);
    return m_values.value(i);
}

bool Row::isNull(const QString& field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

bool Row::has(const QString& field) const { return indexOf(field) >= 0; }

QString Row::text(const QString& field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return QString();
    // Fifteen significant digits also drop the tail of a binary fraction: 0.30000000000000004
    // reads as "0.3". From 10^15 up the 'g' form turns to an exponent, "1e+15".
    if (v.typeId() == QMetaType::Double) {
        // Whole amounts read back as "12", not "12.0"
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

double Row::number(const QString& field) const
{
    return storedNumber(value(field)).value_or(0);
}

namespace {

// A number read as a whole number, halves away from zero; 0 for one that is not finite or whose
// whole number lies beyond the 64 bits, as for any field that holds no whole number.
qint64 roundedInteger(double d)
{
    const double whole = std::round(d);
    // The test is negated so that a NaN, for which both comparisons are false, gives 0 too. 2^63
    // itself is shut out because the largest qint64 is one less, and casting a double beyond the
    // range is undefined.
    if (!(whole >= -0x1p63 && whole < 0x1p63))
        return 0;
    return static_cast<qint64>(whole);
}

} // namespace

qint64 Row::integer(const QString& field) const
{
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    if (v.typeId() == QMetaType::Double)
        return roundedInteger(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (ok)
            return n;
        const double d = s.toDouble(&ok);
        return ok ? roundedInteger(d) : 0;
    }
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : 0;
}

// ---------------------------------------------------------------------------------------------
// StatementRow

StatementRow::StatementRow(sqlite3_stmt* st)
    : m_st(st), m_fields(size_t(std::max(sqlite3_column_count(st), 0)))
{
}

// Has to run after each step and before the new row is read: the cached types belong to the row
// before, and the cached text views point into memory that SQLite may reuse or free at the step.
void StatementRow::nextRow() const
{
    for (Field& f : m_fields) {
        f.type = -1;
        f.textRead = false;
    }
}

// SQLite leaves the answer of sqlite3_column_type undefined once a value has been converted, as
// sqlite3_column_text does to a number. Keeping the type in the field makes it independent of
// later reads of the same row.
StatementRow::Type StatementRow::typeRead(int i) const
{
    const bool cached = i >= 0 && size_t(i) < m_fields.size();
    Type t = Type::Null;
    switch (sqlite3_column_type(m_st, i)) {
    case SQLITE_INTEGER:
        t = Type::Integer;
        break;
    case SQLITE_FLOAT:
        t = Type::Float;
        break;
    case SQLITE_TEXT:
        t = Type::Text;
        break;
    case SQLITE_BLOB:
        t = Type::Blob;
        break;
    default:
        break;
    }
    if (cached)
        m_fields[size_t(i)].type = qint8(t);
    return t;
}

qint64 StatementRow::integer(int i) const
{
    return sqlite3_column_int64(m_st, i);
}

double StatementRow::real(int i) const
{
    return sqlite3_column_double(m_st, i);
}

// The view points into SQLite's memory and holds only until the statement is stepped, reset or
// finalized, or the column is converted. A zero-length blob comes as a null pointer, so it looks
// the same as NULL here.
QByteArrayView StatementRow::blob(int i) const
{
    const auto* b = static_cast<const char*>(sqlite3_column_blob(m_st, i));
    return b ? QByteArrayView(b, sqlite3_column_bytes(m_st, i)) : QByteArrayView();
}

QByteArrayView StatementRow::utf8Read(int i) const
{
    const bool cached = i >= 0 && size_t(i) < m_fields.size();
    // The text is asked for before its length, since this call may convert the value and
    // sqlite3_column_bytes then counts the converted bytes.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
    const QByteArrayView text = t ? QByteArrayView(t, sqlite3_column_bytes(m_st, i)) : QByteArrayView();
    if (cached) {
        m_fields[size_t(i)].text = text;
        m_fields[size_t(i)].textRead = true;
    }
    return text;
}

QVariant StatementRow::value(int i) const
{
    return detail::columnValue(m_st, i);
}

QString StatementRow::text(int i) const
{
    switch (type(i)) {
    case Type::Text: {
        // Texts kept by the thousand (a file's details) take no more room than they need.
        return textOfUtf8(utf8(i));
    }
    case Type::Integer:
        return QString::number(integer(i));
    case Type::Null:
        return QString();
    default:
        return value(i).toString();
    }
}

bool StatementRow::textIs(int i, QStringView t) const
{
    if (type(i) != Type::Text)
        return false;
    // t written in UTF-8, unit by unit, against the field's bytes: a text decoded from good UTF-8
    // reads back as its bytes, and no other text does (a lone surrogate is never decoded).
    const QByteArrayView bytes = utf8(i);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = b + bytes.size();
    const char16_t* u = t.utf16();
    const char16_t* const uEnd = u + t.size();
    for (; u < uEnd; ++u) {
        const char32_t c = *u;
        if (c < 0x80) {
            if (b == end || *b++ != c)
                return false;
        } else if (c < 0x800) {
            // For U+05D0, 0x5D0 >> 6 is 0x17 and gives 0xD7, and the low six bits, 0x10, give
            // 0x90. The bytes left are counted before b is read.
            if (end - b < 2 || b[0] != (0xC0 | (c >> 6)) || b[1] != (0x80 | (c & 0x3F)))
                return false;
            b += 2;
        } else if (c < 0xD800 || c > 0xDFFF) {
            if (end - b < 3 || b[0] != (0xE0 | (c >> 12)) || b[1] != (0x80 | ((c >> 6) & 0x3F))
                || b[2] != (0x80 | (c & 0x3F)))
                return false;
            b += 3;
        } else {
            // A character above 0xFFFF takes two units, a high half and then a low one. A half
            // without its partner matches nothing, and the end is tested before u[1] is read.
            if (c > 0xDBFF || u + 1 == uEnd || u[1] < 0xDC00 || u[1] > 0xDFFF)
                return false;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, compared as F0 9F 98
            // 80.
            const char32_t p = 0x10000 + ((c - 0xD800) << 10) + (u[1] - 0xDC00);
            ++u;
            if (end - b < 4 || b[0] != (0xF0 | (p >> 18)) || b[1] != (0x80 | ((p >> 12) & 0x3F))
                || b[2] != (0x80 | ((p >> 6) & 0x3F)) || b[3] != (0x80 | (p & 0x3F)))
                return false;
            b += 4;
        }
    }
    // Bytes left over mean that the field merely begins with t, as "abc" does with "ab".
    return b == end;
}

int StatementRow::toInt(int i) const
{
    if (type(i) == Type::Integer) {
        const qint64 n = integer(i);
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
    } else if (type(i) == Type::Null) {
        return 0;
    }
    return value(i).toInt();
}

std::optional<double> StatementRow::storedNumber(int i) const
{
    switch (type(i)) {
    case Type::Integer:
        return double(integer(i));
    case Type::Float: {
        const double d = sqlite3_column_double(m_st, i);
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    case Type::Null:
    case Type::Blob:
        return std::nullopt;
    case Type::Text:
        break;
    }
    return detail::storedNumberText(text(i));
}

std::optional<qint64> StatementRow::storedAgorot(int i) const
{
    switch (type(i)) {
    case Type::Integer:
        return detail::wholeAgorot(integer(i));
    case Type::Float:
        // For 1.005 the product with 100 is just under 100.5, too near a half for amountAgorot's
        // short way (a distance below 0.4375), so the digits of "1.005e+00" are read instead and
        // give 101.
        return amountAgorot(real(i));
    case Type::Text:
        return detail::storedTextAgorot(text(i));
    case Type::Null:
    case Type::Blob:
        break;
    }
    return std::nullopt;
}

QDate StatementRow::storedDate(int i) const
{
    if (type(i) != Type::Text)
        return {};
    const QByteArrayView bytes = utf8(i);
    QDate d;
    // The plain form is read from the raw bytes without building a QString; a text refused here is
    // decoded and handed to storedDateText.
    if (detail::plainIsoDate(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), &d))
        return d;
    return detail::storedDateText(text(i));
}

} // namespace platform
