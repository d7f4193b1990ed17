// A file of some thousands of lines loaded by the built program: every row of its grid, made
// from its line when it is first read, shows that line's texts and the running balance down to
// it, and the program ends by its own "close" word. The line made current deep in the file is
// still the current one after the file is read again. A way out taken while the lines are read
// ends the run without a change to the file; a "close" word sent then ends it once they are read.
// Esc is that way out only while the run opens the file: pressed while it is read again, it does
// nothing.
#include "model/ExitStatus.h"
#include "model/Formats.h"
#include "model/Progress.h"
#include "platform/Connection.h"
#include "shell/StatusLabel.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTest>

#include <signal.h>

namespace {

constexpr int kAdded = 3000;

// The sample file with kAdded expense lines after its own, seven a day from 2031 on.
QString buildLargeFile(testsupport::ProgramRun& run, int added = kAdded, int* lines = nullptr, double* total = nullptr)
{
    const QString cfx = testsupport::buildCfxFromSql(run.env.data, testsupport::mendedSampleSql(),
                                                     QStringLiteral("sample.cfx"));
    platform::Connection c;
    c.open(cfx);
    c.execute(QStringLiteral(
                  "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, "
                  "memo, relate, IndTzefi) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "SELECT (SELECT kind FROM dunmar WHERE kind LIKE '-%' LIMIT 1), "
                  "date('2031-01-01', '+' || (i / 7) || ' days'), CAST(i AS TEXT), "
                  "'large line ' || i, 0, 1 + (i % 13) * 0.25, "
                  "(SELECT TypeNum FROM dunmar WHERE kind LIKE '-%' LIMIT 1), ' ', "
                  "(SELECT memo FROM dunmar LIMIT 1), 0, 0 FROM n"),
              {added});
    if (lines)
        *lines = c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
    if (total)
        *total = c.scalar(QStringLiteral("SELECT total([in]) - total(out) FROM dunmar")).toDouble();
    return cfx;
}

} // namespace

class tst_largefile_e2e : public QObject {
    Q_OBJECT
private slots:
    void everyRowShowsItsLine();
    void currentLineStaysCurrentAfterRefresh();
    void wayOutWhileReadingEndsTheRun_data();
    void wayOutWhileReadingEndsTheRun();
    void closeWordWhileReadingEndsTheRunOnceRead();
    void escapeWhileReloadingDoesNothing_data();
    void escapeWhileReloadingDoesNothing();
};

void tst_largefile_e2e::everyRowShowsItsLine()
{
    testsupport::ProgramRun run;
    int lines = 0;
    double total = 0;
    const QString cfx = buildLargeFile(run, kAdded, &lines, &total);
    QVERIFY(lines > kAdded);

    const QString dump = run.path(QStringLiteral("grid.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - sample"),
                       QStringLiteral("grid msfgMain ") + dump, QStringLiteral("word close")}));
    QProcess& process = run.process;
    QVERIFY2(process.waitForFinished(testsupport::wholeRunLimit()), qPrintable(run.messages()));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    const QList<QStringList> rows = testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt")));
    QCOMPARE(rows.size(), lines + 2);   // the widths, the heading, one row a line
    const int cells = int(rows.first().size());   // "widths" and one width a column
    for (const QStringList& r : rows.mid(1))
        QCOMPARE(r.size(), cells);       // the cells and the colour of the row
    // The last line's balance is that of the whole file.
    QVERIFY2(rows.last().contains(model::FormatSum(total)), qPrintable(rows.last().join('|')));
    // A line deep in the file shows its date, reference, detail and amount.
    const int i = 2345;
    QStringList row;
    for (const QStringList& r : rows)
        if (r.contains(QStringLiteral("large line %1").arg(i)))
            row = r;
    QVERIFY(!row.isEmpty());
    const QDate date = QDate(2031, 1, 1).addDays(i / 7);
    QVERIFY2(row.contains(date.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(row.join('|')));
    QVERIFY(row.contains(QString::number(i)));
    QVERIFY2(row.contains(model::FormatSum(1 + (i % 13) * 0.25)), qPrintable(row.join('|')));
}

void tst_largefile_e2e::currentLineStaysCurrentAfterRefresh()
{
    testsupport::ProgramRun run;
    // a row beyond 65,535, where a row number cut to 16 bits points elsewhere
    const QString cfx = buildLargeFile(run, 70000);
    const QString current = QStringLiteral("large line 69990");
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - sample"),
                       QStringLiteral("cell detail ") + current,
                       QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("before.txt")),
                       QStringLiteral("click cmdRefresh"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("dump.txt")),
                       QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("after.txt")),
                       QStringLiteral("word close")}));
    QVERIFY2(run.process.waitForFinished(testsupport::wholeRunLimit()), qPrintable(run.messages()));
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));

    // The row pointer ("o" in the fixed column) is on the same line before and after the reload.
    using testsupport::ProgramRun;
    for (const QString& name : {QStringLiteral("before.txt"), QStringLiteral("after.txt")}) {
        QStringList pointed;
        for (const QStringList& r : ProgramRun::dumpLines(run.read(name)))
            if (r.value(0) == QLatin1String("o"))
                pointed << r.join(QLatin1Char('|'));
        QCOMPARE(pointed.size(), 1);
        QVERIFY2(pointed.first().contains(current), qPrintable(name + QLatin1Char(' ') + pointed.first()));
    }
}

