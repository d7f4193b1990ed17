// The real program: a command that needs the file, clicked as soon as the open dialog has
// returned, waits for the load (its button is disabled until then) and then does its work; it
// never acts on a file not yet loaded nor says that the file could not be read.
#include "support/CoordRun.h"

#include <QtTest>

using namespace testsupport;

class tst_commandswait_e2e : public QObject {
    Q_OBJECT
private slots:
    void bankCoordinationClickedRightAfterTheDialog();
};

void tst_commandswait_e2e::bankCoordinationClickedRightAfterTheDialog()
{
    CoordRun run;
    QVERIFY(run.ProgramRun::start({QStringLiteral("stay"), QStringLiteral("open ") + run.cfx,
                                   QStringLiteral("click cmdBankCoordination"),
                                   // Shown only once the coordination has opened.
                                   QStringLiteral("focus cmdExitCoordination"),
                                   QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("label.txt")),
                                   // Closing during the coordination asks whether to complete it.
                                   QStringLiteral("answer no"), QStringLiteral("word close")},
                                  run.environment()));
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("שגיאה")), qPrintable(messages));
    QCOMPARE(run.read(QStringLiteral("label.txt")), QStringLiteral("לאומי    12-345"));
}

QTEST_MAIN(tst_commandswait_e2e)
#include "tst_commandswait_e2e.moc"
