/*
 * Runs one exchange with an external agent process, using a window caption as the channel for the
 * answer. The active timer doubles as the run's state: start switches it on and isWaiting reads
 * it. An answer, the agent's end, a failed launch and a time-out all pass through
 * timerMessageChecker_Timer into finish, which emits answered.
 */
#include "coordination/AgentRun.h"

#include "model/Trace.h"
#include "platform/Clock.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QDir>

#include <csignal>

namespace coordination {

namespace {
const QString kWaiting = QStringLiteral("dunmar messages");
const QString kOK = QStringLiteral("dunmar OK");
const QString kClosed = QStringLiteral("dunmar CLOSED");
} // namespace

AgentRun::AgentRun(std::function<QString()> caption,
                   std::function<void(const QString&)> setCaption, QObject* parent)
    : QObject(parent), m_caption(std::move(caption)), m_setCaption(std::move(setCaption))
{
    m_timer.setObjectName(QStringLiteral("timerMessageChecker"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AgentRun::timerMessageChecker_Timer);
    m_watcher = new platform::ProcessWatcher(this);
    connect(m_watcher, &platform::ProcessWatcher::ended, this, [this](qint64 pid) {
        // Ends of other processes, or of an agent whose run is already over, must not touch the
        // caption.
        if (pid != m_agentPid || !isWaiting())
            return;
        m_agentPid = 0;
        // The answer arrives before the agent ends; an agent gone without one has closed.
        const QString c = m_caption();
        // An answer already in the caption is kept; only a silent end is turned into a closed one.
        if (c != kOK && c != kClosed)
            m_setCaption(kClosed);
        timerMessageChecker_Timer();
    });
}

QString AgentRun::agentPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("dunmar-agent"));
}

void AgentRun::start(int iBank, const QString& mailboxHandle, int nDays,
                     const QString& bankDataPath, const QString& token)
{
    model::TracedProc p(QStringLiteral("callReallyDataDownloader"));
    if (isWaiting())
        return;
    // Must come before the timer starts, or the previous run's answer would be read as this one's.
    m_setCaption(kWaiting);
    m_startedAt = platform::clock::now();
    m_timer.start();
    // The agent learns where to write from its environment, inherited from this process.
    qputenv("DUNMAR_BANK_DATA", bankDataPath.toLocal8Bit());
    const QString program = agentPath();
    const QString bank = QString::number(iBank);
    p.log(QStringLiteral("going to shell: -->") + program + QStringLiteral(" f") + bank
          + QStringLiteral("<--"));
    if (!platform::processes::startDetached(program, {QStringLiteral("f") + bank})) {
        p.log(QStringLiteral("the agent could not be started"));
        m_setCaption(kClosed);
        // Deferred to the event loop, so answered is emitted only after start has returned.
        QTimer::singleShot(0, this, &AgentRun::timerMessageChecker_Timer);
        return;
    }
    // The handle is read as hexadecimal and rewritten in capitals without leading zeros: "00a3f"
    // becomes "A3F", and unreadable text becomes "0".
    const QString handle = mailboxHandle.isEmpty()
        ? QStringLiteral("0")
        : QString::number(mailboxHandle.toUInt(nullptr, 16), 16).toUpper();
    QStringList second{QStringLiteral("c"), QStringLiteral("+") + bank, handle,
                       QString::number(nDays)};
    if (!token.isEmpty())
        second << token;
    QTimer::singleShot(200, this, [this, program, second] {
        // The run may have been answered during the 200 ms.
        if (!isWaiting())
            return;
        qint64 pid = 0;
        if (!platform::processes::startDetached(program, second, &pid)) {
            m_setCaption(kClosed);
            timerMessageChecker_Timer();
            return;
        }
        m_agentPid = pid;
        m_agent = platform::processes::identify(pid);
        m_watcher->watch(pid);
        emit launched();
    });
}

void AgentRun::timerMessageChecker_Timer()
{
    if (!isWaiting())
        return;
    const QString c = m_caption();
    // The caption is tested before the clock, so an answer found on a late tick still counts.
    if (c == kOK)
        finish(Answer::OK);
    else if (c == kClosed)
        finish(Answer::Closed);
    else if (m_startedAt.secsTo(platform::clock::now()) > kTimeoutSeconds)
        finish(Answer::TimedOut);
}

void AgentRun::closeAgent()
{
    // Checks the identity taken at launch, since the system can reuse a bare process id.
    if (m_agentPid > 0 && platform::processes::isRunning(m_agent))
        ::kill(pid_t(m_agentPid), SIGTERM);
    if (m_agentPid > 0)
        m_watcher->forget(m_agentPid);
    m_agentPid = 0;
}

void AgentRun::finish(Answer a)
{
    // Stopped before the signal, so a handler of answered can start the next run.
    m_timer.stop();
    if (a == Answer::TimedOut)
        closeAgent();
    else if (m_agentPid > 0) {
        // An agent that has answered is left to end by itself, unwatched.
        m_watcher->forget(m_agentPid);
        m_agentPid = 0;
    }
    emit answered(a);
}

} // namespace coordination
