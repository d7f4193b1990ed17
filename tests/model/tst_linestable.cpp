// The id a new line is given: above every id its table holds and every id the table handed out,
// whatever the file declares its id as; none left past the largest 64-bit whole number, which is
// refused before anything is written, saying so.
#include "model/LinesTable.h"
#include "platform/Connection.h"
#include "platform/DbError.h"

#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

using namespace model;

namespace {
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

using MaybeId = std::optional<qint64>;

// A lines table of the form declared, holding the lines 5 and 9 under the row numbers 1 and 2
// (where the row number is not the id).
QString linesOfForm(const QString& idColumn)
{
    return QStringLiteral("CREATE TABLE dunmar (%1, detail TEXT);\n"
                          "INSERT INTO dunmar (rowid, id, detail) VALUES (1, 5, 'a'), (2, 9, 'b');\n")
        .arg(idColumn);
}
} // namespace

class tst_linestable : public QObject {
    Q_OBJECT
private slots:
    void keyAfter_data();
    void keyAfter();
    void newLineFoundByItsId_data();
    void newLineFoundByItsId();
    void noIdLeft_data();
    void noIdLeft();
    void noIdBesideALargestThatIsNoWholeNumber_data();
    void noIdBesideALargestThatIsNoWholeNumber();
    void linesOfOneWrite();
};

void tst_linestable::keyAfter_data()
{
    QTest::addColumn<qint64>("held");
    QTest::addColumn<qint64>("given");
    QTest::addColumn<MaybeId>("next");
    QTest::newRow("an empty table") << qint64(0) << qint64(0) << MaybeId(1);
    QTest::newRow("above the largest held") << qint64(7) << qint64(0) << MaybeId(8);
    QTest::newRow("above one handed out and deleted since") << qint64(7) << qint64(12) << MaybeId(13);
    QTest::newRow("a sequence behind the lines") << qint64(12) << qint64(7) << MaybeId(13);
    QTest::newRow("only ids below zero") << qint64(-5) << qint64(0) << MaybeId(1);
    QTest::newRow("beyond 32 bits") << qint64(4294967295LL) << qint64(0) << MaybeId(4294967296LL);
    QTest::newRow("the last one left") << kLargest - 1 << qint64(0) << MaybeId(kLargest);
    QTest::newRow("the largest held") << kLargest << qint64(0) << MaybeId();
    QTest::newRow("the largest handed out") << qint64(3) << kLargest << MaybeId();
}

void tst_linestable::keyAfter()
{
    QFETCH(qint64, held);
    QFETCH(qint64, given);
    QFETCH(MaybeId, next);
    QCOMPARE(model::keyAfter(held, given), next);
}

// Each form a file may declare its id as: the new line's id is given in the insert and the line
// is found by it; the line whose id equals the new row number is left alone.
void tst_linestable::newLineFoundByItsId_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    QTest::newRow("the row number, numbered by the file")
        << QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT);\n"
                          "INSERT INTO dunmar VALUES (5, 'a'), (9, 'b'), (14, 'c');\n"
                          "DELETE FROM dunmar WHERE id = 14;\n")
        << QStringLiteral("dunmar") << qint64(15);
    QTest::newRow("the row number") << QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY, detail TEXT);\n"
                                                      "INSERT INTO dunmar VALUES (5, 'a'), (9, 'b');\n")
                                    << QStringLiteral("dunmar") << qint64(10);
    QTest::newRow("INT PRIMARY KEY") << linesOfForm(QStringLiteral("id INT PRIMARY KEY")) << QStringLiteral("dunmar")
                                     << qint64(10);
    QTest::newRow("INTEGER PRIMARY KEY DESC") << linesOfForm(QStringLiteral("id INTEGER PRIMARY KEY DESC"))
                                              << QStringLiteral("dunmar") << qint64(10);
    QTest::newRow("a plain column") << linesOfForm(QStringLiteral("id INTEGER")) << QStringLiteral("dunmar")
                                    << qint64(10);
    QTest::newRow("an empty table") << QStringLiteral("CREATE TABLE dunmar (id INT PRIMARY KEY, detail TEXT);\n")
                                    << QStringLiteral("dunmar") << qint64(1);
    QTest::newRow("another file's lines") << linesOfForm(QStringLiteral("id INT PRIMARY KEY"))
                                          << QStringLiteral("other.dunmar") << qint64(10);
    QTest::newRow("a working copy numbered above the lines")
        << linesOfForm(QStringLiteral("id INT PRIMARY KEY"))
               + QStringLiteral("CREATE TABLE tempDunmar (id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT);\n"
                                "INSERT INTO tempDunmar SELECT id, detail FROM dunmar;\n"
                                "UPDATE sqlite_sequence SET seq = 40 WHERE name = 'tempDunmar';\n")
        << QStringLiteral("tempDunmar") << qint64(41);
}

void tst_linestable::newLineFoundByItsId()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QTemporaryDir dir;
    const bool attached = table.startsWith(QLatin1String("other."));
    {
        platform::Connection file;
        file.open(dir.filePath(attached ? QStringLiteral("other.cfx") : QStringLiteral("main.cfx")), true);
        file.executeScript(sql);
    }
    platform::Connection cn;
    cn.open(dir.filePath(QStringLiteral("main.cfx")), true);
    if (attached)
        cn.execute(QStringLiteral("ATTACH DATABASE ? AS other"), {dir.filePath(QStringLiteral("other.cfx"))});

    // An attached file's table is named by its schema and its name.
    const platform::TableName name = attached ? platform::TableName(QStringLiteral("other"), table.section(QLatin1Char('.'), 1))
                                              : platform::TableName(table);
    const qint64 given = nextLineId(cn, name);
    QCOMPARE(given, id);
    cn.execute(QStringLiteral("INSERT INTO %1 (id, detail) VALUES (?, 'new')").arg(table), {given});
    QCOMPARE(cn.scalar(QStringLiteral("SELECT detail FROM %1 WHERE id = ?").arg(table), {given}).toString(),
             QStringLiteral("new"));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT typeof(id) FROM %1 WHERE id = ?").arg(table), {given}).toString(),
             QStringLiteral("integer"));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id IS NULL").arg(table)).toInt(), 0);
    // The next line goes above the one just given.
    QCOMPARE(nextLineId(cn, name), id + 1);
}

