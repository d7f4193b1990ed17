// The dates and amounts of a recurring series, and its writing into a cash-flow file.
#include "forecast/RecurringExpansion.h"
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/MainRowCells.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

using namespace forecast;

namespace {
// The step travels as the Hebrew word itself: a definition carries it in jump, and the writing
// test reads the same word back from the Steps column.
const QString monthly = QStringLiteral("חודש");
const QString weekly = QStringLiteral("שבוע");
const QString daily = QStringLiteral("יום");

// A text that is not an ISO date gives a null QDate with no error, so a mistyped date in a data
// row shows only through the checks that use it.
QDate d(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Order and repeats are kept, so a comparison with the expected list also catches lines out of
// order or a shared date that was dropped.
QStringList datesOf(const QVector<RecurringLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.date.toString(Qt::ISODate);
    return out;
}
} // namespace

// Covers the two stages of a series: recurringLines turns a definition into dated amounts in
// memory, and writeRecurringLines stores them in a file. The first stage has three outcomes that
// the tests keep apart: no result for an unknown step, a result with pastBound set and no lines,
// and a result whose lines may be empty. Tests that touch a file build their own fixture in a
// temporary directory, so they share no data and may run in any order.
class tst_recurringexpansion : public QObject {
    Q_OBJECT
private slots:
    // amounts grouped as the program shows them on a Hebrew desktop
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    // Each step is counted from the start date, not from the date the line before it landed on. In
    // the quarterly row 31 January moves to Sunday 1 February, yet the next line is 30 April,
    // three months from the 31st.
    void dates_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("jump");
        QTest::addColumn<bool>("endOfMonth");
        QTest::addColumn<QStringList>("expected");
        // The end date is inclusive but need not be hit: the fourth step, 1 April, falls after 31
        // March and is dropped.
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
        // The day is cut to the length of a short month for that line only: after 29 February the
        // series returns to 31 March. Stepping on from the cut date would give 29 March.
        QTest::newRow("31 January monthly, leap year")
            << d("2024-01-31") << d("2024-05-31") << monthly << false
            << QStringList{"2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31"};
        // Under end of month a step lands on the 1st of the month after it: 15 January gives 1
        // February, 15 February gives 1 March, and 15 March would give 1 April, past the end.
        QTest::newRow("end of month, monthly")
            << d("2026-01-15") << d("2026-03-31") << monthly << true
            << QStringList{"2026-02-01", "2026-03-01"};
        // 1 August 2026 is a Saturday; under end of month the 1st stays
        QTest::newRow("end of month keeps a Saturday 1st")
            << d("2026-07-10") << d("2026-08-31") << monthly << true
            << QStringList{"2026-08-01"};
        // The only candidate, 1 February, is after 20 January. The result still exists and just
        // has no lines, unlike the missing result of an unknown step.
        QTest::newRow("end of month, nothing before the end")
            << d("2026-01-01") << d("2026-01-20") << monthly << true << QStringList{};
        // 30 and 31 January both land on 1 February and stay two separate lines. The step on 1
        // February itself would land on 1 March and is dropped.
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
        def.in = QStringLiteral("1");
        def.fromDate = from;
        def.toDate = to;
        def.jump = jump;
        def.endOfMonth = endOfMonth;
        const auto series = recurringLines(def);
        QVERIFY(series);
        QCOMPARE(datesOf(series->lines), expected);
        // The bound holds for the date after any move off a Saturday, not only for the step: in
        // the Saturday end date row the step 17 January is within the period, but its line would
        // be dated the 18th.
        for (const auto& l : series->lines)
            QVERIFY(l.date <= to);
    }

