// The dates and amounts of a recurring series, and its writing into a cash-flow file.
#include "forecast/RecurringExpansion.h"
#include "platform/Connection.h"
#include "platform/StoredAmount.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVector>

using namespace forecast;

namespace {
const QString monthly = QStringLiteral("חודש");
const QString weekly = QStringLiteral("שבוע");
const QString daily = QStringLiteral("יום");

QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

QStringList datesOf(const QVector<RecurringLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.date.toString(Qt::ISODate);
    return out;
}
} // namespace

class tst_recurringexpansion : public QObject {
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("jump");
        QTest::addColumn<bool>("endOfMonth");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("monthly, first of the month")
            << d("2026-01-01") << d("2026-03-31") << monthly << false
            << QStringList{"2026-01-01", "2026-02-01", "2026-03-01"};
        // 2026-01-03 is a Saturday: the line moves to Sunday the 4th
        QTest::newRow("weekly across a Saturday")
            << d("2025-12-27") << d("2026-01-12") << weekly << false
            << QStringList{"2025-12-28", "2026-01-04", "2026-01-11"};
        // the end date is the Saturday a step reaches: that step would fall after it
        QTest::newRow("Saturday end date")
            << d("2026-01-03") << d("2026-01-17") << weekly << false
            << QStringList{"2026-01-04", "2026-01-11"};
        QTest::newRow("31 January monthly, leap year")
            << d("2024-01-31") << d("2024-05-31") << monthly << false
            << QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"};
        QTest::newRow("end of month, monthly")
            << d("2026-01-15") << d("2026-03-31") << monthly << true
            << QStringList{"2026-02-01", "2026-03-01"};
        // 1 August 2026 is a Saturday; under end of month the 1st stays
        QTest::newRow("end of month keeps a Saturday 1st")
            << d("2026-07-10") << d("2026-08-31") << monthly << true
            << QStringList{"2026-08-01"};
        QTest::newRow("end of month, nothing before the end")
            << d("2026-01-01") << d("2026-01-20") << monthly << true << QStringList{};
        QTest::newRow("end of month, daily steps share the 1st")
            << d("2026-01-30") << d("2026-02-01") << daily << true
            << QStringList{"2026-02-01", "2026-02-01"};
        // 31 January and 31 October 2026 are Saturdays
        QTest::newRow("quarterly")
            << d("2026-01-31") << d("2026-12-31") << QStringLiteral("רבעון") << false
            << QStringList{"2026-02-01", "2026-04-30", "2026-07-31", "2026-11-01"};
    }
    void dates()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, jump);
        QFETCH(bool, endOfMonth);
        QFETCH(QStringList, expected);
        RecurringDefinition def;
        def.in = 1;
        def.fromDate = from;
        def.toDate = to;
        def.jump = jump;
        def.endOfMonth = endOfMonth;
        const auto lines = recurringLines(def);
        QVERIFY(lines);
        QCOMPARE(datesOf(*lines), expected);
        for (const auto& l : *lines)
            QVERIFY(l.date <= to);
    }

    void amounts_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QList<double>>("ins");
        QTest::addColumn<QList<double>>("outs");
        QTest::newRow("+10 %") << 1000.0 << 0.0 << 10.0 << QList<double>{1000, 1100, 1210, 1331}
                               << QList<double>{0, 0, 0, 0};
        QTest::newRow("-50 % halves, unrounded")
            << 0.0 << 100.0 << -50.0 << QList<double>{0, 0, 0, 0, 0, 0}
            << QList<double>{100, 50, 25, 12.5, 6.25, 3.125};
        QTest::newRow("+3 % unrounded") << 33.33 << 0.0 << 3.0
                                        << QList<double>{33.33, 34.3299, 35.359797, 36.42059091}
                                        << QList<double>{0, 0, 0, 0};
    }
    void amounts()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QFETCH(double, percent);
        QFETCH(QList<double>, ins);
        QFETCH(QList<double>, outs);
        RecurringDefinition def;
        def.in = in;
        def.out = out;
        def.changeInPercents = percent;
        def.fromDate = d("2026-01-01");
        def.toDate = def.fromDate.addDays(ins.size() - 1);
        def.jump = daily;
        // the Saturday 3rd moves onto the 4th: still one line per step
        const auto lines = recurringLines(def);
        QVERIFY(lines);
        QCOMPARE(lines->size(), ins.size());
        for (int i = 0; i < ins.size(); ++i) {
            QCOMPARE(lines->at(i).in, ins.at(i));
            QCOMPARE(lines->at(i).out, outs.at(i));
        }
    }

    // Twelve monthly lines of a growing series, income and expense alike: each line is written
    // with the series' own value (at most 15 significant digits) and shows it rounded once to
    // the agora, halves away from zero, however the values before it rounded.
    void compoundingSeries_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QList<qint64>>("shownAgorot");
        QTest::newRow("1.00 at +0.5 %")
            << 1.0 << 0.5
            << QStringList{"1", "1.005", "1.010025", "1.015075125", "1.020150500625", "1.02525125312812",
                           "1.03037750939377", "1.03552939694073", "1.04070704392544", "1.04591057914507",
                           "1.05114013204079", "1.05639583270099"}
            << QList<qint64>{100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106};
        QTest::newRow("100 at +0.125 %")
            << 100.0 << 0.125
            << QStringList{"100", "100.125", "100.25015625", "100.375468945312", "100.500938281494",
                           "100.626564454346", "100.752347659914", "100.878288094489", "101.004385954607",
                           "101.13064143705", "101.257054738847", "101.38362605727"}
            << QList<qint64>{10000, 10013, 10025, 10038, 10050, 10063, 10075, 10088, 10100, 10113, 10126, 10138};
        QTest::newRow("0.01 at +50 %")
            << 0.01 << 50.0
            << QStringList{"0.01", "0.015", "0.0225", "0.03375", "0.050625", "0.0759375", "0.11390625",
                           "0.170859375", "0.2562890625", "0.38443359375", "0.576650390625", "0.8649755859375"}
            << QList<qint64>{1, 2, 2, 3, 5, 8, 11, 17, 26, 38, 58, 86};
        QTest::newRow("2.5 at -50 %")
            << 2.5 << -50.0
            << QStringList{"2.5", "1.25", "0.625", "0.3125", "0.15625", "0.078125", "0.0390625", "0.01953125",
                           "0.009765625", "0.0048828125", "0.00244140625", "0.001220703125"}
            << QList<qint64>{250, 125, 63, 31, 16, 8, 4, 2, 1, 0, 0, 0};
        QTest::newRow("1000 at +33.3333333333333 %")
            << 1000.0 << 33.3333333333333
            << QStringList{"1000", "1333.33333333333", "1777.77777777778", "2370.37037037037", "3160.49382716049",
                           "4213.99176954732", "5618.65569272976", "7491.54092363968", "9988.72123151957",
                           "13318.2949753594", "17757.7266338126", "23676.9688450834"}
            << QList<qint64>{100000, 133333, 177778, 237037, 316049, 421399, 561866, 749154, 998872,
                             1331829, 1775773, 2367697};
    }
    void compoundingSeries()
    {
        QFETCH(double, start);
        QFETCH(double, percent);
        QFETCH(QStringList, written);
        QFETCH(QList<qint64>, shownAgorot);
        RecurringDefinition def;
        def.in = start;
        def.out = start;
        def.changeInPercents = percent;
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-12-31");
        def.jump = monthly;
        const auto lines = recurringLines(def);
        QVERIFY(lines);
        QCOMPARE(lines->size(), 12);
        for (int k = 0; k < 12; ++k) {
            const RecurringLine& line = lines->at(k);
            QCOMPARE(line.in, written.at(k).toDouble());
            QCOMPARE(line.out, line.in);
            QCOMPARE(platform::amountAgorot(line.in), std::optional<qint64>(shownAgorot.at(k)));
        }
    }

    void unknownStep()
    {
        RecurringDefinition def;
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-02-01");
        def.jump = QStringLiteral("שנה");
        QVERIFY(!recurringLines(def));
    }

    void writing_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved definition") << true;
        QTest::newRow("lines only") << false;
    }
    void writing()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        const QString file = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        platform::Connection cn;
        cn.open(file);
        // an older definition with a high number: the new one must not take the highest
        cn.execute(QStringLiteral("INSERT INTO ConstantLines(ConstantLineNum, KIND) VALUES(40000, '+1')"));
        cn.execute(QStringLiteral("INSERT INTO ConstantLines(ConstantLineNum, KIND) VALUES(7, '+1')"));
        cn.execute(QStringLiteral("DELETE FROM ConstantLines WHERE ConstantLineNum = 40000"));
        const qint64 before = cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();

        RecurringDefinition def;
        def.kind = QStringLiteral("+1");
        def.detail = QStringLiteral("שכ\"ד o'neil");
        def.in = 1000;
        def.changeInPercents = 10;
        def.typeNum = 1;
        def.memo = QStringLiteral("ללא צבע");
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-03-31");
        def.jump = monthly;
        def.saveInDB = save;
        const auto number = writeRecurringLines(cn, QStringLiteral("dunmar"), def);
        QVERIFY(number);

        const auto rows = cn.query(QStringLiteral(
            "SELECT date, \"in\", detail, confirm, zee, memo, ConstantLineNum FROM dunmar "
            "WHERE detail = ? ORDER BY date"), {def.detail});
        QCOMPARE(rows.size(), 3);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), before + 3);
        const QList<double> ins{1000, 1100, 1210};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].number(QStringLiteral("in")), ins[i]);
            QCOMPARE(rows[i].text(QStringLiteral("confirm")), QStringLiteral(" "));
            QCOMPARE(rows[i].text(QStringLiteral("zee")), QStringLiteral(" "));
            QCOMPARE(rows[i].text(QStringLiteral("memo")), def.memo);
            if (save)
                QCOMPARE(rows[i].integer(QStringLiteral("ConstantLineNum")), *number);
            else
                QVERIFY(rows[i].isNull(QStringLiteral("ConstantLineNum")));
        }
        if (save) {
            QVERIFY(*number > 40000);   // the new row's own id, not the highest remaining one
            const auto saved = cn.queryOne(QStringLiteral("SELECT * FROM ConstantLines WHERE ConstantLineNum = ?"),
                                           {*number});
            QVERIFY(saved);
            QCOMPARE(saved->text(QStringLiteral("Steps")), monthly);
            QCOMPARE(saved->number(QStringLiteral("IN")), 1000.0);
            QCOMPARE(saved->text(QStringLiteral("DETAIL")), def.detail);
            QCOMPARE(saved->text(QStringLiteral("FDate")), QStringLiteral("2026-01-01"));
        }
    }

    // A line that the file refuses halfway through the series leaves neither lines nor definition.
    void failureLeavesNothing()
    {
        QTemporaryDir dir;
        const QString file = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        platform::Connection cn;
        cn.open(file);
        cn.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dunmar WHEN NEW.date = '2026-02-01' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const qint64 lines = cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
        RecurringDefinition def;
        def.kind = QStringLiteral("+1");
        def.in = 10;
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-03-31");
        def.jump = monthly;
        def.saveInDB = true;
        QVERIFY_THROWS_EXCEPTION(platform::DbError, writeRecurringLines(cn, QStringLiteral("dunmar"), def));
        QVERIFY(!cn.inTransaction());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), lines);
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM ConstantLines")).toLongLong(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_recurringexpansion)
#include "tst_recurringexpansion.moc"
