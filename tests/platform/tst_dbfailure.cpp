// What a failure of the database is to the user: the error carries SQLite's result code, one
// mapping turns it into a kind of failure, and each kind into a Hebrew sentence that holds none
// of SQLite's own text. The failures are made for real where a test can make them.
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>

using platform::Connection;
using platform::DbError;
using platform::DbFailure;

namespace {

// Builds the small database the real-failure cases start from. Its single row matters: the "field"
// case dereferences what queryOne returns, so the table must not be empty. The columns carry no
// NOT NULL or CHECK rule, so a refused write in the cases that use only this table comes from the
// state of the file or connection, not from the value.
QString makeFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("a.cfx"));
    Connection c;
    c.open(path, true);
    c.executeScript(QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY, detail TEXT);"
                                   "INSERT INTO dunmar (detail) VALUES ('x');"));
    return path;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// so a QFETCH must match its column in name and type. sentences() has no table and runs once.
class tst_dbfailure : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void systemErrors_data();
    void systemErrors();
    void realFailures_data();
    void realFailures();
    void sentences();
};

void tst_dbfailure::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<DbFailure>("failure");
    QTest::newRow("read-only") << SQLITE_READONLY << DbFailure::ReadOnly;
    QTest::newRow("read-only, extended") << SQLITE_READONLY_RECOVERY << DbFailure::ReadOnly;
    // An extended code keeps its primary code in the low byte: SQLITE_READONLY_DBMOVED is 1032,
    // and 1032 & 0xff is 8, plain SQLITE_READONLY. The mapping must look at the whole code before
    // it falls back to the low byte, or this row would come out as ReadOnly.
    QTest::newRow("read-only: the file moved") << SQLITE_READONLY_DBMOVED << DbFailure::Moved;
    QTest::newRow("no permission") << SQLITE_PERM << DbFailure::ReadOnly;
    QTest::newRow("busy") << SQLITE_BUSY << DbFailure::InUse;
    QTest::newRow("locked") << SQLITE_LOCKED << DbFailure::InUse;
    QTest::newRow("not a database") << SQLITE_NOTADB << DbFailure::NotADatabase;
    QTest::newRow("corrupt") << SQLITE_CORRUPT << DbFailure::Damaged;
    QTest::newRow("no such column") << SQLITE_ERROR << DbFailure::DoesNotFit;
    QTest::newRow("constraint") << SQLITE_CONSTRAINT << DbFailure::DoesNotFit;
    QTest::newRow("constraint: NOT NULL") << SQLITE_CONSTRAINT_NOTNULL << DbFailure::DoesNotFit;
    // The same holds here: 275 and the NOT NULL code 1299 both reduce to 19, SQLITE_CONSTRAINT,
    // yet they must map to different kinds.
    QTest::newRow("constraint: the file's own CHECK") << SQLITE_CONSTRAINT_CHECK << DbFailure::RefusedByFile;
    QTest::newRow("disk full") << SQLITE_FULL << DbFailure::DiskFull;
    QTest::newRow("disk error") << SQLITE_IOERR << DbFailure::DiskError;
    QTest::newRow("disk error, extended") << SQLITE_IOERR_WRITE << DbFailure::DiskError;
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << DbFailure::Unreachable;
    // 0 is SQLITE_OK, so an error that carries it did not get its kind from a failed SQLite call.
    QTest::newRow("the program's own") << 0 << DbFailure::Other;
    QTest::newRow("interrupted") << SQLITE_INTERRUPT << DbFailure::Other;
}

void tst_dbfailure::codes()
{
    QFETCH(int, code);
    QFETCH(DbFailure, failure);
    QCOMPARE(platform::dbFailureOf(code), failure);
    // No kind is handed to this DbError, so its text has to be reached through the code alone and
    // still equal the text of the expected kind.
    QCOMPARE(platform::dbFailureText(DbError(QStringLiteral("x"), false, code)), platform::dbFailureText(failure));
}

// SQLite's code and the system's error number of the call that failed: a file that could not be
// opened since the process, or the system, has as many files open as it allows is told as such,
// never as a file missing, moved or unreadable.
void tst_dbfailure::systemErrors_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<DbFailure>("failure");
    QTest::newRow("cannot open: the process's limit") << SQLITE_CANTOPEN << EMFILE << DbFailure::TooManyOpenFiles;
    QTest::newRow("cannot open: the system's limit") << SQLITE_CANTOPEN << ENFILE << DbFailure::TooManyOpenFiles;
    // SQLITE_IOERR alone maps to DiskError in codes_data; the system's error number is what turns
    // it into TooManyOpenFiles.
    QTest::newRow("a journal that cannot be opened: the process's limit") << SQLITE_IOERR << EMFILE << DbFailure::TooManyOpenFiles;
    QTest::newRow("cannot open: no such file") << SQLITE_CANTOPEN << ENOENT << DbFailure::Unreachable;
    QTest::newRow("cannot open: no permission") << SQLITE_CANTOPEN << EACCES << DbFailure::Unreachable;
    // A system error number can be left over from an earlier call, so it may not override a code
    // that already says what happened.
    QTest::newRow("busy, whatever the last system error") << SQLITE_BUSY << EMFILE << DbFailure::InUse;
}