    // Twelve monthly lines of a growing series, income and expense alike: each line is the
    // series from the amount as typed, rounded once to the agora, halves away from zero, however
    // the lines before it rounded (the figures were worked out apart, in exact fractions).
    void compoundingSeries_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QList<qint64>>("agorot");
        QTest::newRow("1000 at +10 %")
            << "1000" << "10"
            << QList<qint64>{100000, 110000, 121000, 133100, 146410, 161051, 177156, 194872, 214359, 235795, 259374,
                             285312};
        // The sixth line is 312.5 agorot and rounds to 313; the seventh is 156.25, so 156. Halving
        // the rounded 313 would give 156.5 and so 157.
        QTest::newRow("100 at -50 %") << "100" << "-50"
                                      << QList<qint64>{10000, 5000, 2500, 1250, 625, 313, 156, 78, 39, 20, 10, 5};
        // The last line tells the two ways of growing apart: 3333 * 1.03^11 is about 4613.65, so
        // 4614, while the rounded 4479 grown once more is 4613.37, so 4613.
        QTest::newRow("33.33 at +3 %")
            << "33.33" << "3" << QList<qint64>{3333, 3433, 3536, 3642, 3751, 3864, 3980, 4099, 4222, 4349, 4479, 4614};
        // The second line is exactly 100.5 and rounds up to 101; the third is 101.0025, so 101
        // again. Grown from the rounded 101 it would be 101.505, so 102.
        QTest::newRow("1.00 at +0.5 %") << "1.00" << "0.5"
                                        << QList<qint64>{100, 101, 101, 102, 102, 103, 103, 104, 104, 105, 105, 106};
        QTest::newRow("100 at +0.125 %")
            << "100" << "0.125"
            << QList<qint64>{10000, 10013, 10025, 10038, 10050, 10063, 10075, 10088, 10100, 10113, 10126, 10138};
        // 1.5 rounds to 2 and 2.25 to 2 as well, so two equal lines in a growing series are right.
        // Growing the rounded 2 would already give 3 on the third line.
        QTest::newRow("0.01 at +50 %") << "0.01" << "50" << QList<qint64>{1, 2, 2, 3, 5, 8, 11, 17, 26, 38, 58, 86};
        // Lines that round to zero are still lines, so the count stays twelve. Halving the rounded
        // 1 would give 0.5, which rounds back to 1, and the series would never reach zero.
        QTest::newRow("2.5 at -50 %") << "2.5" << "-50" << QList<qint64>{250, 125, 63, 31, 16, 8, 4, 2, 1, 0, 0, 0};
        QTest::newRow("1000 at +33.3333333333333 %")
            << "1000" << "33.3333333333333"
            << QList<qint64>{100000, 133333, 177778, 237037, 316049, 421399, 561866, 749154, 998872, 1331829, 1775773,
                             2367697};
        // grown from 777.78 the fifth line would give 787.16, from 0.02 the fourth 0.03
        QTest::newRow("777.777 at +0.3 %")
            << "777.777" << "0.3"
            << QList<qint64>{77778, 78011, 78245, 78480, 78715, 78951, 79188, 79426, 79664, 79903, 80143, 80383};
        QTest::newRow("0.015 at +10 %") << "0.015" << "10" << QList<qint64>{2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    }
    void compoundingSeries()
    {
        QFETCH(QString, start);
        QFETCH(QString, percent);
        QFETCH(QList<qint64>, agorot);
        RecurringDefinition def;
        // The same text goes into both sides, so the comparison of outAgorot with inAgorot below
        // proves that income and expense grow by the same rule.
        def.in = start;
        def.out = start;
        def.changeInPercents = percent;
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-12-31");
        def.jump = monthly;
        const auto series = recurringLines(def);
        QVERIFY(series && !series->pastBound);
        // The size is checked first because the loop reads twelve lines by index.
        QCOMPARE(series->lines.size(), 12);
        for (int k = 0; k < 12; ++k) {
            const RecurringLine& line = series->lines.at(k);
            QCOMPARE(line.inAgorot, agorot.at(k));
            QCOMPARE(line.outAgorot, line.inAgorot);
        }
    }

