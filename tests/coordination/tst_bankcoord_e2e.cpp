// The bank coordination run through the real program and the download agent's stand-in: a file
// bound to a leumi account enters the split screen with the account's rows, and the balance check
// at the reset line either opens the coordination screen or, when the balances differ, offers
// its remedies; a failed download leads to the visual coordination.
#include "coordination/BankText.h"
#include "model/AmountText.h"
#include "platform/Connection.h"
#include "shell/Connections.h"
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTest>

#include <functional>

using namespace testsupport;

namespace {
const QString kBalancingDetail = QStringLiteral("שורת איזון יתרה");
const QString& kCoordinated = kCoordinatedColour;
const QString& kOpen = kOpenColour;
const QString& kAfterTarget = kAfterTargetColour;

// A new file: its opening line only.
const QString kNewFileSql = QStringLiteral(
    "DELETE FROM dunmar;\n"
    "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, "
    "zee, memo, relate, IndTzefi) VALUES ('+0', '2024-03-01', ' ', "
    "'יתרה התחלתית', 1000, 0, 1, 'ZZZZZZZZZZ', 'ללא צבע', -1, 0);");

// The coordination started and the "new file" remedy chosen on the balance check.
const QStringList kNewFileRemedy{QStringLiteral("click cmdBankCoordination"), QStringLiteral("window frmBalance"),
                                 QStringLiteral("click optNewDunmar"), QStringLiteral("click cmdOK")};
} // namespace

class tst_bankcoord_e2e : public QObject {
    Q_OBJECT
private slots:
    void agreeingBalancesOpenTheCoordinationScreen();
    void bankRowsAreKeptUntilTheCoordinationIsLeft();
    void workingCopyThatCannotBeMadeEndsTheCoordination();
    void differingBalancesAreSettledByABalancingLine();
    void newFileRemedyWithoutBankRowsChangesNothing();
    void newFileRemedyKeepsTheBankTexts();
    void failedDownloadLeadsToVisualCoordination_data();
    void failedDownloadLeadsToVisualCoordination();
    void badBankRowsAreRefusedAtIntake_data();
    void badBankRowsAreRefusedAtIntake();
    void badRowsOfAnotherAccountDoNotBlock();
    void bankAmountsAreTakenInWholeAgorot();
    void bankAmountsAreRoundedFromTheirDigits();
    void mismatchScreenShowsTheTextsAsBefore();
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

    // The chime of agreement was played (offscreen there is no audio output: nothing is heard).
    QVERIFY2(messages.contains(QStringLiteral("\tsound\tir_end.wav\n")), qPrintable(messages));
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

namespace {
// The rows of the bank-data file per account, and the accounts `main` knows.
QString bankFileContents(const QString& path)
{
    platform::Connection c;
    c.open(path);
    QStringList parts;
    c.forEach(QStringLiteral("SELECT trim(accountNum) AS a, count(*) AS n FROM leumiOsh "
                             "GROUP BY trim(accountNum) ORDER BY 1"),
              {}, [&parts](const platform::Row& r) {
                  parts << r.text(QStringLiteral("a")) + QLatin1Char('=') + r.text(QStringLiteral("n"));
                  return true;
              });
    parts << QStringLiteral("main=") + c.scalar(QStringLiteral("SELECT count(*) FROM main")).toString();
    return parts.join(QLatin1Char(' '));
}
} // namespace

void tst_bankcoord_e2e::bankRowsAreKeptUntilTheCoordinationIsLeft()
{
    CoordRun run;
    const QString bankFile = run.path(QStringLiteral("run/dunmar/") + shell::Connections::bankDataFileName(1));
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("text lblBankInfo ") + run.path(QStringLiteral("open.txt")),
               QStringLiteral("waitfile ") + run.path(QStringLiteral("leave")),
               // Leaving without completing.
               QStringLiteral("answer no"),
               QStringLiteral("click cmdExitCoordination"),
               QStringLiteral("property cmdBankCoordination text התאמת בנק"),
               // the main screen's report buttons are back (waits while one is hidden)
               QStringLiteral("property cmdReport text דוח איחוד בנקים"),
               QStringLiteral("property cmdMonthReport text דוח חודשי"),
               QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")),   // loaded again
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("left.txt"))},
              QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("open.txt")));
    // While the coordination is open every row of the bank-data file is there.
    QCOMPARE(bankFileContents(bankFile), QStringLiteral("12-345=6 99-999=1 main=2"));
    run.release(QStringLiteral("leave"));
    QVERIFY(run.waitForFile(QStringLiteral("left.txt")));
    // Left: the account's rows are gone, the other account's rows and `main` stay.
    QCOMPARE(bankFileContents(bankFile), QStringLiteral("99-999=1 main=2"));
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
}

