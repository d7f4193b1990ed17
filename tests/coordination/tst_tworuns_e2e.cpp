// Two runs of the real program on one file. A run that coordinates the file holds its working
// tables for as long as it lives: a second run opening the file refuses it, saying so, and leaves
// it byte for byte as it was, and the coordination goes on with its links; a second run that had
// the file open before does not start a coordination of its own. Once the coordinating run is
// killed, its working tables are leftovers that the next run takes away. A view or table of the
// file's own that holds a working table's name keeps a coordination from starting, and nothing is
// changed.
#include "platform/Connection.h"
#include "support/CoordRun.h"
#include "support/Fixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace testsupport;

namespace {

// A bank row after the reset date up to the target date, and two lines to link: the receipt with
// it, the bank charge with the fixture's own charge of 08/03.
const QString kBankRow = QStringLiteral(
    "\nINSERT INTO leumiOsh VALUES ('12-345', '2024-03-07', 0, 14, '8805', 'העברה', 250, 0, 1450);\n");
const QString kLines = QStringLiteral(R"(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('+1', '2024-03-06', ' ', 'תקבול', 245, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-3', '2024-03-07', ' ', 'עמלת בנק', 0, 310, 2, ' ', 'ללא צבע', 0, 0);
)");
const QString kInUse = QStringLiteral("הקובץ פתוח בהפעלה אחרת של התוכנה, שמתאימה אותו כעת לחשבון הבנק");
const QString kNotStarted = QStringLiteral("לא ניתן היה להתחיל את ההתאמה, והקובץ לא שונה.");

QString linesOf(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    return c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                   "FROM (SELECT * FROM dunmar ORDER BY id)")).toString();
}

QStringList workingTablesIn(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    QStringList out;
    for (const auto& r : c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE lower(name) IN "
                                                "('tempdunmar', 'bckpdunmar', 'saveddunmar') ORDER BY name")))
        out << r.text(QStringLiteral("name"));
    return out;
}

QString linkIn(const QString& cfx, const QString& detail)
{
    platform::Connection c;
    c.open(cfx);
    return amountsAndDate(c, QStringLiteral("tempDunmar"), detail);
}

// The files of a folder: a run that refuses a file writes no copy beside it.
QStringList filesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void noFileBlamed(const ProgramRun& run)
{
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("מבנה הקובץ")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("לא נשמר")), qPrintable(messages));
}

} // namespace

class tst_tworuns_e2e : public QObject {
    Q_OBJECT
private slots:
    void aSecondRunLeavesACoordinatedFileAlone();
    void aRunOpenBeforeDoesNotCoordinateBeside();
    void leftoversOfAKilledRunGo();
    void aWorkingCopyRemovedFromOutsideIsSaidAsSuch();
    void theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting_data();
    void theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting();
};

void tst_tworuns_e2e::aSecondRunLeavesACoordinatedFileAlone()
{
    CoordRun first(kBankRow, kLines);
    const QString lines = linesOf(first.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(first, 1)
      << QStringLiteral("waitfile ") + first.path(QStringLiteral("go.txt"))
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")}) << dumpGrids(first, 2);
    first.start(a, QStringLiteral("ok"), true);
    QVERIFY(first.waitForFile(QStringLiteral("bank1.txt")));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("תקבול")), QStringLiteral("250/0/2024-03-07"));

    // The second run opens the same file, as a user would from another window.
    const QByteArray bytes = fileBytes(first.cfx);
    const QStringList files = filesOf(first.env.data);
    {
        ProgramRun second;
        QVERIFY(second.start({QStringLiteral("open ") + first.cfx}, first.environment()));
        QVERIFY2(second.finished(), qPrintable(second.messages()));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        const QStringList said = second.messageTexts();
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(kInUse), qPrintable(said.first()));
        QVERIFY2(!second.messages().contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")), qPrintable(second.messages()));
    }
    QVERIFY(fileBytes(first.cfx) == bytes);
    QCOMPARE(filesOf(first.env.data), files);

    // The coordination goes on: its next link is made, and both are in the file.
    first.release(QStringLiteral("go.txt"));
    QVERIFY(first.waitForFile(QStringLiteral("bank2.txt")));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("תקבול")), QStringLiteral("250/0/2024-03-07"));
    QCOMPARE(linkIn(first.cfx, QStringLiteral("עמלת בנק")), QStringLiteral("0/300/2024-03-08"));
    const auto main2 = first.grid(QStringLiteral("main2.txt"));
    QVERIFY(coordinated(main2, QStringLiteral("תקבול")));
    QVERIFY(coordinated(main2, QStringLiteral("עמלת בנק")));
    first.release();
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitCode(), 0);
    noFileBlamed(first);
    // It ended in order: its working tables are gone, the lines as they were.
    QCOMPARE(workingTablesIn(first.cfx), QStringList());
    QCOMPARE(linesOf(first.cfx), lines);
}

