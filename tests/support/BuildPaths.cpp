/*
 * Joins the folder and library paths that the build passes in as string-literal macros into
 * QStrings; the two folder functions put a slash and the caller's relative part after theirs.
 */
#include "support/BuildPaths.h"

namespace testsupport {

QString sourcePath(const QString& relative)
{
    return QStringLiteral(DUNMAR_SOURCE_DIR "/") + relative;
}

QString binPath(const QString& name)
{
    return QStringLiteral(DUNMAR_BIN_DIR "/") + name;
}

QString fullDiskLibrary()
{
    return QStringLiteral(DUNMAR_FULL_DISK_LIBRARY);
}

QString keptLocksLibrary()
{
    return QStringLiteral(DUNMAR_KEPT_LOCKS_LIBRARY);
}

QString unreadableFilesLibrary()
{
    return QStringLiteral(DUNMAR_UNREADABLE_FILES_LIBRARY);
}

QString failingCallsLibrary()
{
    return QStringLiteral(DUNMAR_FAILING_CALLS_LIBRARY);
}

} // namespace testsupport
