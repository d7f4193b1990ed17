/*
 * Reads and rewrites a numbered list of paths in an ini file and looks a file up in such a list.
 * Keys count from 1 while list indexes count from 0, so key(i + 1) belongs to paths[i].
 */
#include "consolidation/MergeList.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QRegularExpression>

namespace consolidation {

namespace {
const QString kSection = QStringLiteral("files");
QString key(int n) { return QStringLiteral("file") + QString::number(n); }
} // namespace

QString mergeIniPath()
{
    return platform::folders::programDir() + QStringLiteral("merge.ini");
}

QStringList readMergeList(const QString& iniPath)
{
    QStringList paths;
    const platform::ini::Contents ini = platform::ini::Contents::read(iniPath);
    for (int n = 1; n <= kMostListedFiles; ++n) {
        const QString path = ini.value(kSection, key(n));
        // A gap hides what follows it: with file1 and file3 set and file2 missing, one path is
        // returned.
        if (path.isEmpty())
            break;
        paths << path;
    }
    return paths;
}

std::optional<platform::FileWriteFailure> writeMergeList(const QString& iniPath, const QStringList& paths)
{
    // The whole list at once: every "file<n>" key of the section goes, so a shorter list leaves
    // none of a longer one behind.
    QList<std::pair<QString, QString>> entries;
    for (int i = 0; i < paths.size(); ++i)
        entries.append({key(i + 1), paths[i]});
    // Two paths give file1, file2 and an empty file3, where readMergeList stops.
    entries.append({key(int(paths.size()) + 1), QString()});
    static const QRegularExpression listKey(QStringLiteral("^file[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return platform::ini::Changes()
        .setKeys(kSection, entries, [](const QString& k) { return listKey.match(k).hasMatch(); })
        .save(iniPath);
}

int indexOfSameFile(const QStringList& paths, const QString& path)
{
    using platform::folders::canonicalFilePath;
    // Both sides are compared in canonical form, not as typed; if the file is listed twice, the
    // first index is returned.
    const QString wanted = canonicalFilePath(path);
    for (int i = 0; i < paths.size(); ++i)
        if (canonicalFilePath(paths[i]) == wanted)
            return i;
    return -1;
}

} // namespace consolidation
