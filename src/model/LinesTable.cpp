#include "model/LinesTable.h"

#include "platform/Connection.h"

namespace maingrid {

void requireLinesWithIds(platform::Connection& cn, const QString& table)
{
    // Preparing the statement is enough: a view (the views of a user's file never run) and a
    // table without ids fail here.
    cn.scalar(QStringLiteral("SELECT id FROM ") + table + QStringLiteral(" WHERE 0"));
}

} // namespace maingrid
