// The work of a coordination through the real program: marking and linking lines with bank rows,
// the many-to-one link settled in a second copy (and that copy killed), cancelling links, the
// target date, and the completion that turns the rest into lines and commits the working copy.
#include "platform/Connection.h"
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace testsupport;

namespace {

// Bank rows after the reset date (05/03) and up to the target date (09/03), and lines to link
// with them. leumi stores its texts with the runs in reverse order ('א ציוד' shows 'א ציוד').
const QString kLinkBankRows = QStringLiteral(R"(
INSERT INTO leumiOsh VALUES
    ('12-345', '2024-03-06', 0, 10, '8801', 'א ציוד', 0, 10, 1190),
    ('12-345', '2024-03-06', 0, 11, '8802', 'ב ציוד', 0, 20, 1170),
    ('12-345', '2024-03-06', 0, 12, '8803', 'ג ציוד', 0, 30, 1140),
    ('12-345', '2024-03-07', 0, 13, '8804', 'גדול ספק', 0, 100, 1040),
    ('12-345', '2024-03-07', 0, 14, '8805', 'העברה', 250, 0, 1290);
)");
const QString kLinkLines = QStringLiteral(R"(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('-3', '2024-03-06', ' ', 'ציוד משולב', 0, 55, 2, ' ', 'ללא צבע', 0, 0),
    ('-3', '2024-03-06', ' ', 'חלק א', 0, 40, 2, ' ', 'ללא צבע', 0, 0),
    ('-3', '2024-03-06', ' ', 'חלק ב', 0, 50, 2, ' ', 'ללא צבע', 0, 0),
    ('+1', '2024-03-06', ' ', 'תקבול', 245, 0, 1, ' ', 'ללא צבע', 0, 0),
    ('-3', '2024-03-07', ' ', 'עמלת בנק', 0, 310, 2, ' ', 'ללא צבע', 0, 0);
)");
// Each second copy writes its dump (with its process id) to copy.txt, waits for go.txt and
// answers OK.
QStringList copyWaitsForGo(const CoordRun& run)
{
    return {QStringLiteral("dump ") + run.path(QStringLiteral("copy.txt")),
            QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt")),
            QStringLiteral("click cmdOK")};
}

// A new target date through its dialog, the warning about cancelled links answered OK.
QStringList moveTargetDate(const QString& shown)
{
    return {QStringLiteral("click cmdSetTargetDate"), QStringLiteral("key Ctrl+A"),
            QStringLiteral("type ") + shown, QStringLiteral("answer ok"), QStringLiteral("click cmdOK")};
}

void checkNoScriptFailure(const CoordRun& run)
{
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
}

} // namespace

class tst_coordwork_e2e : public QObject {
    Q_OBJECT
private slots:
    void linksAreMadeAndCancelled();
    void manyLinesAgainstOneBankRowAreSettledInASecondCopy_data();
    void manyLinesAgainstOneBankRowAreSettledInASecondCopy();
    void targetDateRefusesAndCancelsLaterLinks();
    void rowsOfCancelledLinksAreShownAtOnce();
    void completionCommitsTheWorkingCopy_data();
    void completionCommitsTheWorkingCopy();
    void stopDuringACoordinationLeavesNoWorkingTable_data();
    void stopDuringACoordinationLeavesNoWorkingTable();
};

