// A download agent that never answers: the wait ends after 1701 seconds of the program's clock
// (not 1700), the agent is ended and the window goes on to the visual coordination, usable.
// Meanwhile the status says the bank's data is being downloaded, and the match search's windows
// are made (the web engine starts while the agent works). An agent that answers is heard even
// when another program writes into the mailbox right after.
#include "coordination/Coordination.h"
#include "coordination/MatchSearch.h"
#include "platform/Clock.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "platform/Processes.h"
#include "shell/StatusLabel.h"
#include "shell/frmMain.h"
#include "shell/frmMessages.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace testsupport;

namespace {
// basic.sql bound to leumi account 12-345, loaded in the main screen.
std::unique_ptr<LoadedWindow> leumiWindow()
{
    QString sql = fixtureText(QStringLiteral("basic.sql"));
    sql.replace(QStringLiteral("VALUES (NULL, -5000, 1, 0, '(none)', 30)"),
                QStringLiteral("VALUES (NULL, -5000, 1, 2, '12-345', 30)"));
    LoadedWindowSetup setup;
    setup.progMode = 1;
    return LoadedWindow::fromSql(sql, setup);
}
} // namespace

class tst_agentfailure : public QObject {
    Q_OBJECT
private slots:
    void silentAgentTimesOutOnTheProgramsClock();
    void strayTextAfterTheAnswerIsIgnored();
};

void tst_agentfailure::silentAgentTimesOutOnTheProgramsClock()
{
    qputenv("DUNMAR_AGENT_MODE", "silent");
    ScriptedResponder responder;
    auto lw = leumiWindow();
    frmMain& w = *lw->window();
    auto* coord = coordination::Coordination::of(w);
    QVERIFY(coord);
    const QDateTime start = QDateTime::currentDateTime();
    platform::clock::setNow(start);

    w.cmdBankCoordination_Click();
    QVERIFY(coord->agent().isWaiting());
    QVERIFY(!w.cmdBankCoordination->isEnabled());
    QCOMPARE(w.lblStatus->text(), shell::status::downloadingBankData);
    WAIT_VERIFY(coord->agent().agentPid() != 0);
    const auto agent = platform::processes::identify(coord->agent().agentPid());
    auto* search = coordination::MatchSearch::of(w);
    QVERIFY(search);
    WAIT_VERIFY(search->matchesWindow() && search->waitWindow());
    QVERIFY(coord->agent().isWaiting());
    QCOMPARE(w.lblStatus->text(), shell::status::downloadingBankData);

    platform::clock::setNow(start.addSecs(1700));
    coord->agent().timerMessageChecker_Timer();
    QVERIFY(coord->agent().isWaiting());
    QVERIFY(responder.shown().isEmpty());

    platform::clock::setNow(start.addSecs(1701));
    coord->agent().timerMessageChecker_Timer();
    QVERIFY(!coord->agent().isWaiting());
    QVERIFY(responder.sawText(QStringLiteral("הינך מועבר להתאמה ויזואלית.")));
    QVERIFY(w.lblStatus->text() != shell::status::downloadingBankData);
    WAIT_VERIFY(!platform::processes::isRunning(agent));
    // The visual coordination is open and the window usable: the button leaves it.
    QCOMPARE(w.state.progMode, 0);
    QVERIFY(w.cmdBankCoordination->isEnabled());
    QCOMPARE(w.cmdBankCoordination->text(), QStringLiteral("יציאה"));
    QVERIFY(!w.msfgBank->isVisibleTo(&w));
    w.cmdBankCoordination->click();
    QCOMPARE(w.state.progMode, 1);
    QVERIFY(w.isAutomatic);
    platform::clock::setNow({});
}

void tst_agentfailure::strayTextAfterTheAnswerIsIgnored()
{
    qputenv("DUNMAR_AGENT_MODE", "ok");
    qputenv("DUNMAR_BANK_FIXTURE", fixturePath(QStringLiteral("bank-leumi.sql")).toLocal8Bit());
    const auto unset = qScopeGuard([] {
        qunsetenv("DUNMAR_AGENT_MODE");
        qunsetenv("DUNMAR_BANK_FIXTURE");
    });
    ScriptedResponder responder;
    auto lw = leumiWindow();
    frmMain& w = *lw->window();
    auto* coord = coordination::Coordination::of(w);
    QVERIFY(coord);
    w.messages = new frmMessages(&w);   // the mailbox window the agent answers in
    // Another program writes into the mailbox as soon as the agent's answer is in, before the
    // answer is read.
    std::optional<bool> strayTaken;
    connect(w.messages, &frmMessages::captionReceived, this, [&](const QString& caption) {
        if (caption == QLatin1String("dunmar OK") && !strayTaken)
            strayTaken = platform::Mailbox::sendText(w.messages->hwnd(), QStringLiteral("hello"));
    });
    std::optional<coordination::AgentRun::Answer> answer;
    connect(&coord->agent(), &coordination::AgentRun::answered, this,
            [&answer](coordination::AgentRun::Answer a) { answer = a; });

    w.cmdBankCoordination_Click();
    WAIT_VERIFY(answer.has_value());
    QCOMPARE(strayTaken, std::optional<bool>(false));
    QVERIFY(*answer == coordination::AgentRun::Answer::OK);
    QVERIFY(!responder.sawText(QStringLiteral("הינך מועבר להתאמה ויזואלית.")));
}

QTEST_MAIN(tst_agentfailure)
#include "tst_agentfailure.moc"
