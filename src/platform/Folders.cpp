#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform::folders {

namespace {
QString withSep(QString d)
{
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

bool ensureDir(const QString& dir) { return QDir().mkpath(dir); }

} // namespace platform::folders
