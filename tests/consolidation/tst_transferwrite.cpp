// Writing into two cash-flow files in one transaction: a transfer's two lines and moved or copied
// lines arrive in both files together, and every failure leaves both files byte for byte as they
// were.
#include "consolidation/TransferWrite.h"
#include "platform/Connection.h"
#include "platform/DbError.h"
#include "platform/FileLock.h"
#include "support/Fixtures.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace consolidation;
using platform::Connection;
using platform::DbError;

namespace {

double amountSum(const QString& path)
{
    return testsupport::scalarIn(path, QStringLiteral("SELECT total(\"in\") - total(out) FROM dunmar"));
}

TransferLine line(const char* kind, double in, double out, int typeNum)
{
    TransferLine l;
    l.kind = QString::fromLatin1(kind);
    l.date = QDate(2024, 4, 2);
    l.confirm = QStringLiteral("77");
    l.detail = QStringLiteral("העברה ל: b.cfx");
    l.in = in;
    l.out = out;
    l.typeNum = typeNum;
    return l;
}

// Something that goes wrong in the target file while the write runs; it lasts as long as the
// returned object.
using Fault = std::function<std::shared_ptr<void>(const QString& target)>;

} // namespace

class tst_transferwrite : public QObject {
    Q_OBJECT
private slots:
    void transferWritesBothLines();
    void transferFailsWhole_data();
    void transferFailsWhole();
    void moveKeepsLineFields();
    void copyLeavesSource();
    void vanishedLineStopsMove();
    void triggersOfTheFilesNeverRun();
    void newLinesTakeTheirOwnIds_data();
    void newLinesTakeTheirOwnIds();
    void filesWithIdsNotTheirOwnAreRefused_data();
    void filesWithIdsNotTheirOwnAreRefused();
    void aFileThisRunCoordinatedIsWrittenOnceCommitted();
};

void tst_transferwrite::transferWritesBothLines()
{
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    writeTransfer(a, line("-0", 0, 250, 2), b, line("+0", 250, 0, 1));

    const QString q = QStringLiteral(
        "SELECT count(*) FROM dunmar WHERE kind=? AND date='2024-04-02' AND \"in\"=? AND out=? "
        "AND TypeNum=? AND confirm='77' AND zee=' ' AND IndTzefi=0");
    QCOMPARE(testsupport::scalarIn(a, q, {"-0", 0, 250, 2}), 1.0);
    QCOMPARE(testsupport::scalarIn(b, q, {"+0", 250, 0, 1}), 1.0);
    QCOMPARE(amountSum(a) + amountSum(b), 2 * amountSum(testsupport::buildFixture(
                                                  env.data, QStringLiteral("basic.sql"), "c.cfx")));
    // Both files are back in their own hands: no attachment or lock is left behind.
    Connection c;
    c.open(b);
    c.begin();
    c.commit();
}

void tst_transferwrite::transferFailsWhole_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("second insert refused") << Fault([](const QString& target) {
        Connection c;
        c.open(target);
        // The file takes no line of a transfer (memo ' '). (A trigger of the file would not run.)
        c.execute(QStringLiteral("ALTER TABLE dunmar ADD COLUMN refuse TEXT CHECK (refuse IS NOT NULL OR memo <> ' ')"));
        return std::shared_ptr<void>();
    });
    QTest::newRow("target held by another writer") << Fault([](const QString& target) {
        auto holder = std::make_shared<Connection>();
        holder->open(target);
        holder->begin();
        return std::shared_ptr<void>(holder, holder.get());
    });
    QTest::newRow("target is no database") << Fault([](const QString& target) {
        QFile f(target);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray(4096, 'x'));
        return std::shared_ptr<void>();
    });
    QTest::newRow("target with a damaged page") << Fault([](const QString& target) {
        // The kinds' page: nothing a transfer writes or reads goes there.
        testsupport::damageRootPage(target, QStringLiteral("category"));
        return std::shared_ptr<void>();
    });
    QTest::newRow("target without lines table") << Fault([](const QString& target) {
        Connection c;
        c.open(target);
        c.execute(QStringLiteral("DROP TABLE dunmar"));
        return std::shared_ptr<void>();
    });
}

