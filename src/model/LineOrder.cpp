#include "model/LineOrder.h"

#include "platform/Connection.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

namespace maingrid {

namespace {
QString lineOrderKeys(const QString& tableName, const QString& direction)
{
    const QString id = tableName.isEmpty() ? QStringLiteral("id") : tableName + QStringLiteral(".id");
    const QStringList keys{QStringLiteral("[date]"),
                           QStringLiteral("CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END"),
                           QStringLiteral("length(substr(kind,2))"), QStringLiteral("substr(kind,2)"),
                           QStringLiteral("detail"), QStringLiteral("[in]"), QStringLiteral("out"), id};
    return keys.join(direction + QStringLiteral(", ")) + direction;
}
} // namespace

QString lineOrder(const QString& tableName)
{
    return lineOrderKeys(tableName, QString());
}

QString lineOrderReversed(const QString& tableName)
{
    return lineOrderKeys(tableName, QStringLiteral(" DESC"));
}

QString kindOrder()
{
    return QStringLiteral("ORDER BY CASE substr(id,1,1) WHEN '+' THEN 0 ELSE 1 END, "
                          "length(substr(id,2)), substr(id,2)");
}

QString typeOrder()
{
    return QStringLiteral("ORDER BY CategoryName,TypeName");
}

QString reportTypeOrder()
{
    return QStringLiteral("ORDER BY InOut DESC,CategoryName,TypeName");
}

namespace {
// SQLite moves over one character of a text as its text functions do: a byte of 0xC0 or more
// takes the continuation bytes (10xxxxxx) after it along.
qsizetype nextCharacter(QByteArrayView t, qsizetype at)
{
    const auto c = static_cast<unsigned char>(t[at++]);
    if (c >= 0xC0)
        while (at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80)
            ++at;
    return at;
}

int compareBytes(const char* a, quint32 na, const char* b, quint32 nb)
{
    if (const int c = std::memcmp(a, b, std::min(na, nb)))
        return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// A whole number against a floating-point one, exactly: both fit a long double's 64-bit
// mantissa on this platform, as SQLite compares them.
int compareIntReal(qint64 i, double r)
{
    const long double x = static_cast<long double>(i);
    return x < r ? -1 : (x > r ? 1 : 0);
}
} // namespace

LineOrderKeys::Value LineOrderKeys::valueOf(const platform::StatementRow& r, int field)
{
    using Type = platform::StatementRow::Type;
    Value v;
    switch (r.type(field)) {
    case Type::Null:
        return v;
    case Type::Integer:
        v.cls = Value::Number;
        v.integer = r.integer(field);
        return v;
    case Type::Float:
        v.cls = Value::Number;
        v.isReal = true;
        v.real = r.real(field);
        return v;
    case Type::Text:
    case Type::Blob: {
        const bool text = r.type(field) == Type::Text;
        const QByteArrayView bytes = text ? r.utf8(field) : r.blob(field);
        v.cls = text ? Value::Text : Value::Blob;
        v.at = quint32(m_bytes.size());
        v.size = quint32(bytes.size());
        m_bytes.append(bytes);
        return v;
    }
    }
    return v;
}

int LineOrderKeys::compare(const Value& a, const Value& b) const
{
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    switch (a.cls) {
    case Value::Null:
        return 0;
    case Value::Number:
        if (!a.isReal && !b.isReal)
            return a.integer == b.integer ? 0 : (a.integer < b.integer ? -1 : 1);
        if (a.isReal && b.isReal)
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        return a.isReal ? -compareIntReal(b.integer, a.real) : compareIntReal(a.integer, b.real);
    case Value::Text:
    case Value::Blob:
        break;
    }
    return compareBytes(m_bytes.constData() + a.at, a.size, m_bytes.constData() + b.at, b.size);
}

int LineOrderKeys::compareKinds(const Kind& a, const Kind& b)
{
    if (a.sign != b.sign)
        return a.sign < b.sign ? -1 : 1;
    if (a.length != b.length)
        return a.length < b.length ? -1 : 1;   // a Null kind's length (-1) first
    return compareBytes(a.rest.constData(), quint32(a.rest.size()), b.rest.constData(),
                        quint32(b.rest.size()));
}

bool LineOrderKeys::add(const platform::StatementRow& r, int idField, int kindField, int dateField,
                        int detailField, int inField, int outField)
{
    using Type = platform::StatementRow::Type;
    Record rec;
    const Type kindType = r.type(kindField);
    if (kindType == Type::Null) {
        if (m_nullKind < 0) {
            m_nullKind = int(m_kinds.size());
            m_kinds.push_back(Kind{});
        }
        rec.kind = m_nullKind;
    } else if (kindType == Type::Text) {
        const QByteArrayView all = r.utf8(kindField);
        const QByteArray key = QByteArray::fromRawData(all.data(), all.size());
        auto it = m_kindIndex.constFind(key);
        if (it == m_kindIndex.cend()) {
            // The keys CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END, length(substr(kind,2))
            // and substr(kind,2), worked out as SQLite does: its text functions end at a NUL.
            QByteArrayView t = all;
            if (const qsizetype nul = t.indexOf('\0'); nul >= 0)
                t = t.first(nul);
            Kind k;
            k.sign = !t.isEmpty() && t[0] == '+' ? 0 : 1;
            const qsizetype restAt = t.isEmpty() ? 0 : nextCharacter(t, 0);
            k.rest = t.sliced(restAt).toByteArray();
            k.length = 0;
            for (qsizetype at = restAt; at < t.size(); at = nextCharacter(t, at))
                ++k.length;
            it = m_kindIndex.insert(all.toByteArray(), int(m_kinds.size()));
            m_kinds.push_back(std::move(k));
        }
        rec.kind = *it;
    } else {
        return false;
    }
    rec.id = r.integer(idField);
    rec.date = valueOf(r, dateField);
    rec.detail = valueOf(r, detailField);
    rec.in = valueOf(r, inField);
    rec.out = valueOf(r, outField);
    m_records.push_back(rec);
    // The bytes are found by 32-bit offsets.
    return m_bytes.size() <= qsizetype(std::numeric_limits<quint32>::max());
}

std::vector<int> LineOrderKeys::order() const
{
    // Kinds that compare equal share a rank.
    std::vector<int> kinds(m_kinds.size());
    std::iota(kinds.begin(), kinds.end(), 0);
    std::sort(kinds.begin(), kinds.end(),
              [this](int a, int b) { return compareKinds(m_kinds[a], m_kinds[b]) < 0; });
    std::vector<int> kindRank(m_kinds.size());
    for (size_t j = 0, rank = 0; j < kinds.size(); ++j) {
        if (j > 0 && compareKinds(m_kinds[kinds[j - 1]], m_kinds[kinds[j]]) != 0)
            ++rank;
        kindRank[kinds[j]] = int(rank);
    }
    const auto less = [&](int x, int y) {
        const Record& a = m_records[x];
        const Record& b = m_records[y];
        if (const int c = compare(a.date, b.date))
            return c < 0;
        if (kindRank[a.kind] != kindRank[b.kind])
            return kindRank[a.kind] < kindRank[b.kind];
        if (const int c = compare(a.detail, b.detail))
            return c < 0;
        if (const int c = compare(a.in, b.in))
            return c < 0;
        if (const int c = compare(a.out, b.out))
            return c < 0;
        return a.id < b.id;
    };
    std::vector<int> order(m_records.size());
    std::iota(order.begin(), order.end(), 0);
    if (!std::is_sorted(order.begin(), order.end(), less))
        std::sort(order.begin(), order.end(), less);
    return order;
}

void LineOrderKeys::reserve(int records)
{
    m_records.reserve(size_t(std::max(records, 0)));
    m_bytes.reserve(qsizetype(std::max(records, 0)) * 32);   // a date and a short detail a line
}

void LineOrderKeys::clear()
{
    m_records = {};
    m_bytes = QByteArray();
    m_kinds = {};
    m_kindIndex = {};
    m_nullKind = -1;
}

} // namespace maingrid