// The working copy of the lines cannot be made (a view of another program already has its name):
// the user is told so before the bank is asked, the coordination does not start, and the lines and
// the view stay as they were.
void tst_bankcoord_e2e::workingCopyThatCannotBeMadeEndsTheCoordination()
{
    CoordRun run({}, QStringLiteral("CREATE VIEW tempDunmar AS SELECT id, detail FROM dunmar;"));
    const auto contents = [&run] {
        platform::Connection c;
        c.open(run.cfx);
        return c.scalar(QStringLiteral("SELECT group_concat(id || date || \"in\" || out || zee || relate, ';') "
                                       "FROM (SELECT * FROM dunmar ORDER BY id)")).toString()
               + c.scalar(QStringLiteral("SELECT group_concat(type || name || sql, ';') FROM sqlite_master")).toString();
    };
    const QString before = contents();
    run.start({QStringLiteral("click cmdBankCoordination"),
               // Back on the main screen, the lines loaded again from the lines table.
               QStringLiteral("property cmdBankCoordination text התאמת בנק"),
               QStringLiteral("property cmdReport text דוח איחוד בנקים"),
               QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")),
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("left.txt"))});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    const QStringList texts = run.messageTexts();
    QCOMPARE(texts.count(), 1);
    QVERIFY2(texts.last().startsWith(QStringLiteral("לא ניתן היה להתחיל את ההתאמה, והקובץ לא שונה.")),
             qPrintable(messages));
    QVERIFY2(texts.last().contains(QStringLiteral("בקובץ יש תצוגה (view) משלו בשם ")), qPrintable(messages));
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(contents(), before);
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

void tst_bankcoord_e2e::newFileRemedyWithoutBankRowsChangesNothing()
{
    // A new file (its opening line only) and a bank whose rows all lie after the target date
    // (2024-03-09): the "new file" remedy has no row to end with the reset line, so it refuses.
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET date='2024-03-20';\n"), kNewFileSql);
    const QString linesQuery = QStringLiteral(
        "SELECT group_concat(id || '|' || kind || '|' || date || '|' || detail || '|' || \"in\" "
        "|| '|' || out || '|' || zee, ';') FROM (SELECT * FROM dunmar ORDER BY id)");
    QString before;
    {
        platform::Connection c;
        c.open(run.cfx);
        before = c.scalar(linesQuery).toString();
    }
    QVERIFY(before.contains(QStringLiteral("יתרה התחלתית")));
    run.start(kNewFileRemedy + QStringList{
               // Refused; the choice is offered again: leave it.
               QStringLiteral("window frmBalance"),
               QStringLiteral("click optDoNothing"),
               QStringLiteral("click cmdOK"),
               QStringLiteral("focus cmdGoToAutomaticCoordination"),
               QStringLiteral("answer no")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("לא נמצאו תנועות בבנק עד תאריך היעד")),
             qPrintable(messages));
    platform::Connection c;
    c.open(run.cfx);
    QCOMPARE(c.scalar(linesQuery).toString(), before);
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
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("after.txt")),
               // The full screen is loaded again before the close word (a word that comes
               // during a load is ignored).
               QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt"))},
              mode);
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("עדכון הנתונים עבור '\u2066coord\u2069' נכשל.")),
             qPrintable(messages));
    QVERIFY(!messages.contains(QStringLiteral("\tsound\t")));
    QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("יציאה"));
    QCOMPARE(run.read(QStringLiteral("after.txt")), QStringLiteral("התאמת בנק"));
}

