#include "model/LineRepairs.h"

#include "model/LineRecord.h"

#include <QRegularExpression>

namespace maingrid {

bool hasUnsavedPrefix(const QString& memo)
{
    return memo.startsWith(QLatin1String("newline"));
}

QString stripUnsavedPrefix(const QString& memo)
{
    return memo.mid(8);
}

QDate lineDateFromField(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return emptyDate;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? v.toDate() : emptyDate;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? v.toDateTime().date() : emptyDate;
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (d.isValid())
        return d;
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = dmy.match(s);
    if (m.hasMatch()) {
        d = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        if (d.isValid())
            return d;
    }
    return emptyDate;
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

} // namespace maingrid
