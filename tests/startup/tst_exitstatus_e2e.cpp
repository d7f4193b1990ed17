// The exit status of the real program tells how its run ended, so that a script, a scheduler or
// a program that starts it tells a repair from a refusal: 0 for a repaired file and for a run the
// user ended (the open dialog cancelled), a status of its own for each kind of failure
// (model/ExitStatus.h). A file the run refuses stays as it was, byte for byte.
#include "model/ExitStatus.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using model::ExitStatus;

class tst_exitstatus_e2e : public QObject {
    Q_OBJECT
private slots:
    void statusTellsHowTheRunEnded_data();
    void statusTellsHowTheRunEnded();
};

// "file": what the chosen file is; "preload": what the run cannot do with it, through a library
// preloaded into the program (tests/preload): "unopenable" (UnreadableFiles: every open of the
// file fails, as with no descriptor left) or "no copy" (FullDisk: the copy before the repair
// meets a full disk). "arguments": the program's command line. "said": a text of the one
// message the run shows; empty for none.
void tst_exitstatus_e2e::statusTellsHowTheRunEnded_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("unchanged");
    QTest::newRow("a repaired file") << "repairable" << "" << QStringList() << "תיקון הקובץ הסתיים בהצלחה"
                                     << int(ExitStatus::Done) << false;
    QTest::newRow("the open dialog cancelled") << "" << "" << QStringList() << "" << int(ExitStatus::Done) << true;
    QTest::newRow("a text file bad.cfx") << "text" << "" << QStringList() << "הקובץ אינו קובץ נתונים"
                                         << int(ExitStatus::Refused) << true;
    QTest::newRow("a damaged file") << "damaged" << "" << QStringList() << "הקובץ פגום" << int(ExitStatus::Refused)
                                    << true;
    QTest::newRow("a file that cannot be opened") << "repairable" << "unopenable" << QStringList()
                                                  << "לא ניתן לפתוח את הקובץ" << int(ExitStatus::CannotOpen) << true;
    QTest::newRow("no copy before the repair") << "repairable" << "no copy" << QStringList()
                                               << "לא ניתן לשמור עותק של הקובץ לפני תיקונו"
                                               << int(ExitStatus::NoCopyBeforeRepair) << true;
    QTest::newRow("a command line it does not take") << "" << "" << QStringList{QStringLiteral("NEW3 x")}
                                                     << "wrong option" << int(ExitStatus::WrongCommandLine) << true;
}

void tst_exitstatus_e2e::statusTellsHowTheRunEnded()
{
    QFETCH(QString, file);
    QFETCH(QString, preload);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QFETCH(int, status);
    QFETCH(bool, unchanged);
    testsupport::ProgramRun run;
    const QString cfx = run.env.data + (file == QLatin1String("text") ? QStringLiteral("/bad.cfx") : QStringLiteral("/shop.cfx"));
    if (file == QLatin1String("text")) {
        QVERIFY(testsupport::writeFileBytes(cfx, "date,detail,in\n2024-01-01,rent,100\n"));
    } else if (file == QLatin1String("damaged")) {
        QVERIFY(QFile::copy(testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql")), cfx));
        QVERIFY(testsupport::writeFileBytes(cfx, QByteArray(4, '\xff'), 100));   // the first page's own header
    } else if (!file.isEmpty()) {
        // basic.sql with a blank reference, which the run repairs.
        const QString sql = testsupport::fixtureText(QStringLiteral("basic.sql"))
                            + QStringLiteral("\nUPDATE dunmar SET confirm = '' WHERE detail = 'ספק ציוד';\n");
        QCOMPARE(testsupport::buildCfxFromSql(run.env.data, sql, QStringLiteral("shop.cfx")), cfx);
    }
    const QByteArray before = testsupport::fileBytes(cfx);
    QMap<QString, QString> environment;
    if (preload == QLatin1String("unopenable"))
        environment = testsupport::preloading(QStringLiteral(DUNMAR_UNREADABLE_FILES_LIBRARY),
                                              {{QStringLiteral("UNREADABLE_FILES"), cfx + QLatin1Char('$')}});
    else if (preload == QLatin1String("no copy"))
        environment = testsupport::preloading(QStringLiteral(DUNMAR_FULL_DISK_LIBRARY),
                                              {{QStringLiteral("FULL_DISK_FILES"), QStringLiteral(".before-repair-")}});
    run.arguments = arguments;
    // The open dialog cancelled: Esc in it.
    const QStringList script = file.isEmpty() ? QStringList{QStringLiteral("window בחר קובץ"), QStringLiteral("key Esc")}
                                              : QStringList{QStringLiteral("open ") + cfx};
    QVERIFY(run.start(arguments.isEmpty() ? script : QStringList(), environment));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    const QStringList shown = run.messageTexts();
    if (said.isEmpty()) {
        QCOMPARE(shown, QStringList());
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(said), qPrintable(run.messages()));
    }
    QCOMPARE(run.process.exitCode(), status);
    if (!file.isEmpty() && unchanged) {
        QVERIFY2(testsupport::fileBytes(cfx) == before, "the refused file stays as it was");
        QCOMPARE(QDir(run.env.data).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files), QStringList());
    }
    if (!unchanged)
        QVERIFY(testsupport::fileBytes(cfx) != before);
}

QTEST_GUILESS_MAIN(tst_exitstatus_e2e)
#include "tst_exitstatus_e2e.moc"
