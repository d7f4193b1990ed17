#include "model/LinesTable.h"

#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/SqlIdentifier.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace model {

namespace {

// A stored id that is a whole number beyond 64 bits: SQLite keeps such a number (1e19, 2^63) as
// a real, with no fraction (a double that large has none), and the infinities with them.
const QString kIdTooLarge = QStringLiteral("typeof(id) = 'real' AND abs(id) >= 9223372036854775808.0");

} // namespace

void requireLinesWithIds(platform::Connection& cn, const platform::TableName& table)
{
    // Preparing the statement is enough: a view (the views of a user's file never run) and a
    // table without ids fail here.
    cn.scalar(QStringLiteral("SELECT id FROM ") + table.sql() + QStringLiteral(" WHERE 0"));
}

std::optional<LineIdsFault> lineIdsFault(platform::Connection& cn, const platform::TableName& table)
{
    // A table whose id is its row number cannot hold either fault.
    if (cn.isRowNumber(table, QStringLiteral("id")))
        return std::nullopt;
    const QString filter = QStringLiteral(" FROM ") + table.sql() + QStringLiteral(" WHERE typeof(id) <> 'integer'");
    if (cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1") + filter + QStringLiteral(")")).toBool()) {
        // Told as too large only when every such id is a whole number too large: any other
        // (a text, a fraction) is no whole number at all.
        const std::optional<platform::Row> counts = cn.queryOne(
            QStringLiteral("SELECT count(*), count(CASE WHEN %1 THEN 1 END)").arg(kIdTooLarge) + filter);
        const qint64 all = counts->at(0).toLongLong();
        return LineIdsFault{all == counts->at(1).toLongLong() ? platform::DbFailure::LineIdsTooLarge
                                                               : platform::DbFailure::LineIdsNotWhole,
                            all};
    }
    const QVariant twice = cn.scalar(QStringLiteral("SELECT id FROM ") + table.sql()
                                     + QStringLiteral(" GROUP BY id HAVING count(*) > 1 LIMIT 1"));
    if (!twice.isValid())
        return std::nullopt;
    return LineIdsFault{platform::DbFailure::LineIdTwice, 0, twice.toLongLong()};
}

void requireOwnLineIds(platform::Connection& cn, const platform::TableName& table)
{
    const std::optional<LineIdsFault> fault = lineIdsFault(cn, table);
    if (!fault)
        return;
    const QString what = fault->failure == platform::DbFailure::LineIdsNotWhole
                             ? QStringLiteral("%1 lines whose id is no whole number").arg(fault->notWhole)
                         : fault->failure == platform::DbFailure::LineIdsTooLarge
                             ? QStringLiteral("%1 lines whose id is a whole number beyond 64 bits").arg(fault->notWhole)
                             : QStringLiteral("more than one line with the id %1").arg(fault->twice);
    throw platform::DbError(table.text() + QStringLiteral(": ") + what, fault->failure);
}

std::optional<qint64> keyAfter(qint64 largestHeld, qint64 largestGiven)
{
    const qint64 largest = std::max({largestHeld, largestGiven, qint64(0)});
    if (largest == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return largest + 1;
}

qint64 nextKey(platform::Connection& cn, const platform::TableName& table, const QString& key)
{
    const QString schema = table.catalogueSchema();
    // The largest key, and whether the file has a sequence to read (a table that numbers its
    // rows itself), in one statement; the sequence in a second one only where it is there.
    const std::optional<platform::Row> found = cn.queryOne(
        QStringLiteral("SELECT (SELECT max(%1) FROM %2), EXISTS (SELECT 1 FROM %3.sqlite_master "
                       "WHERE type = 'table' AND name = 'sqlite_sequence')")
            .arg(platform::quotedIdentifier(key), table.sql(), platform::quotedIdentifier(schema)));
    const QVariant largest = found->at(0);
    if (largest.isValid() && largest.typeId() != QMetaType::LongLong) {
        const bool tooLarge = largest.typeId() == QMetaType::Double && std::abs(largest.toDouble()) >= 0x1p63;
        throw platform::DbError(QStringLiteral("the largest %1 of %2 is no whole number of 64 bits: %3")
                                    .arg(key, table.text(), largest.toString()),
                                tooLarge ? platform::DbFailure::LineIdsTooLarge : platform::DbFailure::LineIdsNotWhole);
    }
    const qint64 held = largest.toLongLong();
    qint64 given = 0;
    if (found->at(1).toBool())
        given = cn.scalar(QStringLiteral("SELECT max(seq) FROM %1.sqlite_sequence WHERE name = ? COLLATE NOCASE")
                              .arg(platform::quotedIdentifier(schema)),
                          {table.name()})
                    .toLongLong();
    if (const auto next = keyAfter(held, given))
        return *next;
    throw platform::DbError(QStringLiteral("no %1 left for a new row of %2: the largest held is %3, the largest "
                                           "handed out %4")
                                .arg(key, table.text())
                                .arg(held)
                                .arg(given),
                            platform::DbFailure::LineIdsUsedUp);
}

qint64 NewLineIds::next()
{
    // the last id handed out is the table's largest now: nextLineId says that none is left
    if (!m_last || *m_last == std::numeric_limits<qint64>::max())
        m_last = nextLineId(m_cn, m_table);
    else
        ++*m_last;
    return *m_last;
}

} // namespace model