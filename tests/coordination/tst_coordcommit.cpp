// The commit of a completed coordination: the working copy replaces the lines table's rows, the
// old rows are kept as bckpDunmar and the reset marker moves, all in one transaction. A statement
// that fails, or a process killed anywhere inside the commit, leaves the lines table all old; a
// commit that ends leaves it all new.
#include "coordination/CoordinationCommit.h"
#include "model/WorkingTables.h"
#include "platform/Connection.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace coordination;

namespace {

const QString kMarker = QStringLiteral("ZZZZZZZZZZ");

// Every field of every row, in id order: two tables with the same text hold the same lines.
QString rowsOf(platform::Connection& c, const QString& table)
{
    QStringList out;
    for (const platform::Row& r : c.query(QStringLiteral("SELECT * FROM ") + table
                                          + QStringLiteral(" ORDER BY id"))) {
        QStringList fields;
        for (int i = 0; i < r.size(); ++i)
            fields << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

// A file whose working copy differs from its lines table: one line moved, one amount changed,
// two new lines (the fee dated feeDate). extraLines more lines make the commit long enough to be
// killed inside it.
QString makeFile(const QString& folder, const QString& name, int extraLines = 0,
                 const QString& feeDate = QStringLiteral("2024-03-08"))
{
    const QString path = testsupport::buildFixture(folder, QStringLiteral("basic.sql"), name);
    platform::Connection c;
    c.open(path);
    platform::Connection::Transaction t(c);
    if (extraLines > 0)
        c.execute(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                      "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                      "memo, relate, IndTzefi) SELECT '-3', '2024-02-01', ' ', 'שורה ' || i, 0, i, 2, "
                      "' ', 'ללא צבע', 0, 0 FROM n"),
                  {extraLines});
    c.copyTable(QStringLiteral("dunmar"), QStringLiteral("tempDunmar"));
    c.execute(QStringLiteral("UPDATE tempDunmar SET \"out\"=1250 WHERE detail='ספק ציוד'"));
    c.execute(QStringLiteral("UPDATE tempDunmar SET date='2024-03-10' WHERE detail='מע\"מ'"));
    c.execute(QStringLiteral("INSERT INTO tempDunmar (kind, date, confirm, detail, \"in\", out, "
                             "TypeNum, zee, memo, relate, IndTzefi) VALUES "
                             "('-0', ?, '7700', 'עמלה', 0, 300, 2, ' ', 'ללא צבע', 0, 0), "
                             "('+0', '2024-03-08', ' ', 'הפקדה', 40, 0, 1, ' ', 'ללא צבע', 0, 0)"),
              {feeDate});
    t.commit();
    return path;
}

qint64 idOf(platform::Connection& c, const QString& detail)
{
    return c.scalar(QStringLiteral("SELECT id FROM tempDunmar WHERE detail=?"), {detail}).toLongLong();
}

CommitPlan roundingPlan()
{
    CommitPlan plan;
    plan.rounding = RoundingLine{QDate(2024, 3, 8), true};
    return plan;
}

// Runs the commit in a child process that kills itself (SIGKILL) just before statement `stopAt`
// (never when 0), or is killed by the parent after `killAfterUs` microseconds (never when
// negative). True when the child was killed.
bool commitInChild(const QString& path, const CommitPlan& plan, int stopAt, int killAfterUs = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            platform::Connection c;
            c.open(path);
            commitWorkingCopy(c, plan, [stopAt](int n) {
                if (n == stopAt)
                    raise(SIGKILL);
            });
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    if (killAfterUs >= 0) {
        // The moment of the kill is what the run varies.
        usleep(useconds_t(killAfterUs));
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

// What a table holds, in a few numbers: enough to tell the old lines from the new ones and
// either from anything in between, without reading every row.
QString signatureOf(platform::Connection& c, const QString& table)
{
    return c.scalar(QStringLiteral("SELECT count(*) || ':' || total(id) || ':' || total(\"in\") || ':' "
                                   "|| total(out) || ':' || count(DISTINCT date) || ':' || "
                                   "sum(zee='ZZZZZZZZZZ') FROM ")
                    + table)
        .toString();
}

} // namespace

class tst_coordcommit : public QObject {
    Q_OBJECT
private slots:
    void commitReplacesTheLinesAndMovesTheMarker_data();
    void commitReplacesTheLinesAndMovesTheMarker();
    void linesChangedSinceTheCopyAreKept_data();
    void linesChangedSinceTheCopyAreKept();
    void aFailingStatementChangesNothing_data();
    void aFailingStatementChangesNothing();
    void aProcessKilledBeforeAnyStatementLeavesTheOldLines();
    void aProcessKilledAtRandomTimesLeavesOldOrNewLines();

private:
    testsupport::TestEnv env;
};

void tst_coordcommit::commitReplacesTheLinesAndMovesTheMarker_data()
{
    QTest::addColumn<int>("rounding");      // 0 none, 1 income, -1 expense
    QTest::addColumn<QString>("resetDetail");
    QTest::addColumn<QString>("resetDate");
    QTest::newRow("balances agree") << 0 << QStringLiteral("עמלה") << QStringLiteral("2024-03-08");
    // With the rounding line the marker goes to the last line of the new reset date in the
    // line order: the expense after the income.
    QTest::newRow("one agora, bank higher") << 1 << QStringLiteral("עמלה") << QStringLiteral("2024-03-08");
    QTest::newRow("one agora, bank lower") << -1 << QStringLiteral("עמלה") << QStringLiteral("2024-03-08");
    // A date stored with a time part lies on its day: that line is still on the reset date.
    QTest::newRow("the day's last line has a time") << 1 << QStringLiteral("עמלה")
                                                    << QStringLiteral("2024-03-08 00:00:00");
}

void tst_coordcommit::commitReplacesTheLinesAndMovesTheMarker()
{
    QFETCH(int, rounding);
    QFETCH(QString, resetDetail);
    QFETCH(QString, resetDate);
    const QString path = makeFile(env.data, QStringLiteral("commit%1%2.cfx").arg(rounding + 1).arg(resetDate.size()), 0,
                                  resetDate);
    platform::Connection c;
    c.open(path);
    const QString oldRows = rowsOf(c, QStringLiteral("dunmar"));
    const QString schema = c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='dunmar'")).toString();
    CommitPlan plan;
    if (rounding == 0)
        plan.newResetId = idOf(c, resetDetail);
    else
        plan.rounding = RoundingLine{QDate(2024, 3, 8), rounding > 0};

    commitWorkingCopy(c, plan);

    QCOMPARE(rowsOf(c, QStringLiteral("bckpDunmar")), oldRows);
    QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), rowsOf(c, QStringLiteral("tempDunmar")));
    const auto markers = c.query(QStringLiteral("SELECT detail, date FROM dunmar WHERE zee=?"), {kMarker});
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first().text(QStringLiteral("detail")), resetDetail);
    QCOMPARE(markers.first().text(QStringLiteral("date")), resetDate);
    // The lines table itself stays: its schema and its auto-number.
    QCOMPARE(c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='dunmar'")).toString(), schema);
    QVERIFY(c.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name='dunmar'")).toLongLong()
            >= c.scalar(QStringLiteral("SELECT max(id) FROM dunmar")).toLongLong());
    const auto line = c.queryOne(QStringLiteral("SELECT * FROM dunmar WHERE detail=?"), {kRoundingDetail});
    QCOMPARE(line.has_value(), rounding != 0);
    if (line) {
        QCOMPARE(line->text(QStringLiteral("kind")), rounding > 0 ? QStringLiteral("+0") : QStringLiteral("-0"));
        QCOMPARE(line->number(QStringLiteral("in")), rounding > 0 ? 0.01 : 0.0);
        QCOMPARE(line->number(QStringLiteral("out")), rounding > 0 ? 0.0 : 0.01);
        QCOMPARE(line->integer(QStringLiteral("TypeNum")), rounding > 0 ? 1 : 2);
        QCOMPARE(line->text(QStringLiteral("date")), QStringLiteral("2024-03-08"));
        QCOMPARE(line->text(QStringLiteral("confirm")), QStringLiteral(" "));
        QCOMPARE(line->text(QStringLiteral("zee")), QStringLiteral(" "));
        QCOMPARE(line->text(QStringLiteral("memo")), QStringLiteral("ללא צבע"));
    }
}

