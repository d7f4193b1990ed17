#include "model/MainGridState.h"

#include "platform/Connection.h"

QString MainGridState::checkedLinesTable(const QString& name)
{
    if (name == QLatin1String("dunmar") || name == QLatin1String("tempDunmar"))
        return name;
    throw platform::DbError(QStringLiteral("unknown lines table: ") + name);
}
