#include "model/LinesTable.h"

#include "platform/Connection.h"
#include "platform/DbError.h"

#include <algorithm>
#include <limits>

namespace model {

void requireLinesWithIds(platform::Connection& cn, const QString& table)
{
    // Preparing the statement is enough: a view (the views of a user's file never run) and a
    // table without ids fail here.
    cn.scalar(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE 0"));
}

std::optional<qint64> keyAfter(qint64 largestHeld, qint64 largestGiven)
{
    const qint64 largest = std::max({largestHeld, largestGiven, qint64(0)});
    if (largest == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return largest + 1;
}

qint64 nextKey(platform::Connection& cn, const QString& table, const QString& key)
{
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    const QString schema = dot < 0 ? QStringLiteral("main") : table.left(dot);
    const QString name = dot < 0 ? table : table.mid(dot + 1);
    // The largest key, and whether the file has a sequence to read (a table that numbers its
    // rows itself), in one statement; the sequence in a second one only where it is there.
    const std::optional<platform::Row> found = cn.queryOne(
        QStringLiteral("SELECT (SELECT max(%1) FROM %2), EXISTS (SELECT 1 FROM %3.sqlite_master "
                       "WHERE type = 'table' AND name = 'sqlite_sequence')")
            .arg(key, table, schema));
    const qint64 held = found->at(0).toLongLong();
    qint64 given = 0;
    if (found->at(1).toBool())
        given = cn.scalar(QStringLiteral("SELECT max(seq) FROM %1.sqlite_sequence WHERE name = ? COLLATE NOCASE")
                              .arg(schema),
                          {name})
                    .toLongLong();
    if (const auto next = keyAfter(held, given))
        return *next;
    throw platform::DbError(QStringLiteral("no %1 left for a new row of %2: the largest held is %3, the largest "
                                           "handed out %4")
                                .arg(key, table)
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