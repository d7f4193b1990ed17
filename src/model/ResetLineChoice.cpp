/*
 * Two read-only look-ups that each pick one line's id, sharing the same date conditions and line
 * order. resetLineForDate works in two stages: first back from the typed date, then, only when
 * that gives no line, at the earliest date in the table. Neither writes the marker; the caller
 * gets an id and, from resetLineForDate, the date that goes with it.
 */
#include "model/ResetLineChoice.h"

#include "model/DatePredicates.h"
#include "model/LineOrder.h"
#include "model/LineRepairs.h"
#include "platform/Connection.h"

namespace model {

std::optional<QVariant> firstDatedLineId(platform::Connection& cn, const platform::TableName& table)
{
    const auto row = cn.queryOne(QStringLiteral("SELECT ") + table.sql() + ".id FROM " + table.sql() + " WHERE "
                                 + datedLine + QStringLiteral(" ORDER BY ") + lineOrder(table));
    if (!row)
        return std::nullopt;
    return row->value(0);
}

ResetLineChoice resetLineForDate(platform::Connection& cn, const platform::TableName& table, const QDate& typed)
{
    const QString T = table.sql();
    ResetLineChoice choice;
    choice.date = typed;
    // The reversed order puts the last matching line first, so LIMIT 1 is enough.
    if (const auto last = cn.queryOne(QStringLiteral("SELECT ") + T + ".id,[date] FROM " + T + " WHERE "
                                          + datedOnOrBefore + " ORDER BY " + lineOrderReversed(table) + " LIMIT 1",
                                      {dateForSql(typed)});
        last && last->value(0).isValid()) {
        choice.id = last->value(0);
        const QDate chosenDate = lineDateFromField(last->value(1));
        // Typed 10 March with the last line on 7 March gives Earlier and the date 7 March.
        choice.found = chosenDate < typed ? ResetLineChoice::Found::Earlier : ResetLineChoice::Found::OnTheDate;
        if (choice.found == ResetLineChoice::Found::Earlier)
            choice.date = chosenDate;
        return choice;
    }
    // Every line is later than the typed date: the first line of the earliest date.
    const QVariant minDate = cn.scalar(QStringLiteral("SELECT min([date]) FROM ") + T + " WHERE " + datedLine);
    // min() over no rows still returns a row, holding Null: found stays None and the typed date is
    // kept.
    if (minDate.isNull())
        return choice;
    choice.date = lineDateFromField(minDate);
    // minDate is bound as it was read, so the equality meets the stored value itself.
    const auto first = cn.queryOne(QStringLiteral("SELECT ") + T + ".id,[date] FROM " + T + " WHERE [date]=?"
                                       + QStringLiteral(" ORDER BY ") + lineOrder(table),
                                   {minDate});
    if (first) {
        choice.found = ResetLineChoice::Found::FirstLater;
        choice.id = first->value(0);
    }
    return choice;
}

} // namespace model
