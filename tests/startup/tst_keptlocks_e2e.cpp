// The program keeps SQLite's locks on the files it reads: closing any descriptor of a file drops
// every POSIX lock the process holds on it, and another run could then write the file in the
// middle of our read. The program runs with a preloaded library (tests/preload/KeptLocks.cpp)
// that notes every close of a descriptor of a .cfx file made outside SQLite while SQLite has the
// file open, or made while the process holds a lock on the file: none may happen while it opens
// and checks a large file, reads files for a consolidation, or hands its file to a second copy
// and takes it back (the second copy runs with the library too).
#include "platform/Connection.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

namespace {

// The file at path with lines more lines after its own, a few a day from 2030 on.
void addLines(const QString& cfx, int lines)
{
    platform::Connection c;
    c.open(cfx);
    c.execute(QStringLiteral(
                  "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "SELECT (SELECT kind FROM dunmar WHERE kind LIKE '-%' LIMIT 1), "
                  "date('2030-01-01', '+' || (i / 40) || ' days'), CAST(i AS TEXT), 'line ' || i, 0, "
                  "1 + (i % 13) * 0.25, (SELECT TypeNum FROM dunmar WHERE kind LIKE '-%' LIMIT 1), ' ', "
                  "(SELECT memo FROM dunmar LIMIT 1), 0, 0 FROM n"),
              {lines});
}

} // namespace

class tst_keptlocks_e2e : public QObject {
    Q_OBJECT
private slots:
    void noLockOfTheFileIsDropped_data();
    void noLockOfTheFileIsDropped();
};

void tst_keptlocks_e2e::noLockOfTheFileIsDropped_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("a file of 100,000 lines opened and checked") << QStringLiteral("large");
    QTest::newRow("files read for a consolidation") << QStringLiteral("consolidation");
    QTest::newRow("a file handed to a second copy and taken back") << QStringLiteral("second copy");
}

void tst_keptlocks_e2e::noLockOfTheFileIsDropped()
{
    QFETCH(QString, work);
    testsupport::ProgramRun run;
    const QString closes = run.path(QStringLiteral("closes.txt"));
    const QMap<QString, QString> environment =
        testsupport::preloading(testsupport::keptLocksLibrary(),
                                {{QStringLiteral("KEPT_LOCKS_FILES"), QStringLiteral(".cfx")},
                                 {QStringLiteral("KEPT_LOCKS_LOG"), closes},
                                 {QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-10")}});
    const QString done = QStringLiteral("תיקון הקובץ הסתיים בהצלחה");
    if (work == QLatin1String("large")) {
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        addLines(cfx, 100000);
        QVERIFY(run.start({QStringLiteral("open ") + cfx}, environment));
        QVERIFY2(run.finished(), qPrintable(run.messages()));
        QVERIFY2(run.messages().contains(done), qPrintable(run.messages()));
    } else if (work == QLatin1String("consolidation")) {
        const QString alpha = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"), QStringLiteral("alpha.cfx"));
        const QString gamma = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"), QStringLiteral("gamma.cfx"));
        addLines(gamma, 20000);
        QFile ini(run.env.prog + QStringLiteral("/merge.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[files]\nfile1=%1\nfile2=%2\n").arg(alpha, gamma).toUtf8());
        ini.close();
        const QString page = QDir(run.env.tmp).filePath(QStringLiteral("dunmar-%1/bankReport.htm").arg(::getuid()));
        const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
        QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx, QStringLiteral("window דונמר - basic"),
                           QStringLiteral("menu mnuOpenBankReport"), QStringLiteral("waitfile ") + page,
                           QStringLiteral("text lstFiles ") + run.path(QStringLiteral("list.txt"))},
                          environment));
        QVERIFY2(run.waitFor([&] {
            return QFile::exists(run.path(QStringLiteral("list.txt"))) || run.process.state() != QProcess::Running;
        }), qPrintable(run.messages()));
        QCOMPARE(run.read(QStringLiteral("list.txt")), QStringLiteral("alpha\ngamma"));
    } else {
        const QString cfx = testsupport::buildCfxFromSql(
            run.env.data,
            QStringLiteral("INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) "
                           "VALUES (NULL, 0, 1, 0, '(none)', 30);\n")
                + testsupport::fixtureText(QStringLiteral("kinds-and-types.sql"))
                + testsupport::fixtureText(QStringLiteral("lines-to-complete.sql")),
            QStringLiteral("shop.cfx"));
        const QString dateless = QStringLiteral("חסר תאריך");
        QVERIFY(run.start({QStringLiteral("open ") + cfx}, environment,
                          {QStringLiteral("cell date ") + dateless, QStringLiteral("type 4/3/2024"),
                           QStringLiteral("key Return"), QStringLiteral("click cmdOK")}));
        // The second copy notes its closes too, and may still be ending after the first copy.
        QVERIFY2(run.allEnded(), qPrintable(run.messages()));
        QVERIFY2(run.messages().contains(done), qPrintable(run.messages()));
    }
    QVERIFY2(!run.messages().contains(QStringLiteral("script: cannot")), qPrintable(run.messages()));
    QVERIFY2(!QFile::exists(closes), qPrintable(run.read(QStringLiteral("closes.txt"))));
}

QTEST_GUILESS_MAIN(tst_keptlocks_e2e)
#include "tst_keptlocks_e2e.moc"
