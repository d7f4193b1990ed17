#include "support/PlainDesktop.h"

#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

namespace {
const QStringList kPrograms{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("import"),
                            QStringLiteral("xprop")};

// The desktop ends with the test, also when the test is ended from outside.
void endWithTheTest(QProcess& p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void endProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(testWaitLimit())) {
        p.kill();
        p.waitForFinished(testWaitLimit());
    }
}
} // namespace

QStringList PlainDesktop::missingPrograms()
{
    QStringList missing;
    for (const QString& p : kPrograms)
        if (QStandardPaths::findExecutable(p).isEmpty())
            missing << p;
    return missing;
}

PlainDesktop::PlainDesktop(const QSize& screen)
{
    // The server picks a free display and writes its number to the descriptor named.
    endWithTheTest(m_server);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QDeadlineTimer limit(testWaitLimit());
    QByteArray number;
    while (!number.contains('\n') && m_server.state() != QProcess::NotRunning && !limit.hasExpired())
        if (m_server.waitForReadyRead(100))
            number += m_server.readAllStandardOutput();
    if (!number.contains('\n'))
        return;
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    m_manager.setProcessEnvironment(e);
    endWithTheTest(m_manager);
    m_manager.setStandardOutputFile(QProcess::nullDevice());
    m_manager.setStandardErrorFile(QProcess::nullDevice());
    m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    m_display = display;
    while (!windowManagerRuns()) {
        if (limit.hasExpired() || m_manager.state() == QProcess::NotRunning) {
            m_display.clear();
            return;
        }
        QThread::msleep(50);
    }
}

PlainDesktop::~PlainDesktop()
{
    endProcess(m_manager);
    endProcess(m_server);
}

// A window manager that follows the desktop standards names its check window on the root.
bool PlainDesktop::windowManagerRuns()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(testWaitLimit())
           && xprop.readAllStandardOutput().contains("window id #");
}

QImage PlainDesktop::picture()
{
    QProcess import;
    import.setStandardErrorFile(QProcess::nullDevice());
    // A portable pixmap: quick to write and to read.
    import.start(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"),
                                            QStringLiteral("root"), QStringLiteral("ppm:-")});
    if (!import.waitForFinished(testWaitLimit()) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PPM");
}

} // namespace testsupport