    // A series with a line past the largest amount kept (10^12 shekels) is refused whole: no
    // line, and the first line past the bound, its date and its amount, named in the message.
    void pastTheLargestAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("jump");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("agorot");
        QTest::addColumn<QString>("shown");
        // 600 daily lines, the 426th past the bound
        QTest::newRow("1,000 at 5 % daily") << "1000" << "5" << daily << d("2027-08-23") << d("2027-03-02")
                                            << qint64(101263306649521) << "1,012,633,066,495.21";
        // The 74th line is 73 months after January 2026, which is 1 February 2032; the line before
        // it, about 955.6 thousand million, is still within the bound.
        QTest::newRow("10^9 at 10 % monthly, ten years")
            << "1000000000" << "10" << monthly << d("2035-12-31") << d("2032-02-01") << qint64(105115319950005)
            << "1,051,153,199,500.05";
        // The bound applies to the size of the amount whatever its sign. With no growth, one agora
        // over 10^12 shekels is enough to refuse the series on its first line; the minus is shown
        // after the digits.
        QTest::newRow("a negative amount past the bound on its first line")
            << "-1000000000000.01" << "0" << monthly << d("2026-03-31") << d("2026-01-01") << qint64(-100000000000001)
            << "1,000,000,000,000.01-";
    }
    void pastTheLargestAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(QString, jump);
        QFETCH(QDate, to);
        QFETCH(QDate, date);
        QFETCH(qint64, agorot);
        QFETCH(QString, shown);
        RecurringDefinition def;
        def.kind = QStringLiteral("+1");
        def.out = amount;
        def.changeInPercents = percent;
        def.fromDate = d("2026-01-01");
        def.toDate = to;
        def.jump = jump;
        // Asking for the definition to be saved makes the byte comparison at the end cover that
        // row as well as the lines.
        def.saveInDB = true;
        const auto series = recurringLines(def);
        // A refused series is still a result, with pastBound filled and the lines empty, so a
        // caller must look at pastBound and not take the empty list for an empty period.
        QVERIFY(series && series->pastBound);
        QVERIFY(series->lines.isEmpty());
        QCOMPARE(series->pastBound->date, date);
        QCOMPARE(series->pastBound->amount, model::AgorotSum(agorot));
        const QString message = pastBoundMessage(*series->pastBound);
        QVERIFY2(message.contains(model::ltrText(model::shortDateText(date))), qPrintable(message));
        QVERIFY2(message.contains(model::ltrText(shown)), qPrintable(message));
        QVERIFY2(message.contains(model::maxAmountText()), qPrintable(message));

        // nothing is written, not the definition either: the file stays as it was, byte for byte
        QTemporaryDir dir;
        const QString file = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        // The bytes are taken before a connection is opened, and compared after the inner block
        // has ended the connection's life.
        const QByteArray before = testsupport::fileBytes(file);
        {
            platform::Connection cn;
            cn.open(file);
            // A refusal comes back as an empty result, not as an exception; a failure in the
            // database does throw, as failureLeavesNothing shows.
            QVERIFY(!writeRecurringLines(cn, QStringLiteral("dunmar"), def, *series));
        }
        QCOMPARE(testsupport::fileBytes(file), before);
    }

    // A step word that is not known gives no result at all, instead of falling back to some
    // default step.
    void unknownStep()
    {
        RecurringDefinition def;
        def.in = QStringLiteral("1");
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-02-01");
        def.jump = QStringLiteral("שנה");
        QVERIFY(!recurringLines(def));
    }

    // The lines are written in whole agorot; the definition keeps the amount and the percent as
    // typed.
    void writing_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QList<double>>("ins");
        QTest::newRow("saved definition") << true << "1000" << "10" << QList<double>{1000, 1100, 1210};
        QTest::newRow("lines only") << false << "1000" << "10" << QList<double>{1000, 1100, 1210};
        // The lines are 777.777, 780.110331 and about 782.4506, each rounded once, while the saved
        // definition must still hold 777.777.
        QTest::newRow("typed with three decimals")
            << true << "777.777" << "0.3" << QList<double>{777.78, 780.11, 782.45};
    }
    void writing()
    {
        QFETCH(bool, save);
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(QList<double>, ins);
        QTemporaryDir dir;
        const QString file = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
        platform::Connection cn;
        cn.open(file);
        // an older definition with a high number: the new one must not take the highest
        cn.execute(QStringLiteral("INSERT INTO ConstantLines(ConstantLineNum, KIND) VALUES(40000, '+1')"));
        cn.execute(QStringLiteral("INSERT INTO ConstantLines(ConstantLineNum, KIND) VALUES(7, '+1')"));
        // With 40000 gone the highest number left is 7, so a number counted on from the remaining
        // rows would be 8 and fail the check against 40000 below.
        cn.execute(QStringLiteral("DELETE FROM ConstantLines WHERE ConstantLineNum = 40000"));
        const qint64 before = cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();

        RecurringDefinition def;
        def.kind = QStringLiteral("+1");
        // The double quote and the apostrophe would break SQL text put together from the value;
        // the detail must come back unchanged from both tables.
        def.detail = QStringLiteral("שכ\"ד o'neil");
        def.in = amount;
        def.changeInPercents = percent;
        def.typeNum = 1;
        def.memo = QStringLiteral("ללא צבע");
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-03-31");
        def.jump = monthly;
        def.saveInDB = save;
        const auto series = recurringLines(def);
        QVERIFY(series);
        const auto number = writeRecurringLines(cn, QStringLiteral("dunmar"), def, *series);
        // A number is returned for lines without a saved definition too, where it only tells
        // success; its value is used below only when the definition was saved.
        QVERIFY(number);

        const auto rows = cn.query(QStringLiteral(
            "SELECT date, \"in\", detail, confirm, zee, memo, ConstantLineNum FROM dunmar "
            "WHERE detail = ? ORDER BY date"), {def.detail});
        QCOMPARE(rows.size(), 3);
        // The total is checked beside the lines found by their detail, so a lost row or an extra
        // one with another detail would also show.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), before + 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].number(QStringLiteral("in")), ins[i]);
            // The two columns are written as a single space, neither null nor an empty text.
            QCOMPARE(rows[i].text(QStringLiteral("confirm")), QStringLiteral(" "));
            QCOMPARE(rows[i].text(QStringLiteral("zee")), QStringLiteral(" "));
            QCOMPARE(rows[i].text(QStringLiteral("memo")), def.memo);
            // Lines of a saved definition carry its number as their link to it; without one the
            // column is null, not zero.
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
            // The typed number is compared, not the first line's amount: in the three-decimals row
            // the definition has 777.777 where the line has 777.78.
            QCOMPARE(saved->number(QStringLiteral("IN")), amount.toDouble());
            QCOMPARE(saved->number(QStringLiteral("Percent")), percent.toDouble());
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
        // The trigger refuses the second line, when the first has already been inserted. In
        // SQLite, ABORT undoes only the failing statement and leaves the transaction open, so the
        // writer itself has to roll back the rest.
        cn.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON dunmar WHEN NEW.date = '2026-02-01' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const qint64 lines = cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
        RecurringDefinition def;
        def.kind = QStringLiteral("+1");
        def.in = QStringLiteral("10");
        def.fromDate = d("2026-01-01");
        def.toDate = d("2026-03-31");
        def.jump = monthly;
        def.saveInDB = true;
        const auto series = recurringLines(def);
        QVERIFY(series);
        QVERIFY_THROWS_EXCEPTION(platform::DbError, writeRecurringLines(cn, QStringLiteral("dunmar"), def, *series));
        // The connection must be out of the transaction once the exception has passed, or later
        // work on it would run inside the failed one.
        QVERIFY(!cn.inTransaction());
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong(), lines);
        // Zero is the right count because the fixture itself has no definitions.
        QCOMPARE(cn.scalar(QStringLiteral("SELECT count(*) FROM ConstantLines")).toLongLong(), 0);
    }
};

// The guiless main creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(tst_recurringexpansion)
#include "tst_recurringexpansion.moc"
