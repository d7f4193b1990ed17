// Failures of the database as the user meets them in the real program: the message says in
// Hebrew what happened and what was left as it was, never SQLite's text or a statement; the
// files are as they were. A file that cannot be opened is named for what it is; a cell edit on a
// file another program is writing and a move into a read-only file are refused.
#include "model/Formats.h"
#include "platform/Connection.h"
#include "support/BuildPaths.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

namespace {

using testsupport::fileBytes;
using testsupport::writeFileBytes;

// Nothing of SQLite's own words or of a statement.
void saysNothingOfSqlite(const QString& shown)
{
    static const QRegularExpression sqlite(QStringLiteral(
        "database|locked|readonly|malformed|no such|attempt|\\bdisk\\b|SELECT|INSERT|UPDATE|DELETE|BEGIN|\\["),
                                           QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(!shown.contains(sqlite), qPrintable(shown));
}

} // namespace

class tst_dbfailure_e2e : public QObject {
    Q_OBJECT
private slots:
    void fileThatCannotBeOpened_data();
    void fileThatCannotBeOpened();
    void cellEditOnAFileItCannotWrite_data();
    void cellEditOnAFileItCannotWrite();
    void moveIntoAReadOnlyFile();
    void fullDiskDuringARepair_data();
    void fullDiskDuringARepair();
};

void tst_dbfailure_e2e::fileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a text file") << "text" << "הקובץ אינו קובץ נתונים";
    QTest::newRow("another program's database") << "foreign" << "הקובץ הוא קובץ נתונים של תוכנה אחרת";
    QTest::newRow("a damaged file") << "damaged" << "הקובץ פגום";
}

