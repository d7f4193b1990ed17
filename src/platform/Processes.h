#pragma once
// Starting other programs and learning when they have ended.
//
// Programs are started with an argument list, never through a shell. A started program is not
// waited for; a ProcessWatcher tells when it has ended, whoever ends it, so that a window waiting
// for an answer from it does not wait forever.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace platform {

namespace processes {

// The full path of the running program's own file.
QString programPath();

// Starts program with args in the background and does not wait for it. *pid (when given)
// receives the new process's id. False when it could not be started.
bool startDetached(const QString& program, const QStringList& args, qint64* pid = nullptr);

// What identifies a running process across the reuse of its id: the id and its start time
// (clock ticks after boot). An identity with pid 0 is no process.
struct ProcessIdentity {
    qint64 pid = 0;
    quint64 startTime = 0;
};

// The identity of a process that is running now; pid 0 when there is none with that id.
ProcessIdentity identify(qint64 pid);

// True while the process is alive: it exists, is not a zombie, and (when the identity carries a
// start time) it is the same process and not a later one that got the same id.
bool isRunning(const ProcessIdentity& process);

// From now on SIGTERM, SIGHUP and SIGINT no longer end the process at once: each calls onSignal from
// the event loop of context's thread, so that the program can end in order. A later call
// replaces the callback. atOnce, when given, is called in the signal handler itself, for what
// must take effect while the event loop is busy: it may only do what a signal handler may (set
// a lock-free atomic).
void callOnTerminationSignal(QObject* context, std::function<void()> onSignal, void (*atOnce)() = nullptr);
// The number of the first termination signal that came since callOnTerminationSignal; 0 while
// none has. Known at once, also while the event loop has not yet called onSignal.
int terminationSignalReceived();
// The program has been asked to end: a termination signal came, or the work on users' files was
// stopped (the way out of a load). A step that the stop cut short (a reload, and what would
// judge its lines) ends without a word: the end follows.
bool endAsked();

} // namespace processes

// Polls a set of processes and tells, once for each, when it has ended.
class ProcessWatcher : public QObject {
    Q_OBJECT
public:
    explicit ProcessWatcher(QObject* parent = nullptr, int pollMs = 250);

    // Watches the process with that id (taken as it is now). A process that is already gone is
    // reported at the next poll.
    void watch(qint64 pid);
    void forget(qint64 pid);
    bool isWatching(qint64 pid) const;

    // Polls now (the timer does this every pollMs).
    void poll();

signals:
    void ended(qint64 pid);

private:
    QTimer m_timer;
    QList<processes::ProcessIdentity> m_watched;
};

} // namespace platform
