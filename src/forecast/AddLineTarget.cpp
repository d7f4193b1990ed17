/*
 * Reads what adding a line needs from the file, decides whether a line may be added, and writes
 * it. The order is readKindsAndTypes, then addLineRefusal on its result, then addOneLine with the
 * same target; addOneLine does not repeat the refusal check. The target is a snapshot: moving the
 * reset marker does not update its ipusDate, and the new position is only in the returned value.
 */
#include "forecast/AddLineTarget.h"

#include "model/ResetLinePlacement.h"
#include "model/LineRepairs.h"
#include "model/LinesTable.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/SqlIdentifier.h"

namespace forecast {

QString resetLineCountMessage(int count)
{
    return QStringLiteral("number of ipus lines in DB is ") + QString::number(count);
}

AddLineTarget readKindsAndTypes(platform::Connection& cn, const platform::TableName& table)
{
    model::TracedProc p(QStringLiteral("readKindsAndTypes"));
    AddLineTarget t;
    // With several reset lines the one first by id is used. All are counted, but a count above one
    // is not a reason for refusal in addLineRefusal.
    const auto resetLines = cn.query(QStringLiteral("SELECT id,date FROM ") + table.sql()
                                         + QStringLiteral(" WHERE zee=? ORDER BY id"),
                                     {model::ZEE_STRING});
    t.resetLineCount = int(resetLines.size());
    if (!resetLines.isEmpty()) {
        t.ipusID = resetLines.first().text(QStringLiteral("id"));
        t.ipusDate = model::lineDateFromField(resetLines.first().value(QStringLiteral("date")));
        p.log(QStringLiteral("ipusID: -->") + t.ipusID + QStringLiteral("<--"));
    }
    model::readKinds(cn, t.classes);
    p.log(QStringLiteral("nCategories=") + QString::number(t.classes.nCategories()));
    model::readTypes(cn, t.classes, &t.targetInType, &t.targetOutType);
    for (const typeRecord& type : t.classes.types)
        p.log(QStringLiteral("types(i).TypeName: -->") + type.TypeName + QStringLiteral("<--"));
    return t;
}

QString addLineRefusal(const AddLineTarget& target)
{
    // A reset line whose date cannot be read is refused like a missing one, since addOneLine
    // passes that date on to moveResetMarker.
    if (target.resetLineCount == 0 || !target.ipusDate.isValid())
        return noResetLineMessage;
    if (target.classes.types.isEmpty())
        return noTypesMessage;
    return {};
}

model::ResetMarkerMove addOneLine(platform::Connection& cn, const platform::TableName& table,
                                     const AddLineTarget& target, const lineRecord& line)
{
    model::TracedProc p(QStringLiteral("addOneLine"));
    const auto blankWhenEmpty = [](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
    // Covers the id lookup, the insert and the marker move. An exception from any of them skips
    // commit(), so no line is left without its marker move.
    platform::Connection::Transaction t(cn);
    cn.execute(QStringLiteral("INSERT into ") + table.sql()
                   + QStringLiteral("([id],[kind],[date],[confirm],[detail],[In],[out],[TypeNum],[zee],[memo]) "
                                    "Values(?,?,?,?,?,?,?,?,' ',?)"),
               {model::nextLineId(cn, table), line.kind, line.Date.toString(Qt::ISODate),
                blankWhenEmpty(line.confirm), blankWhenEmpty(line.detail), line.In, line.out,
                model::GetTypeBigIndex(target.classes, line.Type),
                QStringLiteral("newline ללא צבע")});
    const model::ResetMarkerMove moved = model::moveResetMarker(cn, table, target.ipusID, target.ipusDate);
    t.commit();
    return moved;
}

} // namespace forecast
