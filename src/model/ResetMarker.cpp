#include "model/ResetMarker.h"

#include "model/DatePredicates.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

namespace model {

namespace {

// One pass over the lines: the latest day, as "yyyy-MM-dd", that a line's [date] begins with
// on or before `day` (Null when none), and the ids of the lines that carry the marker. The day
// is taken from every line, dated or not, so the pass needs no date test: see lastDatedDay.
struct LinesScan {
    QVariant lastDay;
    QList<qint64> markedIds;
};

LinesScan scanLines(platform::Connection& cn, const platform::TableName& table, const QDate& day)
{
    LinesScan scan;
    const auto row = cn.queryOne(
        QStringLiteral("SELECT max(substr([date],1,10)) FILTER (WHERE substr([date],1,10) <= ?), "
                       "group_concat(id) FILTER (WHERE zee = ?) FROM ")
            + table.sql(),
        {day.toString(Qt::ISODate), ZEE_STRING});
    if (!row)
        return scan;
    scan.lastDay = row->value(0);
    for (const QString& id : row->value(1).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        scan.markedIds << id.toLongLong();
    return scan;
}

// The latest day on or before `day` on which a line is dated (Null when none).
QVariant lastDatedDay(platform::Connection& cn, const platform::TableName& table, const QDate& day)
{
    return cn.scalar(QStringLiteral("SELECT max(substr([date],1,10)) FROM ") + table.sql()
                         + QStringLiteral(" WHERE ") + datedOnOrBefore,
                     {day.toString(Qt::ISODate)});
}

// The id of the last line of that day in the standard line order.
QVariant lastLineOfDay(platform::Connection& cn, const platform::TableName& table, const QVariant& day)
{
    const auto row = cn.queryOne(QStringLiteral("SELECT id FROM ") + table.sql()
                                     + QStringLiteral(" WHERE substr([date],1,10)=? AND ") + datedLine
                                     + QStringLiteral(" ORDER BY ") + lineOrderReversed()
                                     + QStringLiteral(" LIMIT 1"),
                                 {day});
    return row ? row->value(0) : QVariant();
}

// The id of the last line, in the standard line order, dated on or before `day` (invalid when
// none): the latest such day is found first, then only that day's lines are put in order.
// candidateDay is the scan's latest day; when it is no line's date the dated day is looked for.
QVariant lastLineOnOrBefore(platform::Connection& cn, const platform::TableName& table, const QDate& day,
                            const QVariant& candidateDay)
{
    if (candidateDay.isNull())
        return {};   // no line at all on or before the day
    if (const QVariant id = lastLineOfDay(cn, table, candidateDay); id.isValid())
        return id;
    const QVariant dated = lastDatedDay(cn, table, day);
    return dated.isNull() ? QVariant() : lastLineOfDay(cn, table, dated);
}

} // namespace

ResetMarkerMove moveResetMarker(platform::Connection& cn, const platform::TableName& table, const QString& oldID,
                                const QDate& ipusDate)
{
    ResetMarkerMove result;
    result.ipusDate = ipusDate;
    platform::Connection::Transaction t(cn);
    if (!oldID.trimmed().isEmpty())
        cn.execute(QStringLiteral("UPDATE ") + table.sql() + QStringLiteral(" set zee = ' ' WHERE id = ?"),
                   {oldID.trimmed().toLongLong()});
    LinesScan scan = scanLines(cn, table, ipusDate);
    QVariant id = lastLineOnOrBefore(cn, table, ipusDate, scan.lastDay);
    if (!id.isValid()) {
        const QDate earliest = lineDateFromField(
            cn.scalar(QStringLiteral("SELECT min(date) FROM ") + table.sql() + QStringLiteral(" WHERE ") + datedLine));
        if (!earliest.isValid()) {   // no line has a date: the marker has no line to go to
            t.commit();
            return result;
        }
        result.ipusDate = earliest;
        result.dateMoved = true;
        scan = scanLines(cn, table, earliest);
        id = lastLineOnOrBefore(cn, table, earliest, scan.lastDay);
        if (!id.isValid()) {
            t.commit();
            return result;
        }
    }
    const qint64 newId = id.toLongLong();
    for (qint64 marked : std::as_const(scan.markedIds))
        if (marked != newId)
            cn.execute(QStringLiteral("UPDATE ") + table.sql() + QStringLiteral(" set zee = ' ' WHERE id = ?"),
                       {marked});
    cn.execute(QStringLiteral("UPDATE ") + table.sql() + QStringLiteral(" set zee = ? WHERE id = ?"),
               {ZEE_STRING, newId});
    t.commit();
    result.ipusID = QString::number(newId);
    return result;
}

ResetMarkerPlacement placementAfter(platform::Connection& cn, const platform::TableName& table,
                                    const ResetMarkerMove& move)
{
    if (cn.inTransaction() || move.ipusID.isEmpty() || move.dateMoved)
        return {};
    return {table, move.ipusID, move.ipusDate, cn.writeMark()};
}

QVariant storedLineDay(platform::Connection& cn, const platform::TableName& table, qint64 id)
{
    const auto row = cn.queryOne(QStringLiteral("SELECT ") + lineDay + QStringLiteral(" FROM ")
                                     + table.sql() + QStringLiteral(" WHERE id = ?"),
                                 {id});
    return row ? row->value(0) : QVariant();
}

bool dayIsAfter(const QVariant& day, const QDate& ipusDate)
{
    if (day.isNull())
        return true;
    switch (day.typeId()) {
    case QMetaType::QString:
        return day.toString().toUtf8() > ipusDate.toString(Qt::ISODate).toUtf8();
    case QMetaType::QByteArray:
        return true;
    default:
        return false;   // not a value the day's text can be: told by a move
    }
}

bool placementStands(const ResetMarkerPlacement& placed, const platform::WriteMark& now,
                     const platform::TableName& table, const QString& ipusID, const QDate& ipusDate,
                     const LineDayChange& change)
{
    if (placed.mark.opening == 0 || placed.table != table || placed.ipusID != ipusID.trimmed()
        || placed.ipusDate != ipusDate)
        return false;
    if (now == placed.mark)
        return true;   // nothing written since the move
    return now.opening == placed.mark.opening && now.dataVersion == placed.mark.dataVersion
           && now.schemaVersion == placed.mark.schemaVersion
           && now.rowsChanged == placed.mark.rowsChanged + 1
           && dayIsAfter(change.dayBefore, ipusDate) && dayIsAfter(change.dayAfter, ipusDate);
}

} // namespace model