void tst_transferwrite::transferFailsWhole()
{
    QFETCH(Fault, fault);
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    const auto held = fault(b);
    const QByteArray beforeA = testsupport::fileBytes(a), beforeB = testsupport::fileBytes(b);

    QVERIFY_THROWS_EXCEPTION(DbError,
                             writeTransfer(a, line("-0", 0, 250, 2), b, line("+0", 250, 0, 1)));
    QCOMPARE(testsupport::fileBytes(a), beforeA);
    QCOMPARE(testsupport::fileBytes(b), beforeB);
    QVERIFY(!QFile::exists(a + "-journal"));
}

void tst_transferwrite::moveKeepsLineFields()
{
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    Connection cn;
    cn.open(a);
    cn.execute(QStringLiteral("UPDATE dunmar SET ConstantLineNum = 4 WHERE id = 8"));
    const double total = amountSum(a) + amountSum(b);

    // Lines 5 (-3, 1250.50), 6 (+1, 7300) and 8 (the forecast line, relate 99).
    writeMoveOrCopy(cn, QStringLiteral("dunmar"), b,
                    {{5, QStringLiteral("-2"), 4}, {6, QStringLiteral("+1"), 3},
                     {8, QStringLiteral("+4"), 1}},
                    true);

    QCOMPARE(testsupport::scalarIn(a, QStringLiteral("SELECT count(*) FROM dunmar WHERE id IN (5,6,8)")), 0.0);
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar")), 11.0);
    QCOMPARE(amountSum(a) + amountSum(b), total);
    Connection rb;
    rb.open(b);
    const auto moved = rb.queryOne(QStringLiteral(
        "SELECT * FROM dunmar WHERE kind='+4' AND detail='תחזית מכירות'"));
    QVERIFY(moved);
    QCOMPARE(moved->integer("IndTzefi"), 1);
    QCOMPARE(moved->integer("relate"), 99);
    QCOMPARE(moved->integer("ConstantLineNum"), 4);
    QCOMPARE(moved->integer("TypeNum"), 1);
    QCOMPARE(moved->text("zee"), QStringLiteral(" "));
    QCOMPARE(moved->text("date"), QStringLiteral("2024-03-31"));
    const auto supplier = rb.queryOne(QStringLiteral(
        "SELECT * FROM dunmar WHERE detail='ספק ציוד' ORDER BY id DESC"));
    QCOMPARE(supplier->text("kind"), QStringLiteral("-2"));
    QCOMPARE(supplier->number("out"), 1250.5);
    QCOMPARE(supplier->text("memo"), QStringLiteral("אדום"));
}

void tst_transferwrite::copyLeavesSource()
{
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    const QByteArray beforeA = testsupport::fileBytes(a);
    Connection cn;
    cn.open(a);
    writeMoveOrCopy(cn, QStringLiteral("dunmar"), b, {{6, QStringLiteral("+1"), 3}}, false);
    cn.close();
    QCOMPARE(testsupport::fileBytes(a), beforeA);
    QCOMPARE(testsupport::scalarIn(b, QStringLiteral("SELECT count(*) FROM dunmar WHERE detail='מכירה ללקוח ב'")),
             2.0);
}

void tst_transferwrite::vanishedLineStopsMove()
{
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "b.cfx");
    const QByteArray beforeA = testsupport::fileBytes(a), beforeB = testsupport::fileBytes(b);
    Connection cn;
    cn.open(a);
    // The second planned line was deleted meanwhile (by another copy of the program).
    QVERIFY_THROWS_EXCEPTION(DbError, writeMoveOrCopy(cn, QStringLiteral("dunmar"), b,
                                                      {{5, QStringLiteral("-3"), 2},
                                                       {42, QStringLiteral("+1"), 1}},
                                                      true));
    cn.close();
    QCOMPARE(testsupport::fileBytes(a), beforeA);
    QCOMPARE(testsupport::fileBytes(b), beforeB);
}

