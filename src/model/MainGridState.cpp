/*
 * Lets two fixed names through to statement text; any other throws before a TableName is made.
 */
#include "model/MainGridState.h"

#include "model/WorkingTables.h"
#include "platform/Connection.h"

platform::TableName MainGridState::checkedLinesTable(const QString& name)
{
    if (name == QLatin1String("dunmar") || name == model::kWorkingLines)
        return name;
    throw platform::DbError(QStringLiteral("unknown lines table: ") + name);
}
