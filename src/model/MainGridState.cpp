#include "model/MainGridState.h"

#include "platform/Connection.h"

QString MainGridState::linesTable() const
{
    if (tableName == QLatin1String("dunmar") || tableName == QLatin1String("tempDunmar"))
        return tableName;
    throw platform::DbError(QStringLiteral("unknown lines table: ") + tableName);
}