void tst_largefile_e2e::wayOutWhileReadingEndsTheRun_data()
{
    QTest::addColumn<QString>("wayOut");   // "signal" (SIGTERM) or a key
    QTest::addColumn<bool>("damaged");     // an index out of step with its table
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM") << QStringLiteral("signal") << false << 128 + SIGTERM;
    QTest::newRow("Esc") << QStringLiteral("Esc") << false << int(model::ExitStatus::StoppedByUser);
    QTest::newRow("SIGTERM, a file damaged in an index") << QStringLiteral("signal") << true << 128 + SIGTERM;
}

// A way out taken while the lines of a large file are read (the test holds the read there, with
// the file's check running beside it or done) ends the run: the load stops where it is, and the
// file, which has a line to repair, stays as it was, without a copy beside it, and nothing is
// said (of a damaged file neither: the check's verdict is not waited for). The user's own way
// out ends with the status of the user's stop, a signal with the code of a run it stopped: a
// caller tells either from a finished run.
void tst_largefile_e2e::wayOutWhileReadingEndsTheRun()
{
    QFETCH(QString, wayOut);
    QFETCH(bool, damaged);
    QFETCH(int, exitCode);
    testsupport::ProgramRun run;
    const QString cfx = buildLargeFile(run, 60000);
    {
        platform::Connection c;
        c.open(cfx);
        c.execute(QStringLiteral("UPDATE dunmar SET confirm = '' WHERE id = (SELECT max(id) FROM dunmar)"));
    }
    if (damaged)
        QVERIFY(testsupport::misindexLines(cfx));
    const QByteArray before = testsupport::fileBytes(cfx);
    const QString reading = run.path(QStringLiteral("reading.txt"));
    QStringList script{QStringLiteral("hold lines"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - sample"), QStringLiteral("text lblStatus ") + reading};
    if (wayOut != QLatin1String("signal"))
        script << QStringLiteral("key ") + wayOut;
    QVERIFY(run.start(script));
    if (wayOut == QLatin1String("signal")) {
        QVERIFY2(run.waitFor([&] { return QFile::exists(reading) || run.process.state() != QProcess::Running; })
                     && QFile::exists(reading),
                 qPrintable(run.messages()));
        QVERIFY(::kill(pid_t(run.process.processId()), SIGTERM) == 0);
    }
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), exitCode);
    QCOMPARE(run.messages(), QString());
    QVERIFY2(testsupport::fileBytes(cfx) == before, "the file stays as it was");
    QCOMPARE(QDir(run.env.data).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files), QStringList{});
}

// The calling program's "close" while the lines of a large file are read (the test holds the read
// at its first share shown) is not lost: the load reads on once let go, and the run then ends by
// that word, as it does on a loaded file, without the test waiting out its limit.
void tst_largefile_e2e::closeWordWhileReadingEndsTheRunOnceRead()
{
    testsupport::ProgramRun run;
    int lines = 0;
    const QString cfx = buildLargeFile(run, 60000, &lines);
    const QString sent = run.path(QStringLiteral("sent.txt"));
    // The first share the read shows is that of its first 50,000 lines.
    const QString held = shell::status::readingLinesDone(model::Progress::percentOf(50000, lines));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("hold lines"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - sample"), QStringLiteral("property lblStatus text ") + held,
                       QStringLiteral("word close"), QStringLiteral("text lblStatus ") + sent,
                       QStringLiteral("waitfile ") + run.path(QStringLiteral("go")), QStringLiteral("release lines")}));
    QVERIFY2(run.waitFor([&] { return QFile::exists(sent) || run.process.state() != QProcess::Running; })
                 && QFile::exists(sent),
             qPrintable(run.messages()));
    // The word has come while the read is held: the run goes on.
    QCOMPARE(run.read(QStringLiteral("sent.txt")), held);
    QCOMPARE(run.process.state(), QProcess::Running);
    QVERIFY(testsupport::writeFileBytes(run.path(QStringLiteral("go")), "go"));
    QVERIFY2(run.finished(testsupport::testWaitLimit()), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
}

void tst_largefile_e2e::escapeWhileReloadingDoesNothing_data()
{
    QTest::addColumn<QString>("reload");   // the act that reads the file again
    QTest::newRow("the refresh button") << QStringLiteral("click cmdRefresh");
    // as a line command reads it again once it has changed it
    QTest::newRow("a reload") << QStringLiteral("reload");
}

// Esc pressed while a loaded file is read again (the test holds the read at its first share
// shown) is no way out, as it is while the run opens the file (wayOutWhileReadingEndsTheRun): the
// read goes on once let go, every line is shown, and the run ends by its "close" word.
void tst_largefile_e2e::escapeWhileReloadingDoesNothing()
{
    QFETCH(QString, reload);
    testsupport::ProgramRun run;
    int lines = 0;
    const QString cfx = buildLargeFile(run, 60000, &lines);
    const QString held = shell::status::readingLinesDone(model::Progress::percentOf(50000, lines));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - sample"), QStringLiteral("loaded"),
                       QStringLiteral("hold lines"), reload, QStringLiteral("property lblStatus text ") + held,
                       QStringLiteral("key Esc"),
                       // read once the key has been handled: the read still held, the run on
                       QStringLiteral("text lblStatus ") + run.path(QStringLiteral("pressed.txt")),
                       QStringLiteral("release lines"), QStringLiteral("loaded"),
                       QStringLiteral("grid msfgMain ") + run.path(QStringLiteral("grid.txt")),
                       QStringLiteral("word close")}));
    QVERIFY2(run.finished(), qPrintable(run.messages()));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QCOMPARE(run.read(QStringLiteral("pressed.txt")), held);
    // the widths, the heading, one row a line
    QCOMPARE(testsupport::ProgramRun::dumpLines(run.read(QStringLiteral("grid.txt"))).size(), lines + 2);
}

QTEST_MAIN(tst_largefile_e2e)
#include "tst_largefile_e2e.moc"
