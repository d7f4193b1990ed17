// The lines of an amount growing by a percent at every step, against the exact series: every
// figure below was worked out apart from the program, in exact rational arithmetic (amount and
// percent read as the decimal fractions typed, line k = amount * (1 + percent / 100)^k, each
// line rounded once to the agora, halves away from zero), and only the results written here.
#include "model/CompoundSeries.h"
#include "model/Money.h"

#include <QTest>

using namespace model;

namespace {
constexpr qint64 kNone = -1;
}

class tst_compoundseries : public QObject {
    Q_OBJECT
private slots:
    // Each series: its lines up to `lines` or to the first past 10^12 shekels, their sum and a
    // weighted sum (line k counted k + 1 times, modulo 2^64) of every line's agorot, chosen lines
    // by number, and the first line past the bound with its figure.
    void exactSeries_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<quint64>("weighted");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<qint64>>("chosenAgorot");
        QTest::addColumn<qint64>("pastLine");
        QTest::addColumn<qint64>("pastAgorot");
        // rounded to 777.78 first, line 1 would be 780.11334 (and line 599 4,678.59)
        QTest::newRow("777.777 at 0.3 %, 600 lines")
            << "777.777" << "0.3" << 600 << qint64(130494600) << quint64(50354099704)
            << QList<int>{0, 1, 2, 3, 599} << QList<qint64>{77778, 78011, 78245, 78480, 467858} << kNone << qint64(0);
        // grown from 0.02 it would show 0.03 on line 3
        QTest::newRow("0.015 at 10 %")
            << "0.015" << "10" << 13 << qint64(38) << quint64(311) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
            << QList<qint64>{2, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5} << kNone << qint64(0);
        QTest::newRow("988,256,223.443 at 33.3333333333333 %, to the bound")
            << "988256223.443" << "33.3333333333333" << 26 << qint64(393669962965990) << quint64(8668151106927630)
            << QList<int>{0, 1, 24} << QList<qint64>{98825622344, 131767496459, 98491609958256} << qint64(25)
            << qint64(131322146611008);
        // line 12 is 300,360,198,066.01485...: written with 15 digits it would show .02
        QTest::newRow("3*10^11 at 0.01 %, 600 lines")
            << "300000000000" << "0.01" << 600 << qint64(18550008375854701) << quint64(5629921266965845030ULL)
            << QList<int>{0, 1, 12, 599} << QList<qint64>{30000000000000, 30003000000000, 30036019806601, 31851815656020}
            << kNone << qint64(0);
        QTest::newRow("3*10^10 at 0.01 %, 600 lines")
            << "30000000000" << "0.01" << 600 << qint64(1855000837585466) << quint64(562992126696584528ULL)
            << QList<int>{12, 599} << QList<qint64>{3003601980660, 3185181565602} << kNone << qint64(0);
        // 0.625 and 0.15625 shekels: a half agora exactly, and more than a half
        QTest::newRow("2.5 at -50 %")
            << "2.5" << "-50" << 12 << qint64(500) << quint64(994) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}
            << QList<qint64>{250, 125, 63, 31, 16, 8, 4, 2, 1, 0, 0, 0} << kNone << qint64(0);
        QTest::newRow("1000 at -0.7 %, 600 lines")
            << "1000" << "-0.7" << 600 << qint64(14074634) << quint64(1884013347) << QList<int>{0, 1, 2, 599}
            << QList<qint64>{100000, 99300, 98605, 1488} << kNone << qint64(0);
        QTest::newRow("no change, 600 lines")
            << "777.777" << "0" << 600 << qint64(46666800) << quint64(14023373400) << QList<int>{0, 599}
            << QList<qint64>{77778, 77778} << kNone << qint64(0);
        QTest::newRow("-100 %") << "500" << "-100" << 3 << qint64(50000) << quint64(50000) << QList<int>{0, 1, 2}
                                << QList<qint64>{50000, 0, 0} << kNone << qint64(0);
        // a factor of -1.001: the sign changes at every step
        QTest::newRow("below -100 %, 600 lines")
            << "1234.567" << "-200.1" << 600 << qint64(-50702) << quint64(18446744073642090595ULL)
            << QList<int>{0, 1, 2, 3, 599} << QList<qint64>{123457, -123580, 123704, -123827, -224661} << kNone
            << qint64(0);
        QTest::newRow("below -100 %, to the bound")
            << "100" << "-250" << 60 << qint64(43577444409252) << quint64(2501345308863190) << QList<int>{0, 1, 2, 3}
            << QList<qint64>{10000, -15000, 22500, -33750} << qint64(57) << qint64(-108943611013135);
        QTest::newRow("a negative amount, 600 lines")
            << "-1234.565" << "1.5" << 600 << qint64(-62372154595) << quint64(18446710803622173851ULL)
            << QList<int>{0, 1, 2, 599} << QList<qint64>{-123457, -125308, -127188, -921877611} << kNone << qint64(0);
        QTest::newRow("exponents, 600 lines")
            << "1.5e2" << "5e-1" << 600 << qint64(56807854) << quint64(24523141734) << QList<int>{0, 1, 2, 599}
            << QList<qint64>{15000, 15075, 15150, 297552} << kNone << qint64(0);
        QTest::newRow("a percent of 13 decimals, 600 lines")
            << "0.01" << "0.0000000000001" << 600 << qint64(600) << quint64(180300) << QList<int>{0, 599}
            << QList<qint64>{1, 1} << kNone << qint64(0);
        // a monthly rate typed on a daily series
        QTest::newRow("1,000 at 5 % daily, to the bound")
            << "1000" << "5" << 600 << qint64(2025266130990422) << quint64(820232783901119660ULL)
            << QList<int>{0, 1, 2} << QList<qint64>{100000, 105000, 110250} << qint64(425) << qint64(101263306649521);
        QTest::newRow("10^9 at 10 % monthly, to the bound")
            << "1000000000" << "10" << 120 << qint64(1050153199500053) << quint64(66232651568503359)
            << QList<int>{0, 1} << QList<qint64>{100000000000, 110000000000} << qint64(73) << qint64(105115319950005);
        // the largest amount kept is 10^14 agorot
        QTest::newRow("the largest amount") << "999999999999.995" << "0" << 3 << qint64(300000000000000)
                                            << quint64(600000000000000) << QList<int>{0}
                                            << QList<qint64>{100000000000000} << kNone << qint64(0);
        QTest::newRow("an agora past it") << "1000000000000.005" << "0" << 3 << qint64(0) << quint64(0)
                                          << QList<int>{} << QList<qint64>{} << qint64(0) << qint64(100000000000001);
    }
    void exactSeries()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percent);
        QFETCH(int, lines);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<qint64>, chosenAgorot);
        QFETCH(qint64, pastLine);
        std::optional<CompoundSeries> series =
            CompoundSeries::read(amount.toStdString(), percent.toStdString());
        QVERIFY(series);
        QList<qint64> agorot;
        qint64 sum = 0;
        quint64 weighted = 0;
        for (int k = 0; k < lines; ++k) {
            const AgorotSum line = series->next();
            if (!isKeptAmount(line)) {
                QCOMPARE(qint64(k), pastLine);
                QTEST(qint64(line.wide()), "pastAgorot");
                break;
            }
            QVERIFY2(k != pastLine, "the line past the bound is kept");
            agorot << qint64(line.wide());
            sum += agorot.last();
            weighted += quint64(k + 1) * quint64(agorot.last());
        }
        QCOMPARE(agorot.size(), pastLine == kNone ? lines : int(pastLine));
        for (int i = 0; i < chosen.size(); ++i)
            QCOMPARE(agorot.value(chosen[i]), chosenAgorot[i]);
        QTEST(sum, "sum");
        QTEST(weighted, "weighted");
    }

    // A figure past 128 bits of agorot is beyond, and no text of plain decimal is no number.
    void beyondAndNoNumber()
    {
        std::optional<CompoundSeries> series = CompoundSeries::read("1000", "1e40");
        QVERIFY(series);
        QCOMPARE(series->next(), AgorotSum(qint64(100000)));
        const AgorotSum second = series->next();
        QVERIFY(second.isBeyond());
        QVERIFY(!isKeptAmount(second));
        QVERIFY(!CompoundSeries::read("1,000", "5"));
        QVERIFY(!CompoundSeries::read("1000", "5%"));
        QVERIFY(!CompoundSeries::read("", "5"));
    }
};

QTEST_GUILESS_MAIN(tst_compoundseries)
#include "tst_compoundseries.moc"
