#include "startup/LineIds.h"

#include "model/Trace.h"
#include "platform/Connection.h"
#include "model/Formats.h"

namespace startup {

QString lineIdsRefusal(platform::Connection& cn, const QString& table)
{
    // A table whose id is its row number cannot hold either fault.
    if (cn.isRowNumber(table, QStringLiteral("id")))
        return {};
    const QString filter = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE typeof(id) <> 'integer'");
    if (cn.scalar(QStringLiteral("SELECT EXISTS (SELECT 1") + filter + QStringLiteral(")")).toInt() != 0) {
        const int bad = cn.scalar(QStringLiteral("SELECT count(*)") + filter).toInt();
        model::writeLog(QStringLiteral("openDB"),
                          QStringLiteral("lines whose id is no whole number: ") + QString::number(bad));
        return QStringLiteral("בקובץ יש שורות שהמזהה שלהן אינו מספר שלם. לא ניתן לתקן את הקובץ, והוא לא שונה.");
    }
    const QVariant twice = cn.scalar(QStringLiteral("SELECT id FROM ") + table
                                     + QStringLiteral(" GROUP BY id HAVING count(*) > 1 LIMIT 1"));
    if (!twice.isValid())
        return {};
    const QString id = QString::number(twice.toLongLong());
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("more than one line with the id ") + id);
    return QStringLiteral("בקובץ יש שתי שורות או יותר עם המזהה %1. לא ניתן לתקן את הקובץ, והוא לא שונה.").arg(model::ltrText(id));
}

} // namespace startup
