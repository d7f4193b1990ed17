/*
 * Drives the program as a child process through a script file and reads back what it leaves in the
 * run's folder. start() writes the script, builds the environment and launches; the waits then
 * poll, and the readers split the message log and the dumps into lines and fields. The script's
 * path, passed on in DUNMAR_TEST_SCRIPT, is also the mark by which allEnded() and the destructor
 * find, through /proc, the processes that inherited it. The last two functions prepare a process
 * or its variables, so they belong before the start.
 */
#include "support/ProgramRun.h"

#include "support/Fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <QtGlobal>

#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

ProgramRun::~ProgramRun()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(testWaitLimit());
    }
    // Needed even when the program has ended by itself: process knows only its direct child, and a
    // second copy may outlive it.
    endProcessesWith(QStringLiteral("DUNMAR_TEST_SCRIPT"), path(QStringLiteral("script.txt")));
}

namespace {
// The processes of this user (but this one) whose environment has that entry.
QList<pid_t> processesWith(const QByteArray& entry)
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = pid_t(name.toLongLong(&isPid));
        if (!isPid || pid == self)
            continue;
        // The environment as it was given at exec, its entries ended by null bytes. Whole entries
        // are compared, so a path that merely begins like the one sought does not match.
        QFile environ(QStringLiteral("/proc/") + name + QStringLiteral("/environ"));
        if (!environ.open(QIODevice::ReadOnly))   // another user's, or already gone
            continue;
        if (environ.readAll().split('\0').contains(entry))
            found << pid;
    }
    return found;
}
} // namespace

void endProcessesWith(const QString& name, const QString& value)
{
    const QByteArray entry = name.toLocal8Bit() + '=' + value.toLocal8Bit();
    QDeadlineTimer d(testWaitLimit());
    // The list is read anew each round, so a process forked between the scan and the kill is
    // caught by the next one.
    for (QList<pid_t> left = processesWith(entry); !left.isEmpty() && !d.hasExpired();
         left = processesWith(entry)) {
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
        QThread::msleep(20);   // an ended process's environment reads empty
    }
}

QString ProgramRun::path(const QString& name) const
{
    return env.root.path() + QLatin1Char('/') + name;
}

QString ProgramRun::read(const QString& name) const
{
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QMap<QString, QRect> ProgramRun::rectLines(const QString& text)
{
    QMap<QString, QRect> out;
    // Only lines of exactly five fields count: "cell0,2", 10, 0, 80, 20 becomes a rectangle at
    // 10,0 of 80x20. A repeated key keeps its last rectangle.
    for (const QStringList& f : dumpLines(text))
        if (f.size() == 5)
            out.insert(f[0], QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()));
    return out;
}

QString ProgramRun::rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString ProgramRun::offscreenPlatform(const QString& folder, const QSize& screen)
{
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(screen.width())
                    .arg(screen.height())
                    .toUtf8());
    return QStringLiteral("offscreen:configfile=") + config;
}

QStringList ProgramRun::cutCellTexts(const QMap<QString, QRect>& geometry, const QVector<int>& columns,
                                     BeyondEdge beyond)
{
    QStringList cut;
    const QRect view = geometry.value(QStringLiteral("viewport"));
    for (auto it = geometry.cbegin(); it != geometry.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("text")))
            continue;
        // "text0,2" leaves "0,2": its column is 2, and its cell stands under "cell0,2".
        const QString at = it.key().mid(4);
        if (!columns.contains(at.section(QLatin1Char(','), 1).toInt()))
            continue;
        const QRect cell = geometry.value(QStringLiteral("cell") + at);
        // QRect::right() is the last pixel inside. In a view from 0 to 299, a cell at 280 of width
        // 50 ends at 329 and crosses the edge, which is reported in both modes; one starting at
        // 300 is wholly out of view, which ScrolledOutOfView allows. The width test applies in
        // both modes.
        const bool outOfView = cell.right() < view.left() || cell.left() > view.right();
        const bool acrossEdge = (cell.left() < view.left() || cell.right() > view.right())
                                && !(outOfView && beyond == BeyondEdge::ScrolledOutOfView);
        if (it.value().width() > cell.width() || acrossEdge)
            cut << QStringLiteral("%1: text of %2 px in %3 px at %4 in the grid's %5 px")
                       .arg(at).arg(it.value().width()).arg(cell.width()).arg(cell.x()).arg(view.width());
    }
    return cut;
}

QString ProgramRun::messages() const
{
    return read(QStringLiteral("messages.txt"));
}