void tst_coordwork_e2e::linksAreMadeAndCancelled()
{
    CoordRun run(kLinkBankRows, kLinkLines);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")})
      << linkLines({QStringLiteral("ציוד משולב")},
                   {QStringLiteral("ציוד א"), QStringLiteral("ציוד ב"), QStringLiteral("ציוד ג")})
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")})
      << dumpGrids(run, 1)
      // The second of three links, cancelled from its line.
      << QStringLiteral("answer yes") << QStringLiteral("mark msfgMain ציוד משולב")
      << dumpGrids(run, 2)
      // The former third link, now the second, cancelled from its bank row.
      << QStringLiteral("answer yes") << QStringLiteral("mark msfgBank עמלה")
      << dumpGrids(run, 3)
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("bank3.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        // The reverted lines are in the working copy as in the lines table.
        for (const QString& d : {QStringLiteral("ציוד משולב"), QStringLiteral("עמלת בנק")})
            QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), d), amountsAndDate(c, QStringLiteral("dunmar"), d));
        // The remaining link keeps the bank's amount and date.
        QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), QStringLiteral("תקבול")), QStringLiteral("250/0/2024-03-07"));
        QCOMPARE(amountsAndDate(c, QStringLiteral("dunmar"), QStringLiteral("תקבול")), QStringLiteral("245/0/2024-03-06"));
    }
    run.release();
    QVERIFY(run.finished());
    checkNoScriptFailure(run);

    // Three links: the 1:3 line takes the bank date and the sum of its rows.
    const auto main1 = run.grid(QStringLiteral("main1.txt"));
    const auto bank1 = run.grid(QStringLiteral("bank1.txt"));
    for (const QString& d : {QStringLiteral("תקבול"), QStringLiteral("ציוד משולב"), QStringLiteral("עמלת בנק")})
        QVERIFY2(coordinated(main1, d), qPrintable(d));
    for (const QString& d : {QStringLiteral("העברה"), QStringLiteral("ציוד א"), QStringLiteral("ציוד ב"),
                             QStringLiteral("ציוד ג"), QStringLiteral("עמלה")})
        QVERIFY2(coordinated(bank1, d), qPrintable(d));
    QCOMPARE(rowOf(main1, QStringLiteral("ציוד משולב")).value(cOut), QStringLiteral("60.00"));
    QCOMPARE(rowOf(main1, QStringLiteral("ציוד משולב")).value(cDate), QStringLiteral("06/03/2024"));
    QCOMPARE(rowOf(main1, QStringLiteral("עמלת בנק")).value(cOut), QStringLiteral("300.00"));
    QCOMPARE(rowOf(main1, QStringLiteral("עמלת בנק")).value(cDate), QStringLiteral("08/03/2024"));

    // The second link undone: its line back to its own amount, its bank rows open (pink mark).
    const auto main2 = run.grid(QStringLiteral("main2.txt"));
    const auto bank2 = run.grid(QStringLiteral("bank2.txt"));
    QVERIFY(!coordinated(main2, QStringLiteral("ציוד משולב")));
    QCOMPARE(rowOf(main2, QStringLiteral("ציוד משולב")).value(cOut), QStringLiteral("55.00"));
    for (const QString& d : {QStringLiteral("ציוד א"), QStringLiteral("ציוד ב"), QStringLiteral("ציוד ג")}) {
        QCOMPARE(rowOf(bank2, d).value(cMark), QString());
        QCOMPARE(rowOf(bank2, d).value(cColour), kOpenColour);
    }
    QVERIFY(coordinated(main2, QStringLiteral("תקבול")));
    QVERIFY(coordinated(main2, QStringLiteral("עמלת בנק")));

    // The third link, now the second, cancelled from its bank row; the first stays.
    const auto main3 = run.grid(QStringLiteral("main3.txt"));
    const auto bank3 = run.grid(QStringLiteral("bank3.txt"));
    QVERIFY(!coordinated(main3, QStringLiteral("עמלת בנק")));
    QCOMPARE(rowOf(main3, QStringLiteral("עמלת בנק")).value(cOut), QStringLiteral("310.00"));
    QCOMPARE(rowOf(bank3, QStringLiteral("עמלה")).value(cMark), QString());
    QVERIFY(coordinated(main3, QStringLiteral("תקבול")));
    QVERIFY(coordinated(bank3, QStringLiteral("העברה")));
}

void tst_coordwork_e2e::manyLinesAgainstOneBankRowAreSettledInASecondCopy_data()
{
    QTest::addColumn<bool>("killCopy");
    QTest::newRow("the copy answers OK") << false;
    QTest::newRow("the copy is killed") << true;
}

