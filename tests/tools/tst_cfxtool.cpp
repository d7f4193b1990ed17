// cfxtool builds cash-flow files from SQL, prints their tables and writes the parameters
// database; files it builds read back in the standard line order.
#include "shell/Connections.h"
#include "model/CfxSchema.h"
#include "model/LineOrder.h"
#include "platform/Connection.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one run of the tool left behind. The exit code starts at -1 and stays so when the run does
// not end in time or crashes, so a test that expects 0 or 2 fails in both cases.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the tool has ended, so the files it wrote can be opened as soon as this returns.
ToolRun runTool(const QStringList& args)
{
    testsupport::ChildProcess p;
    p.setTestReadsErrors(true);
    p.start(testsupport::binPath("cfxtool"), args);
    ToolRun r;
    // A run that outlasts the limit comes back with -1 and empty texts. Checking that err is not
    // empty therefore tells a refusal from a hang.
    if (!p.waitForFinished(testsupport::testWaitLimit()))
        return r;
    // Qt gives a meaningful exit code after a normal exit only, so a crash is turned into -1 here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readErrors());
    return r;
}

// Returns the path so that the call can stand inside an argument list. The file is closed on
// return, before the tool is started on it.
QString writeText(const QString& path, const QString& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

// The kinds that the line order cases use. A kind missing here would drop its lines from the join
// with category in lineOrderReadsBack. Sorted as plain text, '+10' would come before '+9' and
// '-10' before '-3', which is what the kind order has to avoid.
const char* kClassification = R"sql(
INSERT INTO category (id, category) VALUES ('+0','a'),('+9','b'),('+10','c'),('+12','d'),
    ('-0','e'),('-3','f'),('-10','g');
)sql";

// One INSERT statement, ended so that several can be joined into a script. It names no id, so ids
// follow the order of the calls. An empty date is stored as NULL, not as an empty text. Kind and
// detail are pasted in unescaped and must hold no apostrophe.
QString line(const QString& kind, const QString& date, const QString& detail, double in, double out)
{
    // The first arg call fills %1 to %3 in one pass, and the next two fill the lowest marker left,
    // %4 and then %5. A detail holding such a marker would be filled in too. For example
    // line("-3", "2024-05-01", "x", 0, 10) gives VALUES ('-3', '2024-05-01', ' ', 'x', 0, 10, 1,
    // ...).
    return QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo) "
                          "VALUES ('%1', %2, ' ', '%3', %4, %5, 1, ' ', 'ללא צבע');\n")
        .arg(kind, date.isEmpty() ? QStringLiteral("NULL") : "'" + date + "'", detail)
        .arg(in)
        .arg(out);
}

} // namespace

