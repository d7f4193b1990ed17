#include "startup/RepairCopy.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString repairCopyPath(const QString& filePath, const QDateTime& when)
{
    const QFileInfo file(filePath);
    const QString stem = file.completeBaseName() + QStringLiteral(".before-repair-")
                         + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString extension = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString path = file.dir().filePath(stem + extension);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = file.dir().filePath(stem + QLatin1Char('-') + QString::number(n) + extension);
    return path;
}

QString writeRepairCopy(const QString& filePath)
{
    const QString path = repairCopyPath(filePath, platform::clock::now());
    try {
        platform::Connection::copyDatabase(filePath, path);
    } catch (const platform::DbError& e) {
        throw RepairCopyError(e.message(), true, e.code());
    }
    return path;
}

} // namespace startup