void tst_coordwork_e2e::manyLinesAgainstOneBankRowAreSettledInASecondCopy()
{
    QFETCH(bool, killCopy);
    CoordRun run(kLinkBankRows, kLinkLines);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("חלק א"), QStringLiteral("חלק ב")}, {QStringLiteral("ספק גדול")})
      // The window is usable again once the copy has answered.
      << QStringLiteral("focus cmdExitCoordination")
      << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt"))
      << QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt"))
      << QStringLiteral("text lblMainLinesSelected ") + run.path(QStringLiteral("selected.txt"))
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), true,
              copyWaitsForGo(run));
    QVERIFY(run.waitForFile(QStringLiteral("copy.txt")));
    {
        // While the copy works: a balancing expense of 10 on the bank's date, the two lines
        // marked and dated on it, and their rows as they were in savedDunmar.
        platform::Connection c;
        c.open(run.cfx);
        const auto balancing = c.query(QStringLiteral("SELECT * FROM tempDunmar WHERE zee='coord0'"));
        QCOMPARE(balancing.size(), 1);
        QCOMPARE(balancing[0].text(QStringLiteral("detail")), kLinkBalancingDetail);
        QCOMPARE(balancing[0].text(QStringLiteral("kind")), QStringLiteral("-0"));
        QCOMPARE(balancing[0].integer(QStringLiteral("TypeNum")), 2);
        QCOMPARE(balancing[0].number(QStringLiteral("out")), 10.0);
        QCOMPARE(balancing[0].text(QStringLiteral("date")), QStringLiteral("2024-03-07"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tempDunmar WHERE zee='coord9' AND date='2024-03-07'")).toInt(), 2);
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(detail || ':' || date || ':' || zee, ',') FROM "
                                         "(SELECT * FROM savedDunmar ORDER BY id)")).toString(),
                 QStringLiteral("חלק א:2024-03-06: ,חלק ב:2024-03-06: "));
    }
    const QList<QStringList> copy = ProgramRun::dumpLines(run.read(QStringLiteral("copy.txt")));
    if (killCopy) {
        const qint64 pid = copy.value(0).value(1).toLongLong();   // the line "pid"
        QVERIFY2(pid > 0, qPrintable(run.read(QStringLiteral("copy.txt"))));
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    } else {
        run.release(QStringLiteral("go.txt"));
    }
    QVERIFY(run.waitForFile(QStringLiteral("selected.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM tempDunmar WHERE substr(zee,1,5)='coord'")).toInt(), 0);
        if (killCopy) {
            // Every line as it was, no balancing line.
            for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב")})
                QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), d), amountsAndDate(c, QStringLiteral("dunmar"), d));
            QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), kLinkBalancingDetail), QStringLiteral("<none>"));
        } else {
            QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), QStringLiteral("חלק א")), QStringLiteral("0/40/2024-03-07"));
            QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), kLinkBalancingDetail), QStringLiteral("0/10/2024-03-07"));
        }
    }
    run.release();
    QVERIFY(run.finished());
    checkNoScriptFailure(run);
    const auto main = run.grid(QStringLiteral("main.txt"));
    const auto bank = run.grid(QStringLiteral("bank.txt"));
    if (killCopy) {
        QVERIFY(run.messages().contains(QStringLiteral("העותק הנוסף של התוכנה הסתיים ללא תשובה")));
        for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב")})
            QCOMPARE(rowOf(main, d).value(cMark), QString());
        QCOMPARE(rowOf(bank, QStringLiteral("ספק גדול")).value(cMark), QString());
        QVERIFY(rowOf(main, kLinkBalancingDetail).isEmpty());
        QCOMPARE(run.read(QStringLiteral("selected.txt")), QString());
    } else {
        // The four are one link.
        for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב"), kLinkBalancingDetail})
            QVERIFY2(coordinated(main, d), qPrintable(d));
        QVERIFY(coordinated(bank, QStringLiteral("ספק גדול")));
    }
}

