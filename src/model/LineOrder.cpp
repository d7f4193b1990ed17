#include "model/LineOrder.h"

#include "model/Money.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace model {

namespace {
QString lineOrderKeys(const platform::TableName& tableName, const QString& direction)
{
    const QString id = tableName.name().isEmpty() ? QStringLiteral("id") : tableName.sql() + QStringLiteral(".id");
    const QStringList keys{QStringLiteral("[date]"),
                           QStringLiteral("CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END"),
                           QStringLiteral("length(substr(kind,2))"), QStringLiteral("substr(kind,2)"),
                           QStringLiteral("detail"), QStringLiteral("[in]"), QStringLiteral("out"), id};
    return keys.join(direction + QStringLiteral(", ")) + direction;
}
} // namespace

QString lineOrder(const platform::TableName& tableName)
{
    return lineOrderKeys(tableName, QString());
}

QString lineOrderReversed(const platform::TableName& tableName)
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
    // An empty text may have no bytes at all (a null pointer), which memcmp must not be given.
    const quint32 common = std::min(na, nb);
    if (const int c = common ? std::memcmp(a, b, common) : 0)
        return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// Whole numbers in as few bytes as they need (7 bits a byte, the last byte below 0x80); signed
// ones with their sign in the lowest bit.
char* putVarint(char* to, quint64 v)
{
    for (; v >= 0x80; v >>= 7)
        *to++ = char(v | 0x80);
    *to++ = char(v);
    return to;
}

quint64 readVarint(const char*& from)
{
    quint64 v = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<uchar>(*from++);
        v |= quint64(b & 0x7F) << shift;
        if (b < 0x80)
            return v;
    }
}

quint64 zigzag(qint64 v)
{
    return (quint64(v) << 1) ^ quint64(v >> 63);
}

qint64 unzigzag(quint64 v)
{
    return qint64(v >> 1) ^ -qint64(v & 1);
}

// A whole number against a floating-point one, exactly: both fit a long double's 64-bit
// mantissa on this platform, as SQLite compares them.
int compareIntReal(qint64 i, double r)
{
    const long double x = static_cast<long double>(i);
    return x < r ? -1 : (x > r ? 1 : 0);
}
} // namespace

inline LineOrderKeys::Value LineOrderKeys::valueOf(const platform::StatementRow& r, int field)
{
    using T = platform::StatementRow::Type;
    Value v;
    const T type = r.type(field);
    if (type == T::Integer) {
        v.type = Integer;
        v.integer = r.integer(field);
    } else if (type == T::Float) {
        v.type = Real;
        v.real = r.real(field);
    } else if (type == T::Text || type == T::Blob) {
        v.type = type == T::Text ? Text : Blob;
        v.bytes = type == T::Text ? r.utf8(field) : r.blob(field);
    }
    return v;   // Null
}

int LineOrderKeys::compare(const Value& a, const Value& b)
{
    // The class: Null, number, text, blob.
    const int ca = a.type - (a.type >= Real), cb = b.type - (b.type >= Real);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (a.type) {
    case Null:
        return 0;
    case Integer:
    case Real:
        if (a.type == Integer && b.type == Integer)
            return a.integer == b.integer ? 0 : (a.integer < b.integer ? -1 : 1);
        if (a.type == Real && b.type == Real)
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        return a.type == Real ? -compareIntReal(b.integer, a.real) : compareIntReal(a.integer, b.real);
    case Text:
    case Blob:
        break;
    }
    return compareBytes(a.bytes.data(), quint32(a.bytes.size()), b.bytes.data(), quint32(b.bytes.size()));
}

namespace {
// How a value is packed: this byte, then a Null nothing, a whole number (or a floating-point
// number with a whole value) as a varint, a floating-point number that is a whole number of
// hundredths (an amount of money: exactly the double nearest it) as the varint of the
// hundredths, another floating-point number as its 8 bytes, a text or blob as the varint of its
// size and its bytes.
enum Packed : char {
    PackedNull,
    PackedInteger,
    PackedReal,
    PackedWholeReal,
    PackedHundredths,
    PackedText,
    PackedBlob
};
constexpr size_t kMostPacked = 1 + 10;   // but the bytes of a text or blob
} // namespace