namespace {
// Everything of the cash-flow file a coordination could change: its lines, its settings and
// whether a working copy was made.
QString fileContents(const QString& cfx)
{
    platform::Connection c;
    c.open(cfx);
    return c.scalar(QStringLiteral("SELECT group_concat(id || '|' || kind || '|' || date || '|' || "
                                   "detail || '|' || quote(\"in\") || '|' || quote(out) || '|' || zee, ';') "
                                   "FROM (SELECT * FROM dunmar ORDER BY id)")).toString()
           + QLatin1Char('#')
           + c.scalar(QStringLiteral("SELECT quote(iBank) || '|' || quote(AccountNum) FROM Defaults")).toString()
           + QLatin1Char('#') + QString::number(c.tableExists(QStringLiteral("tempDunmar")));
}
} // namespace

void tst_bankcoord_e2e::badBankRowsAreRefusedAtIntake_data()
{
    QTest::addColumn<QString>("bankSql");
    QTest::addColumn<QString>("message");
    // Rows are named by their place among the account's rows as the bank wrote them (leumi's
    // order, by date, would put a row without a date first), with its date and figures as the
    // program writes them everywhere; what is no date or number as the bank gave it.
    const QString tooLarge = QStringLiteral(" שלה גדולה מדי: התוכנה שומרת סכומים עד ") + model::maxAmountText();
    QTest::newRow("a date that is not a date")
        << QStringLiteral("UPDATE leumiOsh SET date='03/03/2024' WHERE transactionID=3;")
        << QStringLiteral("שורה 3 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\u206603/03/2024\u2069\", \"משכורות\", "
                          "הכנסה \"\u20660.00\u2069\", הוצאה \"\u20669,800.00\u2069\", יתרה \"\u20662,300.00-\u2069\") - התאריך שלה אינו תאריך.");
    QTest::newRow("the fourth row without a date")
        << QStringLiteral("UPDATE leumiOsh SET date=NULL WHERE transactionID=4;")
        << QStringLiteral("שורה 4 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\", אסמכתא \"\u20661002\u2069\", \"ייעוץ\", "
                          "הכנסה \"\u20663,500.00\u2069\", הוצאה \"\u20660.00\u2069\", יתרה \"\u20661,200.00\u2069\") - התאריך שלה אינו תאריך.");
    QTest::newRow("no expense")
        << QStringLiteral("UPDATE leumiOsh SET \"out\"=NULL WHERE transactionID=5;")
        << QStringLiteral("שורה 5 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\u206608/03/2024\u2069\", אסמכתא \"\u20667700\u2069\", "
                          "\"עמלה\", הכנסה \"\u20660.00\u2069\", הוצאה \"\", יתרה \"\u2066900.00\u2069\") - ההוצאה שלה חסרה או אינה מספר.");
    QTest::newRow("a balance that is text")
        << QStringLiteral("UPDATE leumiOsh SET balance='1,2OO' WHERE transactionID=4;")
        << QStringLiteral("שורה 4 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\u206605/03/2024\u2069\", אסמכתא \"\u20661002\u2069\", "
                          "\"ייעוץ\", הכנסה \"\u20663,500.00\u2069\", הוצאה \"\u20660.00\u2069\", יתרה \"\u20661,2OO\u2069\") - היתרה שלה חסרה או אינה מספר.");
    QTest::newRow("an expense of 1e308")
        << QStringLiteral("UPDATE leumiOsh SET \"out\"=1e308 WHERE transactionID=5;")
        << QStringLiteral("שורה 5 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\u206608/03/2024\u2069\", אסמכתא \"\u20667700\u2069\", "
                          "\"עמלה\", הכנסה \"\u20660.00\u2069\", הוצאה \"\u20661e+308\u2069\", יתרה \"\u2066900.00\u2069\") - ההוצאה")
               + tooLarge + QLatin1Char('.');
    QTest::newRow("a balance of 1e17")
        << QStringLiteral("UPDATE leumiOsh SET balance=1e17 WHERE transactionID=1;")
        << QStringLiteral("שורה 1 של חשבון \u206612-345\u2069 בסדר שבו הבנק מסר אותן (תאריך \"\u206601/03/2024\u2069\", אסמכתא \"\u20661001\u2069\", "
                          "\"הפקדה\", הכנסה \"\u206612,000.00\u2069\", הוצאה \"\u20660.00\u2069\", יתרה \"\u2066100,000,000,000,000,000.00\u2069\") - היתרה")
               + tooLarge + QLatin1Char('.');
}

