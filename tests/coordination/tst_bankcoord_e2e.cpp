// The bank coordination run through the real program and the download agent's stand-in: a file
// bound to a leumi account enters the split screen with the account's rows, and the balance check
// at the reset line either opens the coordination screen or, when the balances differ, offers
// its remedies; a failed download leads to the visual coordination.
#include "platform/Connection.h"
#include "support/CoordinationRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <functional>

namespace {

const QString kBalancingDetail = QStringLiteral("שורת איזון יתרה");

using CoordRun = testsupport::CoordinationRun;

// Column indexes of a grid dump row: 0 fixed, 1 mark, 2 kind, 3 date, 4 reference, 5 detail,
// 6 income, 7 expense, 8 type, 9 balance, then the mark column's colour.
enum { cMark = 1, cDate = 3, cConfirm = 4, cDetail = 5, cBalance = 9, cColour = 10 };

const QString kCoordinated = QStringLiteral("#dcffdc");
const QString kOpen = QStringLiteral("#f4d0e6");
const QString kAfterTarget = QStringLiteral("#c0c0c0");

} // namespace

class tst_bankcoord_e2e : public QObject {
    Q_OBJECT
private slots:
    void agreeingBalancesOpenTheCoordinationScreen();
    void differingBalancesAreSettledByABalancingLine();
    void failedDownloadLeadsToVisualCoordination_data();
    void failedDownloadLeadsToVisualCoordination();
};

void tst_bankcoord_e2e::agreeingBalancesOpenTheCoordinationScreen()
{
    CoordRun run;
    run.start({QStringLiteral("click cmdBankCoordination"),
               // Shown only once the balances agree.
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt")),
               QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt")),
               QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("label.txt")),
               // Closing during the coordination asks whether to complete it: no.
               QStringLiteral("answer no")},
              QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("label.txt")));
    {
        // While the coordination is open, the working copy keeps the lines table's schema.
        platform::Connection c;
        c.open(run.cfx);
        QVERIFY(c.tableExists(QStringLiteral("tempDunmar")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT sql LIKE '%AUTOINCREMENT%' FROM sqlite_master "
                                         "WHERE name='tempDunmar'")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tempDunmar")).toInt(),
                 c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt());
        QVERIFY(c.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='tempDunmar'"))
                    .toLongLong()
                >= c.scalar(QStringLiteral("SELECT max(id) FROM dunmar")).toLongLong());
    }
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));

    QCOMPARE(run.read(QStringLiteral("label.txt")), QStringLiteral("לאומי    12-345"));
    const QList<QStringList> bank = run.grid(QStringLiteral("bank.txt"));
    QCOMPARE(bank.size(), 1 + 1 + 6);   // widths, headings, the account's six rows
    QCOMPARE(bank[1][cDate], QStringLiteral("תאריך"));
    // leumi: within a day the later transaction comes first.
    const QStringList details{QStringLiteral("שכירות"), QStringLiteral("הפקדה"),
                              QStringLiteral("משכורות"), QStringLiteral("ייעוץ"),
                              QStringLiteral("עמלה"), QStringLiteral("הפקדה מאוחרת")};
    for (int i = 0; i < details.size(); ++i)
        QCOMPARE(bank[2 + i][cDetail], details[i]);
    QCOMPARE(bank[4][cConfirm], QString());          // a Null reference shows empty
    QCOMPARE(bank[5][cBalance], QStringLiteral("1,200.00"));
    // Up to the reset row coordinated; then open up to the target date (2024-03-09), grey after.
    for (int r = 2; r <= 5; ++r) {
        QCOMPARE(bank[r][cMark], QStringLiteral("v"));
        QCOMPARE(bank[r][cColour], kCoordinated);
    }
    QCOMPARE(bank[6][cColour], kOpen);
    QCOMPARE(bank[7][cColour], kAfterTarget);

    // The cash-flow rows up to the red line are coordinated too.
    const QList<QStringList> main = run.grid(QStringLiteral("main.txt"));
    int coordinated = 0;
    for (const QStringList& l : main.mid(1))
        if (l.value(cMark) == QLatin1String("v") && l.value(cColour) == kCoordinated)
            ++coordinated;
    QCOMPARE(coordinated, 4);
}

void tst_bankcoord_e2e::differingBalancesAreSettledByABalancingLine()
{
    // The bank is 25.40 higher at every row.
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET balance = balance + 25.40;\n"));
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("window frmBalance"),
               QStringLiteral("click optBalancingLine"),
               QStringLiteral("click cmdOK"),
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt")),
               QStringLiteral("answer no")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));

    platform::Connection c;
    c.open(run.cfx);
    const auto line = c.queryOne(QStringLiteral("SELECT * FROM dunmar WHERE detail=?"),
                                 {kBalancingDetail});
    QVERIFY(line);
    QCOMPARE(line->text(QStringLiteral("kind")), QStringLiteral("+0"));
    QCOMPARE(line->text(QStringLiteral("date")), QStringLiteral("2024-03-05"));
    QCOMPARE(line->number(QStringLiteral("in")), 25.40);
    QCOMPARE(line->number(QStringLiteral("out")), 0.0);
    QCOMPARE(line->integer(QStringLiteral("TypeNum")), 1);
    // The check then agreed: the line is coordinated above the red line.
    bool shown = false;
    for (const QStringList& l : run.grid(QStringLiteral("main.txt")))
        if (l.contains(kBalancingDetail))
            shown = l.value(cMark) == QLatin1String("v");
    QVERIFY(shown);
}

void tst_bankcoord_e2e::failedDownloadLeadsToVisualCoordination_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("agent answers CLOSED") << QStringLiteral("closed");
    QTest::newRow("agent exits without a word") << QStringLiteral("exit");
}

void tst_bankcoord_e2e::failedDownloadLeadsToVisualCoordination()
{
    QFETCH(QString, mode);
    CoordRun run;
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("waitfile ") + run.path(QStringLiteral("messages.txt")),
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt")),
               // The window stays usable: the button leaves the visual coordination.
               QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("after.txt"))},
              mode);
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("עדכון הנתונים עבור 'coord' נכשל.")),
             qPrintable(messages));
    QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("יציאה"));
    QCOMPARE(run.read(QStringLiteral("after.txt")), QStringLiteral("התאמת בנק"));
}

QTEST_MAIN(tst_bankcoord_e2e)
#include "tst_bankcoord_e2e.moc"