void tst_dbfailure::systemErrors()
{
    QFETCH(int, code);
    QFETCH(int, systemError);
    QFETCH(DbFailure, failure);
    QCOMPARE(platform::dbFailureOf(code, systemError), failure);
    // The kind worked out from both numbers must survive in the error: from SQLITE_CANTOPEN alone,
    // failure() would have to say Unreachable even where EMFILE was the cause.
    QCOMPARE(DbError(QStringLiteral("x"), false, code, platform::dbFailureOf(code, systemError)).failure(), failure);
}

// Each case makes the failure on real files and checks the kind the thrown error maps to.
void tst_dbfailure::realFailures_data()
{
    // Selects the branch in realFailures. A row whose kind has no branch there throws nothing and
    // fails at the check that an error was caught.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<DbFailure>("failure");
    QTest::newRow("a write to a file opened read-only") << "readonly" << DbFailure::ReadOnly;
    QTest::newRow("a write while another connection writes") << "busy" << DbFailure::InUse;
    QTest::newRow("a text file") << "text" << DbFailure::NotADatabase;
    QTest::newRow("a damaged file") << "damaged" << DbFailure::Damaged;
    QTest::newRow("a user's file with a damaged page") << "damaged page" << DbFailure::Damaged;
    QTest::newRow("a user's file with an index out of step") << "index" << DbFailure::Damaged;
    QTest::newRow("a write to a file renamed since it was opened") << "renamed" << DbFailure::Moved;
    QTest::newRow("a write to a file deleted since it was opened") << "deleted" << DbFailure::Moved;
    QTest::newRow("a column the file lacks") << "column" << DbFailure::DoesNotFit;
    QTest::newRow("a field the row lacks") << "field" << DbFailure::DoesNotFit;
    QTest::newRow("a missing file") << "missing" << DbFailure::Unreachable;
    QTest::newRow("a value the file's own rule refuses") << "rule" << DbFailure::RefusedByFile;
}