inline char* LineOrderKeys::put(char* to, const Value& v)
{
    switch (v.type) {
    case Null:
        *to++ = PackedNull;
        return to;
    case Integer:
        *to++ = PackedInteger;
        return putVarint(to, zigzag(v.integer));
    case Real:
        // -0.0 becomes 0: they compare alike.
        if (v.real >= -9.2e18 && v.real <= 9.2e18 && v.real == double(qint64(v.real))) {
            *to++ = PackedWholeReal;
            return putVarint(to, zigzag(qint64(v.real)));
        }
        if (v.real >= -9e13 && v.real <= 9e13) {
            const qint64 hundredths = toAgorot(v.real);
            if (double(hundredths) / 100 == v.real) {
                *to++ = PackedHundredths;
                return putVarint(to, zigzag(hundredths));
            }
        }
        *to++ = PackedReal;
        std::memcpy(to, &v.real, sizeof v.real);
        return to + sizeof v.real;
    case Text:
    case Blob:
        *to++ = v.type == Text ? PackedText : PackedBlob;
        to = putVarint(to, quint64(v.bytes.size()));
        if (!v.bytes.isEmpty())
            std::memcpy(to, v.bytes.data(), size_t(v.bytes.size()));
        return to + v.bytes.size();
    }
    return to;
}

inline LineOrderKeys::Value LineOrderKeys::read(const char*& from)
{
    Value v;
    switch (*from++) {
    case PackedNull:
        break;
    case PackedInteger:
        v.type = Integer;
        v.integer = unzigzag(readVarint(from));
        break;
    case PackedWholeReal:
        v.type = Real;
        v.real = double(unzigzag(readVarint(from)));
        break;
    case PackedHundredths:
        v.type = Real;
        v.real = double(unzigzag(readVarint(from))) / 100;
        break;
    case PackedReal:
        v.type = Real;
        std::memcpy(&v.real, from, sizeof v.real);
        from += sizeof v.real;
        break;
    case PackedText:
    case PackedBlob: {
        v.type = from[-1] == PackedText ? Text : Blob;
        const auto size = qsizetype(readVarint(from));
        v.bytes = QByteArrayView(from, size);
        from += size;
        break;
    }
    }
    return v;
}