void tst_coordwork_e2e::targetDateRefusesAndCancelsLaterLinks()
{
    CoordRun run(kLinkBankRows, kLinkLines);
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")})
      << linkLines({QStringLiteral("עמלת בנק")}, {QStringLiteral("עמלה")})
      << linkLines({QStringLiteral("ציוד משולב")}, {QStringLiteral("ציוד א")})
      << QStringLiteral("click cmdSetTargetDate")
      << QStringLiteral("key Ctrl+A") << QStringLiteral("type 05/03/2024") << QStringLiteral("click cmdOK")
      << QStringLiteral("key Ctrl+A") << QStringLiteral("type 10/03/2024") << QStringLiteral("click cmdOK")
      // Accepted, but the warning is cancelled: nothing changes.
      << QStringLiteral("key Ctrl+A") << QStringLiteral("type 06/03/2024") << QStringLiteral("answer cancel")
      << QStringLiteral("click cmdOK")
      << QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank1.txt"))
      // Again, with OK: one warning for both links after the new date.
      << moveTargetDate(QStringLiteral("06/03/2024")) << dumpGrids(run, 2)
      << QStringLiteral("answer no");
    run.start(a);
    QVERIFY(run.finished());
    checkNoScriptFailure(run);
    const QString messages = run.messages();
    QVERIFY2(messages.contains(QStringLiteral("יש למלא תאריך מאוחר מתאריך האיפוס הנוכחי")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("יש למלא תאריך מוקדם מ: 10/03/2024")), qPrintable(messages));
    QCOMPARE(messages.count(QStringLiteral("יבוטלו ההתאמה/ות שביצעת")), 2);

    const auto bank1 = run.grid(QStringLiteral("bank1.txt"));
    QVERIFY(coordinated(bank1, QStringLiteral("העברה")));
    QVERIFY(coordinated(bank1, QStringLiteral("עמלה")));
    QCOMPARE(rowOf(bank1, QStringLiteral("ספק גדול")).value(cColour), kOpenColour);

    const auto main2 = run.grid(QStringLiteral("main2.txt"));
    const auto bank2 = run.grid(QStringLiteral("bank2.txt"));
    QVERIFY(!coordinated(main2, QStringLiteral("תקבול")));
    QVERIFY(!coordinated(main2, QStringLiteral("עמלת בנק")));
    QVERIFY(coordinated(main2, QStringLiteral("ציוד משולב")));   // its bank row is on 06/03
    QVERIFY(coordinated(bank2, QStringLiteral("ציוד א")));
    for (const QString& d : {QStringLiteral("העברה"), QStringLiteral("עמלה"), QStringLiteral("ספק גדול")})
        QCOMPARE(rowOf(bank2, d).value(cColour), kAfterTargetColour);
}

