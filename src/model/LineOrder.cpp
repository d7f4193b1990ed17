#include "model/LineOrder.h"

#include <QStringList>

namespace maingrid {

namespace {
QString lineOrderKeys(const QString& tableName, const QString& direction)
{
    const QString id = tableName.isEmpty() ? QStringLiteral("id") : tableName + QStringLiteral(".id");
    const QStringList keys{QStringLiteral("[date]"),
                           QStringLiteral("CASE substr(kind,1,1) WHEN '+' THEN 0 ELSE 1 END"),
                           QStringLiteral("length(substr(kind,2))"), QStringLiteral("substr(kind,2)"),
                           QStringLiteral("detail"), QStringLiteral("[in]"), QStringLiteral("out"), id};
    return keys.join(direction + QStringLiteral(", ")) + direction;
}
} // namespace

QString lineOrder(const QString& tableName)
{
    return lineOrderKeys(tableName, QString());
}

QString lineOrderReversed(const QString& tableName)
{
    return lineOrderKeys(tableName, QStringLiteral(" DESC"));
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