// Each row gets its own folder and file, so damage done by one case can't reach the next. The
// folder is declared before the connections and so is removed after they are destroyed.
void tst_dbfailure::realFailures()
{
    QFETCH(QString, kind);
    QFETCH(DbFailure, failure);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeFile(dir);
    Connection c;
    Connection other;
    std::optional<DbError> caught;
    try {
        if (kind == QLatin1String("readonly")) {
            // The file's permissions stay as they were; the connection's mode alone makes the
            // INSERT fail.
            c.openReadOnly(path);
            c.execute(QStringLiteral("INSERT INTO dunmar (detail) VALUES ('y')"));
        } else if (kind == QLatin1String("busy")) {
            other.open(path);
            // This transaction is left open on purpose: it must still hold the write lock when the
            // other connection's UPDATE runs.
            other.begin();
            c.open(path);
            // A timeout of 0 turns off SQLite's waiting, so the UPDATE reports busy at once. It
            // needs the handle of an open connection, hence its place after open().
            sqlite3_busy_timeout(c.handle(), 0);
            c.execute(QStringLiteral("UPDATE dunmar SET detail = 'y'"));
        } else if (kind == QLatin1String("text")) {
            QVERIFY(testsupport::writeFileBytes(path, "date,detail,in\n2024-01-01,rent,100\n"));
            c.open(path);
            // SQLite reads a file's header when it first needs the content, not on opening, so a
            // query follows to force that read.
            c.tableExists(QStringLiteral("dunmar"));
        } else if (kind == QLatin1String("damaged")) {
            // The database header fills bytes 0 to 99. Writing from 100 on leaves its signature
            // whole, so SQLite still takes the file for a database and reports it corrupt; damage
            // to the signature would give NotADatabase instead.
            QVERIFY(testsupport::writeFileBytes(path, QByteArray(4, '\xff'), 100));   // the first page's own header
            c.open(path);
            c.tableExists(QStringLiteral("dunmar"));
        } else if (kind == QLatin1String("damaged page")) {
            // The table's root page is no b-tree page: nothing is read before the check finds it.
            QVERIFY(testsupport::damageRootPage(path, QStringLiteral("dunmar")));
            c.openUserFile(path);
        } else if (kind == QLatin1String("index")) {
            // Every page sound: only the full check compares the index with its table.
            other.open(path);
            other.execute(QStringLiteral("ALTER TABLE dunmar ADD COLUMN memo TEXT"));
            // Closed first, so that no connection of this test has the file open while
            // misindexLines works on it.
            other.close();
            QVERIFY(testsupport::misindexLines(path));
            c.openUserFile(path);
        } else if (kind == QLatin1String("renamed") || kind == QLatin1String("deleted")) {
            // Must come before the rename or removal. An open descriptor stays with the file
            // rather than its name, so it is the later UPDATE that has to notice the path no
            // longer leads there.
            c.openUserFile(path);
            if (kind == QLatin1String("renamed"))
                QVERIFY(QFile::rename(path, dir.filePath(QStringLiteral("c.cfx"))));
            else
                QVERIFY(QFile::remove(path));
            c.execute(QStringLiteral("UPDATE dunmar SET detail = 'y'"));
        } else if (kind == QLatin1String("column")) {
            c.open(path);
            c.query(QStringLiteral("SELECT IndTzefi FROM dunmar"));
        } else if (kind == QLatin1String("field")) {
            c.open(path);
            // The statement itself succeeds here, unlike in the "column" case. The row holds just
            // id and detail, so it is value() that must throw.
            c.queryOne(QStringLiteral("SELECT * FROM dunmar"))->value(QStringLiteral("IndTzefi"));
        } else if (kind == QLatin1String("rule")) {
            c.open(path);
            c.executeScript(QStringLiteral("CREATE TABLE lines (out REAL CHECK (out <= 20000));"));
            // 25000 is above the 20000 the table's CHECK allows, so SQLite refuses the row with
            // the extended CHECK code.
            c.execute(QStringLiteral("INSERT INTO lines VALUES (?)"), {25000.0});
        } else if (kind == QLatin1String("missing")) {
            // The folder is missing too, so SQLite could not create the file even if asked to.
            c.open(dir.filePath(QStringLiteral("nowhere/b.cfx")));
        }
    } catch (const DbError& e) {
        // Copied out, since the exception object ends with the handler and the checks below need
        // it.
        caught = e;
    }
    // Catches a case that failed to fail, and guards the dereferences that follow.
    QVERIFY(caught);
    QCOMPARE(caught->failure(), failure);
    // The text for the user holds nothing of SQLite's message or of the statement.
    const QString said = platform::dbFailureText(*caught);
    // Without the Unicode option \W also matches Hebrew letters, so only runs of ASCII letters,
    // digits and underscores are compared. From "no such column: IndTzefi", the words "such",
    // "column" and "IndTzefi" are looked for; "no" is too short to prove anything.
    for (const QString& word : caught->message().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts))
        if (word.size() > 3)
            QVERIFY2(!said.contains(word, Qt::CaseInsensitive), qPrintable(word + QStringLiteral(" in ") + said));
}

// One sentence per kind, each its own, in Hebrew, with no English word in it.
void tst_dbfailure::sentences()
{
    QSet<QString> seen;
    // The list is kept by hand: a new kind is checked only once it is added here. Some kinds, such
    // as LineIdTwice, appear in no table above, so this is their only check in this test.
    for (DbFailure f : {DbFailure::ReadOnly, DbFailure::InUse, DbFailure::NotADatabase, DbFailure::ForeignDatabase,
                        DbFailure::Damaged, DbFailure::DoesNotFit, DbFailure::DiskFull, DbFailure::DiskError,
                        DbFailure::Unreachable, DbFailure::TooManyOpenFiles, DbFailure::Moved, DbFailure::LineIdsUsedUp,
                         DbFailure::LineIdsNotWhole, DbFailure::LineIdsTooLarge, DbFailure::LineIdTwice, DbFailure::RefusedByFile,
                         DbFailure::CoordinatedElsewhere, DbFailure::CoordinatedAndOpenElsewhere,
                         DbFailure::NotWritableByUser, DbFailure::OpenElsewhere, DbFailure::LinesChangedElsewhere,
                        DbFailure::Other}) {
        const QString text = platform::dbFailureText(f);
        QVERIFY(!seen.contains(text));
        seen.insert(text);
        // Asks for three letters in a row between alef (U+05D0) and tav (U+05EA), so a stray
        // Hebrew letter is not enough.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("[\\x{05D0}-\\x{05EA}]{3}"))), qPrintable(text));
        // Four Latin letters in a row count as an English word; shorter runs, such as a
        // three-letter abbreviation, pass.
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4}"))), qPrintable(text));
    }
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_dbfailure)
#include "tst_dbfailure.moc"
