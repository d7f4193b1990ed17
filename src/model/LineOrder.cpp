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

LineOrderKeys::Type LineOrderKeys::valueOf(const platform::StatementRow& r, int field, Payload& v,
                                           QByteArrayView& bytes) const
{
    using T = platform::StatementRow::Type;
    switch (r.type(field)) {
    case T::Null:
        v.integer = 0;
        return Null;
    case T::Integer:
        v.integer = r.integer(field);
        return Integer;
    case T::Float:
        v.real = r.real(field);
        return Real;
    case T::Text:
        bytes = r.utf8(field);
        v.bytes = {0, quint32(bytes.size())};
        return Text;
    case T::Blob:
        bytes = r.blob(field);
        v.bytes = {0, quint32(bytes.size())};
        return Blob;
    }
    v.integer = 0;
    return Null;
}

void LineOrderKeys::keep(Payload& v, QByteArrayView bytes)
{
    v.bytes.at = quint32(m_bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

int LineOrderKeys::compare(Type ta, const Payload& a, Type tb, const Payload& b) const
{
    // The class: Null, number, text, blob.
    const int ca = ta - (ta >= Real), cb = tb - (tb >= Real);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    switch (ta) {
    case Null:
        return 0;
    case Integer:
    case Real:
        if (ta == Integer && tb == Integer)
            return a.integer == b.integer ? 0 : (a.integer < b.integer ? -1 : 1);
        if (ta == Real && tb == Real)
            return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        return ta == Real ? -compareIntReal(b.integer, a.real) : compareIntReal(a.integer, b.real);
    case Text:
    case Blob:
        break;
    }
    return compareBytes(m_bytes.data() + a.bytes.at, a.bytes.size, m_bytes.data() + b.bytes.at,
                        b.bytes.size);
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
    const qsizetype n = stored.size();
    quint32 hash = 2166136261u;   // FNV-1a: kinds are a few bytes
    for (const char c : stored)
        hash = (hash ^ static_cast<uchar>(c)) * 16777619u;
    int& recent = m_recentKinds[(hash ^ (hash >> 16)) % m_recentKinds.size()];
    if (recent > 0) {
        const QByteArray& k = m_kinds[size_t(recent - 1)].stored;
        if (k.size() == n && (n == 0 || std::memcmp(k.constData(), stored.data(), size_t(n)) == 0))
            return recent - 1;
    }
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
    recent = *it + 1;
    return *it;
}

bool LineOrderKeys::add(const platform::StatementRow& r, int idField, int kindField, int dateField,
                        int detailField, int inField, int outField)
{
    using T = platform::StatementRow::Type;
    Record rec;
    const T kindType = r.type(kindField);
    if (kindType == T::Null) {
        if (m_nullKind < 0) {
            m_nullKind = int(m_kinds.size());
            m_kinds.push_back(Kind{});
        }
        rec.kind = m_nullKind;
    } else if (kindType == T::Text) {
        rec.kind = kindOf(r.utf8(kindField));
    } else {
        return false;
    }
    rec.id = r.integer(idField);

    // Lines come mostly by date: a date equal to the one before it is not kept again.
    DateRun date;
    QByteArrayView bytes;
    date.type = valueOf(r, dateField, date.date, bytes);
    const DateRun* last = m_dates.empty() ? nullptr : &m_dates.back();
    bool same = last && last->type == date.type;
    if (same && (date.type == Text || date.type == Blob))
        same = last->date.bytes.size == date.date.bytes.size
               && std::memcmp(m_bytes.data() + last->date.bytes.at, bytes.data(), bytes.size()) == 0;
    else if (same && date.type != Null)
        same = last->date.integer == date.date.integer;   // the same bits
    if (!same) {
        if (date.type == Text || date.type == Blob)
            keep(date.date, bytes);
        date.first = int(m_records.size());
        m_dates.push_back(date);
    }

    rec.detailType = valueOf(r, detailField, rec.detail, bytes);
    if (rec.detailType >= Text)
        keep(rec.detail, bytes);
    rec.inType = valueOf(r, inField, rec.in, bytes);
    if (rec.inType >= Text)
        keep(rec.in, bytes);
    rec.outType = valueOf(r, outField, rec.out, bytes);
    if (rec.outType >= Text)
        keep(rec.out, bytes);
    m_records.push_back(rec);
    // The bytes are found by 32-bit offsets.
    return m_bytes.size() <= size_t(std::numeric_limits<quint32>::max());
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

    // Dates that compare equal share a rank; the dates come mostly in order.
    const size_t runs = m_dates.size();
    const auto compareDates = [this](const DateRun& a, const DateRun& b) {
        return compare(a.type, a.date, b.type, b.date);
    };
    std::vector<int> byDate(runs);
    std::iota(byDate.begin(), byDate.end(), 0);
    const auto dateLess = [&](int a, int b) { return compareDates(m_dates[a], m_dates[b]) < 0; };
    if (!std::is_sorted(byDate.begin(), byDate.end(), dateLess))
        std::sort(byDate.begin(), byDate.end(), dateLess);
    std::vector<int> dateRank(runs);
    int dates = 0;
    for (size_t j = 0; j < runs; ++j) {
        if (j == 0 || compareDates(m_dates[byDate[j - 1]], m_dates[byDate[j]]) != 0)
            ++dates;
        dateRank[byDate[j]] = dates - 1;
    }
    byDate = {};

    // The records by date, each date's in reading order (a counting sort) ...
    const int n = int(m_records.size());
    const auto runEnd = [&](size_t run) { return run + 1 < runs ? m_dates[run + 1].first : n; };
    std::vector<int> dateStart(size_t(dates) + 1, 0);
    for (size_t run = 0; run < runs; ++run)
        dateStart[size_t(dateRank[run]) + 1] += runEnd(run) - m_dates[run].first;
    std::partial_sum(dateStart.begin(), dateStart.end(), dateStart.begin());
    std::vector<int> order(size_t(n), 0);
    {
        std::vector<int> next(dateStart.begin(), dateStart.end() - 1);
        for (size_t run = 0; run < runs; ++run) {
            int& at = next[size_t(dateRank[run])];
            for (int k = m_dates[run].first, end = runEnd(run); k < end; ++k)
                order[size_t(at++)] = k;
        }
    }

    // ... then the records of a date by the other keys.
    const auto less = [&](int x, int y) {
        const Record& a = m_records[size_t(x)];
        const Record& b = m_records[size_t(y)];
        if (kindRank[size_t(a.kind)] != kindRank[size_t(b.kind)])
            return kindRank[size_t(a.kind)] < kindRank[size_t(b.kind)];
        if (const int c = compare(a.detailType, a.detail, b.detailType, b.detail))
            return c < 0;
        if (const int c = compare(a.inType, a.in, b.inType, b.in))
            return c < 0;
        if (const int c = compare(a.outType, a.out, b.outType, b.out))
            return c < 0;
        return a.id < b.id;
    };
    for (int d = 0; d < dates; ++d) {
        const auto begin = order.begin() + dateStart[size_t(d)];
        const auto end = order.begin() + dateStart[size_t(d) + 1];
        if (end - begin > 1 && !std::is_sorted(begin, end, less))
            std::sort(begin, end, less);
    }
    return order;
}

void LineOrderKeys::reserve(int records)
{
    m_records.reserve(size_t(std::max(records, 0)));
    m_bytes.reserve(size_t(std::max(records, 0)) * 32);   // a short detail a line
}

void LineOrderKeys::clear()
{
    m_records = {};
    m_dates = {};
    m_bytes = {};
    m_kinds = {};
    m_kindIndex = {};
    m_recentKinds = {};
    m_nullKind = -1;
}

} // namespace maingrid