// Another program writes the lines table after the working copy was made (an edit of any one
// field, even one that keeps its day or its agorot, a line added or removed): the commit
// writes nothing, says why, and the other program's lines stay. Unchanged lines, read in another
// order, commit.
void tst_coordcommit::linesChangedSinceTheCopyAreKept_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a line added") << QStringLiteral(
        "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
        "VALUES ('+1', '2024-03-09', ' ', 'נכתב בחוץ', 100, 0, 1, ' ', 'ללא צבע', 0, 0)") << true;
    QTest::newRow("a line deleted") << QStringLiteral("DELETE FROM dunmar WHERE detail='ספק ציוד'") << true;
    QTest::newRow("a detail typed") << QStringLiteral("UPDATE dunmar SET detail=detail || 'א' WHERE detail='ספק ציוד'") << true;
    QTest::newRow("a date given a time of day")
        << QStringLiteral("UPDATE dunmar SET date=date || ' 00:00:00' WHERE detail='ספק ציוד'") << true;
    QTest::newRow("an amount by a tenth of an agora") << QStringLiteral("UPDATE dunmar SET out=out+0.001 WHERE out>0") << true;
    QTest::newRow("two lines swap their amounts")
        << QStringLiteral("UPDATE dunmar SET out = CASE detail WHEN 'ספק ציוד' THEN (SELECT out FROM dunmar WHERE "
                          "detail='מע\"מ') ELSE (SELECT out FROM dunmar WHERE detail='ספק ציוד') END "
                          "WHERE detail IN ('ספק ציוד', 'מע\"מ')") << true;
    QTest::newRow("the same lines rewritten in another order")
        << QStringLiteral("CREATE TABLE keep AS SELECT * FROM dunmar ORDER BY id DESC; DELETE FROM dunmar; "
                          "INSERT INTO dunmar SELECT * FROM keep ORDER BY id DESC; DROP TABLE keep") << false;
}

