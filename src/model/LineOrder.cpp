#include "model/LineOrder.h"

namespace maingrid {

QString lineOrder(const QString& tableName)
{
    const QString id = tableName.isEmpty() ? QStringLiteral("id") : tableName + QStringLiteral(".id");
    return QStringLiteral("[date], CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END, "
                          "length(substr(kind,2)), substr(kind,2), detail, [in], out, ")
           + id;
}

QString kindOrder()
{
    return QStringLiteral("ORDER BY CASE substr(id,1,1) WHEN '+' THEN 0 ELSE 1 END, "
                          "length(substr(id,2)), substr(id,2)");
}

QString typeOrder()
{
    return QStringLiteral("ORDER BY CategoryName,TypeName");
}

QString reportTypeOrder()
{
    return QStringLiteral("ORDER BY InOut DESC,CategoryName,TypeName");
}

} // namespace maingrid
