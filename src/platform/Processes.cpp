#include "platform/Processes.h"

#include "platform/Connection.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace processes {

namespace {

struct StatInfo {
    bool exists = false;
    char state = 0;
    quint64 startTime = 0;
};

// Reads state and start time from /proc/<pid>/stat. The command name (field 2) is in parentheses
// and may hold blanks and parentheses itself, so the fields are counted after its last ')'.
StatInfo readStat(qint64 pid)
{
    StatInfo info;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray line = file.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return info;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (state); field 22 (start time) is fields[19].
    if (fields.size() < 20)
        return info;
    info.exists = true;
    info.state = fields[0].isEmpty() ? 0 : fields[0][0];
    info.startTime = fields[19].toULongLong();
    return info;
}

} // namespace

QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

bool startDetached(const QString& program, const QStringList& args, qint64* pid)
{
    if (pid)
        *pid = 0;
    // Spawned, not forked: the child borrows this process's memory until its exec, so no copy of
    // this large process's page tables is made, nor torn down by a middle process ending (a
    // detached start's double fork); on a busy machine that costs seconds in which the window
    // does not answer.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& a : args)
        words << a.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    // Its own session, as a detached program, with no signal blocked and the end signals that
    // this program handles in its own way back to their defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, s);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = program.contains(QLatin1Char('/'))
                          ? ::posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ)
                          : ::posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    // Not waited for, but reaped when it ends, so that no ended child stays behind as a zombie.
    std::thread([child] {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    if (pid)
        *pid = child;
    return true;
}

ProcessIdentity identify(qint64 pid)
{
    if (pid <= 0)
        return {};
    const StatInfo info = readStat(pid);
    if (!info.exists || info.state == 'Z' || info.state == 'X')
        return {};
    return {pid, info.startTime};
}

bool isRunning(const ProcessIdentity& process)
{
    if (process.pid <= 0)
        return false;
    // An ended process that nobody has reaped yet is a zombie: it counts as ended. (Reaping is
    // left to its parent; detached programs are not our children.)
    if (::kill(pid_t(process.pid), 0) != 0 && errno == ESRCH)
        return false;
    const StatInfo info = readStat(process.pid);
    if (!info.exists)
        return false;
    if (info.state == 'Z' || info.state == 'X')
        return false;
    return process.startTime == 0 || info.startTime == process.startTime;
}

namespace {
int signalPipe[2] = {-1, -1};
std::atomic<void (*)()> signalAtOnce{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");
std::atomic<int> firstSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

void onTerminationSignalReceived(int signal)
{
    const int saved = errno;
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    if (void (*atOnce)() = signalAtOnce.load())
        atOnce();
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}
} // namespace

int terminationSignalReceived()
{
    return firstSignal.load();
}

bool endAsked()
{
    return terminationSignalReceived() != 0 || Connection::userFileWorkStopped();
}

void callOnTerminationSignal(QObject* context, std::function<void()> onSignal, void (*atOnce)())
{
    signalAtOnce.store(atOnce);
    static QPointer<QSocketNotifier> notifier;
    static std::function<void()> callback;
    static QPointer<QObject> callbackContext;
    callback = std::move(onSignal);
    callbackContext = context;
    if (notifier)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
        }
        if (callback && callbackContext)
            QMetaObject::invokeMethod(callbackContext.data(), [] {
                if (callback)
                    callback();
            }, Qt::QueuedConnection);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignalReceived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace processes

ProcessWatcher::ProcessWatcher(QObject* parent, int pollMs) : QObject(parent)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &ProcessWatcher::poll);
}

void ProcessWatcher::watch(qint64 pid)
{
    if (pid <= 0 || isWatching(pid))
        return;
    processes::ProcessIdentity id = processes::identify(pid);
    // Already gone: keep the id with no start time so that the next poll reports it.
    if (id.pid == 0)
        id.pid = pid;
    m_watched.append(id);
    if (!m_timer.isActive())
        m_timer.start();
}

void ProcessWatcher::forget(qint64 pid)
{
    m_watched.removeIf([pid](const processes::ProcessIdentity& p) { return p.pid == pid; });
    if (m_watched.isEmpty())
        m_timer.stop();
}

bool ProcessWatcher::isWatching(qint64 pid) const
{
    for (const auto& p : m_watched)
        if (p.pid == pid)
            return true;
    return false;
}

void ProcessWatcher::poll()
{
    QList<qint64> gone;
    for (const auto& p : m_watched)
        if (!processes::isRunning(p))
            gone.append(p.pid);
    for (qint64 pid : gone) {
        forget(pid);
        emit ended(pid);
    }
}

} // namespace platform