void tst_coordwork_e2e::rowsOfCancelledLinksAreShownAtOnce()
{
    CoordRun run(kLinkBankRows, kLinkLines);
    // "הצג מותאמות" is left unticked: each link's rows leave the grids when it is made.
    QStringList a{QStringLiteral("click cmdBankCoordination"), QStringLiteral("focus cmdExitCoordination")};
    a << linkLines({QStringLiteral("תקבול")}, {QStringLiteral("העברה")})
      << linkLines({QStringLiteral("ציוד משולב")}, {QStringLiteral("ציוד א")})
      << dumpGrids(run, 1)
      // The new target date cancels the link of 07/03.
      << moveTargetDate(QStringLiteral("06/03/2024")) << dumpGrids(run, 2)
      << QStringLiteral("answer no");
    run.start(a);
    QVERIFY(run.finished());
    checkNoScriptFailure(run);

    const auto main1 = run.grid(QStringLiteral("main1.txt"));
    const auto bank1 = run.grid(QStringLiteral("bank1.txt"));
    for (const QString& d : {QStringLiteral("תקבול"), QStringLiteral("ציוד משולב")})
        QVERIFY2(rowOf(main1, d).isEmpty(), qPrintable(d));
    for (const QString& d : {QStringLiteral("העברה"), QStringLiteral("ציוד א")})
        QVERIFY2(rowOf(bank1, d).isEmpty(), qPrintable(d));

    // Both rows of the cancelled link are back, open; the other link stays out of sight.
    const auto main2 = run.grid(QStringLiteral("main2.txt"));
    const auto bank2 = run.grid(QStringLiteral("bank2.txt"));
    QVERIFY(!rowOf(main2, QStringLiteral("תקבול")).isEmpty());
    QVERIFY(!coordinated(main2, QStringLiteral("תקבול")));
    QCOMPARE(rowOf(main2, QStringLiteral("תקבול")).value(cIn), QStringLiteral("245.00"));
    QVERIFY(!rowOf(bank2, QStringLiteral("העברה")).isEmpty());
    QCOMPARE(rowOf(bank2, QStringLiteral("העברה")).value(cMark), QString());
    QCOMPARE(rowOf(bank2, QStringLiteral("העברה")).value(cColour), kAfterTargetColour);
    QVERIFY(rowOf(main2, QStringLiteral("ציוד משולב")).isEmpty());
    QVERIFY(rowOf(bank2, QStringLiteral("ציוד א")).isEmpty());
}

void tst_coordwork_e2e::completionCommitsTheWorkingCopy_data()
{
    QTest::addColumn<QString>("bankBalance");   // of the last bank row up to the target date
    QTest::addColumn<bool>("commits");
    QTest::addColumn<CoordRun::Ids>("ids");
    QTest::newRow("one agora: the rounding line") << QStringLiteral("900.01") << true << CoordRun::Ids::Counted;
    // The bank's balances are taken in whole agorot (900.0100002 is 900.01): two agorot differ.
    QTest::newRow("two agorot: no commit") << QStringLiteral("900.02") << false << CoordRun::Ids::Counted;
    // A file of another program that keeps no count of the ids it gave (no sqlite_sequence):
    // its coordination is as any other's.
    QTest::newRow("ids not counted: the rounding line") << QStringLiteral("900.01") << true
                                                        << CoordRun::Ids::NotCounted;
}