void tst_bankcoord_e2e::badBankRowsAreRefusedAtIntake()
{
    QFETCH(QString, bankSql);
    QFETCH(QString, message);
    CoordRun run(QLatin1Char('\n') + bankSql + QLatin1Char('\n'));
    const QString before = fileContents(run.cfx);
    run.start({QStringLiteral("click cmdBankCoordination"),
               // Back on the full screen, whose report buttons the split screen hides.
               QStringLiteral("property cmdMonthReport text דוח חודשי"),
               QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt")),
               QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt"))});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("נתוני הבנק שהתקבלו פגומים ולכן לא נקלטו: ") + message),
             qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("לא נעשה שינוי בקובץ")), qPrintable(messages));
    // No balance check, no coordination screen.
    QVERIFY(!messages.contains(QStringLiteral("\tsound\t")));
    QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("התאמת בנק"));
    QCOMPARE(fileContents(run.cfx), before);
}

// Only the rows of the account coordinated decide: bad rows of another account in the same
// bank-data file (a text for an amount, no date, an amount far too large) do not stop it.
void tst_bankcoord_e2e::badRowsOfAnotherAccountDoNotBlock()
{
    CoordRun run(QStringLiteral(R"(
UPDATE leumiOsh SET "in"='abc' WHERE transactionID=7;
INSERT INTO leumiOsh VALUES ('99-999', NULL, 0, 8, '2', 'אחר', 0, 1e308, 1e17);
)"));
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt")),
               QStringLiteral("answer no")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("נתוני הבנק שהתקבלו פגומים")), qPrintable(messages));
    const QList<QStringList> bank = run.grid(QStringLiteral("bank.txt"));
    QCOMPARE(bank.size(), 1 + 1 + 6);   // widths, headings, the account's six rows
}

void tst_bankcoord_e2e::bankAmountsAreTakenInWholeAgorot()
{
    // The bank's amounts carry parts of an agora; the balances agree at the reset line once
    // rounded, and a line linked 1:1 with a bank row takes the row's amount in whole agorot.
    CoordRun run(QStringLiteral(R"(
UPDATE leumiOsh SET balance=1200.004 WHERE transactionID=4;
INSERT INTO leumiOsh VALUES ('12-345', '2024-03-06', 0, 10, '8801', 'ציוד', 0, 700.004, 499.996);
)"),
                 QStringLiteral(R"(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi) VALUES
    ('-3', '2024-03-06', ' ', 'ספק ציוד מרץ', 0, 690, 2, ' ', 'ללא צבע', 0, 0);
)"));
    run.start(openCoordinationScreen()
                  + linkLines({QStringLiteral("ספק ציוד מרץ")}, {QStringLiteral("ציוד")})
                  + QStringList{QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt")),
                                QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt")),
                                QStringLiteral("answer no")},
              QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("main.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        QCOMPARE(c.scalar(QStringLiteral("SELECT quote(out) || '/' || date FROM tempDunmar WHERE detail=?"),
                          {QStringLiteral("ספק ציוד מרץ")}).toString(),
                 QStringLiteral("700.0/2024-03-06"));
    }
    run.release();
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    const QList<QStringList> bank = run.grid(QStringLiteral("bank.txt"));
    QCOMPARE(rowOf(bank, QStringLiteral("ציוד")).value(cOut), QStringLiteral("700.00"));
    QCOMPARE(rowOf(bank, QStringLiteral("ציוד")).value(cBalance), QStringLiteral("500.00"));
    QVERIFY(coordinated(run.grid(QStringLiteral("main.txt")), QStringLiteral("ספק ציוד מרץ")));
}

