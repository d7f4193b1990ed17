#include "model/ResetMarker.h"

#include "model/DatePredicates.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "model/ResetLinePlacement.h"
#include "platform/Connection.h"

namespace maingrid {

ResetMarkerMove moveResetMarker(platform::Connection& cn, const QString& table, const QString& oldID,
                                const QDate& ipusDate)
{
    const QString select = QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE ")
                           + datedOnOrBefore + QStringLiteral(" ORDER BY ") + lineOrderReversed()
                           + QStringLiteral(" LIMIT 1");
    ResetMarkerMove result;
    result.ipusDate = ipusDate;
    platform::Connection::Transaction t(cn);
    if (!oldID.trimmed().isEmpty())
        cn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" set zee = ' ' WHERE id = ?"),
                   {oldID.trimmed().toLongLong()});
    auto rows = cn.query(select, {ipusDate.toString(Qt::ISODate)});
    if (rows.isEmpty()) {
        const QDate earliest = lineDateFromField(
            cn.scalar(QStringLiteral("SELECT min(date) FROM ") + table + QStringLiteral(" WHERE ") + datedLine));
        if (!earliest.isValid()) {   // no line has a date: the marker has no line to go to
            t.commit();
            return result;
        }
        result.ipusDate = earliest;
        result.dateMoved = true;
        rows = cn.query(select, {earliest.toString(Qt::ISODate)});
        if (rows.isEmpty()) {
            t.commit();
            return result;
        }
    }
    const QString newId = rows.first().value(0).toString();
    cn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" set zee = ' ' WHERE zee = ? AND id <> ?"),
               {ZEE_STRING, newId.toLongLong()});
    cn.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" set zee = ? WHERE id = ?"),
               {ZEE_STRING, newId.toLongLong()});
    t.commit();
    result.ipusID = newId;
    return result;
}

} // namespace maingrid