// Both files delete every other line when one is written: a transfer and a move (on a
// connection to the program's own file as well) leave every line of both.
void tst_transferwrite::triggersOfTheFilesNeverRun()
{
    testsupport::TestEnv env;
    QStringList files;
    for (const char* name : {"a.cfx", "b.cfx"}) {
        files << testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), QString::fromLatin1(name));
        Connection c;
        c.open(files.last());
        c.execute(QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON dunmar BEGIN DELETE FROM dunmar WHERE id <> NEW.id; END"));
    }
    const QString count = QStringLiteral("SELECT count(*) FROM dunmar");
    writeTransfer(files[0], line("-0", 0, 250, 2), files[1], line("+0", 250, 0, 1));
    QCOMPARE(testsupport::scalarIn(files[0], count), 9.0);
    QCOMPARE(testsupport::scalarIn(files[1], count), 9.0);
    Connection cn;
    cn.open(files[0]);
    writeMoveOrCopy(cn, QStringLiteral("dunmar"), files[1], {{6, QStringLiteral("+1"), 3}}, false);
    QCOMPARE(testsupport::scalarIn(files[1], count), 10.0);
}

void tst_transferwrite::newLinesTakeTheirOwnIds_data()
{
    testsupport::addIdDeclarationRows();
}

// Files whose ids run one above their row numbers (2..9 under 1..8): the transfer's lines and the
// moved lines take the ids after the largest of their file, never SQLite's row number.
void tst_transferwrite::newLinesTakeTheirOwnIds()
{
    QFETCH(QString, idColumn);
    testsupport::TestEnv env;
    const QString sql = testsupport::fixtureText(QStringLiteral("basic.sql")) + QLatin1Char('\n')
                        + testsupport::rebuiltLinesSql(idColumn, {{QStringLiteral("id"), QStringLiteral("id + 1")}})
                        + QStringLiteral("ALTER TABLE dunmar ADD COLUMN ConstantLineNum INTEGER;\n");
    const QString a = testsupport::buildCfxFromSql(env.data, sql, QStringLiteral("a.cfx"));
    const QString b = testsupport::buildCfxFromSql(env.data, sql, QStringLiteral("b.cfx"));
    writeTransfer(a, line("-0", 0, 250, 2), b, line("+0", 250, 0, 1));
    Connection cn;
    cn.open(a);
    writeMoveOrCopy(cn, QStringLiteral("dunmar"), b, {{6, QStringLiteral("-3"), 2}, {7, QStringLiteral("+1"), 3}},
                    true);

    const QString idsOf =
        QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM dunmar WHERE detail=? ORDER BY id)");
    const QString transfer = line("-0", 0, 0, 0).detail;
    QCOMPARE(cn.scalar(idsOf, {transfer}).toString(), QStringLiteral("10"));
    Connection rb;
    rb.open(b);
    QCOMPARE(rb.scalar(idsOf, {transfer}).toString(), QStringLiteral("10"));
    QCOMPARE(rb.scalar(idsOf, {QStringLiteral("ספק ציוד")}).toString(), QStringLiteral("6,11"));
    QCOMPARE(rb.scalar(idsOf, {QStringLiteral("מכירה ללקוח ב")}).toString(), QStringLiteral("7,12"));
    for (Connection* c : {&cn, &rb})
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE typeof(id) <> 'integer'")).toInt(), 0);
}

void tst_transferwrite::filesWithIdsNotTheirOwnAreRefused_data()
{
    QTest::addColumn<QString>("ids");        // what the faulty file's ids are made, in a plain INTEGER column
    QTest::addColumn<QString>("write");      // copy, move, transfer into the faulty file, transfer from it
    QTest::addColumn<int>("failure");
    const int notWhole = int(platform::DbFailure::LineIdsNotWhole);
    const int twice = int(platform::DbFailure::LineIdTwice);
    const int tooLarge = int(platform::DbFailure::LineIdsTooLarge);
    const QString text = QStringLiteral("UPDATE dunmar SET id = 'x' WHERE id = 8;");
    const QString huge = QStringLiteral("UPDATE dunmar SET id = 1e19 WHERE id = 8;");
    const QString shared = QStringLiteral("UPDATE dunmar SET id = 5 WHERE id = 7;");
    const QString real = QStringLiteral("UPDATE dunmar SET id = 2.5 WHERE id = 2;");
    for (const QString& write : {QStringLiteral("copy"), QStringLiteral("move"), QStringLiteral("transfer to"),
                                 QStringLiteral("transfer from")}) {
        QTest::addRow("a text id, %s", qPrintable(write)) << text << write << notWhole;
        QTest::addRow("1e19, %s", qPrintable(write)) << huge << write << tooLarge;
        QTest::addRow("2^63, %s", qPrintable(write))
            << QStringLiteral("UPDATE dunmar SET id = 9223372036854775808 WHERE id = 8;") << write << tooLarge;
        QTest::addRow("1e19 and a text id, %s", qPrintable(write)) 
            << huge + QStringLiteral("UPDATE dunmar SET id = 'x' WHERE id = 7;") << write << notWhole;
        QTest::addRow("2.5 below whole ids, %s", qPrintable(write)) << real << write << notWhole;
        QTest::addRow("an id twice, %s", qPrintable(write)) << shared << write << twice;
    }
}

