// The stop of the work on users' files, as a program that ends while it loads one asks it: once
// asked (here before anything else, since it is never taken back), the full check of a user's
// file ends before it has found the file sound, also one that had not started yet, a read of
// many rows ends, a write is not made, and the program's own databases work as before.
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class tst_userfilestop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void userFileWorkEnds_data();
    void userFileWorkEnds();
    void ownDatabaseStillWorks();

private:
    QTemporaryDir m_dir;
    QString m_file;
};

void tst_userfilestop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString sql = testsupport::fixtureText(QStringLiteral("basic.sql"));
    // Enough lines that a read of them takes many thousands of steps.
    sql += QStringLiteral(
        "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, relate, IndTzefi) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "SELECT '-1', '2024-04-01', CAST(i AS TEXT), 'line ' || i, 0, 1, 2, ' ', 'ללא צבע', 0, 0 FROM n;");
    m_file = testsupport::buildCfxFromSql(m_dir.path(), sql, QStringLiteral("shop.cfx"));
    platform::Connection::stopUserFileWork();
    QVERIFY(platform::Connection::userFileWorkStopped());
}

void tst_userfilestop::userFileWorkEnds_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("the check before the reads") << QStringLiteral("check first");
    QTest::newRow("the check while reading") << QStringLiteral("check while reading");
    QTest::newRow("a read of every line") << QStringLiteral("read");
    QTest::newRow("a write") << QStringLiteral("write");
}

void tst_userfilestop::userFileWorkEnds()
{
    QFETCH(QString, work);
    using platform::Connection;
    const QByteArray before = testsupport::fileBytes(m_file);
    Connection c;
    int code = SQLITE_OK;
    try {
        c.openUserFile(m_file, Connection::Access::ReadWrite,
                       work == QLatin1String("check first") ? Connection::Check::First : Connection::Check::WhileReading);
        if (work == QLatin1String("check while reading"))
            c.awaitCheck();
        if (work == QLatin1String("read"))
            c.forEachRow(QStringLiteral("SELECT detail FROM dunmar ORDER BY detail"), {},
                         [](const platform::StatementRow&) { return true; });
        if (work == QLatin1String("write"))
            c.execute(QStringLiteral("UPDATE dunmar SET detail = 'changed' WHERE id = 1"));
    } catch (const platform::DbError& e) {
        code = e.code();
    }
    QCOMPARE(code, SQLITE_INTERRUPT);
    c.close();
    QVERIFY(testsupport::fileBytes(m_file) == before);
}

void tst_userfilestop::ownDatabaseStillWorks()
{
    platform::Connection c;
    c.open(m_file);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM dunmar WHERE detail LIKE 'line %'")).toInt(), 20000);
}

QTEST_GUILESS_MAIN(tst_userfilestop)
#include "tst_userfilestop.moc"
