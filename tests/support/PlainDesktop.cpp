#include "support/PlainDesktop.h"

#include "support/DesktopWindows.h"
#include "support/Render.h"
#include "support/TestWaits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdint>
#include <sys/prctl.h>

namespace testsupport {

namespace {
const QStringList kPrograms{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("import"),
                            QStringLiteral("xprop"), QStringLiteral("xwininfo")};
// Starts made before the desktop is given up; each may take its share of the wait limit.
constexpr int kStarts = 3;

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

// Reads what p writes until it has written `until`, p has ended, or one of `others` has ended;
// false on the limit or an end.
bool readUntil(QProcess& p, QByteArray& out, const QByteArray& until, QDeadlineTimer limit,
               std::initializer_list<const QProcess*> others = {})
{
    const auto othersRun = [&others] {
        for (const QProcess* o : others)
            if (o->state() == QProcess::NotRunning)
                return false;
        return true;
    };
    while (!out.contains(until)) {
        if (p.state() == QProcess::NotRunning || !othersRun() || limit.hasExpired())
            return false;
        if (p.waitForReadyRead(100))
            out += p.readAllStandardOutput();
    }
    return true;
}

// A number after `label` in a line of xwininfo's answer.
int valueAfter(const QString& text, const QString& label)
{
    const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s*(-?\\d+)"));
    return line.match(text).captured(1).toInt();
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

QString PlainDesktop::unavailable()
{
    const QStringList missing = missingPrograms();
    return missing.isEmpty() ? QString()
                             : QStringLiteral("no plain desktop: needs %1 (scripts/install-deps installs them)")
                                   .arg(missing.join(QStringLiteral(", ")));
}

QList<QSize> PlainDesktop::testScreens()
{
    return {QSize(1024, 768), QSize(1280, 1024)};
}

QByteArray PlainDesktop::screenName(const QSize& screen)
{
    return QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
}

void PlainDesktop::keepPicture(const QImage& picture, const QString& name)
{
    static const QRegularExpression notInName(QStringLiteral("[^0-9a-z]+"));
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(notInName, QStringLiteral("-"));
    picture.save(rendersDir() + QLatin1Char('/') + name + QLatin1Char('-') + tag + QStringLiteral(".png"));
}

QString PlainDesktop::startFailure() const
{
    return QStringLiteral("the virtual X server with its window manager did not start: ")
           + m_failures.join(QStringLiteral("; "));
}

PlainDesktop::PlainDesktop(const QSize& screen)
{
    // Each start waits longer than the one before: a third of the limit, two thirds, the whole.
    for (int i = 0; i < kStarts && !start(screen, testWaitLimit() / kStarts * (i + 1)); ++i)
        stop();
}

PlainDesktop::~PlainDesktop()
{
    stop();
}

void PlainDesktop::stop()
{
    holdManager(false);   // a stopped process ends only once it goes on
    endProcess(m_manager);
    endProcess(m_server);
    m_display.clear();
}

// One start: the server, which picks a free display and writes its number to the descriptor
// named once it takes clients; then the window manager, which is up once it names its check
// window on the root (as a window manager that follows the desktop standards does), watched as
// it comes up.
bool PlainDesktop::start(const QSize& screen, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    // What the programs say goes to files (a pipe nobody reads could fill and stop them).
    const QString serverSays = m_logs.filePath(QStringLiteral("xvfb.txt"));
    const QString managerSays = m_logs.filePath(QStringLiteral("openbox.txt"));
    const auto failed = [this](const QString& what, const QString& says) {
        QFile f(says);
        m_failures << what + QStringLiteral(": ")
                          + QString::fromLocal8Bit(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray())
                                .simplified()
                                .right(300);
        return false;
    };
    endWithTheTest(m_server);
    m_server.setStandardErrorFile(serverSays);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    QByteArray number;
    if (!readUntil(m_server, number, "\n", limit))
        return failed(QStringLiteral("Xvfb did not take clients"), serverSays);
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display);
    // Watches the root from before the window manager starts: its properties are written again
    // at each change (all of them: the check's name does not exist on the server before).
    QProcess watch;
    watch.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root"),
                                          QStringLiteral("-spy")});
    m_manager.setProcessEnvironment(e);
    endWithTheTest(m_manager);
    m_manager.setStandardOutputFile(QProcess::nullDevice());
    m_manager.setStandardErrorFile(managerSays);
    m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QByteArray root;
    const bool up = readUntil(watch, root, "_NET_SUPPORTING_WM_CHECK(WINDOW): window id #", limit,
                              {&m_manager, &m_server});
    watch.kill();
    watch.waitForFinished(testWaitLimit());
    if (!up)
        return failed(QStringLiteral("openbox did not come up (%1)").arg(QString::fromLatin1(root.simplified().right(200))),
                      managerSays);
    m_display = display;
    return true;
}

QByteArray PlainDesktop::xprop(const QStringList& arguments)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));   // names written as they are
    // A read that failed (xprop not started on a busy machine, or ended on a failure) is made
    // again a few times: its empty answer would read as a property without windows. A window
    // that is gone fails each time, and reads as empty.
    QByteArray answer;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-display"), m_display} + arguments);
        if (p.waitForFinished(testWaitLimit()) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return p.readAllStandardOutput();
        answer = p.readAllStandardOutput();
    }
    return answer;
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

QStringList PlainDesktop::windowsOn(const QByteArray& rootProperty)
{
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x60000a, 0x80000a"
    const QByteArray text = xprop({QStringLiteral("-root"), QString::fromLatin1(rootProperty)});
    const qsizetype at = text.indexOf('#');
    QStringList ids;
    if (at >= 0)
        for (const QByteArray& id : text.mid(at + 1).split(','))
            if (!id.trimmed().isEmpty())
                ids << QString::fromLatin1(id.trimmed());
    return ids;
}

QStringList PlainDesktop::stackingOrder()
{
    return windowsOn("_NET_CLIENT_LIST_STACKING");
}

QString PlainDesktop::activeWindow()
{
    const QStringList active = windowsOn("_NET_ACTIVE_WINDOW");
    return active.isEmpty() || active.first() == QLatin1String("0x0") ? QString() : active.first();
}

qint64 PlainDesktop::processOf(const QString& window)
{
    // "_NET_WM_PID(CARDINAL) = 1234"
    const QByteArray text = xprop({QStringLiteral("-id"), window, QStringLiteral("_NET_WM_PID")});
    const qsizetype at = text.indexOf('=');
    return at < 0 ? 0 : text.mid(at + 1).trimmed().toLongLong();
}

QRect PlainDesktop::placeOf(const QString& window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), m_display, QStringLiteral("-id"), window});
    if (!info.waitForFinished(testWaitLimit()))
        return {};
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    return QRect(valueAfter(text, QStringLiteral("Absolute upper-left X:")),
                 valueAfter(text, QStringLiteral("Absolute upper-left Y:")),
                 valueAfter(text, QStringLiteral("Width:")), valueAfter(text, QStringLiteral("Height:")));
}

bool PlainDesktop::activate(const QString& window, bool byUser)
{
    bool isId = false;
    const std::uint32_t target = window.toUInt(&isId, 16);
    DesktopWindows desktop(m_display);
    return isId && desktop.connected() && desktop.activate(target, byUser);
}

void PlainDesktop::holdManager(bool held)
{
    if (m_manager.state() != QProcess::NotRunning)
        ::kill(pid_t(m_manager.processId()), held ? SIGSTOP : SIGCONT);
}

} // namespace testsupport
