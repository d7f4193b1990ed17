// Lines whose ids are beyond 32 bits (SQLite's ids are 64-bit) through the real program's bank
// coordination: marked by hand and linked, linked from an accepted match proposal, unmarked
// before the proposals are applied, made from a bank row by the completion and linked with it,
// settled with a balancing line in a second copy, and their link cancelled. Each line must be
// found by its own id, never by the low 32 bits of it. A file whose largest id is the largest
// there is has no id for a line made from a bank row: the completion refuses, saying why.
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "support/Fixtures.h"
#include "support/CoordRun.h"
#include "support/TestSupport.h"

#include <QTest>

#include <limits>

using namespace testsupport;

namespace {

constexpr qint64 kWideId = 4294967300LL;   // 2^32 + 4: its low 32 bits name the small id 4

const QString kLineColumns = QStringLiteral(
    "INSERT INTO dunmar (id, kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) VALUES ");

// After the reset line (balance 1,200 on 05/03) up to the target date (09/03): a supplier's
// row, the fixture's fee (its balance moved to follow it) and interest.
const QString kCompletionBankRows = QStringLiteral(R"(
UPDATE leumiOsh SET balance=800 WHERE transactionID=5;
INSERT INTO leumiOsh VALUES
    ('12-345', '2024-03-07', 0, 13, '8804', 'גדול ספק', 0, 100, 1100),
    ('12-345', '2024-03-09', 0, 14, NULL, 'ריבית', 5, 0, 805);
)");

// The supplier's line, to be linked by hand; the expected fee, which the proposals pair with
// the bank's fee by reference and amount; an open receipt, marked while the proposals are
// looked for. The interest has no line: the completion makes one. The ids run around wideId.
QString completionLines(qint64 wideId = kWideId)
{
    return kLineColumns + QStringLiteral(R"(
    (%1, '+1', '2024-03-06', ' ', 'תקבול פתוח', 50, 0, 1, ' ', 'ללא צבע', 0, 0),
    (%2, '-3', '2024-03-06', ' ', 'ספק גדול ידני', 0, 110, 2, ' ', 'ללא צבע', 0, 0),
    (%3, '-2', '2024-03-08', '7700', 'עמלה צפויה', 0, 300, 2, ' ', 'ללא צבע', 0, 0);
)").arg(wideId - 1).arg(wideId).arg(wideId + 1);
}

// Script actions up to the completion: a link by hand, a link from an accepted proposal (the
// marked receipt unmarked first), the coordinated rows shown again.
QStringList linkedForCompletion()
{
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("ספק גדול ידני")}, {QStringLiteral("ספק גדול")})
      << QStringLiteral("mark msfgMain תקבול פתוח")
      << QStringLiteral("click cmdGo") << QStringLiteral("window frmMatches")
      << QStringLiteral("gone frmWaitMessage") << QStringLiteral("focus cmdRefreshMatches")
      << QStringLiteral("js wb acceptClicked(1)") << QStringLiteral("property frmMatches decisions a")
      << QStringLiteral("click cmdOK") << QStringLiteral("focus cmdExitCoordination")
      // The search hid the coordinated rows: they are shown again for the dump.
      << QStringLiteral("click chkShowCoordinatedRows");
    return a;
}

// Two receipts against one bank transfer of 250: they come to 260, so a balancing expense
// of 10 joins them.
const QString kTransferBankRow = QStringLiteral(R"(
INSERT INTO leumiOsh VALUES ('12-345', '2024-03-07', 0, 13, '8805', 'העברה', 250, 0, 1450);
)");
QString transferLines()
{
    return kLineColumns + QStringLiteral(R"(
    (%1, '+1', '2024-03-06', ' ', 'חלק א', 150, 0, 1, ' ', 'ללא צבע', 0, 0),
    (%2, '+1', '2024-03-06', ' ', 'חלק ב', 110, 0, 1, ' ', 'ללא צבע', 0, 0);
)").arg(kWideId).arg(kWideId + 1);
}

void checkNoRefusal(const QString& messages)
{
    const QStringList refusals{QStringLiteral("script: cannot"),
                               QStringLiteral("יש לבחור לפחות שורה אחת בדונמר"),
                               QStringLiteral("לא ניתן לאחד"),
                               QStringLiteral("לא ניתן להתאים"),
                               QStringLiteral("there's a problem"),
                               QStringLiteral("ההתאמה האוטומטית נכשלה")};
    for (const QString& refusal : refusals)
        QVERIFY2(!messages.contains(refusal), qPrintable(messages));
}

