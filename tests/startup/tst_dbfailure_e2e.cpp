// Failures of the database as the user meets them in the real program: the message says in
// Hebrew what happened and what was left as it was, never SQLite's text or a statement; the
// files are as they were. A file that cannot be opened is named for what it is; a cell edit on a
// file another program is writing and a move into a read-only file are refused.
#include "platform/Connection.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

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
    void cellEditOnAFileInUse();
    void moveIntoAReadOnlyFile();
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
    QVERIFY2(shown.contains(QStringLiteral("לא ניתן לפתוח את הקובץ ") + path + QStringLiteral("\\n") + said),
             qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(path), before);
}

// Another program holds a write transaction on the file: the edited cell waits the usual busy
// time, then the change is refused in the user's words and the file keeps its text.
void tst_dbfailure_e2e::cellEditOnAFileInUse()
{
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
    platform::Connection other;
    other.open(cfx);
    other.begin();   // the write lock, held until the program has answered
    QVERIFY(writeFileBytes(go, "go"));
    QVERIFY(run.waitFor([&] { return run.messages().contains(QStringLiteral("השינוי לא נשמר בקובץ")); }));
    other.rollback();
    other.close();
    const QString shown = run.messages();
    QVERIFY2(shown.contains(QStringLiteral("השינוי לא נשמר בקובץ: תוכנה אחרת משתמשת כעת בקובץ")), qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(cfx), before);
    QCOMPARE(testsupport::scalarIn(cfx, QStringLiteral("SELECT count(*) FROM dunmar WHERE detail = 'ספק ציוד'")), 1.0);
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
    QVERIFY2(shown.contains(QStringLiteral("השורות לא הועברו, ואף קובץ לא שונה: הקובץ מוגן מפני כתיבה")),
             qPrintable(shown));
    saysNothingOfSqlite(shown);
    QCOMPARE(fileBytes(b), bBefore);
    QCOMPARE(fileBytes(a), aBefore);
}

QTEST_GUILESS_MAIN(tst_dbfailure_e2e)
#include "tst_dbfailure_e2e.moc"
