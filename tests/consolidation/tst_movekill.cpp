// A move of 1,000 lines between two files killed (SIGKILL) at random moments, many times: each
// time both files pass SQLite's integrity check and hold, together, exactly the lines and the
// money they held before.
#include "platform/Connection.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"
#include "support/TestWaits.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {

struct Totals {
    qint64 lines = 0;
    double money = 0;
};

Totals totalsOf(const QString& path)
{
    platform::Connection c;
    c.open(path);   // a journal left by the killed process is rolled back here
    const QString check = c.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    if (check != QLatin1String("ok"))
        qWarning("%s: %s", qPrintable(path), qPrintable(check));
    Totals t;
    t.lines = c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
    t.money = c.scalar(QStringLiteral("SELECT round(total(\"in\") - total(out), 2) FROM dunmar"))
                  .toDouble();
    return t;
}

bool intact(const QString& path)
{
    platform::Connection c;
    c.open(path);
    return c.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

} // namespace

class tst_movekill : public QObject {
    Q_OBJECT
private slots:
    void killedMoveLosesNothing();
};

void tst_movekill::killedMoveLosesNothing()
{
    testsupport::TestEnv env;
    const QString lines = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
        "relate, IndTzefi) SELECT CASE i % 2 WHEN 0 THEN '+1' ELSE '-3' END, "
        "date('2024-04-01', '+' || (i % 200) || ' days'), i, 'שורה ' || i, "
        "CASE i % 2 WHEN 0 THEN i * 1.25 ELSE 0 END, CASE i % 2 WHEN 0 THEN 0 ELSE i * 0.75 END, "
        "1 + i % 4, ' ', 'ללא צבע', 0, 0 FROM n;");
    const QString a = testsupport::buildCfxFromSql(
        env.data, testsupport::fixtureText(QStringLiteral("basic.sql")) + lines, "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    const Totals ta = totalsOf(a), tb = totalsOf(b);
    QCOMPARE(ta.lines, 1008);

    int killedMidway = 0;
    for (int run = 0; run < 25; ++run) {
        testsupport::ChildProcess p;
        p.setTestReadsErrors(true);
        p.start(testsupport::binPath(QStringLiteral("movelines")), {a, b});
        QVERIFY(p.waitForStarted(testsupport::testWaitLimit()));
        // Killed at a random moment after the first round: inside a transaction or between two.
        QVERIFY2(p.waitForReadyRead(testsupport::testWaitLimit()), qPrintable(QString::fromUtf8(p.readErrors())));
        QTest::qWait(int(QRandomGenerator::global()->bounded(60)));
        const bool running = p.state() == QProcess::Running;
        p.kill();
        QVERIFY(p.waitForFinished(testsupport::testWaitLimit()));
        killedMidway += running && p.exitStatus() == QProcess::CrashExit;

        QVERIFY2(intact(a) && intact(b), qPrintable(QStringLiteral("run %1").arg(run)));
        const Totals na = totalsOf(a), nb = totalsOf(b);
        QCOMPARE(na.lines + nb.lines, ta.lines + tb.lines);
        QCOMPARE(qRound64((na.money + nb.money) * 100), qRound64((ta.money + tb.money) * 100));
        // A round moves every line after the reset dates or none: A holds its own 1,004 of
        // them (as at the start), none, or all 1,008 of both files, besides its 4 earlier lines.
        QVERIFY2(na.lines == 1008 || na.lines == 4 || na.lines == 1012,
                 qPrintable(QString::number(na.lines)));
    }
    QVERIFY(killedMidway > 0);
}

QTEST_GUILESS_MAIN(tst_movekill)
#include "tst_movekill.moc"