// The line with this detail in the lines table as "id:in/out/date:zee", or "<none>".
QString storedLine(platform::Connection& c, const QString& detail)
{
    const auto r = c.queryOne(QStringLiteral("SELECT id, \"in\", \"out\", date, zee FROM dunmar WHERE detail=?"),
                              {detail});
    if (!r)
        return QStringLiteral("<none>");
    return QStringLiteral("%1:%2/%3/%4:%5")
        .arg(r->integer(QStringLiteral("id")))
        .arg(r->number(QStringLiteral("in")))
        .arg(r->number(QStringLiteral("out")))
        .arg(r->text(QStringLiteral("date")), r->text(QStringLiteral("zee")).trimmed());
}

} // namespace

class tst_wideids_e2e : public QObject {
    Q_OBJECT
private slots:
    void completionLinksTheLinesByTheirIds();
    void balancingLineJoinsTheLinkAndTheLinkIsCancelled();
    void noIdLeftForTheBankLines();
};

// A link by hand, a link from an accepted proposal (the marked receipt unmarked first), and the
// completion: the interest becomes a line with the next id, is linked with its bank row, the
// receipt moves past the target date, the balances agree and the working copy is committed.
void tst_wideids_e2e::completionLinksTheLinesByTheirIds()
{
    CoordRun run(kCompletionBankRows, completionLines());
    QStringList a = linkedForCompletion();
    a << QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("main.txt"))
      << QStringLiteral("grid msfgBank ") + run.path(QStringLiteral("bank.txt"))
      << QStringLiteral("click cmdBankCoordination")
      << QStringLiteral("focus cmdBankCoordination")
      << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("button.txt"))
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), false, {QStringLiteral("loaded"), QStringLiteral("click cmdOK")});
    QVERIFY(run.finished());
    const QString messages = run.messages();
    checkNoRefusal(messages);
    QVERIFY2(messages.contains(QStringLiteral("ההתאמה האוטומטית הסתיימה בהצלחה. תאריך האיפוס החדש הוא 09/03/2024")),
             qPrintable(messages));
    QCOMPARE(run.read(QStringLiteral("button.txt")), QStringLiteral("התאמת בנק"));

    // Before the completion: both links made, the marked receipt left open.
    const auto main = run.grid(QStringLiteral("main.txt"));
    const auto bank = run.grid(QStringLiteral("bank.txt"));
    for (const QString& d : {QStringLiteral("ספק גדול ידני"), QStringLiteral("עמלה צפויה")})
        QVERIFY2(coordinated(main, d), qPrintable(d));
    for (const QString& d : {QStringLiteral("ספק גדול"), QStringLiteral("עמלה")})
        QVERIFY2(coordinated(bank, d), qPrintable(d));
    QCOMPARE(rowOf(main, QStringLiteral("תקבול פתוח")).value(cMark), QString());
    QCOMPARE(rowOf(main, QStringLiteral("ספק גדול ידני")).value(cOut), QStringLiteral("100.00"));

    // Committed: each line under its own id, the new line under the next one carrying the reset.
    platform::Connection c;
    c.open(run.cfx);
    QCOMPARE(storedLine(c, QStringLiteral("ספק גדול ידני")), QStringLiteral("%1:0/100/2024-03-07:").arg(kWideId));
    QCOMPARE(storedLine(c, QStringLiteral("עמלה צפויה")), QStringLiteral("%1:0/300/2024-03-08:").arg(kWideId + 1));
    QCOMPARE(storedLine(c, QStringLiteral("תקבול פתוח")), QStringLiteral("%1:50/0/2024-03-10:").arg(kWideId - 1));
    QCOMPARE(storedLine(c, QStringLiteral("ריבית")), QStringLiteral("%1:5/0/2024-03-09:ZZZZZZZZZZ").arg(kWideId + 2));
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE id IN (4, 5, 6)")).toInt(), 3);
}