// A file whose lines are not each found by a whole-number id of its own (ids 1 to 7 in a plain
// INTEGER column, and one more) takes no line, whatever writes into it: the write is refused
// saying why, and both files are left byte for byte as they were. (A copied line would take the
// id 1 beside the line that has it: a text sorts above every number.)
void tst_transferwrite::filesWithIdsNotTheirOwnAreRefused()
{
    QFETCH(QString, ids);
    QFETCH(QString, write);
    QFETCH(int, failure);
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString b = testsupport::buildCfxFromSql(
        env.data,
        testsupport::fixtureText(QStringLiteral("basic.sql")) + QLatin1Char('\n')
            + testsupport::rebuiltLinesSql(QStringLiteral("id INTEGER"), {}) + ids
            + QStringLiteral("ALTER TABLE dunmar ADD COLUMN ConstantLineNum INTEGER;\n"),
        QStringLiteral("b.cfx"));
    const QByteArray beforeA = testsupport::fileBytes(a), beforeB = testsupport::fileBytes(b);
    std::optional<DbError> refused;
    try {
        if (write == QLatin1String("transfer to")) {
            writeTransfer(a, line("-0", 0, 250, 2), b, line("+0", 250, 0, 1));
        } else if (write == QLatin1String("transfer from")) {
            writeTransfer(b, line("-0", 0, 250, 2), a, line("+0", 250, 0, 1));
        } else {
            Connection cn;
            cn.open(a);
            writeMoveOrCopy(cn, QStringLiteral("dunmar"), b, {{6, QStringLiteral("+1"), 3}},
                            write == QLatin1String("move"));
        }
    } catch (const DbError& e) {
        refused = e;
    }
    QVERIFY2(refused, "the line was written");
    QCOMPARE(int(refused->failure()), failure);
    QCOMPARE(testsupport::fileBytes(a), beforeA);
    QCOMPARE(testsupport::fileBytes(b), beforeB);
}

// The run holds its own file exclusive from its coordination on: a transfer of its own into that
// file is refused while the coordination is under way, and written once it is committed (the
// run's hold covers it). Another file's exclusive holder still keeps it out.
void tst_transferwrite::aFileThisRunCoordinatedIsWrittenOnceCommitted()
{
    using platform::FileLock;
    testsupport::TestEnv env;
    const QString a = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "a.cfx");
    const QString own = testsupport::buildFixture(env.data, QStringLiteral("basic.sql"), "own.cfx");
    const double before = amountSum(a) + amountSum(own);
    const FileLock runHold(own, FileLock::Range::Open, FileLock::Mode::Exclusive);
    auto coordinating = std::make_unique<FileLock>(own, FileLock::Range::Coordinating, FileLock::Mode::Exclusive);
    QVERIFY(runHold.held() && coordinating->held());
    try {
        writeTransfer(a, line("-0", 0, 250, 2), own, line("+0", 250, 0, 1));
        QFAIL("written into a file under coordination");
    } catch (const platform::DbError& e) {
        QCOMPARE(e.failure(), platform::DbFailure::CoordinatedElsewhere);
    }
    QCOMPARE(amountSum(a) + amountSum(own), before);
    coordinating.reset();
    writeTransfer(own, line("-0", 0, 250, 2), a, line("+0", 250, 0, 1));
    QCOMPARE(amountSum(own), amountSum(a) - 500);
    QCOMPARE(amountSum(a) + amountSum(own), before);
}

QTEST_GUILESS_MAIN(tst_transferwrite)
#include "tst_transferwrite.moc"
