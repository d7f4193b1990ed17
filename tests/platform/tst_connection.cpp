// The SQLite connection: values in and out, names, loose tests, transactions, working copies and
// two processes sharing one file.
#include "platform/Connection.h"
#include "platform/StoredAmount.h"
#include "support/ChildProcess.h"
#include "support/Fixtures.h"
#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>
#include <QVector>

#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

using platform::Connection;
using platform::DbError;
using platform::TableName;

namespace {

// Tests platform::Connection on real SQLite files: values, names, opening and checking a user's
// file, transactions, prepared statements, table copies and sharing between processes. A test
// takes a path from newFile or fileWithNotes, fills the file through a connection and judges the
// outcome through a connection, by the file's bytes or by its stat. main has two roles: with the
// flag and a path the program is the second process and runs childMain, otherwise it runs the
// tests. Parent and child keep in step by lines: the child says ready, the parent writes and sends
// go, and the child answers with its count.
const char* const kChildFlag = "--hold-file";

// The second process: opens the file, reads, then waits idle with the file open until the parent
// says "go"; then reads what the parent wrote and writes a line of its own.
int childMain(const QString& path)
{
    try {
        // The connection lives inside the try block, so it is already closed when the handler
        // reports the error. The parent sees a failure twice, in the line printed and in the exit
        // code 1.
        Connection c;
        c.open(path);
        // Reading before saying ready makes sure the child has really used the file, and not just
        // opened it lazily, when the parent starts to write.
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM t"));
        // std::endl flushes. Output to a pipe is buffered, so without the flush the parent would
        // wait for this line until its time limit.
        std::cout << "ready" << std::endl;
        std::string line;
        // This blocks until a line comes or the input is closed; the text of the line is not
        // looked at.
        std::getline(std::cin, line);
        // Counted before the child's own insert, so the number is what the parent has committed: 3
        // in twoProcessesShareOneFile.
        const qint64 n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toLongLong();
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {QStringLiteral("child")});
        std::cout << "count " << n << std::endl;
        c.close();
        return 0;
    } catch (const DbError& e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
}

} // namespace

// QTest runs the private slots as tests and takes the rows of a test from the slot of the same
// name ending in _data. The helpers stand under plain private so that they are not run as tests
// themselves.
class TestConnection : public QObject {
    Q_OBJECT

private:
    // The folder and the files in it are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    // Raised before it is used, so the first file is db1.cfx and no two calls of newFile share a
    // path.
    int m_n = 0;

    // Gives a path only. Nothing exists there yet, which is why the tests open it with create set
    // to true.
    QString newFile()
    {
        return m_dir.filePath(QStringLiteral("db%1.cfx").arg(++m_n));
    }