void tst_dbfailure_e2e::fileThatCannotBeOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    testsupport::ProgramRun run;
    const QString path = run.env.data + QStringLiteral("/shop.cfx");
    if (kind == QLatin1String("text")) {
        QVERIFY(writeFileBytes(path, "date,detail,in\n2024-01-01,rent,100\n"));
    } else if (kind == QLatin1String("foreign")) {
        platform::Connection c;
        c.open(path, true);
        c.executeScript(QStringLiteral("CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT);"
                                       "INSERT INTO contacts (name) VALUES ('x');"));
    } else {
        QVERIFY(QFile::copy(testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql")), path));
        QVERIFY(writeFileBytes(path, QByteArray(4, '\xff'), 100));   // the first page's own header
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(run.start({QStringLiteral("open ") + path}));
    QVERIFY(run.finished());
    const QString shown = run.messages();
    QVERIFY2(shown.contains(QStringLiteral("לא ניתן לפתוח את הקובץ \u2066") + path + QStringLiteral("\u2069\\n") + said),
             qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(path), before);
}

// The edited cell's change cannot be written: another program holds a write transaction on the
// file (the cell waits the usual busy time), or the file was renamed or deleted while it was
// open. The change is refused in the user's words, naming what happened, and no file changes.
void tst_dbfailure_e2e::cellEditOnAFileItCannotWrite_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("said");
    QTest::newRow("in use") << "in use" << "תוכנה אחרת משתמשת כעת בקובץ";
    QTest::newRow("renamed") << "renamed" << "הקובץ כבר אינו במקום שבו היה כשנפתח";
    QTest::newRow("deleted") << "deleted" << "הקובץ כבר אינו במקום שבו היה כשנפתח";
}

void tst_dbfailure_e2e::cellEditOnAFileItCannotWrite()
{
    QFETCH(QString, what);
    QFETCH(QString, said);
    testsupport::ProgramRun run;
    const QString cfx = testsupport::buildFixture(run.env.data, QStringLiteral("basic.sql"));
    const QString go = run.path(QStringLiteral("go"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + cfx,
                       QStringLiteral("window דונמר - basic"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("loaded.txt")),
                       QStringLiteral("waitfile ") + go,
                       QStringLiteral("cell detail ספק ציוד"), QStringLiteral("type x"),
                       QStringLiteral("key Return"),
                       QStringLiteral("dump ") + run.path(QStringLiteral("after.txt"))},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    QVERIFY(run.waitFor([&] { return QFile::exists(run.path(QStringLiteral("loaded.txt"))); }));
    // Read before the lock is taken: closing any handle of the file would drop this process's lock.
    const QByteArray before = fileBytes(cfx);
    QString now = cfx;   // where the file is when the cell is edited
    platform::Connection other;
    if (what == QLatin1String("in use")) {
        other.open(cfx);
        other.begin();   // the write lock, held until the program has answered
    } else if (what == QLatin1String("renamed")) {
        now = run.env.data + QStringLiteral("/renamed.cfx");
        QVERIFY(QFile::rename(cfx, now));
    } else {
        QVERIFY(QFile::remove(cfx));
        now.clear();
    }
    QVERIFY(writeFileBytes(go, "go"));
    QVERIFY(run.waitFor([&] { return run.messages().contains(QStringLiteral("השינוי לא נשמר בקובץ")); }));
    if (other.isOpen()) {
        other.rollback();
        other.close();
    }
    const QString shown = run.messages();
    QVERIFY2(shown.contains(QStringLiteral("השינוי לא נשמר בקובץ: ") + said), qPrintable(shown));
    saysNothingOfSqlite(shown);
    if (now.isEmpty()) {
        QVERIFY(!QFile::exists(cfx));
        return;
    }
    QCOMPARE(fileBytes(now), before);
    QCOMPARE(testsupport::scalarIn(now, QStringLiteral("SELECT count(*) FROM dunmar WHERE detail = 'ספק ציוד'")), 1.0);
}

// The target of a move may not be written: neither file changes, and the message says so.
void tst_dbfailure_e2e::moveIntoAReadOnlyFile()
{
    testsupport::ProgramRun run;
    if (!testsupport::withoutRootWrites(run.process))
        QSKIP("root that cannot give up its right to write everywhere");
    const QString a = testsupport::buildCfxFromSql(run.env.data, testsupport::fixtureText(QStringLiteral("basic.sql")),
                                                   QStringLiteral("a.cfx"));
    const QString b = testsupport::buildCfxFromSql(run.env.data, testsupport::fixtureText(QStringLiteral("basic.sql")),
                                                   QStringLiteral("b.cfx"));
    const QByteArray aBefore = fileBytes(a), bBefore = fileBytes(b);
    QVERIFY(::chmod(QFile::encodeName(b).constData(), 0444) == 0);
    const QString after = run.path(QStringLiteral("after.txt"));
    QVERIFY(run.start({QStringLiteral("stay"), QStringLiteral("open ") + a,
                       QStringLiteral("window דונמר - a"),
                       QStringLiteral("select 5 8"), QStringLiteral("click cmdMove"),
                       QStringLiteral("window frmMoveOrCopy"), QStringLiteral("click cmdBrowse"),
                       QStringLiteral("open ") + b, QStringLiteral("click cmdOK"),
                       QStringLiteral("grid msfgMain ") + after},
                      {{QStringLiteral("DUNMAR_TODAY"), QStringLiteral("2024-03-12")}}));
    const bool done = run.waitFor([&] { return QFile::exists(after) || run.process.state() != QProcess::Running; });
    ::chmod(QFile::encodeName(b).constData(), 0644);
    QVERIFY(done);
    const QString shown = run.messages();
    QVERIFY2(shown.contains(QStringLiteral("השורות לא הועברו לקובץ ") + model::ltrText(b)
                                     + QStringLiteral(", ואף קובץ לא שונה: הקובץ מוגן מפני כתיבה")),
             qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(b), bBefore);
    QCOMPARE(fileBytes(a), aBefore);
}

// The disk fills while the repair run writes: while it writes the copy of the file before the
// first repair, or the repair into the file itself. The message names a write failure and a
// full disk, no part of the copy is left beside the file, and the file is as it was. The full
// disk is met through a library preloaded into the program (tests/preload/FullDisk.cpp) that
// fails the writes to the named files only.
void tst_dbfailure_e2e::fullDiskDuringARepair_data()
{
    QTest::addColumn<QString>("files");   // FULL_DISK_FILES
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("copies");
    QTest::newRow("the copy before the repair")
        << ".before-repair-" << "לא ניתן לשמור עותק של הקובץ לפני תיקונו, ולכן הקובץ לא שונה:\\nהדיסק מלא" << 0;
    QTest::newRow("the repair of the file") << "/shop.cfx$" << "שגיאה בכתיבה לקובץ:\\nהדיסק מלא" << 1;
}

void tst_dbfailure_e2e::fullDiskDuringARepair()
{
    QFETCH(QString, files);
    QFETCH(QString, said);
    QFETCH(int, copies);
    testsupport::ProgramRun run;
    // basic.sql with a blank reference, which the run repairs.
    const QString cfx = testsupport::buildCfxFromSql(
        run.env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql"))
            + QStringLiteral("\nUPDATE dunmar SET confirm = '' WHERE detail = 'ספק ציוד';\n"),
        QStringLiteral("shop.cfx"));
    const QByteArray before = fileBytes(cfx);
    QVERIFY(run.start({QStringLiteral("open ") + cfx},
                      testsupport::preloading(testsupport::fullDiskLibrary(),
                                              {{QStringLiteral("FULL_DISK_FILES"), files}})));
    QVERIFY(run.finished());
    const QString shown = run.messages();
    QVERIFY2(shown.contains(said), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("תיקון הקובץ הסתיים בהצלחה")), qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(cfx), before);
    const QStringList left = QDir(run.env.data).entryList({QStringLiteral("*.before-repair-*")}, QDir::Files);
    QVERIFY2(left.size() == copies, qPrintable(left.join(QLatin1Char(' '))));
    for (const QString& copy : left)
        QVERIFY2(copy.endsWith(QLatin1String(".cfx")), qPrintable(copy));
}

QTEST_GUILESS_MAIN(tst_dbfailure_e2e)
#include "tst_dbfailure_e2e.moc"