void tst_coordwork_e2e::completionCommitsTheWorkingCopy()
{
    QFETCH(QString, bankBalance);
    QFETCH(bool, commits);
    QFETCH(CoordRun::Ids, ids);
    // The bank's text carries apostrophes: the line keeps them as they are. Its expense carries
    // part of an agora: the line takes it in whole agorot.
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET balance=%1, \"out\"=300.004, description='''חודשית ''עמלה' "
                                "WHERE transactionID=5;\n").arg(bankBalance),
                 QStringLiteral(R"(
UPDATE invoiceCategs SET detail='+1,';
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('-3', '2024-03-06', ' ', 'ספק פתוח', 0, 77, 2, ' ', 'ללא צבע', -1, 0),
    ('+1', '2024-03-07', ' ', 'חשבונית לקוח', 20, 0, 1, ' ', 'ללא צבע', -1, 0);
)"),
                 ids);
    QString oldRows;
    {
        platform::Connection c;
        c.open(run.cfx);
        oldRows = c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                          "FROM (SELECT * FROM dunmar ORDER BY id)")).toString();
        QCOMPARE(c.tableExists(QStringLiteral("sqlite_sequence")), ids == CoordRun::Ids::Counted);
    }
    QStringList a = openCoordinationScreen();
    a << QStringLiteral("click cmdBankCoordination")
      << QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt"))
      << QStringLiteral("focus cmdBankCoordination")
      << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt"))
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), true,
              copyWaitsForGo(run));
    QVERIFY(run.waitForFile(QStringLiteral("copy.txt")));
    {
        // The bank row without a link became a line, carrying its row number.
        platform::Connection c;
        c.open(run.cfx);
        const auto made = c.query(QStringLiteral("SELECT * FROM tempDunmar WHERE zee='coord1'"));
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].text(QStringLiteral("memo")), QStringLiteral("5"));
        QCOMPARE(made[0].text(QStringLiteral("kind")), QStringLiteral("-0"));
        QCOMPARE(made[0].integer(QStringLiteral("TypeNum")), 2);
        QCOMPARE(made[0].number(QStringLiteral("out")), 300.0);
        QCOMPARE(made[0].text(QStringLiteral("date")), QStringLiteral("2024-03-08"));
        QCOMPARE(made[0].text(QStringLiteral("confirm")), QStringLiteral("7700"));
        QCOMPARE(made[0].text(QStringLiteral("detail")), QStringLiteral("עמלה 'חודשית'"));
    }
    run.release(QStringLiteral("go.txt"));
    QVERIFY(run.waitForFile(QStringLiteral("button.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        const QString rows = c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                                     "FROM (SELECT * FROM dunmar ORDER BY id)")).toString();
        if (!commits) {
            QCOMPARE(rows, oldRows);
        } else {
            QVERIFY(rows != oldRows);
            QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                             "FROM (SELECT * FROM bckpDunmar ORDER BY id)")).toString(), oldRows);
            const auto markers = c.query(QStringLiteral("SELECT date FROM dunmar WHERE zee='ZZZZZZZZZZ'"));
            QCOMPARE(markers.size(), 1);
            QCOMPARE(markers[0].text(QStringLiteral("date")), QStringLiteral("2024-03-08"));
            const auto rounding = c.queryOne(QStringLiteral("SELECT * FROM dunmar WHERE detail='עיגול אגורות מול היתרה בבנק'"));
            QVERIFY(rounding);
            QCOMPARE(rounding->number(QStringLiteral("in")), 0.01);
            QCOMPARE(rounding->text(QStringLiteral("kind")), QStringLiteral("+0"));
            QCOMPARE(rounding->text(QStringLiteral("date")), QStringLiteral("2024-03-08"));
            // The line made from the bank row, linked; the unconfirmed lines on the day after the
            // target date, the open invoice keeping its relate value.
            QCOMPARE(amountsAndDate(c, QStringLiteral("dunmar"), QStringLiteral("עמלה 'חודשית'")),
                     QStringLiteral("0/300/2024-03-08"));
            QCOMPARE(c.scalar(QStringLiteral("SELECT date || ':' || relate FROM dunmar WHERE detail='ספק פתוח'")).toString(),
                     QStringLiteral("2024-03-10:0"));
            QCOMPARE(c.scalar(QStringLiteral("SELECT date || ':' || relate FROM dunmar WHERE detail='חשבונית לקוח'")).toString(),
                     QStringLiteral("2024-03-10:-1"));
            QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE substr(zee,1,5)='coord'")).toInt(), 0);
        }
    }
    run.release();
    QVERIFY(run.finished());
    checkNoScriptFailure(run);
    const QString messages = run.messages();
    if (commits) {
        QVERIFY2(messages.contains(QStringLiteral("ההתאמה האוטומטית הסתיימה בהצלחה. תאריך האיפוס החדש הוא 08/03/2024")),
                 qPrintable(messages));
        QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("התאמת בנק"));
    } else {
        QVERIFY2(messages.contains(QStringLiteral("ההתאמה האוטומטית נכשלה. הינך מועבר להתאמה ידנית")),
                 qPrintable(messages));
        QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("יציאה"));
    }
}

