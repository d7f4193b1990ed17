#pragma once
// The standard orders of the cash-flow file, as SQL text (SQLite dialect).
//
// Line order: date; then the kind's sign, income "+" before expense "-" (an explicit CASE, never
// the collation of the two sign characters); then the kind's number by length and then by its
// digits (so +9 comes before +10); then detail, income, expense and id.
#include <QString>

namespace maingrid {

// The line order without "ORDER BY". With a table name the id is qualified ("dunmar.id"), so a
// query that joins `category` (which has its own `id`) stays unambiguous.
QString lineOrder(const QString& tableName = {});
// The same order turned round (every key descending): "ORDER BY" it with "LIMIT 1" gives the
// last line of the line order without sorting the others.
QString lineOrderReversed(const QString& tableName = {});

// "ORDER BY …" over `category`: income kinds first, then expense kinds, each by number.
QString kindOrder();

// "ORDER BY CategoryName,TypeName": the main window's type list.
QString typeOrder();

// "ORDER BY InOut DESC,CategoryName,TypeName": the reports' type lists, income categories first.
QString reportTypeOrder();

} // namespace maingrid
