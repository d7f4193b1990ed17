/*
 * Small stateless decisions on one stored value at a time: the memo's prefix, the date, the
 * message text.
 */
#include "model/LineRepairs.h"

#include "model/LineRecord.h"
#include "platform/Connection.h"

namespace model {

bool hasUnsavedPrefix(const QString& memo)
{
    return memo.startsWith(QLatin1String("newline"));
}

QString stripUnsavedPrefix(const QString& memo)
{
    // Cuts eight characters without looking at them, so hasUnsavedPrefix must be asked first:
    // "newline Red" gives "Red".
    return memo.mid(8);
}

QDate lineDateFromField(const QVariant& v)
{
    const QDate d = platform::storedDate(v);
    return d.isValid() ? d : emptyDate;
}

QString dateForSql(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

QString unknownKindMessage(const QString& kindShown)
{
    return QStringLiteral("נמצאה שורה ללא סיווג חוקי. השורה תמחק מהדונמר") + QLatin1Char('\n')
           + kindShown;
}

} // namespace model