void tst_tworuns_e2e::aRunOpenBeforeDoesNotCoordinateBeside()
{
    CoordRun first(kBankRow, kLines);
    // The other run has the file open, its window shown, before the first coordinates it.
    ProgramRun other;
    QVERIFY(other.start({QStringLiteral("stay"), QStringLiteral("open ") + first.cfx,
                         QStringLiteral("window דונמר - coord"),
                         QStringLiteral("text lblStatus ") + other.path(QStringLiteral("shown.txt")),
                         QStringLiteral("waitfile ") + other.path(QStringLiteral("go.txt")),
                         QStringLiteral("click cmdBankCoordination"),
                         QStringLiteral("text lblStatus ") + other.path(QStringLiteral("done.txt")),
                         QStringLiteral("word close")},
                        first.environment()));
    QVERIFY(other.waitFor([&] { return QFile::exists(other.path(QStringLiteral("shown.txt"))); }));
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(first, 1);
    first.start(a, QStringLiteral("ok"), true);
    QVERIFY(first.waitForFile(QStringLiteral("bank1.txt")));

    const QByteArray bytes = fileBytes(first.cfx);
    QFile(other.path(QStringLiteral("go.txt"))).open(QIODevice::WriteOnly);
    QVERIFY(other.waitFor([&] { return QFile::exists(other.path(QStringLiteral("done.txt"))); }));
    QVERIFY(other.finished());
    QVERIFY2(other.messages().contains(kNotStarted) && other.messages().contains(kInUse), qPrintable(other.messages()));
    QVERIFY(fileBytes(first.cfx) == bytes);

    first.release();
    QVERIFY(first.finished());
    noFileBlamed(first);
    QCOMPARE(workingTablesIn(first.cfx), QStringList());
}

void tst_tworuns_e2e::leftoversOfAKilledRunGo()
{
    CoordRun first(kBankRow, kLines);
    const QString lines = linesOf(first.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(first, 1);
    first.start(a, QStringLiteral("ok"), true);
    QVERIFY(first.waitForFile(QStringLiteral("bank1.txt")));
    QCOMPARE(::kill(pid_t(first.process.processId()), SIGKILL), 0);
    QVERIFY(first.finished());
    QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);
    QVERIFY(workingTablesIn(first.cfx).contains(QStringLiteral("tempDunmar")));

    ProgramRun next;
    QVERIFY(next.start({QStringLiteral("open ") + first.cfx}, first.environment()));
    QVERIFY(next.finished());
    QCOMPARE(next.process.exitCode(), 0);
    QCOMPARE(next.messageTexts(), QStringList{QStringLiteral("תיקון הקובץ הסתיים בהצלחה")});
    QCOMPARE(workingTablesIn(first.cfx), QStringList());
    QCOMPARE(linesOf(first.cfx), lines);
}

// Another program (here sqlite3's library, as a user's tool) removes the coordination's working
// copy: the next link is not saved, and the run says what happened instead of blaming the file.
void tst_tworuns_e2e::aWorkingCopyRemovedFromOutsideIsSaidAsSuch()
{
    CoordRun run(kBankRow, kLines);
    const QString lines = linesOf(run.cfx);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")}) << dumpGrids(run, 1)
      << QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt"))
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")}) << dumpGrids(run, 2);
    run.start(a, QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("bank1.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        c.dropTable(QStringLiteral("tempDunmar"));
    }
    run.release(QStringLiteral("go.txt"));
    QVERIFY(run.waitForFile(QStringLiteral("bank2.txt")));
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(messages.contains(QStringLiteral("הקישור לא נשמר בקובץ.")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("עותק העבודה של ההתאמה (tempDunmar) כבר אינו בקובץ")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("מבנה הקובץ")), qPrintable(messages));
    QCOMPARE(workingTablesIn(run.cfx), QStringList());
    QCOMPARE(linesOf(run.cfx), lines);
}

void tst_tworuns_e2e::theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("said");
    QTest::newRow("a view savedDunmar")
        << QStringLiteral("CREATE VIEW savedDunmar AS SELECT id, detail FROM dunmar;")
        << QStringLiteral("בקובץ יש תצוגה (view) משלו בשם ");
    QTest::newRow("a table BCKPDUNMAR(n, note)")
        << QStringLiteral("CREATE TABLE BCKPDUNMAR (n INTEGER, note TEXT); INSERT INTO BCKPDUNMAR VALUES (1, 'x'), "
                          "(2, 'y'), (3, 'z'), (4, 'w'), (5, 'v');")
        << QStringLiteral("בקובץ יש טבלה משלו בשם ");
}

void tst_tworuns_e2e::theFilesOwnObjectOfAWorkingNameKeepsTheCoordinationFromStarting()
{
    QFETCH(QString, sql);
    QFETCH(QString, said);
    CoordRun run(kBankRow, kLines + sql);
    const QByteArray bytes = fileBytes(run.cfx);
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("text lblStatus ") + run.path(QStringLiteral("done.txt"))});
    QVERIFY(run.finished());
    QCOMPARE(run.process.exitCode(), 0);
    const QString messages = run.messages();
    QVERIFY2(messages.contains(kNotStarted) && messages.contains(said), qPrintable(messages));
    QVERIFY2(QFile::exists(run.path(QStringLiteral("done.txt"))), qPrintable(messages));
    QVERIFY(fileBytes(run.cfx) == bytes);
}

QTEST_GUILESS_MAIN(tst_tworuns_e2e)
#include "tst_tworuns_e2e.moc"