// The bank's amounts with parts of an agora show rounded from the digits the bank wrote, halves
// away from zero: 1.005 is 1.01 and 0.285 is 0.29 (the doubles are 1.00499... and 0.28499...),
// 250.505 is 250.51, and a balance of -901,234,567,899.8049 is ...899.80- (times 100 the double
// carries the ...49 to ...899.81-).
void tst_bankcoord_e2e::bankAmountsAreRoundedFromTheirDigits()
{
    CoordRun run(QStringLiteral(R"(
INSERT INTO leumiOsh VALUES
    ('12-345', '2024-03-06', 0, 11, '8802', 'מענק', 1.005, 0, 250.505),
    ('12-345', '2024-03-07', 0, 12, '8803', 'ריבית', 0, 0.285, -901234567899.8049);
)"));
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("focus cmdExitCoordination"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt")),
               QStringLiteral("answer no")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    const QList<QStringList> bank = run.grid(QStringLiteral("bank.txt"));
    const QStringList deposit = rowOf(bank, QStringLiteral("מענק"));
    const QStringList fee = rowOf(bank, QStringLiteral("ריבית"));
    QCOMPARE((QStringList{deposit.value(cIn), deposit.value(cOut), deposit.value(cBalance)}),
             (QStringList{QStringLiteral("1.01"), QStringLiteral("0.00"), QStringLiteral("250.51")}));
    QCOMPARE((QStringList{fee.value(cIn), fee.value(cOut), fee.value(cBalance)}),
             (QStringList{QStringLiteral("0.00"), QStringLiteral("0.29"), QStringLiteral("901,234,567,899.80-")}));
}

// The "new file" remedy writes the bank's references and descriptions as the bank grid shows
// them (leumi's texts in reading order): an apostrophe stays an apostrophe.
void tst_bankcoord_e2e::newFileRemedyKeepsTheBankTexts()
{
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET confirm='12''3', description='צ''ק חוזר' WHERE transactionID=5;\n"),
                 kNewFileSql);
    // The check is offered again after the new lines: leave it there.
    run.start(kNewFileRemedy + QStringList{QStringLiteral("window frmBalance"), QStringLiteral("click optDoNothing"),
                                           QStringLiteral("click cmdOK"),
                                           QStringLiteral("focus cmdGoToAutomaticCoordination"),
                                           QStringLiteral("answer no")});
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    platform::Connection c;
    c.open(run.cfx);
    const auto line = c.queryOne(QStringLiteral("SELECT confirm, detail FROM dunmar WHERE out=300"));
    QVERIFY(line);
    QCOMPARE(line->text(QStringLiteral("confirm")), coordination::splitStr(QStringLiteral("12'3")));
    QCOMPARE(line->text(QStringLiteral("detail")), coordination::splitStr(QStringLiteral("צ'ק חוזר")));
    QCOMPARE(line->text(QStringLiteral("confirm")), QStringLiteral("3'12"));
}

// Leumi writes its texts with the direction runs reversed; the grid shows them in reading order.
// When the balances differ and the user leaves them so, the grid is filled again for the
// mismatch screen: it shows the same texts, not reversed a second time.
void tst_bankcoord_e2e::mismatchScreenShowsTheTextsAsBefore()
{
    CoordRun run(QStringLiteral("\nUPDATE leumiOsh SET balance = balance + 25.40;\n"
                                "UPDATE leumiOsh SET confirm='AB 77', description='ציוד IBM' WHERE transactionID=5;\n"));
    run.start({QStringLiteral("click cmdBankCoordination"),
               QStringLiteral("window frmBalance"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("first.txt")),
               QStringLiteral("click optDoNothing"),
               QStringLiteral("click cmdOK"),
               QStringLiteral("focus cmdGoToAutomaticCoordination"),
               QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("mismatch.txt")),
               QStringLiteral("answer no")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    QVERIFY2(!messages.contains(QStringLiteral("script: cannot")), qPrintable(messages));
    auto row = [&](const QString& dump) {
        for (const QStringList& r : run.grid(dump))
            if (r.value(cDetail).contains(QStringLiteral("IBM")))
                return r;
        return QStringList{};
    };
    const QStringList first = row(QStringLiteral("first.txt"));
    const QStringList again = row(QStringLiteral("mismatch.txt"));
    QVERIFY(!first.isEmpty());
    QCOMPARE(first.value(cDetail), QStringLiteral("IBM ציוד"));   // in reading order
    QCOMPARE(again.value(cDetail), first.value(cDetail));
    QCOMPARE(again.value(cConfirm), first.value(cConfirm));
}

QTEST_MAIN(tst_bankcoord_e2e)
#include "tst_bankcoord_e2e.moc"
