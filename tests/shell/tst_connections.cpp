// The main window's connections: opening by path with the captions, closing and reopening by
// the flags, the traced statement, the bank-data file and the parameters database.
#include "shell/Connections.h"
#include "platform/Folders.h"
#include "platform/Mailbox.h"
#include "model/Trace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::Connection;
using platform::DbError;
using shell::Connections;

// Runs the connection object of the main window against real database files in a temporary folder
// tree. The first step builds the folders and points environment variables at them, so the code
// under test finds its program, system, log and temp folders there. Results are judged by three
// things: the open flags, what lies on disk, and the lines in the trace file. That trace file is
// shared by all tests, so it is emptied before each one, and again inside a test once its own
// setup has left lines in it. The main database is shared too, so what one test writes there is
// still there for the next.
class TestConnections : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase and used by several tests, none of which deletes it. A test that
    // needs a file to vanish makes one of its own.
    QString m_file;

    // The slash at the end lets callers append a file name directly: sub("data") + "shop.cfx"
    // gives ".../data/shop.cfx".
    QString sub(const QString& name) const { return m_dir.filePath(name) + QLatin1Char('/'); }

    // Gives an empty list when the trace file can't be opened, so a comparison with expected lines
    // fails instead of reading stale text.
    static QStringList traceLines()
    {
        QFile f(model::traceFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Splitting text that ends in a newline leaves an empty last entry. It has to go, or the
        // exact list comparisons would fail.
        lines.removeAll(QString());
        for (QString& l : lines) {   // without the process id in front
            // A line without the prefix is kept whole, so it still shows up in a comparison.
            if (l.startsWith(model::traceLinePrefix()))
                l.remove(0, model::traceLinePrefix().size());
        }
        return lines;
    }

    // Leaves tracing switched on whatever it was before, so the calls that follow can be checked
    // by their lines.
    static void clearTrace()
    {
        model::setTraceEnabled(false);
        QFile::remove(model::traceFilePath());
        model::setTraceEnabled(true);
    }

    // The connection is local, so it is gone before the test opens the same file through
    // Connections. An empty script means the file is only opened.
    static void makeDb(const QString& path, const QString& script)
    {
        Connection c;
        c.open(path, true);
        if (!script.isEmpty())
            c.executeScript(script);
    }

private slots:
    void initTestCase()
    {
        for (const char* d : {"program", "system", "logs", "tmp", "data"})
            QVERIFY(QDir().mkpath(m_dir.filePath(QString::fromLatin1(d))));
        // These must be set before the code under test is asked for a path. The readParameter
        // test, for one, expects its file directly under "system".
        qputenv("DUNMAR_PROGRAM_DIR", sub(QStringLiteral("program")).toLocal8Bit());
        qputenv("DUNMAR_SYSTEM_DIR", sub(QStringLiteral("system")).toLocal8Bit());
        qputenv("DUNMAR_LOG_DIR", sub(QStringLiteral("logs")).toLocal8Bit());
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        m_file = sub(QStringLiteral("data")) + QStringLiteral("shop.cfx");
        // The column name "in" is quoted because IN is an SQL keyword. Defaults holds a single
        // row: its 90 is read back to prove the right file was opened, and its password is
        // restored by the test that changes it.
        makeDb(m_file, QStringLiteral("CREATE TABLE dunmar(id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT, confirm TEXT, \"in\" REAL);"
                                      "CREATE TABLE Defaults(Password TEXT, NDays INTEGER);"
                                      "INSERT INTO Defaults VALUES ('secret', 90);"));
    }

    // Qt Test calls this before every data row as well, so rows don't see each other's trace
    // lines.
    void init() { clearTrace(); }
    void cleanupTestCase() { model::setTraceEnabled(false); }

    void openConSetsCaptionsAndFlag()
    {
        MainPublicState state;
        state.progMode = 2;
        Connections con(state);
        QString label, caption;
        con.OpenCon(m_file, [&](const QString& l, const QString& c) {
            label = l;
            caption = c;
        });
        // For "shop.cfx" the label is the bare name with three spaces after it, while the caption
        // puts the program's name in front.
        QCOMPARE(label, QStringLiteral("shop   "));
        QCOMPARE(caption, QStringLiteral("דונמר - shop"));
        QCOMPARE(state.currentFilePath, m_file);
        QVERIFY(con.isCnOpen);
        QVERIFY(state.cn->isOpen());
        QCOMPARE(state.cn->scalar(QStringLiteral("SELECT NDays FROM Defaults")).toInt(), 90);
        const QStringList t = traceLines();
        // value() gives an empty string when the list is too short, and a failed QCOMPARE leaves
        // the test, so last() further down is not reached on an empty list. Lines between the
        // second and the last are not pinned here.
        QCOMPARE(t.value(0), QStringLiteral("*** OpenCon: <<<< starting"));
        QCOMPARE(t.value(1), QStringLiteral("*** OpenCon: progMode=2"));
        QCOMPARE(t.last(), QStringLiteral("*** OpenCon: >>>> finished"));
        QCOMPARE(Connections::windowCaption(m_file), caption);
    }

    void openConOnMissingFileFails()
    {
        MainPublicState state;
        Connections con(state);
        QVERIFY_THROWS_EXCEPTION(DbError, con.OpenCon(sub(QStringLiteral("data")) + QStringLiteral("none.cfx")));
        QVERIFY(!con.isCnOpen);
        QVERIFY(!state.cn->isOpen());
        // Opening a path that doesn't exist must fail without leaving a new, empty database there.
        QVERIFY(!QFile::exists(sub(QStringLiteral("data")) + QStringLiteral("none.cfx")));
    }

    void closeAndReopenFollowTheFlag()
    {
        MainPublicState state;
        Connections con(state);
        con.OpenCon(m_file);
        clearTrace();

        // Closed twice on purpose: the first call does the work, the second finds the flag down
        // and traces only its start, the flag and its finish.
        con.closeCn();
        con.closeCn();
        QVERIFY(!con.isCnOpen);
        QVERIFY(!state.cn->isOpen());
        QCOMPARE(traceLines(), (QStringList{
                                   QStringLiteral("*** closeCn: <<<< starting"),
                                   QStringLiteral("*** closeCn: isCnOpen=True"),
                                   QStringLiteral("*** closeCn: going to close cn"),
                                   QStringLiteral("*** closeCn: closed cn"),
                                   QStringLiteral("*** closeCn: >>>> finished"),
                                   QStringLiteral("*** closeCn: <<<< starting"),
                                   QStringLiteral("*** closeCn: isCnOpen=False"),
                                   QStringLiteral("*** closeCn: >>>> finished"),
                               }));

        clearTrace();
        // No path is passed, so the file has to be the one from the earlier OpenCon, even though
        // closeCn came between.
        con.reopenCon();
        QVERIFY(con.isCnOpen);
        QCOMPARE(state.cn->path(), m_file);
        state.cn->execute(QStringLiteral("INSERT INTO dunmar(detail) VALUES ('kept open')"));
        con.reopenCon();   // open: nothing happens, the connection is the same
        // The last inserted id belongs to the connection that did the insert. Had the second
        // reopenCon replaced the connection, the id would be lost and no longer match MAX(id).
        QCOMPARE(state.cn->lastInsertId(), state.cn->scalar(QStringLiteral("SELECT MAX(id) FROM dunmar")).toLongLong());
        QCOMPARE(traceLines(), (QStringList{
                                   QStringLiteral("*** reopenCon: <<<< starting"),
                                   QStringLiteral("*** reopenCon: isCnOpen=False"),
                                   QStringLiteral("*** reopenCon: going to reopen cn"),
                                   QStringLiteral("*** reopenCon: reopened cn"),
                                   QStringLiteral("*** reopenCon: >>>> finished"),
                                   QStringLiteral("*** reopenCon: <<<< starting"),
                                   QStringLiteral("*** reopenCon: isCnOpen=True"),
                                   QStringLiteral("*** reopenCon: >>>> finished"),
                               }));
    }

    void reopenOfVanishedFileFails()
    {
        // A file of its own, since it is deleted below and the shared one must survive for the
        // other tests.
        const QString path = sub(QStringLiteral("data")) + QStringLiteral("gone.cfx");
        makeDb(path, QStringLiteral("CREATE TABLE t(v);"));
        MainPublicState state;
        Connections con(state);
        con.OpenCon(path);
        con.closeCn();
        QVERIFY(QFile::remove(path));
        QVERIFY_THROWS_EXCEPTION(DbError, con.reopenCon());
        QVERIFY(!con.isCnOpen);
        QVERIFY(!QFile::exists(path));   // not created empty in its place
        con.closeCn();                   // safe in any state
    }

    // The statement is traced, never the values bound to it.
    void executeSqlTracesTheStatement()
    {
        MainPublicState state;
        Connections con(state);
        con.OpenCon(m_file);
        clearTrace();
        const QString sql = QStringLiteral("INSERT INTO dunmar(detail, confirm, \"in\") VALUES (?, ?, ?)");
        // The first argument is only the name that heads the trace lines. The result is the number
        // of rows changed, here 1.
        QCOMPARE(con.executeSQL(QStringLiteral("cmdAdd_Click"), sql,
                                {QStringLiteral("O'Brien"), QStringLiteral("REF-4471"), 7300.25}),
                 1);
        // The apostrophe comes back unchanged, which shows the value was bound and not pasted into
        // the SQL text.
        QCOMPARE(state.cn->scalar(QStringLiteral("SELECT detail FROM dunmar WHERE id = ?"), {state.cn->lastInsertId()})
                     .toString(),
                 QStringLiteral("O'Brien"));
        // Comparing the whole list also proves that no further line carries the bound values; the
        // statement appears with its question marks.
        QCOMPARE(traceLines(), (QStringList{
                                   QStringLiteral("*** cmdAdd_Click: going to execute: -->") + sql + QStringLiteral("<--"),
                                   QStringLiteral("*** cmdAdd_Click: done executing: -->") + sql + QStringLiteral("<--"),
                               }));
    }

    void executeSqlNeverTracesAPassword()
    {
        MainPublicState state;
        Connections con(state);
        con.OpenCon(m_file);
        clearTrace();
        con.executeSQL(QStringLiteral("changePassword"), QStringLiteral("UPDATE Defaults SET Password = ?"),
                       {QStringLiteral("n3wS3cret")});
        const QStringList t = traceLines();
        // Without this count the loop below would pass on an empty trace and prove nothing.
        QCOMPARE(t.size(), 2);
        for (const QString& line : t)
            QVERIFY2(!line.contains(QStringLiteral("n3wS3cret")), qPrintable(line));
        // Puts the shared file's password back to what initTestCase stored.
        con.executeSQL(QStringLiteral("changePassword"), QStringLiteral("UPDATE Defaults SET Password = ?"),
                       {QStringLiteral("secret")});
    }

    void failingStatementReachesCaller()
    {
        MainPublicState state;
        Connections con(state);
        con.OpenCon(m_file);
        clearTrace();
        QVERIFY_THROWS_EXCEPTION(DbError, con.executeSQL(QStringLiteral("p"), QStringLiteral("DELETE FROM nothere")));
        // The line before execution is there, but no "done executing" line, because the exception
        // leaves in between.
        QCOMPARE(traceLines(), QStringList{QStringLiteral("*** p: going to execute: -->DELETE FROM nothere<--")});
        con.closeCn();
        // This table does exist, so here the error comes from the closed connection. No row is
        // deleted.
        QVERIFY_THROWS_EXCEPTION(DbError, con.executeSQL(QStringLiteral("p"), QStringLiteral("DELETE FROM dunmar")));
    }

    void bankDataFiles_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<int>("iBank");
        QTest::addColumn<QString>("expected");
        // A bank's file lies in the private folder of the mailboxes ("private/").
        QTest::newRow("bank 3") << false << 3 << QStringLiteral("private/bankdata3.db");
        QTest::newRow("bank 12") << false << 12 << QStringLiteral("private/bankdata12.db");
        // The number is 98, yet the expected name holds no number: the demo flag decides the file.
        QTest::newRow("demo") << true << 98 << QStringLiteral("program/demo.mdb");
    }

    void bankDataFiles()
    {
        QFETCH(bool, demo);
        QFETCH(int, iBank);
        QFETCH(QString, expected);
        MainPublicState state;
        Connections con(state);
        // The flag must be set before the path is asked for, because bankDataPath depends on it.
        con.isDemoBank = demo;
        const QString path = con.bankDataPath(iBank);
        // "private" has 7 letters, so mid(7) keeps the slash: "private/bankdata3.db" becomes
        // "/bankdata3.db" after the mailbox folder. cleanPath then evens out any doubled slash.
        const QString expectedPath = expected.startsWith(QLatin1String("private/"))
            ? platform::Mailbox::folder() + expected.mid(7)
            : m_dir.filePath(expected);
        QCOMPARE(QDir::cleanPath(path), QDir::cleanPath(expectedPath));
        QVERIFY(!path.startsWith(platform::folders::tempDir() + QStringLiteral("bankdata")));
        // openCnNew doesn't create a missing file, so the database has to be made first.
        makeDb(path, QStringLiteral("CREATE TABLE bank(v);"));
        QVERIFY(con.cnNewPath.isEmpty());
        con.openCnNew(iBank);
        QVERIFY(con.isCnNewOpen);
        QCOMPARE(con.cnNewPath, path);
        QVERIFY(con.cnNew->tableExists(QStringLiteral("bank")));
        // For bank 3 this asks for bank 4, for which no file was made. The call must return
        // quietly and keep the path of the open one.
        con.openCnNew(iBank + 1);   // open: nothing changes
        QCOMPARE(con.cnNewPath, path);
        con.closeCnNew();
        con.closeCnNew();
        QVERIFY(!con.isCnNewOpen);
        QVERIFY(!con.cnNew->isOpen());
        QFile::remove(path);
    }

    void missingBankDataFileFails()
    {
        MainPublicState state;
        Connections con(state);
        // No test makes a file for bank 77, so this open must throw, leave the flag down and
        // create nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, con.openCnNew(77));
        QVERIFY(!con.isCnNewOpen);
        QVERIFY(!QFile::exists(con.bankDataPath(77)));
    }

    void killDB_data()
    {
        // The last column is both the expected return value and whether the file is gone because
        // of the call. A file that was already missing counts as not deleted.
        QTest::addColumn<bool>("simulate");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("normal") << false << false << true << true;
        QTest::newRow("simulation keeps it") << true << false << true << false;
        QTest::newRow("demo keeps it") << false << true << true << false;
        QTest::newRow("already gone") << false << false << false << false;
    }

    void killDB()
    {
        QFETCH(bool, simulate);
        QFETCH(bool, demo);
        QFETCH(bool, exists);
        QFETCH(bool, deleted);
        MainPublicState state;
        Connections con(state);
        con.isDemoBank = demo;
        const QString path = con.bankDataPath(3);
        makeDb(path, QStringLiteral("CREATE TABLE bank(v);"));
        // killDB is called while this connection is still open, except in the "already gone" row,
        // which closes it first.
        con.openCnNew(3);
        if (!exists) {
            con.closeCnNew();
            QFile::remove(path);
        }
        clearTrace();
        QCOMPARE(con.killDB(simulate), deleted);
        // Worked through: "normal" gives true and not true, so no file; the simulation and demo
        // rows give true and not false, so the file stays; "already gone" gives false.
        QCOMPARE(QFile::exists(path), exists && !deleted);
        const QStringList t = traceLines();
        // The kill lines must appear exactly when a file was deleted, so a simulation may not
        // claim a kill in the trace.
        QCOMPARE(t.contains(QStringLiteral("*** killDB: going to kill: -->") + path + QStringLiteral("<--")), deleted);
        QCOMPARE(t.contains(QStringLiteral("*** killDB: killed it")), deleted);
        if (deleted)
            QVERIFY(!con.isCnNewOpen);
        // Rows that keep the file may still have it open, so it is closed and removed here before
        // the next row reuses the path.
        con.closeCnNew();
        QFile::remove(path);
    }

    void dbMsgBoxTraces()
    {
        Connections::DBMsgBox(QStringLiteral("Form_Load"), QStringLiteral("Hello, System Directory: -->/x<--"), 14,
                              QStringLiteral("White"), QStringLiteral("Black"));
        // Only the procedure name and the text reach the trace; the number and the two colour
        // words leave nothing there.
        QCOMPARE(traceLines(), QStringList{QStringLiteral("*** Form_Load: Hello, System Directory: -->/x<--")});
    }

    void readParameter_data()
    {
        QTest::addColumn<QString>("script");   // "-" = no file, "junk" = not a database
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("value");
        const QString table = QStringLiteral("CREATE TABLE PARAMETER(PARAMETER TEXT, T TEXT);");
        QTest::newRow("present") << table + "INSERT INTO PARAMETER VALUES ('directory', '/home/u/my files');"
                                 << "directory" << true << "/home/u/my files";
        // The stored key is in capitals and the key asked for is not, so the lookup has to ignore
        // case.
        QTest::newRow("key case") << table + "INSERT INTO PARAMETER VALUES ('DIRECTORY', '/d');" << "directory"
                                  << true << "/d";
        // In SQL 'a''b' is the text a'b, and the key is passed as a plain a'b.
        QTest::newRow("apostrophe in key") << table + "INSERT INTO PARAMETER VALUES ('a''b', 'v');" << "a'b" << true
                                           << "v";
        // An empty string counts as found, whereas the NULL row below counts as not found. Callers
        // can tell the two apart.
        QTest::newRow("empty value") << table + "INSERT INTO PARAMETER VALUES ('directory', '');" << "directory"
                                     << true << "";
        QTest::newRow("missing row") << table << "directory" << false << "";
        QTest::newRow("null value") << table + "INSERT INTO PARAMETER VALUES ('directory', NULL);" << "directory"
                                    << false << "";
        QTest::newRow("missing table") << "CREATE TABLE other(v);" << "directory" << false << "";
        QTest::newRow("missing file") << "-" << "directory" << false << "";
        QTest::newRow("not a database") << "junk" << "directory" << false << "";
    }

    void readParameter()
    {
        QFETCH(QString, script);
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, value);
        const QString path = shell::parametersFilePath();
        QCOMPARE(path, sub(QStringLiteral("system")) + QStringLiteral("DunmarParams.mdb"));
        // Each row starts without the file, so the "-" row really tests a missing one.
        QFile::remove(path);
        if (script == QLatin1String("junk")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 200 bytes of the letter x make a file that exists but is no database. The file
            // object closes at the end of this block, before the read.
            f.write(QByteArray(200, 'x'));
        } else if (script != QLatin1String("-")) {
            makeDb(path, script);
        }
        const auto got = shell::readParameter(key);
        // Checked before the value is taken, since dereferencing an empty optional is undefined.
        // Every failure ends here as "not found", not as an exception.
        QCOMPARE(got.has_value(), found);
        if (found)
            QCOMPARE(*got, value);
        // Reading must leave the disk as it was: a missing file is not created, and one that isn't
        // a database is not removed.
        QCOMPARE(QFile::exists(path), script != QLatin1String("-"));
        QFile::remove(path);
    }
};

QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