LineOrderKeys::Value LineOrderKeys::dateOf(const DateRun& run) const
{
    Value v;
    v.type = run.type;
    if (run.type == Text || run.type == Blob)
        v.bytes = QByteArrayView(m_dateBytes.data() + run.at, run.size);
    else
        v.integer = run.integer;   // or the floating-point number: the same bits
    return v;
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

int LineOrderKeys::kindOf(QByteArrayView stored)
{
    if (const int* known = m_recentKinds.find(stored))
        return *known;
    const qsizetype n = stored.size();
    const QByteArray key = QByteArray::fromRawData(stored.data(), n);
    auto it = m_kindIndex.constFind(key);
    if (it == m_kindIndex.cend()) {
        // The keys CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END, length(substr(kind,2))
        // and substr(kind,2), worked out as SQLite does: its text functions end at a NUL.
        QByteArrayView t = stored;
        if (const qsizetype nul = t.indexOf('\0'); nul >= 0)
            t = t.first(nul);
        Kind k;
        k.sign = !t.isEmpty() && t[0] == '+' ? 0 : 1;
        const qsizetype restAt = t.isEmpty() ? 0 : nextCharacter(t, 0);
        k.rest = t.sliced(restAt).toByteArray();
        k.length = 0;
        for (qsizetype at = restAt; at < t.size(); at = nextCharacter(t, at))
            ++k.length;
        k.stored = stored.toByteArray();
        it = m_kindIndex.insert(k.stored, int(m_kinds.size()));
        m_kinds.push_back(std::move(k));
    }
    m_recentKinds.remember(stored, *it);
    return *it;
}

bool LineOrderKeys::add(const platform::StatementRow& r, int idField, int kindField, int dateField,
                        int detailField, int inField, int outField)
{
    using T = platform::StatementRow::Type;
    int kind = 0;
    const T kindType = r.type(kindField);
    if (kindType == T::Null) {
        if (m_nullKind < 0) {
            m_nullKind = int(m_kinds.size());
            m_kinds.push_back(Kind{});
        }
        kind = m_nullKind;
    } else if (kindType == T::Text) {
        kind = kindOf(r.utf8(kindField));
    } else {
        return false;
    }

    const qint64 id = r.integer(idField);
    if (m_count > 0 && id <= m_lastId)
        return false;
    m_lastId = id;

    // Lines come mostly by date: a date equal to the one before it is not kept again.
    const Value date = valueOf(r, dateField);
    const DateRun* last = m_dates.empty() ? nullptr : &m_dates.back();
    bool same = last && last->type == date.type;
    if (same && (date.type == Text || date.type == Blob))
        same = last->size == quint32(date.bytes.size())
               && (date.bytes.isEmpty()
                   || std::memcmp(m_dateBytes.data() + last->at, date.bytes.data(), last->size) == 0);
    else if (same && date.type != Null)
        same = last->integer == date.integer;   // the same bits
    if (!same) {
        DateRun run;
        run.first = m_count;
        run.packed = quint32(m_packed.size());
        run.type = date.type;
        if (date.type == Text || date.type == Blob) {
            run.at = quint32(m_dateBytes.size());
            run.size = quint32(date.bytes.size());
            m_dateBytes.insert(m_dateBytes.end(), date.bytes.begin(), date.bytes.end());
        } else {
            run.integer = date.integer;
        }
        m_dates.push_back(run);
    }

    // The record: its kind as a varint, then its detail, income and expense packed.
    const Value detail = valueOf(r, detailField), in = valueOf(r, inField), out = valueOf(r, outField);
    const size_t at = m_packed.size();
    m_packed.resize(at + 10 + 3 * kMostPacked
                    + size_t(detail.bytes.size() + in.bytes.size() + out.bytes.size()));
    char* to = m_packed.data() + at;
    to = putVarint(to, quint64(kind));
    to = put(to, detail);
    to = put(to, in);
    to = put(to, out);
    m_packed.resize(size_t(to - m_packed.data()));
    ++m_count;
    // Records and dates are found by 32-bit offsets.
    constexpr size_t most = std::numeric_limits<quint32>::max();
    return m_packed.size() <= most && m_dateBytes.size() <= most;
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

    // The runs of records by date; the dates come mostly in order.
    const size_t runs = m_dates.size();
    const auto compareDates = [this](const DateRun& a, const DateRun& b) {
        return compare(dateOf(a), dateOf(b));
    };
    std::vector<int> byDate(runs);
    std::iota(byDate.begin(), byDate.end(), 0);
    const auto dateLess = [&](int a, int b) { return compareDates(m_dates[a], m_dates[b]) < 0; };
    if (!std::is_sorted(byDate.begin(), byDate.end(), dateLess))
        std::sort(byDate.begin(), byDate.end(), dateLess);

    // The records of each date (of one run or more) by the other keys.
    struct Entry {
        int kind;            // its rank
        int index;           // its place in the reading
        const char* rest;    // its detail, income and expense
    };
    const auto less = [](const Entry& a, const Entry& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        const char* x = a.rest;
        const char* y = b.rest;
        for (int field = 0; field < 3; ++field)
            if (const int c = compare(read(x), read(y)))
                return c < 0;
        return a.index < b.index;
    };
    std::vector<int> order;
    order.reserve(size_t(m_count));
    std::vector<Entry> date;
    for (size_t j = 0; j < runs;) {
        size_t end = j + 1;
        while (end < runs && compareDates(m_dates[byDate[end - 1]], m_dates[byDate[end]]) == 0)
            ++end;
        date.clear();
        for (; j < end; ++j) {
            const size_t run = size_t(byDate[j]);
            const char* at = m_packed.data() + m_dates[run].packed;
            const int next = run + 1 < runs ? m_dates[run + 1].first : m_count;
            for (int k = m_dates[run].first; k < next; ++k) {
                const int kind = kindRank[readVarint(at)];
                date.push_back({kind, k, at});
                for (int field = 0; field < 3; ++field)
                    read(at);
            }
        }
        if (!std::is_sorted(date.begin(), date.end(), less))
            std::sort(date.begin(), date.end(), less);
        for (const Entry& e : date)
            order.push_back(e.index);
    }
    return order;
}

void LineOrderKeys::reserve(int records)
{
    m_packed.reserve(size_t(std::max(records, 0)) * 48);   // a short detail and two amounts a line
}

void LineOrderKeys::clear()
{
    m_packed = {};
    m_count = 0;
    m_lastId = 0;
    m_dates = {};
    m_dateBytes = {};
    m_kinds = {};
    m_kindIndex = {};
    m_recentKinds.clear();
    m_nullKind = -1;
}

} // namespace model