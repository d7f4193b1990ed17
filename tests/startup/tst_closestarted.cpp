// Ending the program ends the copy it started: a child still running when exitProg runs is
// ended by its own id, and no other process is touched.
#include "model/ExitStatus.h"
#include "platform/Processes.h"
#include "startup/CopyAnswers.h"
#include "support/BuildPaths.h"
#include "support/TestSupport.h"
#include "shell/frmMessages.h"
#include "shell/frmMain.h"
#include "startup/StartupController.h"

#include <QTimer>
#include <QTest>

#include <optional>

#include <signal.h>

using namespace platform;

namespace {
// A stand-in child: a program that waits (for a text in its mailbox) until it is ended.
processes::ProcessIdentity startWaitingChild()
{
    qint64 pid = 0;
    if (!processes::startDetached(testsupport::binPath(QStringLiteral("mailsend")), {"--listen"}, &pid))
        return {};
    return processes::identify(pid);
}

// Ends what a case started and left running, also when the case fails half way.
struct EndLeftovers {
    QList<processes::ProcessIdentity> started;
    ~EndLeftovers()
    {
        for (const auto& p : started)
            if (p.pid > 0 && processes::isRunning(p))
                ::kill(pid_t(p.pid), SIGTERM);
    }
};
} // namespace

class tst_closestarted : public QObject {
    Q_OBJECT
private slots:
    void exitEndsTheStartedCopyOnly_data()
    {
        QTest::addColumn<bool>("registered");   // the child was handed to the copy answers
        QTest::addColumn<bool>("endedBefore");  // the child ended before exitProg
        QTest::newRow("started copy still running") << true << false;
        QTest::newRow("started copy already ended") << true << true;
        QTest::newRow("no copy started") << false << false;
    }
    void exitEndsTheStartedCopyOnly()
    {
        QFETCH(bool, registered);
        QFETCH(bool, endedBefore);
        testsupport::TestEnv env;
        frmMain w;
        startup::installStartupAndShutdown(w);
        std::optional<int> code;
        w.endProcess = [&code](int c) { code = c; };
        auto& answers = startup::CopyAnswers::install(w);

        const processes::ProcessIdentity child = startWaitingChild();
        const processes::ProcessIdentity other = startWaitingChild();   // not ours to end
        EndLeftovers leftovers{{child, other}};
        QVERIFY(child.pid > 0);
        QVERIFY(other.pid > 0);
        if (registered)
            answers.watchChild(child.pid);
        if (endedBefore) {
            ::kill(pid_t(child.pid), SIGTERM);
            WAIT_VERIFY(!processes::isRunning(child));
        }

        w.exitProg(model::ExitStatus::Done);
        QCOMPARE(code, std::optional<int>(0));
        if (registered)
            WAIT_VERIFY(!processes::isRunning(child));
        else {
            QTest::qWait(200);
            QVERIFY(processes::isRunning(child));
        }
        QVERIFY(processes::isRunning(other));
    }

    // A "dunmar OK" that did not come from the copy (the file still holds bad lines) ends the
    // run, and with it the copy that is still working.
    void falseAnswerEndsTheStartedCopy()
    {
        std::optional<int> code;
        testsupport::LoadedWindow::Setup setup;
        setup.load = false;
        setup.endProcess = [&code](int c) { code = c; };
        auto lw = testsupport::LoadedWindow::fromFixture(
            QStringLiteral("basic.sql"), setup,
            QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee,"
                           " memo, relate, IndTzefi) VALUES ('+1', 'no date', ' ', 'x', 5, 0, 1, ' ',"
                           " 'ללא צבע', 0, 0);"));
        frmMain& w = *lw->window();
        testsupport::ScriptedResponder answers;
        auto& copyAnswers = startup::CopyAnswers::install(w);
        copyAnswers.recheckLimitMs = 0;
        const processes::ProcessIdentity child = startWaitingChild();
        EndLeftovers leftovers{{child}};
        QVERIFY(child.pid > 0);
        copyAnswers.watchChild(child.pid);
        w.newLineDialogType = 3;
        w.timerCoordinationMessageChecker->start();
        w.messages = new frmMessages(&w);   // the mailbox window the answer arrives in
        w.messages->setCaption(QStringLiteral("dunmar OK"));
        copyAnswers.timerCoordinationMessageChecker_Timer();
        QCOMPARE(code, std::optional<int>(int(model::ExitStatus::SecondCopyFailed)));
        QCOMPARE(answers.shown().size(), 1);   // the file is not repaired
        WAIT_VERIFY(!processes::isRunning(child));
    }
};

QTEST_MAIN(tst_closestarted)
#include "tst_closestarted.moc"