// Each test works in a temporary folder of its own, so the tests share no files and can run in any
// order. Most of what the tool builds is read back through platform::Connection rather than taken
// from its output.
class tst_cfxtool : public QObject {
    Q_OBJECT

private slots:
    // Apart from the row where the details are all equal, the lines are inserted in an order that
    // differs from the expected one, so reading them back in id order would fail.
    void lineOrderReadsBack_data()
    {
        QTest::addColumn<QString>("lines");   // inserted in this order
        QTest::addColumn<QStringList>("expected");  // details in the standard line order
        QTest::newRow("income before expense on one date")
            << line("-3", "2024-05-01", "x", 0, 10) + line("+12", "2024-05-01", "y", 10, 0)
            << QStringList{"y", "x"};
        // Compared as text "+10" comes before "+9". Comparing the length first puts the two
        // characters of "+9" ahead, and the digits then decide between "+10" and "+12".
        QTest::newRow("kind number by length, then digits")
            << line("+10", "2024-05-01", "ten", 1, 0) + line("+9", "2024-05-01", "nine", 1, 0)
                   + line("+12", "2024-05-01", "twelve", 1, 0)
            << QStringList{"nine", "ten", "twelve"};
        QTest::newRow("expense numbers too")
            << line("-10", "2024-05-01", "ten", 0, 1) + line("-3", "2024-05-01", "three", 0, 1)
                   + line("-0", "2024-05-01", "zero", 0, 1)
            << QStringList{"zero", "three", "ten"};
        // On one date the income would lead; here the expense is a day earlier and must win over
        // the kind.
        QTest::newRow("date comes first")
            << line("+0", "2024-05-02", "later income", 1, 0) + line("-3", "2024-05-01", "earlier expense", 0, 1)
            << QStringList{"earlier expense", "later income"};
        QTest::newRow("then detail, income, expense")
            << line("+9", "2024-05-01", "b", 1, 0) + line("+9", "2024-05-01", "a", 5, 0)
                   + line("+9", "2024-05-01", "a", 2, 0)
            << QStringList{"a", "a", "b"};
        // The three details are the same, so the expected list cannot show a wrong order. This row
        // counts in the comparison of ids with the reversed order, where the last two lines differ
        // in nothing but their id.
        QTest::newRow("then expense, then id")
            << line("-3", "2024-05-01", "a", 0, 5) + line("-3", "2024-05-01", "a", 0, 2)
                   + line("-3", "2024-05-01", "a", 0, 2)
            << QStringList{"a", "a", "a"};
        QTest::newRow("a line without a date comes first")
            << line("+9", "2024-05-01", "dated", 1, 0) + line("+9", "", "no date", 1, 0)
            << QStringList{"no date", "dated"};
    }
    void lineOrderReadsBack()
    {
        QFETCH(QString, lines);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString sql = writeText(dir.filePath("f.sql"), QString::fromUtf8(kClassification) + lines);
        const QString cfx = dir.filePath("f.cfx");
        const ToolRun r = runTool({"build", sql, cfx});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        platform::Connection cn;
        cn.open(cfx);
        QStringList details;
        for (const platform::Row& row :
             cn.query("SELECT dunmar.id, kind, date, detail, [in], out FROM dunmar ORDER BY "
                      + model::lineOrder("dunmar")))
            details << row.text("detail");
        QCOMPARE(details, expected);

        // The reversed order reads the same lines exactly the other way round, ties included.
        QStringList ids, reversedIds;
        // Ids are compared because details can repeat within a case, and swapped ties would then
        // go unseen.
        for (const platform::Row& row :
             cn.query("SELECT dunmar.id FROM dunmar ORDER BY " + model::lineOrder("dunmar")))
            ids << row.text("id");
        // Prepending turns the list round while reading: ids arriving as 3, 1, 2 are gathered as
        // 2, 1, 3, which must equal the forward list.
        for (const platform::Row& row :
             cn.query("SELECT id FROM dunmar ORDER BY " + model::lineOrderReversed()))
            reversedIds.prepend(row.text("id"));
        QCOMPARE(reversedIds, ids);

        // The order with the table name qualified also works joined with the kind table.
        QStringList joined;
        // Both tables have an id column, so an unqualified id in the order would be ambiguous in
        // this join.
        for (const platform::Row& row :
             cn.query("SELECT dunmar.id, kind, detail FROM dunmar, category WHERE kind = category.id "
                      "ORDER BY " + model::lineOrder("dunmar")))
            joined << row.text("detail");
        QCOMPARE(joined, expected);

        // The kinds in kind order: income first, each sign by number.
        QStringList kinds;
        // Unlike lineOrder, kindOrder is put straight after the table name, so it has to bring its
        // own ORDER BY.
        for (const platform::Row& row : cn.query("SELECT id FROM category " + model::kindOrder()))
            kinds << row.text("id");
        QCOMPARE(kinds, QStringList({"+0", "+9", "+10", "+12", "-0", "-3", "-10"}));
    }

    void buildBasicFixture()
    {
        QTemporaryDir dir;
        const QString cfx = testsupport::buildFixture(dir.path(), "basic.sql");
        platform::Connection cn;
        cn.open(cfx);
        for (const QString& t : model::cfxTables())
            QVERIFY2(cn.tableExists(t), qPrintable(t));
        QCOMPARE(cn.scalar("SELECT count(*) FROM dunmar WHERE zee = 'ZZZZZZZZZZ'").toInt(), 1);
        QCOMPARE(cn.scalar("SELECT count(*) FROM Defaults").toInt(), 1);
        // id is an auto-number: an insert without id gets the next one.
        const qint64 before = cn.scalar("SELECT max(id) FROM dunmar").toLongLong();
        cn.execute("INSERT INTO dunmar (kind, date) VALUES ('+1', '2024-04-01')");
        QCOMPARE(cn.lastInsertId(), before + 1);
        // Text in an amount field stays text (a damaged amount); a number stays a number.
        cn.execute("INSERT INTO dunmar (kind, [in], out) VALUES ('+1', 'abc', '12.5')");
        // The declared column type makes SQLite convert text that looks like a number, so '12.5'
        // is stored as a real while 'abc' stays as it is. The SELECT leaves lastInsertId alone, so
        // both checks look at the same line.
        QCOMPARE(cn.scalar("SELECT typeof([in]) FROM dunmar WHERE id = ?", {cn.lastInsertId()}).toString(),
                 QString("text"));
        QCOMPARE(cn.scalar("SELECT typeof(out) FROM dunmar WHERE id = ?", {cn.lastInsertId()}).toString(),
                 QString("real"));
    }

