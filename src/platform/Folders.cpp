/*
 * Works out the program's directories and prepares a private one for runtime files. The program,
 * system and log directories come from an environment variable when it is set, else from a
 * default, and end in a slash. The runtime directory has no added slash and falls back to a
 * per-user directory under the temporary one.
 */
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::folders {

namespace {
QString withSep(QString d)
{
    // cleanPath drops a trailing slash except on the root, so "/a//b/" becomes "/a/b/" and "/"
    // stays. An empty string would become "/", which is why fromEnv tests for it first.
    d = QDir::cleanPath(d);
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString fromEnv(const char* name)
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? QString() : withSep(QString::fromLocal8Bit(v));
}
} // namespace

QString dunmarIni()
{
    return programDir() + QStringLiteral("dunmar.ini");
}

QString programDir()
{
    QString d = fromEnv("DUNMAR_PROGRAM_DIR");
    if (!d.isEmpty()) return d;
    if (QCoreApplication::instance())
        return withSep(QCoreApplication::applicationDirPath());
    return withSep(QDir::currentPath());
}

QString systemDir()
{
    QString d = fromEnv("DUNMAR_SYSTEM_DIR");
    if (!d.isEmpty()) return d;
    return withSep(QDir::homePath() + QStringLiteral("/.local/share/dunmar"));
}

QString logDir()
{
    QString d = fromEnv("DUNMAR_LOG_DIR");
    if (!d.isEmpty()) return d;
    return withSep(QDir::homePath() + QStringLiteral("/.local/state/dunmar/DunmarLogs"));
}

QString tempDir() { return withSep(QDir::tempPath()); }

QString shortName(const QString& path)
{
    const int i = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return i < 0 ? path : path.mid(i + 1);
}

QString canonicalFilePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Qt returns an empty canonical path for a file that does not exist; the fallback leaves
    // symbolic links unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool ensureDir(const QString& dir) { return QDir().mkpath(dir); }

bool makePrivateDir(const QString& dir)
{
    const QByteArray path = QFile::encodeName(dir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link standing in the directory's place is
    // refused.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // An existing directory with mode 0755 has 055 left under this mask, so it is narrowed to 0700
    // and read again.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(path.constData(), 0700) != 0)
            return false;
        if (::lstat(path.constData(), &st) != 0 || (st.st_mode & 077) != 0)
            return false;
    }
    return true;
}

QString privateTempDir()
{
    const QString dir = tempDir() + QStringLiteral("dunmar-%1").arg(::getuid());
    // The slash is added only after the check, because with one lstat would follow a link.
    return makePrivateDir(dir) ? withSep(dir) : QString();
}

QString runtimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QFileInfo(xdg).isDir())
        return QDir::cleanPath(xdg);
    const QString own = privateTempDir();
    return own.isEmpty() ? QString() : QDir::cleanPath(own);
}

void provideRuntimeDir()
{
    // A value already set is kept, even if runtimeDir would pass over it.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    if (const QString dir = runtimeDir(); !dir.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
}

} // namespace platform::folders
