// isodate(): the quick test of the stored date form. It must accept exactly what comes back
// unchanged from SQLite's own date(x, '+0 days') among the years 1 to 9999, and nothing else.
#include "platform/Connection.h"

#include <QTemporaryDir>
#include <QTest>

// Each sample value goes through one SQL query that gives two verdicts side by side: isodate() and
// a reference expression built on SQLite's date(). Both are compared with the same expected flag,
// so a row fails when isodate() is wrong and also when the table itself disagrees with SQLite. The
// rows share one connection, which initTestCase() must have opened first.
class tst_isodate : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the folder with the database file
    // is removed last.
    platform::Connection cn;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        cn.open(dir.filePath(QStringLiteral("d.db")), true);
    }

    void agreesWithDateFunction_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << QVariant("2024-03-01") << true;
        QTest::newRow("leap day") << QVariant("2024-02-29") << true;
        QTest::newRow("leap day of 2000") << QVariant("2000-02-29") << true;
        QTest::newRow("no leap day in 1900") << QVariant("1900-02-29") << false;
        QTest::newRow("no leap day in 2023") << QVariant("2023-02-29") << false;
        QTest::newRow("31 February") << QVariant("2024-02-31") << false;
        QTest::newRow("31 April") << QVariant("2024-04-31") << false;
        QTest::newRow("31 December") << QVariant("2024-12-31") << true;
        QTest::newRow("month 13") << QVariant("2024-13-01") << false;
        QTest::newRow("month 0") << QVariant("2024-00-10") << false;
        QTest::newRow("day 0") << QVariant("2024-01-00") << false;
        QTest::newRow("first year") << QVariant("0001-01-01") << true;
        QTest::newRow("last day") << QVariant("9999-12-31") << true;
        QTest::newRow("short month") << QVariant("2024-3-01") << false;
        QTest::newRow("time after") << QVariant("2024-03-01 10:00") << false;
        QTest::newRow("blank before") << QVariant(" 2024-03-01") << false;
        QTest::newRow("slashes") << QVariant("2024/03/01") << false;
        QTest::newRow("day first") << QVariant("01/03/2024") << false;
        QTest::newRow("letters") << QVariant("2024-O3-01") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("number") << QVariant(20240301) << false;
        QTest::newRow("Null") << QVariant() << false;
    }
    void agreesWithDateFunction()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        // The '+0 days' makes SQLite work the date out again: 2024-02-31 comes back as 2024-03-02,
        // which differs from ?1. The typeof test is needed for Null, where date() gives NULL too
        // and NULL IS NULL would be true.
        const auto row = cn.queryOne(
            QStringLiteral("SELECT isodate(?1), typeof(?1)='text' AND date(?1,'+0 days') IS ?1"),
            {value});
        QVERIFY(row.has_value());
        QCOMPARE(row->value(0).toInt() != 0, expected);
        QCOMPARE(row->value(1).toInt() != 0, expected);
    }
};

QTEST_MAIN(tst_isodate)
#include "tst_isodate.moc"