void tst_coordcommit::linesChangedSinceTheCopyAreKept()
{
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    const QString path = makeFile(env.data, QStringLiteral("changed%1.cfx").arg(QTest::currentDataTag()));
    platform::Connection c;
    c.open(path);
    CommitPlan plan = roundingPlan();
    plan.linesAsCopied = model::linesFingerprint(c);
    c.executeScript(sql);
    const QString theirs = rowsOf(c, QStringLiteral("dunmar"));
    const QString workRows = rowsOf(c, QStringLiteral("tempDunmar"));
    if (!refused) {
        commitWorkingCopy(c, plan);
        QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), rowsOf(c, QStringLiteral("tempDunmar")));
        return;
    }
    try {
        commitWorkingCopy(c, plan);
        QFAIL("committed over lines written by another program");
    } catch (const platform::DbError& e) {
        QCOMPARE(e.failure(), platform::DbFailure::LinesChangedElsewhere);
    }
    QVERIFY(!c.inTransaction());
    QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), theirs);
    QCOMPARE(rowsOf(c, QStringLiteral("tempDunmar")), workRows);
    QVERIFY(!c.tableExists(QStringLiteral("bckpDunmar")));
}

void tst_coordcommit::aFailingStatementChangesNothing_data()
{
    QTest::addColumn<int>("failAt");
    // The rounding plan runs every statement of the commit: the line, its marker line, the
    // marker moved away and given, the backup, the delete, the insert, then the commit.
    for (int k = 1; k <= 8; ++k)
        QTest::newRow(qPrintable(QStringLiteral("before statement %1").arg(k))) << k;
}

