#pragma once
// One run of the download agent: started twice by absolute path with argument lists
// ("f<bank>", then 200 ms later "c +<bank> <mailbox> <days> <token>"), its answer read once a second
// from the mailbox window's caption (and at once when the owner calls timerMessageChecker_Timer as
// the caption is set). An agent that cannot be started, or whose second process
// ends without a word, counts as "dunmar CLOSED" at once; no answer within 1701 seconds of the
// program's clock is a time-out.
#include "platform/Processes.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace coordination {

class AgentRun : public QObject {
    Q_OBJECT
public:
    enum class Answer { OK, Closed, TimedOut };
    static constexpr int kTimeoutSeconds = 1700;   // more than this is a time-out

    // caption reads the mailbox window's caption; setCaption writes it.
    AgentRun(std::function<QString()> caption, std::function<void(const QString&)> setCaption,
             QObject* parent = nullptr);

    // The agent's program: "dunmar-agent" beside this program's own executable.
    static QString agentPath();

    // Starts a run for the bank; the agent writes to bankDataPath and answers the mailbox with
    // that handle, its answer word followed by the request's token (a last argument of the
    // agent's second process when not empty). A run that is already waiting is not started again.
    void start(int iBank, const QString& mailboxHandle, int nDays, const QString& bankDataPath,
               const QString& token = {});
    bool isWaiting() const { return m_timer.isActive(); }
    // The id of the agent's running second process; 0 when none is watched.
    qint64 agentPid() const { return m_agentPid; }
    // Reads the caption now (the timer does this every second).
    void timerMessageChecker_Timer();
    // Ends the agent's second process when it is still running.
    void closeAgent();

signals:
    void answered(coordination::AgentRun::Answer answer);
    // The agent's second process, the one that answers, has started: the owner may do meanwhile
    // what would otherwise keep the answer waiting.
    void launched();

private:
    void finish(Answer a);

    std::function<QString()> m_caption;
    std::function<void(const QString&)> m_setCaption;
    QTimer m_timer;
    QDateTime m_startedAt;
    platform::ProcessWatcher* m_watcher = nullptr;
    qint64 m_agentPid = 0;
    platform::processes::ProcessIdentity m_agent;   // taken when it started
};

} // namespace coordination