// The largest id held, or handed out by the table, leaves none: the refusal says so in the
// user's words and names the table in the trace's text.
void tst_linestable::noIdLeft_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    const QString largest = QString::number(kLargest);
    QTest::newRow("a line with the largest id")
        << QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT);\n"
                          "INSERT INTO dunmar VALUES (3, 'a'), (%1, 'b');\n")
               .arg(largest)
        << QStringLiteral("dunmar");
    QTest::newRow("the largest id handed out, its line deleted")
        << QStringLiteral("CREATE TABLE dunmar (id INTEGER PRIMARY KEY AUTOINCREMENT, detail TEXT);\n"
                          "INSERT INTO dunmar VALUES (3, 'a'), (%1, 'b');\n"
                          "DELETE FROM dunmar WHERE id = %1;\n")
               .arg(largest)
        << QStringLiteral("dunmar");
    QTest::newRow("INT PRIMARY KEY") << QStringLiteral("CREATE TABLE dunmar (id INT PRIMARY KEY, detail TEXT);\n"
                                                       "INSERT INTO dunmar VALUES (%1, 'b');\n")
                                            .arg(largest)
                                     << QStringLiteral("dunmar");
}

void tst_linestable::noIdLeft()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QTemporaryDir dir;
    platform::Connection cn;
    cn.open(dir.filePath(QStringLiteral("main.cfx")), true);
    cn.executeScript(sql);
    try {
        nextLineId(cn, table);
        QFAIL("an id was given past the largest");
    } catch (const platform::DbError& e) {
        QCOMPARE(e.failure(), platform::DbFailure::LineIdsUsedUp);
        QVERIFY(e.whileWriting());
        QVERIFY2(e.message().contains(table), qPrintable(e.message()));
        QCOMPARE(platform::dbFailureText(e), platform::dbFailureText(platform::DbFailure::LineIdsUsedUp));
        QVERIFY(!platform::dbFailureText(e).contains(QStringLiteral("הדיסק")));
    }
}

// A largest id that is no whole number (a text sorts above every number; a real beyond 64 bits)
// leaves no id that surely no line has: none is given, saying why (a whole number beyond 64 bits
// as too large), rather than an id from 1 on.
void tst_linestable::noIdBesideALargestThatIsNoWholeNumber_data()
{
    QTest::addColumn<QString>("largest");
    QTest::addColumn<int>("failure");
    const int notWhole = int(platform::DbFailure::LineIdsNotWhole);
    const int tooLarge = int(platform::DbFailure::LineIdsTooLarge);
    QTest::newRow("a text") << QStringLiteral("'x'") << notWhole;
    QTest::newRow("1e19") << QStringLiteral("1e19") << tooLarge;
    QTest::newRow("2^63") << QStringLiteral("9223372036854775808") << tooLarge;
    QTest::newRow("a real above the whole ids") << QStringLiteral("9.5") << notWhole;
    QTest::newRow("a blob") << QStringLiteral("x'07'") << notWhole;
}

void tst_linestable::noIdBesideALargestThatIsNoWholeNumber()
{
    QFETCH(QString, largest);
    QFETCH(int, failure);
    QTemporaryDir dir;
    platform::Connection cn;
    cn.open(dir.filePath(QStringLiteral("main.cfx")), true);
    cn.executeScript(QStringLiteral("CREATE TABLE dunmar (id INTEGER, detail TEXT);\n"
                                    "INSERT INTO dunmar VALUES (1, 'a'), (5, 'b'), (%1, 'c');\n")
                         .arg(largest));
    try {
        const qint64 id = nextLineId(cn, QStringLiteral("dunmar"));
        QFAIL(qPrintable(QStringLiteral("the id %1 was given").arg(id)));
    } catch (const platform::DbError& e) {
        QCOMPARE(int(e.failure()), failure);
    }
}

// Lines written one after another in one transaction take the ids above the table's largest in
// turn, read once; the one past the last id left is refused before it is written.
void tst_linestable::linesOfOneWrite()
{
    QTemporaryDir dir;
    platform::Connection cn;
    cn.open(dir.filePath(QStringLiteral("main.cfx")), true);
    cn.executeScript(QStringLiteral("CREATE TABLE dunmar (id INT PRIMARY KEY, detail TEXT);\n"
                                    "INSERT INTO dunmar VALUES (%1, 'a');\n")
                         .arg(kLargest - 3));
    NewLineIds ids(cn, QStringLiteral("dunmar"));
    QList<qint64> given;
    try {
        for (int i = 0; i < 5; ++i) {
            const qint64 id = ids.next();
            cn.execute(QStringLiteral("INSERT INTO dunmar VALUES (?, 'new')"), {id});
            given << id;
        }
        QFAIL("an id was given past the largest");
    } catch (const platform::DbError& e) {
        QCOMPARE(e.failure(), platform::DbFailure::LineIdsUsedUp);
    }
    QCOMPARE(given, (QList<qint64>{kLargest - 2, kLargest - 1, kLargest}));
    QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt(), 4);
}

QTEST_GUILESS_MAIN(tst_linestable)
#include "tst_linestable.moc"
