// A download agent that never answers: the wait ends after 1701 seconds of the program's clock
// (not 1700), the agent is ended and the window goes on to the visual coordination, usable.
#include "coordination/Coordination.h"
#include "platform/Clock.h"
#include "platform/FlexGrid.h"
#include "platform/Processes.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QtTest>

using namespace testsupport;

class tst_agentfailure : public QObject {
    Q_OBJECT
private slots:
    void silentAgentTimesOutOnTheProgramsClock();
};

void tst_agentfailure::silentAgentTimesOutOnTheProgramsClock()
{
    qputenv("DUNMAR_AGENT_MODE", "silent");
    ScriptedResponder responder;
    QString sql = fixtureText(QStringLiteral("basic.sql"));
    sql.replace(QStringLiteral("VALUES (NULL, -5000, 1, 0, '(none)', 30)"),
                QStringLiteral("VALUES (NULL, -5000, 1, 2, '12-345', 30)"));
    LoadedWindowSetup setup;
    setup.progMode = 1;
    auto lw = LoadedWindow::fromSql(sql, setup);
    frmMain& w = *lw->window();
    auto* coord = coordination::Coordination::of(w);
    QVERIFY(coord);
    const QDateTime start = QDateTime::currentDateTime();
    platform::clock::setNow(start);

    w.cmdBankCoordination_Click();
    QVERIFY(coord->agent().isWaiting());
    QVERIFY(!w.cmdBankCoordination->isEnabled());
    QTRY_VERIFY(coord->agent().agentPid() != 0);
    const auto agent = platform::processes::identify(coord->agent().agentPid());

    platform::clock::setNow(start.addSecs(1700));
    coord->agent().timerMessageChecker_Timer();
    QVERIFY(coord->agent().isWaiting());
    QVERIFY(responder.shown().isEmpty());

    platform::clock::setNow(start.addSecs(1701));
    coord->agent().timerMessageChecker_Timer();
    QVERIFY(!coord->agent().isWaiting());
    QVERIFY(responder.sawText(QStringLiteral("הינך מועבר להתאמה ויזואלית.")));
    QTRY_VERIFY(!platform::processes::isRunning(agent));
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

QTEST_MAIN(tst_agentfailure)
#include "tst_agentfailure.moc"