void tst_coordcommit::aFailingStatementChangesNothing()
{
    QFETCH(int, failAt);
    const QString path = makeFile(env.data, QStringLiteral("fail%1.cfx").arg(failAt));
    platform::Connection c;
    c.open(path);
    const QString oldRows = rowsOf(c, QStringLiteral("dunmar"));
    const QString workRows = rowsOf(c, QStringLiteral("tempDunmar"));
    QVERIFY_THROWS_EXCEPTION(platform::DbError,
                             commitWorkingCopy(c, roundingPlan(), [failAt](int n) {
                                 if (n == failAt)
                                     throw platform::DbError(QStringLiteral("disk full"), true);
                             }));
    QVERIFY(!c.inTransaction());
    QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), oldRows);
    QCOMPARE(rowsOf(c, QStringLiteral("tempDunmar")), workRows);
    QVERIFY(!c.tableExists(QStringLiteral("bckpDunmar")));
}

void tst_coordcommit::aProcessKilledBeforeAnyStatementLeavesTheOldLines()
{
    for (int stopAt = 1; stopAt <= 9; ++stopAt) {
        const QString path = makeFile(env.data, QStringLiteral("kill%1.cfx").arg(stopAt));
        QString oldRows;
        {
            platform::Connection c;
            c.open(path);
            oldRows = rowsOf(c, QStringLiteral("dunmar"));
        }
        // Statement 9 does not exist: that child commits.
        const bool killed = commitInChild(path, roundingPlan(), stopAt);
        QCOMPARE(killed, stopAt <= 8);
        platform::Connection c;
        c.open(path);
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        if (killed) {
            QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), oldRows);
        } else {
            QCOMPARE(rowsOf(c, QStringLiteral("dunmar")), rowsOf(c, QStringLiteral("tempDunmar")));
            QCOMPARE(rowsOf(c, QStringLiteral("bckpDunmar")), oldRows);
        }
    }
}

void tst_coordcommit::aProcessKilledAtRandomTimesLeavesOldOrNewLines()
{
    // A file large enough that the commit takes a while, its lines as they are before and after.
    const QString model = makeFile(env.data, QStringLiteral("model.cfx"), 20000);
    const QString work = env.data + QStringLiteral("/work.cfx");
    QString oldRows, newRows;
    QElapsedTimer clock;
    {
        platform::Connection c;
        c.open(model);
        oldRows = signatureOf(c, QStringLiteral("dunmar"));
        QFile::remove(work);
        QVERIFY(QFile::copy(model, work));
        clock.start();
        QVERIFY(!commitInChild(work, roundingPlan(), 0));
    }
    const qint64 commitUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    {
        platform::Connection c;
        c.open(work);
        newRows = signatureOf(c, QStringLiteral("dunmar"));
    }
    QVERIFY(newRows != oldRows);
    int sawOld = 0, sawNew = 0;
    for (int run = 0; run < 100; ++run) {
        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(model, work));
        const int at = int(QRandomGenerator::global()->bounded(commitUs + commitUs / 5));
        commitInChild(work, roundingPlan(), 0, at);
        platform::Connection c;
        c.open(work);
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QString rows = signatureOf(c, QStringLiteral("dunmar"));
        QVERIFY2(rows == oldRows || rows == newRows, qPrintable(QStringLiteral("run %1 at %2 us").arg(run).arg(at)));
        (rows == oldRows ? sawOld : sawNew)++;
    }
    qInfo() << "killed runs that kept the old lines:" << sawOld << "that had committed:" << sawNew;
}

QTEST_GUILESS_MAIN(tst_coordcommit)
#include "tst_coordcommit.moc"
