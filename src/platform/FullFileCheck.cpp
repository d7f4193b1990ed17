// The full check of a database file (checkFile): a file found sound is not read again while its
// stamp (FileStamp.h) stays as it was.
#include "platform/Connection.h"

#include "platform/ConnectionInternals.h"
#include "platform/FileStamp.h"
#include "platform/SqlIdentifier.h"

#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <mutex>
#include <optional>

namespace platform {

namespace {

// The files this process found sound, each with its stamp at that check.
std::mutex checkedFilesMutex;
QHash<QString, FileStamp> checkedFiles;

} // namespace

void Connection::checkFile(const QString& schema)
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
    const char* name = sqlite3_db_filename(m_db, schema.toUtf8().constData());
    const QString file = name && *name ? QFileInfo(QString::fromUtf8(name)).canonicalFilePath() : QString();
    // The stamp is taken before the check: a change made meanwhile leaves another stamp, and
    // the file is checked again at its next opening.
    std::optional<FileStamp> stamp = file.isEmpty() ? std::nullopt : fileChangeStamp(file);
    if (stamp && !stamp->countsChanges())
        stamp.reset();   // a file in WAL mode is checked at every opening
    if (stamp) {
        const std::lock_guard lock(checkedFilesMutex);
        if (const auto it = checkedFiles.constFind(file); it != checkedFiles.cend() && *it == *stamp)
            return;
    }
    // A stopped check ends before its statement starts (the page walk that opens it does not
    // call the progress handler).
    if (m_userFile && (userFileWorkStopped() || (m_checkStop && *m_checkStop)))
        throw DbError(QStringLiteral("The check was stopped"), false, SQLITE_INTERRUPT);
    if (m_checksUserFile || file.isEmpty()) {
        integrityCheck(schema);
    } else {
        // The same check whatever this connection may do: a connection that reads only does not
        // see the file's CHECK constraints (SQLite leaves them out of a read-only file's schema),
        // so a file whose rows break them would pass here and fail on a connection that writes.
        Connection checker;
        checker.m_checkStop = m_checkStop;
        checker.openWithFlags(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, OpenAs::CheckOfUserFile);
        checker.integrityCheck(QStringLiteral("main"));
    }
    if (stamp) {
        const std::lock_guard lock(checkedFilesMutex);
        checkedFiles.insert(file, *stamp);
    }
}

void Connection::integrityCheck(const QString& schema)
{
    QStringList found;
    forEach(QStringLiteral("PRAGMA %1.integrity_check").arg(quotedIdentifier(schema)), {}, [&](const Row& r) {
        found << r.value(0).toString();
        return true;
    });
    if (found != QStringList{QStringLiteral("ok")})
        throw DbError(QStringLiteral("The file failed its check: ") + found.join(QLatin1String("; ")),
                      false, SQLITE_CORRUPT);
}

} // namespace platform