// A line of the message log is "<pid>\t<title>\t<text>".
QStringList ProgramRun::messageTexts() const
{
    QStringList out;
    // Takes everything from the third field on, so tabs within the text are kept.
    for (const QString& l : messages().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << l.section(QLatin1Char('\t'), 2);
    return out;
}

QStringList ProgramRun::messageTitles() const
{
    QStringList out;
    for (const QString& l : messages().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << l.section(QLatin1Char('\t'), 1, 1);
    return out;
}

bool ProgramRun::start(const QStringList& firstActions, const QMap<QString, QString>& environment,
                       const QStringList& secondActions)
{
    QStringList lines;
    for (const QString& a : firstActions)
        lines << QStringLiteral("first: ") + a;
    for (const QString& a : secondActions)
        lines << QStringLiteral("second: ") + a;
    QFile f(path(QStringLiteral("script.txt")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(lines.join(QLatin1Char('\n')).toUtf8());
    // Closing flushes the text to disk before the program is started and can read it.
    f.close();
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("DUNMAR_TEST_SCRIPT"), path(QStringLiteral("script.txt")));
    e.insert(QStringLiteral("DUNMAR_MESSAGE_LOG"), path(QStringLiteral("messages.txt")));
    // The caller's variables come after the defaults and replace them, for example the platform
    // with a value from offscreenOf(). The removals come last, so a name in both is not set.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        e.insert(it.key(), it.value());
    for (const QString& name : unsetVariables)
        e.remove(name);
    process.setProcessEnvironment(e);
    process.setTestReadsErrors(testReadsErrors);
    // The program ends with the test, even when the test itself is ended from outside (a time
    // limit): a program left waiting would keep the test's output open and hold up the test run.
    process.setChildProcessModifier([before = process.childProcessModifier()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Setting a modifier replaces the earlier one, so the earlier one is captured and run
        // here. This keeps what withoutRootWrites() set, provided it was called before start().
        if (before)
            before();
    });
    process.start(binPath(QStringLiteral("dunmar")), arguments);
    return process.waitForStarted(testWaitLimit());
}

bool ProgramRun::waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer d(ms);
    // done() is asked before the limit, so it runs at least once even with ms at 0. No events are
    // handled during the sleep: process.state() does not change unless done() itself lets QProcess
    // work.
    while (!done()) {
        if (d.hasExpired()) {
            qWarning("messages: %s", qPrintable(messages()));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool ProgramRun::finished(int ms)
{
    QDeadlineTimer d(ms);
    while (process.state() != QProcess::NotRunning) {
        if (d.hasExpired()) {
            qWarning("messages: %s", qPrintable(messages()));
            return false;
        }
        // This call, not a plain sleep, lets QProcess notice the end and update its state without
        // an event loop.
        process.waitForFinished(50);
    }
    return true;
}

bool ProgramRun::allEnded(int ms)
{
    // Set before finished(), so both waits share ms: if the program takes 3 of 10 seconds, its
    // other processes have 7 left.
    QDeadlineTimer d(ms);
    if (!finished(ms))
        return false;
    const QByteArray entry = "DUNMAR_TEST_SCRIPT=" + path(QStringLiteral("script.txt")).toLocal8Bit();
    while (!processesWith(entry).isEmpty()) {
        if (d.hasExpired()) {
            qWarning("messages: %s", qPrintable(messages()));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

QList<QStringList> ProgramRun::dumpLines(const QString& dump)
{
    QList<QStringList> out;
    for (const QString& l : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out << l.split(QLatin1Char('\t'));
    return out;
}

bool withoutRootWrites(QProcess& process)
{
    // Without root, the file permissions already bind the program.
    if (::geteuid() != 0)
        return true;
    QFile status(QStringLiteral("/proc/self/status"));
    bool canDrop = false;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("CapEff:"))
                canDrop = (l.mid(7).trimmed().toULongLong(nullptr, 16) >> CAP_SETPCAP) & 1;
    if (!canDrop)
        return false;
    // Runs in the child between fork and exec. A capability missing from the bounding set is not
    // granted to root again at exec, so the program starts without it, while the test keeps its
    // own.
    process.setChildProcessModifier([] {
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
    return true;
}

QMap<QString, QString> preloading(const QString& library, const QMap<QString, QString>& variables)
{
    QMap<QString, QString> environment = variables;
    environment.insert(QStringLiteral("LD_PRELOAD"), library);
    // A sanitized program takes a preloaded library after its own runtime.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    // Options already set stay in front, joined by a colon: "detect_leaks=0" becomes
    // "detect_leaks=0:verify_asan_link_order=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + QLatin1Char(':'))
                                                           + QStringLiteral("verify_asan_link_order=0"));
    return environment;
}

} // namespace testsupport
