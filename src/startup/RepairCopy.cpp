/*
 * Keeps a copy of a file before it is repaired, and words the reason when writing is impossible.
 * prepareFirstRepair checks that the file is writable, then has writeRepairCopy choose a free name
 * and copy the database, and logs the path.
 */
#include "startup/RepairCopy.h"

#include "model/Trace.h"
#include "platform/Clock.h"
#include "model/Formats.h"

#include <QDir>
#include <QFileInfo>

namespace startup {

QString repairCopyPath(const QString& filePath, const QDateTime& when)
{
    const QFileInfo file(filePath);
    // completeBaseName() drops only the last suffix: "a.b.mdb" gives "a.b" here and ".mdb" below.
    const QString stem = file.completeBaseName() + QStringLiteral(".before-repair-")
                         + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString extension = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    QString path = file.dir().filePath(stem + extension);
    // The first clash tries "-2", and the number rises until a name is free, so an earlier copy is
    // kept.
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
        // Keeps the database's message and codes but changes the type, so a caller can tell a
        // failed copy from other errors by catching RepairCopyError before DbError.
        throw RepairCopyError(e.message(), true, e.extendedCode(), e.failure());
    }
    return path;
}

QString writeFailureReason(const QString& filePath, const QString& message)
{
    const QFileInfo file(filePath);
    // A missing file also counts as not writable, hence the exists() test.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("הקובץ מוגן מפני כתיבה: ") + model::ltrText(QDir::toNativeSeparators(filePath));
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("אין הרשאה לכתוב בתיקייה: ") + model::ltrText(QDir::toNativeSeparators(folder));
    return message;
}

QString prepareFirstRepair(const QString& filePath)
{
    // Checked before copying, so a refused file leaves no copy behind.
    if (!QFileInfo(filePath).isWritable())
        throw platform::DbError(writeFailureReason(filePath, QString()), true);
    const QString path = writeRepairCopy(filePath);
    model::writeLog(QStringLiteral("openDB"), QStringLiteral("copy before repairs: ") + path);
    return path;
}

} // namespace startup