// Two receipts against one transfer: the balancing expense the second copy settles has an id
// beyond 32 bits and joins the link though it is on the other side; a click on a receipt's
// mark then cancels the whole link, the receipts back as they were and the balancing line gone.
void tst_wideids_e2e::balancingLineJoinsTheLinkAndTheLinkIsCancelled()
{
    CoordRun run(kTransferBankRow, transferLines());
    QStringList a = openCoordinationScreen();
    a << linkLines({QStringLiteral("חלק א"), QStringLiteral("חלק ב")}, {QStringLiteral("העברה")})
      << QStringLiteral("focus cmdExitCoordination") << dumpGrids(run, 1)
      << QStringLiteral("answer yes") << QStringLiteral("mark msfgMain חלק א") << dumpGrids(run, 2)
      << QStringLiteral("answer no");
    run.start(a, QStringLiteral("ok"), true, {QStringLiteral("loaded"), QStringLiteral("click cmdOK")});
    QVERIFY(run.waitForFile(QStringLiteral("bank2.txt")));
    {
        platform::Connection c;
        c.open(run.cfx);
        for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב")})
            QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), d), amountsAndDate(c, QStringLiteral("dunmar"), d));
        QCOMPARE(amountsAndDate(c, QStringLiteral("tempDunmar"), kLinkBalancingDetail), QStringLiteral("<none>"));
    }
    run.release();
    QVERIFY(run.finished());
    checkNoRefusal(run.messages());

    const auto main1 = run.grid(QStringLiteral("main1.txt"));
    for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב"), kLinkBalancingDetail})
        QVERIFY2(coordinated(main1, d), qPrintable(d));
    QCOMPARE(rowOf(main1, kLinkBalancingDetail).value(cOut), QStringLiteral("10.00"));
    QVERIFY(coordinated(run.grid(QStringLiteral("bank1.txt")), QStringLiteral("העברה")));

    const auto main2 = run.grid(QStringLiteral("main2.txt"));
    for (const QString& d : {QStringLiteral("חלק א"), QStringLiteral("חלק ב")}) {
        QVERIFY2(!coordinated(main2, d), qPrintable(d));
        QCOMPARE(rowOf(main2, d).value(cDate), QStringLiteral("06/03/2024"));
    }
    QCOMPARE(rowOf(main2, QStringLiteral("חלק א")).value(cIn), QStringLiteral("150.00"));
    QVERIFY(rowOf(main2, kLinkBalancingDetail).isEmpty());
    QCOMPARE(rowOf(run.grid(QStringLiteral("bank2.txt")), QStringLiteral("העברה")).value(cMark), QString());
}

// The receipt's line holds the largest id there is: the interest's bank row, which has no line,
// finds no id for one. The completion refuses with the true cause, and the file is left byte for
// byte as it was before the completion was asked for.
void tst_wideids_e2e::noIdLeftForTheBankLines()
{
    CoordRun run(kCompletionBankRows, completionLines(std::numeric_limits<qint64>::max() - 1));
    QStringList a = linkedForCompletion();
    a << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("before.txt"))
      << QStringLiteral("waitfile ") + run.path(QStringLiteral("asked"))
      << QStringLiteral("click cmdBankCoordination")
      << QStringLiteral("text cmdBankCoordination ") + run.path(QStringLiteral("after.txt"));
    run.start(a, QStringLiteral("ok"), true);
    QVERIFY(run.waitForFile(QStringLiteral("before.txt")));
    const QByteArray before = fileBytes(run.cfx);
    run.release(QStringLiteral("asked"));
    QVERIFY(run.waitForFile(QStringLiteral("after.txt")));
    QCOMPARE(fileBytes(run.cfx), before);
    const QString messages = run.messages();
    run.release();
    QVERIFY(run.finished());
    checkNoRefusal(messages);
    QVERIFY2(messages.contains(QStringLiteral("שורות הבנק לא נוספו, והקובץ לא שונה.")), qPrintable(messages));
    QVERIFY2(messages.contains(platform::dbFailureText(platform::DbFailure::LineIdsUsedUp)), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("הדיסק מלא")), qPrintable(messages));
    QVERIFY2(!messages.contains(QStringLiteral("ההתאמה האוטומטית הסתיימה בהצלחה")), qPrintable(messages));
}

QTEST_MAIN(tst_wideids_e2e)
#include "tst_wideids_e2e.moc"
