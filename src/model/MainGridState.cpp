#include "model/MainGridState.h"

#include "platform/Connection.h"

platform::TableName MainGridState::checkedLinesTable(const QString& name)
{
    if (name == QLatin1String("dunmar") || name == QLatin1String("tempDunmar"))
        return name;
    throw platform::DbError(QStringLiteral("unknown lines table: ") + name);
}