    // A new file made by the script, with a table of notes on pages of their own (whose root
    // page a test may damage).
    QString fileWithNotes(const QString& script)
    {
        const QString path = newFile();
        Connection c;
        c.open(path, true);
        c.executeScript(script + QStringLiteral("CREATE TABLE notes(k INTEGER PRIMARY KEY, t);"));
        // 300 texts of 60 characters are 18,000 bytes, more than one page of SQLite's usual 4096
        // bytes holds, so the table spreads over several pages below its root.
        for (int k = 0; k < 300; ++k)
            c.execute(QStringLiteral("INSERT INTO notes(t) VALUES (?)"), {QString(60, QLatin1Char('n'))});
        // The connection is destroyed on return, so a test that then changes bytes of the file
        // does it with no connection of this helper open.
        return path;
    }

private slots:
    // Three rows reach the table in three ways: NULL written in the SQL, a bound empty text and a
    // bound invalid QVariant. The first and the last must read as null and the middle one as a
    // text that is there but empty.
    void nullIsNotEmpty()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT)"));
        c.execute(QStringLiteral("INSERT INTO t(detail) VALUES (NULL)"));
        // QString(QLatin1String("")) is empty but not null. A plain QString() is null, and would
        // not test the difference.
        c.execute(QStringLiteral("INSERT INTO t(detail) VALUES (?)"), {QString(QLatin1String(""))});
        c.execute(QStringLiteral("INSERT INTO t(detail) VALUES (?)"), {QVariant()});
        const auto rows = c.query(QStringLiteral("SELECT detail FROM t ORDER BY id"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].isNull(QStringLiteral("detail")));
        QVERIFY(!rows[1].isNull(QStringLiteral("detail")));
        // QString's comparison takes null and empty as equal, so this line alone would not tell
        // them apart; the isNull check above it does.
        QCOMPARE(rows[1].value(QStringLiteral("detail")).toString(), QString());
        QVERIFY(rows[2].isNull(QStringLiteral("detail")));
        // Read through text and number, a null field turns into an empty text and 0, so a caller
        // who must know the difference has to ask isNull.
        QCOMPARE(rows[0].text(QStringLiteral("detail")), QString());
        QCOMPARE(rows[0].number(QStringLiteral("detail")), 0.0);
    }

    void fieldsByNameIgnoreCase()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE Defaults(Password TEXT, Credit REAL, NDays INTEGER)"));
        c.execute(QStringLiteral("INSERT INTO Defaults VALUES ('x', 1500.5, 90)"));
        // The table was created as Defaults, so its name is found whatever its case, just as the
        // names of its fields are below.
        const auto r = c.queryOne(QStringLiteral("SELECT * FROM defaults"));
        QVERIFY(r);
        QCOMPARE(r->text(QStringLiteral("PASSWORD")), QStringLiteral("x"));
        QCOMPARE(r->number(QStringLiteral("credit")), 1500.5);
        QCOMPARE(r->integer(QStringLiteral("nDays")), 90);
        QVERIFY(r->has(QStringLiteral("ndays")));
        QVERIFY(!r->has(QStringLiteral("isAuto")));
        // A column that is not in the row is an error and not a null value, so a misspelt name
        // shows at once.
        QVERIFY_THROWS_EXCEPTION(DbError, r->value(QStringLiteral("isAuto")));
        QVERIFY(c.tableExists(QStringLiteral("DEFAULTS")));
        QVERIFY(c.columnExists(QStringLiteral("Defaults"), QStringLiteral("ndays")));
        QVERIFY(!c.columnExists(QStringLiteral("Defaults"), QStringLiteral("iBank")));
        // No matching row is no error: queryOne gives nothing and scalar an invalid QVariant.
        QVERIFY(!c.queryOne(QStringLiteral("SELECT * FROM Defaults WHERE NDays = ?"), {1}));
        QVERIFY(!c.scalar(QStringLiteral("SELECT NDays FROM Defaults WHERE NDays = ?"), {1}).isValid());
    }

    // A field read as a whole number (a type's number, a side, a sum of agorot): a number rounds,
    // halves away from zero; one not finite or beyond the 64 bits reads as 0, as a text of no
    // number does, never as whatever a cast out of range gives.
    void integerFields_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("whole") << "7" << qint64(7);
        // This number has no exact double; the nearest one is 2^63, already out of range. It comes
        // back right only if integers are read as integers and not by way of a double.
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("half") << "2.5" << qint64(3);
        QTest::newRow("minus half") << "-2.5" << qint64(-3);
        // The limit is 2^63, about 9.223e18, so 9.2e18 is just inside it and the 9.3e18 of the
        // next row just outside.
        QTest::newRow("real within the 64 bits") << "9.2e18" << qint64(9200000000000000000);
        QTest::newRow("real beyond the 64 bits") << "9.3e18" << qint64(0);
        QTest::newRow("real below the 64 bits") << "-1e300" << qint64(0);
        // SQLite has no word for infinity in its SQL; a literal too large for a double, such as
        // 9e999, is stored as one.
        QTest::newRow("infinite") << "9e999" << qint64(0);
        QTest::newRow("minus infinite") << "-9e999" << qint64(0);
        QTest::newRow("text") << "' 12 '" << qint64(12);
        QTest::newRow("text of a half") << "'2.5'" << qint64(3);
        QTest::newRow("text beyond the 64 bits") << "'1e300'" << qint64(0);
        QTest::newRow("text of an infinity") << "'inf'" << qint64(0);
        QTest::newRow("word") << "'abc'" << qint64(0);
        QTest::newRow("null") << "NULL" << qint64(0);
    }
    void integerFields()
    {
        QFETCH(QString, literal);
        Connection c;
        c.open(newFile(), true);
        // The column has no declared type, so SQLite applies no conversion on storing: '2.5' stays
        // a text and 2.5 a real.
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        // The literal is joined into the SQL and not bound, so that SQLite parses it and picks the
        // storage class as it would for a file written by another program.
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (") + literal + QStringLiteral(")"));
        const auto r = c.queryOne(QStringLiteral("SELECT v FROM t"));
        QVERIFY(r);
        // QTEST compares with the column "integer" of the current data row, which therefore needs
        // no QFETCH.
        QTEST(r->integer(QStringLiteral("v")), "integer");
    }

    // Only a column that is the table's row number under another name holds whole numbers
    // whatever is stored in it.
    void rowNumberColumns_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<bool>("rowNumber");
        QTest::newRow("integer primary key") << "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT)" << true;
        QTest::newRow("with autoincrement") << "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)" << true;
        // The key may also be declared after the columns, and the type in lower case; SQLite still
        // makes the column another name for the row number.
        QTest::newRow("lower case, key after the columns") << "CREATE TABLE t(a TEXT, id integer, PRIMARY KEY(id))" << true;
        // SQLite asks for the very word INTEGER. INT gives the column the same affinity, but it is
        // then an ordinary column with a unique index.
        QTest::newRow("declared int") << "CREATE TABLE t(id INT PRIMARY KEY, a TEXT)" << false;
        // A known peculiarity of SQLite: with DESC right after PRIMARY KEY in the column's
        // declaration, the column is not the row number.
        QTest::newRow("declared descending") << "CREATE TABLE t(id INTEGER PRIMARY KEY DESC, a TEXT)" << false;
        QTest::newRow("without row numbers") << "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT) WITHOUT ROWID" << false;
        QTest::newRow("two-column key") << "CREATE TABLE t(id INTEGER, a TEXT, PRIMARY KEY(id, a))" << false;
        QTest::newRow("another column is the key") << "CREATE TABLE t(id INTEGER, k INTEGER PRIMARY KEY)" << false;
        QTest::newRow("no key") << "CREATE TABLE t(id INTEGER, a TEXT)" << false;
        // The null text makes the test skip the CREATE, so isRowNumber is asked about a table that
        // does not exist and must answer false without throwing.
        QTest::newRow("no such table") << QString() << false;
    }

    void rowNumberColumns()
    {
        QFETCH(QString, create);
        QFETCH(bool, rowNumber);
        Connection c;
        c.open(newFile(), true);
        if (!create.isEmpty())
            c.execute(create);
        QCOMPARE(c.isRowNumber(QStringLiteral("t"), QStringLiteral("id")), rowNumber);
        if (rowNumber) {
            // what the column refuses is exactly what is not a whole number
            QVERIFY_THROWS_EXCEPTION(DbError, c.execute(QStringLiteral("INSERT INTO t(id) VALUES ('x')")));
            // The text '7' is a whole number when converted, so the column accepts it and stores
            // it as an integer, which typeof then shows.
            c.execute(QStringLiteral("INSERT INTO t(id) VALUES ('7')"));
            QCOMPARE(c.scalar(QStringLiteral("SELECT typeof(id) FROM t")).toString(), QStringLiteral("integer"));
        }
    }

    // The second column holds what comes back and not what went in: SQLite has no types for dates
    // and booleans, so a date returns as ISO text and true as the integer 1.
    void boundValuesRoundTrip_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out");
        QTest::newRow("apostrophe") << QVariant(QStringLiteral("O'Brien's \"shop\""))
                                    << QVariant(QStringLiteral("O'Brien's \"shop\""));
        QTest::newRow("injection text") << QVariant(QStringLiteral("x'); DROP TABLE t; --"))
                                        << QVariant(QStringLiteral("x'); DROP TABLE t; --"));
        QTest::newRow("hebrew") << QVariant(QStringLiteral("משכורת")) << QVariant(QStringLiteral("משכורת"));
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant(QStringLiteral("2024-02-29"));
        QTest::newRow("true") << QVariant(true) << QVariant(qlonglong(1));
        QTest::newRow("false") << QVariant(false) << QVariant(qlonglong(0));
        QTest::newRow("double") << QVariant(1234.56) << QVariant(1234.56);
        QTest::newRow("int") << QVariant(int(-7)) << QVariant(qlonglong(-7));
        // 2 to the power 40 does not fit in 32 bits, so a binding or a read that went through int
        // would be caught here.
        QTest::newRow("long") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
        QTest::newRow("null") << QVariant() << QVariant();
        // An invalid QDate is a valid QVariant that holds no date. It must be stored as NULL and
        // not as an empty text.
        QTest::newRow("invalid date is null") << QVariant(QDate()) << QVariant();
    }

    void boundValuesRoundTrip()
    {
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        // execute returns the number of rows changed, here the one inserted. The text with DROP
        // TABLE in it must not run, which the check for the table after this line shows.
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {in}), 1);
        QVERIFY(c.tableExists(QStringLiteral("t")));
        const QVariant got = c.scalar(QStringLiteral("SELECT v FROM t"));
        QCOMPARE(got.isValid(), out.isValid());
        if (out.isValid()) {
            // QVariant compares numbers of different types by value, so an int 1 would equal a
            // qlonglong 1. The type is therefore compared by itself.
            QCOMPARE(got.typeId(), out.typeId());
            QCOMPARE(got, out);
        }
        // the same value finds its row again
        if (in.isValid() && !in.isNull() && out.isValid())
            QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = ?"), {in}).toInt(), 1);
    }

    void statementsAreChecked_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        // A placeholder without a value is refused; SQLite itself would quietly take it as NULL.
        QTest::newRow("too few values") << QStringLiteral("INSERT INTO t(v) VALUES (?)") << QVariantList{};
        QTest::newRow("too many values") << QStringLiteral("INSERT INTO t(v) VALUES (1)") << QVariantList{2};
        // The statement is refused as a whole. The first half must not run either, so the table is
        // still there and still has no rows.
        QTest::newRow("two statements") << QStringLiteral("INSERT INTO t(v) VALUES (1); DROP TABLE t")
                                        << QVariantList{};
        QTest::newRow("syntax") << QStringLiteral("INSRT INTO t VALUES (1)") << QVariantList{};
        QTest::newRow("missing table") << QStringLiteral("SELECT * FROM nothere") << QVariantList{};
    }

    void statementsAreChecked()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(sql, params));
        QVERIFY(c.tableExists(QStringLiteral("t")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
        // a trailing semicolon is one statement
        QCOMPARE(c.execute(QStringLiteral("INSERT INTO t(v) VALUES (1);  ")), 1);
    }

    void opening_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing, no create") << QStringLiteral("none.cfx") << QByteArray() << false << false;
        QTest::newRow("missing, create") << QStringLiteral("new.cfx") << QByteArray() << true << true;
        // The file exists but does not begin with SQLite's header, so the error must come from
        // open itself and not from the first statement later on.
        QTest::newRow("not a database") << QStringLiteral("text.cfx")
                                        << QByteArray("this is not a database file at all, just some text"
                                                      " that is long enough to look like a header....")
                                        << false << false;
        // If the name were taken as a URI, the database would live in memory and no file would
        // appear. The check below that path exists after closing shows it was taken as a plain
        // name.
        QTest::newRow("uri-looking name is a plain file")
            << QStringLiteral("file:x?mode=memory") << QByteArray() << true << true;
        QTest::newRow("blank and hebrew in name") << QStringLiteral("תזרים 2024.cfx") << QByteArray()
                                                  << true << true;
    }

    void opening()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(bool, opens);
        // A folder of its own for each row, because the names are fixed here and "none.cfx" must
        // really be missing.
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (!content.isEmpty()) {
            // f goes out of scope at the end of this block, which closes it, so the bytes are in
            // the file before the connection opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Connection c;
        if (!opens) {
            QVERIFY_THROWS_EXCEPTION(DbError, c.open(path, create));
            // A failed open leaves the object closed, not half open.
            QVERIFY(!c.isOpen());
            return;
        }
        c.open(path, create);
        QVERIFY(c.isOpen());
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.close();
        QVERIFY(!c.isOpen());
        QVERIFY(QFile::exists(path));
        // After close a statement throws, but the path is kept and can still be asked for.
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(QStringLiteral("SELECT 1")));
        QCOMPARE(c.path(), path);
    }

    // A file that comes in WAL mode is read as it is, byte for byte; it goes back to the
    // rollback journal only to be written, after the call made before the first write, and
    // stays so.
    void walFileSwitchesOnlyToBeWritten_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("only read") << QString();
        QTest::newRow("a statement") << QStringLiteral("statement");
        QTest::newRow("a transaction") << QStringLiteral("transaction");
    }
    // The file is put into WAL mode first and then opened as a user's file. The header is looked
    // at three times: before the opening, in the call before the first write, and after the
    // closing.
    void walFileSwitchesOnlyToBeWritten()
    {
        QFETCH(QString, write);
        const QString path = newFile();
        {
            Connection c;
            c.open(path, true);
            c.execute(QStringLiteral("CREATE TABLE t(v)"));
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (1)"));
            // WAL mode is recorded in the file itself, so it outlives this connection. The block
            // then closes the connection; as the last one on the file it moves the log into the
            // database, and the bytes read below are complete.
            c.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        // The header's file format versions: 2 in WAL mode, 1 with the rollback journal.
        const auto journalByte = [&] {
            // Offset 18 is the file format write version, so 19 bytes are enough to reach it. A
            // file that cannot be opened gives 0, which is neither of the two versions.
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.read(19).at(18) : char(0);
        };
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QCOMPARE(before.at(18), char(2));

        Connection c;
        c.openUserFile(path);
        // 0 stands for a call that never came, as a header read by the call gives 1 or 2.
        char byteAtFirstWrite = 0;
        // The call reads the header from the disk itself. Finding 2 there proves that it ran
        // before the file was switched to the rollback journal, so a copy made in such a call
        // still gets the file as it came.
        c.setBeforeFirstWrite([&] { byteAtFirstWrite = journalByte(); });
        // A read comes first in every row, to show that reading neither switches the file nor sets
        // off the call.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        if (write == QLatin1String("statement")) {
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (2)"));
        } else if (write == QLatin1String("transaction")) {
            Connection::Transaction tx(c);
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (2)"));
            tx.commit();
        }
        // Closed before the bytes are read again, so that nothing of the connection's work is
        // still outstanding.
        c.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (write.isEmpty()) {
            // After reading alone the file equals its earlier bytes, the call has not come, and no
            // log file is left beside it.
            QVERIFY(after == before);
            QCOMPARE(byteAtFirstWrite, char(0));
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
            return;
        }
        QCOMPARE(byteAtFirstWrite, char(2));
        QCOMPARE(after.at(18), char(1));
        c.open(path);
        // "delete" is SQLite's name for the usual rollback journal, whose file is deleted at each
        // commit. A fresh opening finds this mode, so the switch has lasted.
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
    }

    // The full check of a user's file: a file this process found sound is not read again while
    // it is the same file with its size, times of change and the change counter of its header as
    // they were. Its pages damaged behind the database's back (the counter kept) with the time
    // of last change of its contents set back, as any program can (touch -d, cp -p), still show
    // it: the time of change of the file moves all the same. A file changed since, another file
    // put at its path, or one in WAL mode (whose header does not count its changes), is checked
    // again, and refused.
    void soundFileCheckedOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("checkedAgain");
        QTest::newRow("unchanged") << QString() << false;
        QTest::newRow("damaged in place, the counter kept") << QStringLiteral("touched") << true;
        QTest::newRow("damaged in place, the time set back") << QStringLiteral("set back") << true;
        QTest::newRow("another file moved to its path") << QStringLiteral("moved") << true;
        QTest::newRow("a line written") << QStringLiteral("write") << true;
        QTest::newRow("grown") << QStringLiteral("grow") << true;
        QTest::newRow("in WAL mode") << QStringLiteral("wal") << true;
    }
    // The first opening finds the file sound; then it is changed and opened once more. Damage to
    // the root page of notes serves as the detector: a file checked again is refused, while one
    // taken as known would open without complaint.
    void soundFileCheckedOnce()
    {
        QFETCH(QString, change);
        QFETCH(bool, checkedAgain);
        const QString path = fileWithNotes(QStringLiteral("CREATE TABLE t(v); INSERT INTO t(v) VALUES (1);"));
        // The switch to WAL comes before the first check, so the file that is found sound is
        // already in that mode.
        if (change == QLatin1String("wal")) {
            Connection c;
            c.open(path);
            c.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        }
        {
            Connection c;
            c.openUserFile(path);
        }
        // Taken after the first opening, so these are the size, times and inode that the later
        // changes are measured against.
        struct stat checked {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &checked), 0);
        // the time of last change of the contents of the file at path set to that of the file
        // checked
        const auto timeAsChecked = [&checked](const QString& file) {
            // UTIME_OMIT leaves the time of access alone. The time of change is passed on as a
            // timespec, so its nanoseconds are kept and not just its seconds.
            const timespec times[2] = {{0, UTIME_OMIT}, checked.st_mtim};
            return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
        };
        // The damage is done to a copy, which is given the old time and then renamed over the
        // path. The path and the times of its contents look as before, but a different file now
        // lies there.
        if (change == QLatin1String("moved")) {
            const QString other = path + QStringLiteral(".other");
            QVERIFY(QFile::copy(path, other));
            QVERIFY(testsupport::damageRootPage(other, QStringLiteral("notes")));
            QVERIFY(timeAsChecked(other));
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else if (!change.isEmpty()) {
            // Every other named change starts with this damage, including "write", "grow" and
            // "wal", so that a check run again has something to find.
            QVERIFY(testsupport::damageRootPage(path, QStringLiteral("notes")));
        }
        if (change == QLatin1String("set back")) {
            QVERIFY(timeAsChecked(path));
            // Makes sure of the row's premise: time of contents, size and inode all equal the
            // earlier ones, so what still gives the damage away is the time of change of the
            // file's status, which utimensat cannot set back.
            struct stat now {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &now), 0);
            QCOMPARE(now.st_mtim.tv_sec, checked.st_mtim.tv_sec);
            QCOMPARE(now.st_mtim.tv_nsec, checked.st_mtim.tv_nsec);
            QCOMPARE(now.st_size, checked.st_size);
            QCOMPARE(now.st_ino, checked.st_ino);
        }
        if (change == QLatin1String("write")) {
            Connection c;
            // Opened with open and not openUserFile, as the full check would refuse the damaged
            // file before the line could be written. The line goes into t, away from the damaged
            // page of notes.
            c.open(path);
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (2)"));
        } else if (change == QLatin1String("grow")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            // 512 zero bytes at the end leave the header and its counter as they are and change
            // the size.
            QCOMPARE(f.write(QByteArray(512, '\0')), qint64(512));
        }
        // Stays empty if the second opening succeeds, so has_value tells whether the file was
        // refused.
        std::optional<DbError> refused;
        try {
            Connection c;
            c.openUserFile(path);
        } catch (const DbError& e) {
            refused = e;
        }
        QCOMPARE(refused.has_value(), checkedAgain);
        // The reason matters too: the refusal must say the file is damaged, and not come from a
        // lock or a failed opening.
        if (refused)
            QCOMPARE(platform::dbFailureOf(refused->extendedCode()), platform::DbFailure::Damaged);
    }

    // A file whose rows break a constraint of their table: a CHECK constraint, which SQLite
    // leaves out of the schema of a file it may only read, or NOT NULL. The check gives one
    // verdict, refused, whether the file is opened for reading or for writing, checked first or
    // while it is read, and whichever opening comes first: nothing is written to it.
    void constraintBrokenByItsRows_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("rows");
        // Just one of the two rows breaks the CHECK. -5 is below 0, but 'abc' passes, because
        // SQLite sorts texts after numbers and so takes 'abc' >= 0 as true.
        const QString rows = QStringLiteral("INSERT INTO dunmar VALUES ('rent', -5), ('sale', 'abc');");
        const QString check = QStringLiteral("CREATE TABLE dunmar(detail, amount CHECK (amount >= 0));");
        const QString notNull = QStringLiteral("CREATE TABLE dunmar(detail NOT NULL, amount);");
        QTest::newRow("CHECK") << check << QStringLiteral("PRAGMA ignore_check_constraints=ON;") + rows;
        QTest::newRow("NOT NULL") << notNull << QStringLiteral("INSERT INTO dunmar VALUES (NULL, 1);");
    }
    void constraintBrokenByItsRows()
    {
        QFETCH(QString, schema);
        QFETCH(QString, rows);
        // One way of opening the file. An order holds two of them, tried one after the other on
        // the same file.
        struct Opening {
            Connection::Access access;
            Connection::Check check;
        };
        // The process may remember something of the first opening, so the pairs vary which kind
        // comes first. A verdict of the one opening must not make the other more lenient.
        const QVector<QVector<Opening>> orders{
            {{Connection::Access::ReadOnly, Connection::Check::First},
             {Connection::Access::ReadWrite, Connection::Check::First}},
            {{Connection::Access::ReadWrite, Connection::Check::WhileReading},
             {Connection::Access::ReadWrite, Connection::Check::First}},
            {{Connection::Access::ReadWrite, Connection::Check::First},
             {Connection::Access::ReadOnly, Connection::Check::First}},
        };
        for (const QVector<Opening>& order : orders) {
            // A new file for each order, so that what an earlier order learnt about its file has
            // no bearing here.
            const QString path = newFile();
            {
                Connection c;
                c.open(path, true);
                if (schema.contains(QLatin1String("NOT NULL"))) {
                    // A NOT NULL declared after the rows went in, as a file from elsewhere may be.
                    c.executeScript(QStringLiteral("CREATE TABLE dunmar(detail, amount);") + rows);
                    c.execute(QStringLiteral("PRAGMA writable_schema=ON"));
                    // chopped(1) takes off the final semicolon, as sqlite_master keeps its
                    // statements without one.
                    c.execute(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = 'dunmar'"),
                              {schema.chopped(1)});
                } else {
                    c.executeScript(schema + rows);
                }
            }
            // Read after the block above has closed its connection, so these are the finished
            // file's bytes.
            const QByteArray before = testsupport::fileBytes(path);
            bool written = false;
            for (const Opening& o : order) {
                std::optional<platform::DbFailure> failure;
                try {
                    // The failure may come from three places: from openUserFile when the check
                    // runs first, or from the write or awaitCheck when it runs while reading. One
                    // try block around them all makes the verdicts comparable.
                    Connection c;
                    c.openUserFile(path, o.access, o.check);
                    c.setBeforeFirstWrite([&written] { written = true; });
                    // The row 'abc' satisfies the CHECK and still does so after this update, so a
                    // failure here comes from the check of the file and not from the statement.
                    if (o.access == Connection::Access::ReadWrite)
                        c.execute(QStringLiteral("UPDATE dunmar SET detail = 'x' WHERE amount = 'abc'"));
                    c.awaitCheck();
                } catch (const DbError& e) {
                    failure = platform::dbFailureOf(e.extendedCode());
                }
                // An opening that went through would leave failure empty, and that too differs
                // from Damaged.
                QCOMPARE(failure, std::optional(platform::DbFailure::Damaged));
            }
            QVERIFY(!written);
            QVERIFY(testsupport::fileBytes(path) == before);
        }
    }

    // Checked while the caller reads: the caller reads at once; a write waits for the check, and to a
    // file the check finds damaged nothing is written (the write and the wait fail as the check
    // did); a sound file takes the write.
    void checkWhileReading_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("sound") << QString();
        QTest::newRow("an index out of step") << QStringLiteral("index");
        QTest::newRow("a damaged page") << QStringLiteral("page");
    }
    // The connection reads before the verdict is known, then tries to write. With a sound file the
    // write goes through; with a damaged one each further attempt must fail with the same verdict
    // and leave the file as it was.
    void checkWhileReading()
    {
        QFETCH(QString, damage);
        const QString path = fileWithNotes(QStringLiteral(
            "CREATE TABLE dunmar(detail, memo); INSERT INTO dunmar VALUES ('rent', 'red'), ('sale', 'blue');"));
        if (damage == QLatin1String("index"))
            QVERIFY(testsupport::misindexLines(path));
        else if (damage == QLatin1String("page"))
            QVERIFY(testsupport::damageRootPage(path, QStringLiteral("notes")));
        // Taken after the damage was done, so the comparison at the end looks only for what the
        // connection itself changed.
        const QByteArray before = testsupport::fileBytes(path);
        Connection c;
        c.openUserFile(path, Connection::Access::ReadWrite, Connection::Check::WhileReading);
        // The lines must be readable in all three rows, whatever the check finds later.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 2);
        bool written = false;
        c.setBeforeFirstWrite([&] { written = true; });
        if (damage.isEmpty()) {
            // This statement waits for the verdict by itself. awaitCheck after it has nothing to
            // report, so it must return without throwing.
            c.execute(QStringLiteral("UPDATE dunmar SET detail = 'x'"));
            c.awaitCheck();
            QVERIFY(written);
            return;
        }
        // Turns a call into the failure it throws, or nullopt if it throws none, so that the calls
        // below can be compared in the same way. Only DbError is caught; another exception would
        // end the test.
        const auto failureOf = [](const std::function<void()>& f) -> std::optional<platform::DbFailure> {
            try {
                f();
            } catch (const DbError& e) {
                return platform::dbFailureOf(e.extendedCode());
            }
            return std::nullopt;
        };
        QCOMPARE(failureOf([&] { c.execute(QStringLiteral("UPDATE dunmar SET detail = 'x'")); }),
                 std::optional(platform::DbFailure::Damaged));
        // The verdict is not used up by the write that failed on it: asked again, the wait fails
        // in the same way.
        QCOMPARE(failureOf([&] { c.awaitCheck(); }), std::optional(platform::DbFailure::Damaged));
        // Starting a transaction counts as writing, so it is refused although no statement has run
        // in it.
        QCOMPARE(failureOf([&] { Connection::Transaction tx(c); }), std::optional(platform::DbFailure::Damaged));
        QVERIFY(!written);
        c.close();
        QVERIFY(testsupport::fileBytes(path) == before);
    }

    // A user's file is data: the triggers and views it brings never run on its connection, nor
    // those of a file attached to that connection, while the program's own TEMP trigger does;
    // a connection to the program's own file runs its triggers.
    void userFileRunsNothingOfItsOwn()
    {
        // The trigger empties t after any update, so the row count tells whether it ran: 3 rows if
        // not, 0 if it did. The connection closes on return, and the tests open the file anew.
        const auto fileWithTrigger = [&] {
            const QString path = newFile();
            Connection c;
            c.open(path, true);
            c.executeScript(QStringLiteral(
                "CREATE TABLE t(v); INSERT INTO t(v) VALUES (1), (2), (3);"
                "CREATE TRIGGER wipe AFTER UPDATE ON t BEGIN DELETE FROM t; END;"
                "CREATE VIEW seen AS SELECT v FROM t;"));
            return path;
        };
        const QString path = fileWithTrigger();
        Connection c;
        c.openUserFile(path);
        // One row is reported and three are left, so the update itself worked and just the trigger
        // stayed silent.
        QCOMPARE(c.execute(QStringLiteral("UPDATE t SET v = v + 10 WHERE v = 1")), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 3);
        // Reading the view is an error and not an empty result, so a caller cannot mistake a
        // refused view for one without rows.
        QVERIFY_THROWS_EXCEPTION(DbError, c.scalar(QStringLiteral("SELECT count(*) FROM seen")));
        // A TEMP trigger belongs to this connection and is not in the file. It aborts the DELETE,
        // and the DbError on the next line is the sign that it ran.
        c.execute(QStringLiteral("CREATE TEMP TRIGGER own BEFORE DELETE ON t BEGIN SELECT RAISE(ABORT, 'kept'); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(QStringLiteral("DELETE FROM t")));

        // Attached to a connection that treats its files as data.
        Connection merged;
        merged.open(newFile(), true);
        // Set before the ATTACH, so it is the connection's setting, and not how the other file was
        // opened, that must cover a file attached later.
        merged.treatFilesAsData();
        merged.execute(QStringLiteral("ATTACH DATABASE ? AS other"), {fileWithTrigger()});
        merged.execute(QStringLiteral("UPDATE other.t SET v = v + 10"));
        QCOMPARE(merged.scalar(QStringLiteral("SELECT count(*) FROM other.t")).toInt(), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, merged.scalar(QStringLiteral("SELECT count(*) FROM other.seen")));

        Connection own;
        // The counterpart: with open instead of openUserFile the same trigger runs and leaves 0
        // rows, which shows that it works and that the 3 rows above were no accident.
        own.open(fileWithTrigger());
        own.execute(QStringLiteral("UPDATE t SET v = v + 10 WHERE v = 1"));
        QCOMPARE(own.scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    }

    // A stored value and the SQL tests agree: isdate()/isnumeric() pass exactly the values that
    // read as a date or a number.
    void storedValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<bool>("isNumeric");
        QTest::newRow("null") << QVariant() << false << false;
        QTest::newRow("empty") << QVariant(QString(QLatin1String(""))) << false << false;
        QTest::newRow("blank") << QVariant(QStringLiteral(" ")) << false << false;
        QTest::newRow("iso date") << QVariant(QStringLiteral("2024-03-15")) << true << false;
        QTest::newRow("iso date and time") << QVariant(QStringLiteral("2024-03-15 10:20:30")) << true << false;
        QTest::newRow("leap day") << QVariant(QStringLiteral("2024-02-29")) << true << false;
        // 2023 is no leap year, so a text of the right shape still has to name a day that exists.
        QTest::newRow("no leap day") << QVariant(QStringLiteral("2023-02-29")) << false << false;
        QTest::newRow("month 13") << QVariant(QStringLiteral("2024-13-01")) << false << false;
        QTest::newRow("iso date, T and zone") << QVariant(QStringLiteral("2024-03-15T10:00:00Z")) << false << false;
        QTest::newRow("iso date, hour 25") << QVariant(QStringLiteral("2024-03-15 25:00")) << false << false;
        QTest::newRow("iso date and letter") << QVariant(QStringLiteral("2024-03-15x")) << false << false;
        QTest::newRow("one-digit month") << QVariant(QStringLiteral("2024-3-15")) << false << false;
        QTest::newRow("year 0") << QVariant(QStringLiteral("0000-01-01")) << false << false;
        QTest::newRow("d/m/yyyy") << QVariant(QStringLiteral("15/3/2024")) << false << false;
        QTest::newRow("d.m.yyyy") << QVariant(QStringLiteral("1.2.2024")) << false << false;
        QTest::newRow("word") << QVariant(QStringLiteral("abc")) << false << false;
        QTest::newRow("integer text") << QVariant(QStringLiteral("1200")) << false << true;
        QTest::newRow("negative decimal") << QVariant(QStringLiteral("-12.50")) << false << true;
        QTest::newRow("padded") << QVariant(QStringLiteral("  7 ")) << false << true;
        QTest::newRow("thousands") << QVariant(QStringLiteral("1,234.5")) << false << true;
        // Commas are accepted only between groups of three digits: 1,234.5 is a number and 12,34
        // is not.
        QTest::newRow("bad thousands") << QVariant(QStringLiteral("12,34")) << false << false;
        QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << false << true;
        // The text has the shape of a number, but its value overflows a double to infinity and so
        // does not count.
        QTest::newRow("too large") << QVariant(QStringLiteral("1e999")) << false << false;
        QTest::newRow("inf text") << QVariant(QStringLiteral("inf")) << false << false;
        QTest::newRow("nan text") << QVariant(QStringLiteral("nan")) << false << false;
        QTest::newRow("infinite value") << QVariant(qInf()) << false << false;
        QTest::newRow("lone sign") << QVariant(QStringLiteral("-")) << false << false;
        QTest::newRow("lone point") << QVariant(QStringLiteral(".")) << false << false;
        QTest::newRow("two points") << QVariant(QStringLiteral("1.2.3")) << false << false;
        QTest::newRow("number and text") << QVariant(QStringLiteral("12abc")) << false << false;
        QTest::newRow("real value") << QVariant(12.5) << false << true;
        QTest::newRow("integer value") << QVariant(qlonglong(3)) << false << true;
        // 5000000000 does not fit in 32 bits. It is a number all the same, and it also tests that
        // both ways of reading it as an int give the same result.
        QTest::newRow("integer past int") << QVariant(qlonglong(5000000000)) << false << true;
        QTest::newRow("negative integer") << QVariant(qlonglong(-40)) << false << true;
        QTest::newRow("fraction value") << QVariant(2.5) << false << true;
        QTest::newRow("tenth value") << QVariant(0.1) << false << true;
        QTest::newRow("hebrew text") << QVariant(QStringLiteral("ללא צבע")) << false << false;
        // The bytes spell a date, but a blob is not read as text.
        QTest::newRow("blob of a date") << QVariant(QByteArray("2024-03-15")) << false << false;
    }

    // Each value is judged three times: by the C++ functions on the QVariant, by isdate and
    // isnumeric in SQL, and by the fields of a StatementRow. All must agree, or a query would
    // select rows that the program then reads differently.
    void storedValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isDate);
        QFETCH(bool, isNumeric);
        QCOMPARE(platform::storedDate(value).isValid(), isDate);
        QCOMPARE(platform::storedNumber(value).has_value(), isNumeric);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {value});
        const auto r = c.queryOne(QStringLiteral("SELECT isdate(v) AS d, isnumeric(v) AS n FROM t"));
        QVERIFY(r);
        QCOMPARE(r->integer(QStringLiteral("d")) != 0, isDate);
        QCOMPARE(r->integer(QStringLiteral("n")) != 0, isNumeric);

        // Read straight from the statement, the field gives what its QVariant gives.
        const QVariant stored = c.scalar(QStringLiteral("SELECT v FROM t"));
        // Holds what every accessor of the row gave for one field, so the comparisons can be made
        // after the statement has ended.
        struct Read {
            QVariant value;
            bool isNull = false;
            QString text;
            int toInt = 0;
            std::optional<double> number;
            QDate date;
        };
        QList<Read> reads;
        c.forEachRow(QStringLiteral("SELECT v FROM t"), {}, [&](const platform::StatementRow& row) {
            // The fields are copied out inside the callback, since the row is read straight from
            // the running statement.
            reads << Read{row.value(0), row.isNull(0), row.text(0), row.toInt(0),
                          row.storedNumber(0), row.storedDate(0)};
            return true;
        });
        QCOMPARE(reads.size(), 1);
        const Read& read = reads.first();
        QCOMPARE(read.value, stored);
        QCOMPARE(read.isNull, stored.isNull());
        QCOMPARE(read.text, stored.toString());
        // Compared separately because == takes a null and an empty text as equal, and the two
        // kinds of reading must not differ in that either.
        QCOMPARE(read.text.isNull(), stored.toString().isNull());
        QCOMPARE(read.toInt, stored.toInt());
        QCOMPARE(read.number, platform::storedNumber(stored));
        QCOMPARE(read.date, platform::storedDate(stored));
    }

    // Texts are made from their stored bytes as QString::fromUtf8 makes them, character for
    // character, also where the bytes are not good UTF-8, and take no room they do not use; a text
    // is found the same as the field's exactly when the bytes are that text in UTF-8.
    void textsFromTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("1234 abc");
        QTest::newRow("hebrew") << QByteArray("פירוט שורה 17");
        QTest::newRow("mixed") << QByteArray("ציוד IBM 12'3");
        // The literal is split because a hex escape takes in every hex digit after it: "\xBFabc"
        // would be read as one escape.
        QTest::newRow("byte order mark first") << QByteArray("\xEF\xBB\xBF" "abc");
        QTest::newRow("byte order mark inside") << QByteArray("a\xEF\xBB\xBF");
        QTest::newRow("four-byte character") << QByteArray("x\xF0\x9F\x98\x80" "y");
        QTest::newRow("bad byte") << QByteArray("a\xFF" "b");
        QTest::newRow("cut sequence at the end") << QByteArray("ab\xD7");
        QTest::newRow("cut sequence inside") << QByteArray("a\xE2\x82" "b");
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF");
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80" "z");
        // The length is given, as a literal without it would end at the nul and lose the b.
        QTest::newRow("nul inside") << QByteArray("a\0b", 3);
        QTest::newRow("last character") << QByteArray("\xF4\x8F\xBF\xBF");
        QTest::newRow("past the last character") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("noncharacter fffe") << QByteArray("a\xEF\xBF\xBE");
        QTest::newRow("noncharacter fdd0") << QByteArray("\xEF\xB7\x90" "b");
        QTest::newRow("two-byte form") << QByteArray("\xC2\xA0\xDF\xBF");
        QTest::newRow("lone continuation byte") << QByteArray("a\x80");
        QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80");
        // 400 times three letters of two bytes each: 1,200 characters from 2,400 bytes, long
        // enough for spare room in the text to show.
        QTest::newRow("long") << QByteArray("אבג").repeated(400);
    }

    void textsFromTheirBytes()
    {
        QFETCH(QByteArray, bytes);
        const QString expected = QString::fromUtf8(bytes);
        const QString made = platform::textOfUtf8(bytes);
        QCOMPARE(made, expected);
        // A text sized by its count of bytes would keep room for twice the characters that Hebrew
        // needs. Equal capacity and size mean that none is left over.
        QCOMPARE(made.capacity(), made.size());

        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        // The bytes are bound as a blob and then cast. In a database kept in UTF-8, SQLite takes
        // them over unchanged even when they are not valid, so bad bytes get into a text field.
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (CAST(? AS TEXT))"), {bytes});
        QString read;
        // a text already made is known by the bytes it is written in
        bool isExpected = false, isLonger = true, isShorter = true, isOther = true;
        c.forEachRow(QStringLiteral("SELECT v FROM t"), {}, [&](const platform::StatementRow& row) {
            read = row.text(0);
            isExpected = row.textIs(0, expected);
            isLonger = row.textIs(0, expected + QLatin1Char('x'));
            isShorter = !expected.isEmpty() && row.textIs(0, expected.chopped(1));
            // Same length as the expected text, with the lowest bit of the last character flipped,
            // so a comparison by length or by the beginning alone would be caught.
            QString other = expected;
            if (!other.isEmpty())
                other[other.size() - 1] = QChar(other.back().unicode() ^ 1);
            isOther = !expected.isEmpty() && row.textIs(0, other);
            return true;
        });
        QCOMPARE(read, expected);
        // Bad bytes read as replacement characters, and a leading byte order mark is dropped. The
        // text written back in UTF-8 then differs from the stored bytes, and textIs must say no
        // although the text read is the expected one.
        QCOMPARE(isExpected, expected.toUtf8() == bytes);
        QVERIFY(!isLonger);
        QVERIFY(!isShorter);
        QVERIFY(!isOther);
        QCOMPARE(c.scalar(QStringLiteral("SELECT v FROM t")).toString(), expected);
    }

    // Amounts as the file may hold them (each written as SQL, as another program writes it):
    // isnumeric() passes exactly those the loader reads as an amount, and the loader and agorot()
    // read the same whole agorot, rounded from the amount's decimal digits, halves away from zero
    // as the grid shows it (Null for one that is no number); a minus at the end is the program's
    // own way of showing a negative amount. An amount beyond 10^12 shekels, or not finite, is no
    // number.
    void amountTexts_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("agorot");
        QTest::newRow("word") << QStringLiteral("'abc'") << false << 0.0 << qint64(0);
        // The minus at the end is the sign: '12-' is -12, which makes -1200 agorot. It may not be
        // combined with another sign, a blank before it or an exponent, as the rows below show.
        QTest::newRow("trailing minus") << QStringLiteral("'12-'") << true << -12.0 << qint64(-1200);
        QTest::newRow("trailing minus, grouped") << QStringLiteral("'1,234.50-'") << true << -1234.5 << qint64(-123450);
        QTest::newRow("trailing minus, padded") << QStringLiteral("' 7.25- '") << true << -7.25 << qint64(-725);
        QTest::newRow("minus at both ends") << QStringLiteral("'-12-'") << false << 0.0 << qint64(0);
        QTest::newRow("plus and trailing minus") << QStringLiteral("'+12-'") << false << 0.0 << qint64(0);
        QTest::newRow("blank before trailing minus") << QStringLiteral("'12 -'") << false << 0.0 << qint64(0);
        QTest::newRow("exponent and trailing minus") << QStringLiteral("'1e3-'") << false << 0.0 << qint64(0);
        QTest::newRow("two trailing minus") << QStringLiteral("'12--'") << false << 0.0 << qint64(0);
        QTest::newRow("padded") << QStringLiteral("'  5 '") << true << 5.0 << qint64(500);
        QTest::newRow("inf") << QStringLiteral("9e999") << false << 0.0 << qint64(0);
        QTest::newRow("-inf") << QStringLiteral("-9e999") << false << 0.0 << qint64(0);
        QTest::newRow("inf text") << QStringLiteral("'inf'") << false << 0.0 << qint64(0);
        QTest::newRow("blob") << QStringLiteral("x'3132'") << false << 0.0 << qint64(0);
        QTest::newRow("null") << QStringLiteral("NULL") << false << 0.0 << qint64(0);
        QTest::newRow("real") << QStringLiteral("12.5") << true << 12.5 << qint64(1250);
        // 0.625 is exact as a double, so this is a true half: 62.5 agorot become 63, and with a
        // minus -63.
        QTest::newRow("half an agora") << QStringLiteral("0.625") << true << 0.625 << qint64(63);
        QTest::newRow("minus half an agora") << QStringLiteral("-0.625") << true << -0.625 << qint64(-63);
        QTest::newRow("1,000.005 (1,000.00499... as a double)") << QStringLiteral("1000.005") << true << 1000.005
                                                             << qint64(100001);
        // As a double, 1.005 * 100 is slightly below 100.5 and would round to 100. Rounding by the
        // decimal digits 1.005 sees a true half and gives 101.
        QTest::newRow("1.005 (1.00499... as a double)") << QStringLiteral("1.005") << true << 1.005 << qint64(101);
        QTest::newRow("0.285 (0.28499... as a double)") << QStringLiteral("0.285") << true << 0.285 << qint64(29);
        QTest::newRow("2.675") << QStringLiteral("2.675") << true << 2.675 << qint64(268);
        QTest::newRow("250.505") << QStringLiteral("250.505") << true << 250.505 << qint64(25051);
        // The digits give 77723904241555.49 agorot, so ...555 is right; multiplying as a double
        // first would end at ...556.
        QTest::newRow("...415.5549, where amount * 100 carries to ...56")
            << QStringLiteral("777239042415.5549") << true << 777239042415.5549 << qint64(77723904241555);
        QTest::newRow("...899.8049 below zero") << QStringLiteral("-901234567899.8049") << true
                                                << -901234567899.8049 << qint64(-90123456789980);
        QTest::newRow("below half an agora") << QStringLiteral("1e-7") << true << 1e-7 << qint64(0);
        QTest::newRow("below half an agora, negative") << QStringLiteral("-0.004") << true << -0.004 << qint64(0);
        QTest::newRow("1.005 as text") << QStringLiteral("'1.005'") << true << 1.005 << qint64(101);
        // As a double this text is the same number as 1.005, yet its own digits lie below the
        // half. A text is therefore rounded from its digits, to 100, and not from the double it
        // converts to.
        QTest::newRow("as text, just below the half") << QStringLiteral("'1.00499999999999999'") << true
                                                      << 1.005 << qint64(100);
        QTest::newRow("as text, grouped, minus last") << QStringLiteral("'777,239,042,415.5549-'") << true
                                                      << -777239042415.5549 << qint64(-77723904241555);
        QTest::newRow("minus 1,000.005") << QStringLiteral("-1000.005") << true << -1000.005 << qint64(-100001);
        QTest::newRow("half an agora as text") << QStringLiteral("'2,500.625'") << true << 2500.625 << qint64(250063);
        // The limit itself still counts as a number, 10^14 agorot; one agora more, a few rows
        // down, does not.
        QTest::newRow("10^12 shekels") << QStringLiteral("1000000000000") << true << 1e12
                                       << qint64(100000000000000);
        QTest::newRow("minus 10^12 shekels as a real") << QStringLiteral("-1000000000000.0") << true << -1e12
                                                       << qint64(-100000000000000);
        QTest::newRow("an agora above 10^12 shekels") << QStringLiteral("1000000000000.01") << false << 0.0 << qint64(0);
        QTest::newRow("a shekel above 10^12 shekels") << QStringLiteral("1000000000001") << false << 0.0 << qint64(0);
        QTest::newRow("1e17") << QStringLiteral("1e17") << false << 0.0 << qint64(0);
        QTest::newRow("1e17 as text") << QStringLiteral("'1e17'") << false << 0.0 << qint64(0);
        QTest::newRow("1e308") << QStringLiteral("1e308") << false << 0.0 << qint64(0);
        QTest::newRow("-1e308") << QStringLiteral("-1e308") << false << 0.0 << qint64(0);
        QTest::newRow("largest integer") << QStringLiteral("9223372036854775807") << false << 0.0 << qint64(0);
        QTest::newRow("smallest integer") << QStringLiteral("-9223372036854775808") << false << 0.0 << qint64(0);
        QTest::newRow("largest integer as a real") << QStringLiteral("9223372036854775807.0") << false << 0.0 << qint64(0);
    }

    void amountTexts()
    {
        QFETCH(QString, literal);
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        QFETCH(qint64, agorot);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (") + literal + QStringLiteral(")"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT isnumeric(v) FROM t")).toInt() != 0, isNumber);
        const QVariant sqlAgorot = c.scalar(QStringLiteral("SELECT agorot(v) FROM t"));
        // SQL's agorot gives NULL for what is no number, not 0, so a sum leaves such a line out
        // and a query can find it.
        QCOMPARE(sqlAgorot.isNull(), !isNumber);
        std::optional<qint64> read;
        c.forEachRow(QStringLiteral("SELECT v FROM t"), {}, [&](const platform::StatementRow& row) {
            read = row.storedAgorot(0);
            // One row is enough, and returning false ends the reading.
            return false;
        });
        QCOMPARE(read.has_value(), isNumber);
        const QVariant stored = c.scalar(QStringLiteral("SELECT v FROM t"));
        // Compared as optionals, so this also holds for values that are no number, where both must
        // be empty.
        QCOMPARE(platform::storedAgorot(stored), read);
        if (!isNumber)
            return;
        QCOMPARE(*read, agorot);
        QCOMPARE(platform::storedNumber(stored), std::optional<double>(number));
        QCOMPARE(sqlAgorot.toLongLong(), agorot);
        // what a page sums: each line's agorot, as whole numbers
        c.execute(QStringLiteral("INSERT INTO t(v) SELECT v FROM t"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT sum(agorot(v)) FROM t")).toLongLong(), 2 * agorot);
    }

    void transactionRollsBackOnException()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (1)"));
        try {
            // tx is destroyed when the exception leaves the try block, which rolls back before the
            // handler and the checks after it run.
            Connection::Transaction tx(c);
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (2)"));
            c.execute(QStringLiteral("DELETE FROM t WHERE v = 1"));
            c.execute(QStringLiteral("INSERT INTO nothere VALUES (3)"));
            tx.commit();
            // Reached only if the statement before it did not throw. Without this line, a
            // connection that swallowed the error would be noticed later and less clearly.
            QFAIL("the failing statement did not throw");
        } catch (const DbError&) {
        }
        QVERIFY(!c.inTransaction());
        // Both kinds of change are undone: the inserted 2 is gone and the deleted 1 is back.
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("1"));

        {
            // A new transaction on the same connection shows that the failed one has left nothing
            // open.
            Connection::Transaction tx(c);
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES (4)"));
            tx.commit();
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    }

    // A prepared statement runs again with new values: each run binds all its values anew (none
    // left over from the run before), a run that fails leaves it usable, and the file's
    // before-first-write call comes at its first run, not when it is made.
    void preparedStatementRunsAgain()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(k INTEGER UNIQUE, v)"));
        int copies = 0;
        // Set after the CREATE TABLE, so the count starts with the writes of the prepared
        // statement.
        c.setBeforeFirstWrite([&copies] { ++copies; });
        {
            Connection::Prepared insert(c, QStringLiteral("INSERT INTO t(k, v) VALUES (?, ?)"));
            QCOMPARE(copies, 0);
            QCOMPARE(insert.execute({1, QStringLiteral("שכר")}), 1);
            QCOMPARE(copies, 1);
            QCOMPARE(insert.execute({2, QVariant()}), 1);
            // One value for two placeholders is refused. SQLite keeps earlier bindings when a
            // statement is reset, so without the check k = 3 could be stored with a value from a
            // run before.
            QVERIFY_THROWS_EXCEPTION(DbError, insert.execute({3}));
            // k is UNIQUE and 1 is taken, so this run fails inside SQLite; the statement has to be
            // reset before the next line can use it.
            QVERIFY_THROWS_EXCEPTION(DbError, insert.execute({1, QStringLiteral("again")}));
            QCOMPARE(insert.execute({3, 4.5}), 1);
        }
        QCOMPARE(copies, 1);
        const auto rows = c.query(QStringLiteral("SELECT k, v FROM t ORDER BY k"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].text(QStringLiteral("v")), QStringLiteral("שכר"));
        QVERIFY(rows[1].isNull(QStringLiteral("v")));
        QCOMPARE(rows[2].number(QStringLiteral("v")), 4.5);

        // inside a transaction, a failing run takes the earlier runs back with it
        try {
            // The transaction is declared before the statement, so on an exception the statement
            // is destroyed first and is no longer in the way when the rollback comes.
            Connection::Transaction tx(c);
            Connection::Prepared insert(c, QStringLiteral("INSERT INTO t(k, v) VALUES (?, ?)"));
            insert.execute({10, 1});
            // Key 2 is in the table from the first part of the test. The failure also takes back
            // key 10, so the count stays at 3.
            insert.execute({2, 1});
            tx.commit();
            QFAIL("the repeated key did not throw");
        } catch (const DbError&) {
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
    }

    void nestedTransactions()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        {
            Connection::Transaction outer(c);
            c.execute(QStringLiteral("INSERT INTO t(v) VALUES ('outer')"));
            {
                // Destroyed without a commit, the inner transaction takes back its own row and no
                // more; the outer one stays open and keeps the row inserted before.
                Connection::Transaction inner(c);
                c.execute(QStringLiteral("INSERT INTO t(v) VALUES ('inner, dropped')"));
            }
            QVERIFY(c.inTransaction());
            {
                Connection::Transaction inner(c);
                c.execute(QStringLiteral("INSERT INTO t(v) VALUES ('inner, kept')"));
                // An inner commit is not final by itself. The rows reach the file with the commit
                // of the outer transaction.
                inner.commit();
            }
            outer.commit();
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(v, '|') FROM t")).toString(),
                 QStringLiteral("outer|inner, kept"));
        // With no transaction open, commit is an error and not a silent success.
        QVERIFY_THROWS_EXCEPTION(DbError, c.commit());
    }

    void copyTableKeepsSchemaAndIds()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE \"dunmar\" (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                 "dat TEXT, kind TEXT DEFAULT '+1', income REAL, zee TEXT)"));
        c.execute(QStringLiteral("CREATE INDEX ix_dat ON dunmar(dat)"));
        // The rows get the ids 1 to 5 and an income of ten times the id.
        for (int i = 1; i <= 5; ++i)
            c.execute(QStringLiteral("INSERT INTO dunmar(dat, income) VALUES (?, ?)"),
                      {QDate(2024, 1, i), i * 10.0});
        c.execute(QStringLiteral("DELETE FROM dunmar WHERE id = 5"));   // the counter stays at 5

        // Of the rows left, those with an income of at least 20 are ids 2, 3 and 4; id 5 would
        // match as well but is deleted. The condition takes bound values like any other statement.
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("tmpDunmar"), QStringLiteral("income >= ?"), {20.0});
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(id) FROM tmpDunmar")).toString(),
                 QStringLiteral("2,3,4"));
        QCOMPARE(c.columns(QStringLiteral("tmpDunmar")), c.columns(QStringLiteral("dunmar")));
        // The copy's own CREATE statement is read because a plain CREATE TABLE AS SELECT would
        // keep the column names and lose AUTOINCREMENT, the defaults and the key.
        const QString sql = c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'tmpDunmar'")).toString();
        QVERIFY2(sql.contains(QStringLiteral("AUTOINCREMENT")), qPrintable(sql));
        QVERIFY2(sql.contains(QStringLiteral("DEFAULT '+1'")), qPrintable(sql));
        // Names of indexes are unique within a schema, so the copy's index must bear another name
        // than ix_dat. The test therefore looks for it by its table.
        QVERIFY(c.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tmpDunmar'")).isValid());

        // a new line gets a fresh id, never one the source already handed out
        c.execute(QStringLiteral("INSERT INTO tmpDunmar(dat) VALUES ('2024-02-01')"));
        // The highest id copied is 4, so a counter set from the copy's rows would give 5, the id
        // of the deleted line. 6 shows that the source's counter was carried over.
        QCOMPARE(c.lastInsertId(), 6);
        c.execute(QStringLiteral("INSERT INTO tmpDunmar(dat) VALUES ('2024-02-02')"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT kind FROM tmpDunmar WHERE id = ?"), {c.lastInsertId()}).toString(),
                 QStringLiteral("+1"));

        // copying again replaces the copy
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("tmpDunmar"));
        // The four lines of the source, without the two added to the earlier copy, and without a
        // condition this time.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpDunmar")).toInt(), 4);

        // the copy can take the source's place and be copied once more
        {
            // Dropping and renaming belong in one transaction, so that a failure in between does
            // not leave the file without its dunmar table.
            Connection::Transaction tx(c);
            c.dropTable(QStringLiteral("dunmar"));
            c.execute(QStringLiteral("ALTER TABLE tmpDunmar RENAME TO dunmar"));
            tx.commit();
        }
        // The table now called dunmar was itself a copy, and its stored CREATE statement was
        // rewritten by the rename. Copying must work from that text as well.
        c.copyTable(QStringLiteral("dunmar"), QStringLiteral("tmpDunmar"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM tmpDunmar")).toInt(), 4);
        c.dropTable(QStringLiteral("tmpDunmar"));
        c.dropTable(QStringLiteral("tmpDunmar"));   // a missing table is no error
        QVERIFY(!c.tableExists(QStringLiteral("tmpDunmar")));
    }

    // Any text is one table's name, quoted as a whole: a quote, a blank, a bracket or a
    // parenthesis is part of it, and a dot never splits it into a schema and a name.
    void anyTextIsOneTableName_data()
    {
        QTest::addColumn<QString>("name");
        // Joined into a statement without quoting, this name would end the table's name early and
        // drop t. The count of t at the end shows that it did not.
        QTest::newRow("quote") << QStringLiteral("x\"; DROP TABLE t; --");
        QTest::newRow("blank") << QStringLiteral("a b");
        // Split at the dot this would mean the table t in the schema main, that is the source
        // itself, and the copy would be refused or would hit t.
        QTest::newRow("dot") << QStringLiteral("main.t");
        QTest::newRow("bracket") << QStringLiteral("t]");
        QTest::newRow("parenthesis") << QStringLiteral("a(b");
        QTest::newRow("hebrew") << QStringLiteral("שורות");
    }

    void anyTextIsOneTableName()
    {
        QFETCH(QString, name);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (1)"));
        c.copyTable(QStringLiteral("t"), name);
        QVERIFY(c.tableExists(name));
        QCOMPARE(c.columns(name), QStringList{QStringLiteral("v")});
        QVERIFY(c.columnExists(name, QStringLiteral("V")));
        // TableName's sql() gives the quoted form for use in a statement of one's own.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM ") + TableName(name).sql()).toInt(), 1);
        // the copy is copied again under its own name, as SQLite stored it (quoted)
        c.copyTable(name, QStringLiteral("u"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM u")).toInt(), 1);
        c.dropTable(QStringLiteral("u"));
        c.dropTable(name);
        QVERIFY(!c.tableExists(name));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
        // One entry is left in sqlite_master, the table t, so neither the copies nor anything made
        // by a name taken for SQL remain.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt(), 1);
    }

    // A table of an attached file is named by its schema and its name.
    void tableOfAnotherSchema()
    {
        const QString other = newFile();
        {
            // The block closes this connection before the file is attached to the other one.
            Connection o;
            o.open(other, true);
            o.execute(QStringLiteral("CREATE TABLE \"a.b\"(id INTEGER PRIMARY KEY, v)"));
        }
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("ATTACH DATABASE ? AS \"other file\""), {other});
        // The two-part form is the one way to name a schema here, as a dot within a single text
        // belongs to the name.
        const TableName table(QStringLiteral("other file"), QStringLiteral("a.b"));
        QCOMPARE(table.sql(), QStringLiteral("\"other file\".\"a.b\""));
        QVERIFY(c.tableExists(table));
        QVERIFY(!c.tableExists(QStringLiteral("a.b")));   // not in main
        QCOMPARE(c.columns(table), (QStringList{QStringLiteral("id"), QStringLiteral("v")}));
        QVERIFY(c.isRowNumber(table, QStringLiteral("id")));
        // The copy is made inside the attached file. Dropping it afterwards must leave the source,
        // whose own name has a dot in it, untouched.
        c.copyTable(table, TableName(QStringLiteral("other file"), QStringLiteral("c")));
        QVERIFY(c.tableExists(TableName(QStringLiteral("other file"), QStringLiteral("c"))));
        c.dropTable(TableName(QStringLiteral("other file"), QStringLiteral("c")));
        QVERIFY(!c.tableExists(TableName(QStringLiteral("other file"), QStringLiteral("c"))));
        QVERIFY(c.tableExists(table));
    }

    void copyRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("missing source") << QStringLiteral("nothere") << QStringLiteral("u");
        // SQLite ignores case in table names, so T is t. As copying replaces an existing target,
        // going ahead would drop the source before it was read; the count below shows that its row
        // is still there.
        QTest::newRow("onto itself") << QStringLiteral("t") << QStringLiteral("T");
    }

    void copyRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        c.execute(QStringLiteral("INSERT INTO t(v) VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.copyTable(from, to));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).toInt(), 1);
    }

    void forEachStreamsAndStops()
    {
        Connection c;
        c.open(newFile(), true);
        c.execute(QStringLiteral("CREATE TABLE t(v)"));
        {
            // One transaction for the hundred inserts saves a commit, and with it a write to the
            // disk, for each of them.
            Connection::Transaction tx(c);
            for (int i = 0; i < 100; ++i)
                c.execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {i});
            tx.commit();
        }
        int seen = 0;
        QList<qint64> got;
        c.forEach(QStringLiteral("SELECT v FROM t ORDER BY v"), {}, [&](const platform::Row& r) {
            got << r.integer(QStringLiteral("V"));
            ++seen;
            // The row is counted before the test, so the tenth row, with the value 9, is still
            // delivered and then ends the loop.
            return seen < 10;
        });
        QCOMPARE(seen, 10);
        QCOMPARE(got, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // rows kept by the callback keep their own values
        QVector<platform::Row> kept;
        c.forEach(QStringLiteral("SELECT v FROM t WHERE v < 3 ORDER BY v"), {}, [&](const platform::Row& r) {
            // The Row is copied and outlives the callback. Its values must stay its own and not
            // follow the statement to the next row.
            kept << r;
            return true;
        });
        QCOMPARE(kept.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(kept[i].integer(QStringLiteral("v")), i);
        const auto rows = c.query(QStringLiteral("SELECT v AS Value FROM t"));
        QCOMPARE(rows.size(), 100);
        // The addresses are compared, not the contents: the rows share one list, so a large result
        // does not carry its column names once per row.
        QCOMPARE(&rows.first().names(), &rows.last().names());   // one names list for all rows
    }

    void twoProcessesShareOneFile()
    {
        const QString path = newFile();
        Connection c;
        // This connection stays open to the end of the test, so both processes hold the file at
        // the same time.
        c.open(path, true);
        c.execute(QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, v TEXT)"));

        testsupport::ChildProcess child;
        // The test program starts itself; the flag and the path are the two arguments by which
        // main tells the child from a test run.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag), path});
        QVERIFY(child.waitForStarted(testsupport::testWaitLimit()));
        QVERIFY(child.waitForReadyRead(testsupport::testWaitLimit()));
        // Waiting for this line makes the order certain: the child has opened and read the file
        // before the parent writes.
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        // the child holds the file open, idle; this side writes
        {
            Connection::Transaction tx(c);
            for (int i = 0; i < 3; ++i)
                c.execute(QStringLiteral("INSERT INTO t(v) VALUES (?)"), {QStringLiteral("parent")});
            tx.commit();
        }
        // Outside a transaction, so it commits by itself. It changes a row and adds none, which
        // leaves the count at 3.
        c.execute(QStringLiteral("UPDATE t SET v = ? WHERE id = 1"), {QStringLiteral("parent'1")});

        // The newline matters, as the child reads a whole line and would go on waiting without it.
        child.write("go\n");
        QVERIFY(child.waitForFinished(testsupport::testWaitLimit()));
        const QByteArray out = child.readAll().trimmed();
        QCOMPARE(child.exitCode(), 0);
        // The child had the file open before the three rows were written and still counts them, so
        // it does not answer from pages it read earlier.
        QCOMPARE(out, QByteArray("count 3"));
        // and this side reads what the child wrote
        QCOMPARE(c.scalar(QStringLiteral("SELECT v FROM t WHERE id = 4")).toString(), QStringLiteral("child"));
    }
};

int main(int argc, char** argv)
{
    // Decided before QTest sees the arguments, as it would refuse an option it does not know.
    // Exactly two arguments are asked for, so a normal run with options of QTest goes on to the
    // tests.
    if (argc == 3 && qstrcmp(argv[1], kChildFlag) == 0)
        return childMain(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    // Created after the application object and so destroyed before it; the temporary folder is
    // removed at that point.
    TestConnection t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_connection.moc"