void tst_coordwork_e2e::stopDuringACoordinationLeavesNoWorkingTable_data()
{
    // What the coordination is doing when the signal comes: its search for matches at work, the
    // search's reading the lines again (of a large file, held there), the completion's second copy.
    QTest::addColumn<QString>("during");
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("toEveryCopy");   // as Ctrl+C in the terminal: the second copy gets it too
    for (const int signal : {SIGTERM, SIGINT}) {
        const char* name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        QTest::addRow("%s while matches are searched", name) << QStringLiteral("search") << signal << false;
        QTest::addRow("%s while the search reads the lines again", name) << QStringLiteral("reload") << signal
                                                                         << false;
        QTest::addRow("%s while the second copy completes it", name) << QStringLiteral("completion") << signal << false;
        QTest::addRow("%s to both copies while the second completes it", name)
            << QStringLiteral("completion") << signal << true;
    }
}

// A stop asked of the program (a log-out, Ctrl+C) during a coordination ends it as the program
// ends: the working tables go, the lines stay as they were, and nothing is said of the search or
// the completion that the stop cut short.
void tst_coordwork_e2e::stopDuringACoordinationLeavesNoWorkingTable()
{
    QFETCH(QString, during);
    QFETCH(int, signal);
    QFETCH(bool, toEveryCopy);
    const bool reload = during == QLatin1String("reload");
    // Lines enough for the reading to be held, all after the target date.
    CoordRun run({}, reload ? QStringLiteral(
                                  "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
                                  "relate, IndTzefi) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 60000) SELECT '-3', date('2031-01-01', '+' || (i / 7) || ' days'), ' ', "
                                  "'later ' || i, 0, 1, 2, ' ', 'ללא צבע', 0, 0 FROM n;")
                            : QString());
    const auto linesOf = [&run] {
        platform::Connection c;
        c.open(run.cfx);
        return c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                       "FROM (SELECT * FROM dunmar ORDER BY id)")).toString();
    };
    const QString before = linesOf();
    const QString atWork = run.path(QStringLiteral("atwork.txt"));
    QStringList a = openCoordinationScreen();
    QStringList second;
    if (during == QLatin1String("search")) {
        a << QStringLiteral("hold matches") << QStringLiteral("click cmdGo") << QStringLiteral("window frmWaitMessage")
          << QStringLiteral("text lblStatus ") + atWork;
    } else if (reload) {
        // Held at the first share of the reading it shows: 50,000 of the 60,008 lines.
        a << QStringLiteral("hold lines") << QStringLiteral("click cmdGo")
          << QStringLiteral("property lblStatus text קורא שורות... 83%") << QStringLiteral("text lblStatus ") + atWork;
    } else {
        a << QStringLiteral("click cmdBankCoordination");
        second = {QStringLiteral("dump ") + atWork, QStringLiteral("waitfile ") + run.path(QStringLiteral("go.txt"))};
    }
    run.start(a, QStringLiteral("ok"), true, second);
    QVERIFY(run.waitForFile(QStringLiteral("atwork.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        QVERIFY(c.tableExists(QStringLiteral("tempDunmar")));
    }
    if (toEveryCopy) {
        const qint64 copy = ProgramRun::dumpLines(run.read(QStringLiteral("atwork.txt"))).value(0).value(1).toLongLong();
        QVERIFY(copy > 0);
        QCOMPARE(::kill(pid_t(copy), signal), 0);
    }
    QCOMPARE(::kill(pid_t(run.process.processId()), signal), 0);
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 128 + signal);
    checkNoScriptFailure(run);
    // Only the chime of the agreeing balances, before the stop.
    QCOMPARE(run.messageTitles(), QStringList{QStringLiteral("sound")});
    platform::Connection c;
    c.open(run.cfx);
    for (const QString& table : {QStringLiteral("tempDunmar"), QStringLiteral("bckpDunmar"), QStringLiteral("savedDunmar")})
        QVERIFY2(!c.tableExists(table), qPrintable(table));
    c.close();
    QCOMPARE(linesOf(), before);
}

QTEST_MAIN(tst_coordwork_e2e)
#include "tst_coordwork_e2e.moc"
