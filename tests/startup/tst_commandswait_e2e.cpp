// The real program: until the chosen file is loaded, a command that needs it does nothing (its
// button is disabled, its command word is ignored); once the file is loaded it does its work. It
// never acts on a file not yet loaded nor says that the file could not be read.
#include "support/CoordRun.h"

#include <QTest>

using namespace testsupport;

class tst_commandswait_e2e : public QObject {
    Q_OBJECT
private slots:
    void bankCoordinationBeforeTheLoad_data();
    void bankCoordinationBeforeTheLoad();
};

void tst_commandswait_e2e::bankCoordinationBeforeTheLoad_data()
{
    QTest::addColumn<QStringList>("beforeOpen");   // actions while the window waits for the dialog
    QTest::newRow("the button clicked as soon as the dialog returns") << QStringList{};
    // Another program's word as the window shows, before the file is chosen.
    QTest::newRow("the command word before the file is chosen")
        << QStringList{QStringLiteral("word bankcoord")};
}

void tst_commandswait_e2e::bankCoordinationBeforeTheLoad()
{
    QFETCH(QStringList, beforeOpen);
    CoordRun run;
    const QStringList actions =
        QStringList{QStringLiteral("stay")} + beforeOpen
        + QStringList{QStringLiteral("open ") + run.cfx, QStringLiteral("click cmdBankCoordination"),
                      // Shown only once the coordination has opened.
                      QStringLiteral("focus cmdExitCoordination"),
                      QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("label.txt")),
                      // Closing during the coordination asks whether to complete it.
                      QStringLiteral("answer no"), QStringLiteral("word close")};
    QVERIFY(run.ProgramRun::start(actions, run.environment()));
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("שגיאה")), qPrintable(messages));
    QCOMPARE(run.read(QStringLiteral("label.txt")), QStringLiteral("לאומי    12-345"));
}

QTEST_MAIN(tst_commandswait_e2e)
#include "tst_commandswait_e2e.moc"