    void buildOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("hasInvoiceCategs");
        QTest::addColumn<bool>("hasDunmar");
        // "SELECT 1;" is a script that adds nothing, so the tables found afterwards come from the
        // schema and the options alone.
        QTest::newRow("schema") << QStringList{} << "SELECT 1;" << true << true;
        QTest::newRow("omit invoiceCategs") << QStringList{"--omit", "invoiceCategs"} << "SELECT 1;" << false << true;
        QTest::newRow("no schema") << QStringList{"--no-schema"} << "CREATE TABLE dunmar (id INTEGER);" << false << true;
        // Passes only if the script runs after the schema has been created, since the table must
        // exist to be dropped.
        QTest::newRow("fixture drops a table") << QStringList{} << "DROP TABLE invoiceCategs;" << false << true;
    }
    void buildOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, sql);
        QFETCH(bool, hasInvoiceCategs);
        QFETCH(bool, hasDunmar);
        QTemporaryDir dir;
        const QString cfx = dir.filePath("o.cfx");
        const ToolRun r = runTool(QStringList{"build", writeText(dir.filePath("o.sql"), sql), cfx} + options);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        platform::Connection cn;
        cn.open(cfx);
        QCOMPARE(cn.tableExists("invoiceCategs"), hasInvoiceCategs);
        QCOMPARE(cn.tableExists("dunmar"), hasDunmar);
        // Defaults stands for the rest of the schema: no script here creates or drops it, so it is
        // missing exactly when the schema was left out.
        QCOMPARE(cn.tableExists("Defaults"), !options.contains("--no-schema"));
    }

    void buildRefusals_data()
    {
        QTest::addColumn<QStringList>("args");     // %1 is the sql file, %2 the existing file
        QTest::addColumn<QString>("sql");
        QTest::newRow("existing file without --force") << QStringList{"build", "%1", "%2"} << "SELECT 1;";
        // The first INSERT is valid and the second fails, so the build breaks off after work has
        // been done. The old file must survive that even with --force.
        QTest::newRow("faulty fixture with --force") << QStringList{"build", "%1", "%2", "--force"}
                                                     << "INSERT INTO dunmar (kind) VALUES ('+1'); INSERT INTO nope VALUES (1);";
        // SQLite has a table of this name itself, but it is not one of the cash-flow tables. With
        // --force given, the existing file cannot be the reason for the refusal.
        QTest::newRow("omit an unknown table") << QStringList{"build", "%1", "%2", "--force", "--omit", "sqlite_master"}
                                               << "SELECT 1;";
        QTest::newRow("unknown option") << QStringList{"build", "%1", "%2", "--forse"} << "SELECT 1;";
        QTest::newRow("missing fixture") << QStringList{"build", "%1.missing", "%2", "--force"} << "SELECT 1;";
    }
    void buildRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, sql);
        QTemporaryDir dir;
        const QString existing = testsupport::buildFixture(dir.path(), "basic.sql", "keep.cfx");
        const QString sqlPath = writeText(dir.filePath("r.sql"), sql);
        // The paths are known only once the folder exists, so they are filled in here.
        // "%1.missing" becomes the script's path with an ending that no file has.
        for (QString& a : args)
            a = a.replace("%1", sqlPath).replace("%2", existing);
        const ToolRun r = runTool(args);
        QVERIFY(r.exitCode != 0);
        QVERIFY(!r.err.isEmpty());
        // The existing file is untouched and no partial file is left behind.
        platform::Connection cn;
        cn.open(existing);
        // basic.sql gives 8 lines, so this number has to follow a change of that fixture.
        QCOMPARE(cn.scalar("SELECT count(*) FROM dunmar").toInt(), 8);
        cn.close();
        QCOMPARE(QDir(dir.path()).entryList({"*.part*"}, QDir::Files), QStringList());
    }

    void forceReplaces()
    {
        QTemporaryDir dir;
        const QString cfx = testsupport::buildFixture(dir.path(), "basic.sql", "x.cfx");
        const ToolRun r = runTool({"build", writeText(dir.filePath("e.sql"), "SELECT 1;"), cfx, "--force"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        platform::Connection cn;
        cn.open(cfx);
        // The old file held the lines of basic.sql; none left means it was replaced, not added to.
        // The query also needs the table, so the new file has its schema.
        QCOMPARE(cn.scalar("SELECT count(*) FROM dunmar").toInt(), 0);
    }

    void dumpShowsNullAndOrder()
    {
        QTemporaryDir dir;
        const QString cfx = testsupport::buildCfxFromSql(dir.path(),
            line("-3", "2024-05-01", "expense", 0, 10) + line("+12", "2024-05-01", "income", 10, 0)
            + "INSERT INTO dunmar (kind, date, detail, [in]) VALUES ('+1', '2024-05-02', 'NULL', NULL);"
            + "INSERT INTO dunmar (kind, date, detail) VALUES ('+1', '2024-05-03', 'tab\there');");
        const ToolRun r = runTool({"dump", cfx});
        QCOMPARE(r.exitCode, 0);
        const QStringList rows = r.out.split('\n', Qt::SkipEmptyParts);
        // The header and four lines; the empty piece after the last line break is skipped.
        QCOMPARE(rows.size(), 5);
        const QStringList header = rows[0].split('\t');
        QCOMPARE(header.first(), QString("id"));
        const int detail = header.indexOf("detail");
        const int in = header.indexOf("in");
        // indexOf gives -1 for a missing column, and 0 is taken by id.
        QVERIFY(detail > 0 && in > 0);
        QCOMPARE(rows[1].split('\t')[detail], QString("income"));
        QCOMPARE(rows[2].split('\t')[detail], QString("expense"));
        // A stored text "NULL" and a Null differ.
        const QStringList third = rows[3].split('\t');
        QCOMPARE(third[detail], QString("NULL"));
        QCOMPARE(third[in], QString("<NULL>"));
        QCOMPARE(rows[4].split('\t')[detail], QString("tab\\there"));
        // An unescaped tab in the detail would split this row into one cell more than the header.
        QCOMPARE(rows[4].split('\t').size(), header.size());

        const ToolRun other = runTool({"dump", testsupport::buildFixture(dir.path(), "basic.sql"), "Types"});
        QCOMPARE(other.exitCode, 0);
        QVERIFY(other.out.startsWith("TypeNum\tTypeName\tCategoryNum\n1\t"));

        // The whole text is one argument and must be taken as a table name that does not exist.
        // The check of dunmar below shows that its second half was not run as SQL.
        const ToolRun missing = runTool({"dump", cfx, "nope; DROP TABLE dunmar"});
        QVERIFY(missing.exitCode != 0);
        platform::Connection cn;
        cn.open(cfx);
        QVERIFY(cn.tableExists("dunmar"));
    }

    void params()
    {
        QTemporaryDir dir;
        const QString mdb = dir.filePath("DunmarParams.mdb");
        // The database does not exist yet, so the first call has to create it. The third call
        // writes the same key again and must replace the value, which the count of 1 below
        // confirms.
        QCOMPARE(runTool({"params", mdb, "directory", "/first"}).exitCode, 0);
        // Pasted raw into a statement, the apostrophe would end the SQL text early.
        QCOMPARE(runTool({"params", mdb, "CURRENTFILE", "it's.cfx"}).exitCode, 0);
        QCOMPARE(runTool({"params", mdb, "directory", "/second"}).exitCode, 0);
        QCOMPARE(shell::readParameterFrom(mdb, "directory").value_or(QString()), QString("/second"));
        QCOMPARE(shell::readParameterFrom(mdb, "CURRENTFILE").value_or(QString()), QString("it's.cfx"));
        QVERIFY(!shell::readParameterFrom(mdb, "other").has_value());
        platform::Connection cn;
        cn.open(mdb);
        QCOMPARE(cn.scalar("SELECT count(*) FROM PARAMETER WHERE PARAMETER = 'directory'").toInt(), 1);
        cn.close();

        // The test helper writes the same database.
        QTemporaryDir other;
        const QString made = testsupport::makeParamsDb(other.path(), {{"directory", other.path()}});
        QCOMPARE(shell::readParameterFrom(made, "directory").value_or(QString()), other.path());
        // A key without a value gives exactly 2, which sets it apart from the -1 that runTool
        // reports for a crash or a hang.
        QCOMPARE(runTool({"params", mdb, "only-key"}).exitCode, 2);
    }
};

QTEST_MAIN(tst_cfxtool)
#include "tst_cfxtool.moc"
