// Running balances, the credit-line colour rule, day shading and totals.
#include "model/Balances.h"
#include "model/Money.h"

#include <QLocale>
#include <QTest>
#include <QVector>

using namespace model;

namespace {
QString shown(AgorotSum balance)
{
    return FormatAgorotSum(balance);
}

lineRecord line(const QDate& d, double in, double out)
{
    lineRecord r;
    r.Date = d;
    r.In = in;
    r.out = out;
    return r;
}
} // namespace

class tst_balances : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel)); }

    void creditRule_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("credit");
        QTest::addColumn<bool>("red");
        QTest::newRow("just above") << -999.99 << -1000.0 << false;
        QTest::newRow("equal") << -1000.0 << -1000.0 << false;
        QTest::newRow("just below") << -1000.01 << -1000.0 << true;
        QTest::newRow("zero credit, negative") << -0.01 << 0.0 << true;
        QTest::newRow("zero credit, zero") << 0.0 << 0.0 << false;
        QTest::newRow("positive credit") << 50.0 << 100.0 << true;
        // 1.1 * 100 is a little above 110 in doubles: the credit is still 110 agorot
        QTest::newRow("equal, credit past its double") << 1.1 << 1.1 << false;
        QTest::newRow("an agora below, credit past its double") << 1.09 << 1.1 << true;
    }
    void creditRule()
    {
        QFETCH(double, balance);
        QFETCH(double, credit);
        QFETCH(bool, red);
        QCOMPARE(isBeyondCredit(balance, credit), red);
        QCOMPARE(isBeyondCredit(AgorotSum(toAgorot(balance)), credit), red);
    }

    void runningBalances()
    {
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines{line(d, 100, 0), line(d, 0, 30), line(d, 0, 200), line(d, 50, 0)};
        lines.resize(lines.size() + 5);   // spare room beyond the lines does not count
        const AgorotSum last = fillRunningBalances(lines, 4);
        QCOMPARE(shown(lines[0].balance), QStringLiteral("100.00"));
        QCOMPARE(shown(lines[1].balance), QStringLiteral("70.00"));
        QCOMPARE(shown(lines[2].balance), QStringLiteral("130.00-"));
        QCOMPARE(shown(lines[3].balance), QStringLiteral("80.00-"));
        QCOMPARE(shown(last), QStringLiteral("80.00-"));
        const Totals t = lineTotals(lines, 4);
        QCOMPARE(last, AgorotSum(toAgorot(t.income - t.expense)));
        QCOMPARE(t.income, 150.0);
        QCOMPARE(t.expense, 230.0);
        QCOMPARE(shown(lines[4].balance), QStringLiteral("0.00"));
    }

    void continuesFromARow()
    {
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines{line(d, 10, 0), line(d, 10, 0), line(d, 0, 5)};
        fillRunningBalances(lines, 3);
        lines[1].In = 20;
        fillRunningBalances(lines, 3, 1);
        QCOMPARE(shown(lines[0].balance), QStringLiteral("10.00"));
        QCOMPARE(shown(lines[1].balance), QStringLiteral("30.00"));
        QCOMPARE(shown(lines[2].balance), QStringLiteral("25.00"));
    }

    // A balance is the sum of the amounts as the grid shows them, whatever fractions of an agora
    // the file stores: on a first fill and when a fill goes on from a row (after an edit).
    void balancesAddTheShownAmounts()
    {
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines{line(d, 0.005, 0), line(d, 0.005, 0), line(d, 0, 0.004),
                                  line(d, 0, 1.005), line(d, 12345678.125, 0)};
        // 0.005 is stored a hair above the half and shows 0.01, 1.005 a hair below and shows
        // 1.00, 12,345,678.125 exactly on it and shows .13
        const QStringList texts{"0.01", "0.02", "0.02", "0.98-", "12,345,677.15"};
        const auto balances = [&lines] {
            QStringList b;
            for (const lineRecord& l : lines)
                b << shown(l.balance);
            return b;
        };
        QCOMPARE(shown(fillRunningBalances(lines, 5)), texts.last());
        QCOMPARE(balances(), texts);
        for (int i = 2; i < lines.size(); ++i)
            lines[i].balance = 0;
        fillRunningBalances(lines, 5, 2);
        QCOMPARE(balances().mid(2), texts.mid(2));
    }

    // Balances carried in whole agorot stay exact where a double of shekels no longer holds the
    // agora (past about 3.5 x 10^13 shekels), and past 64 bits: each against the sum of the
    // lines' agorot added as integers.
    void balancesExactAtAnySize_data()
    {
        QTest::addColumn<QList<double>>("amounts");   // above 0 an income, below an expense
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("last");
        QTest::newRow("past the doubles")
            << QList<double>{777'239'042'415.55, 777'239'042'415.57, -555'555'555'555.53, 999'999'999'999.99}
            << 40 << "79,956,901,171,023.20";
        QTest::newRow("past 64 bits") << QList<double>{1e12} << 92'234 << "92,234,000,000,000,000.00";
        QTest::newRow("past 64 bits below zero") << QList<double>{-1e12} << 92'234 << "92,234,000,000,000,000.00-";
    }
    void balancesExactAtAnySize()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(int, repeat);
        QFETCH(QString, last);
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines;
        for (int r = 0; r < repeat; ++r)
            for (double a : amounts)
                lines << line(d, a > 0 ? a : 0, a < 0 ? -a : 0);
        const AgorotSum end = fillRunningBalances(lines, int(lines.size()));
        AgorotSum::Wide sum = 0;
        for (const lineRecord& l : lines) {
            sum += toAgorot(l.In) - toAgorot(l.out);
            QCOMPARE(shown(l.balance), shown(AgorotSum::ofWide(sum)));
        }
        QCOMPARE(shown(end), last);
        QCOMPARE(shown(lines.last().balance), last);
    }

    void noLines()
    {
        QVector<lineRecord> lines;
        QCOMPARE(fillRunningBalances(lines, 0), AgorotSum());
        QCOMPARE(lineTotals(lines, 0).income, 0.0);
    }

    void dayShades()
    {
        const QDate d1(2024, 3, 1), d2(2024, 3, 2), d3(2024, 3, 3);
        QVector<lineRecord> lines{line(d1, 0, 0), line(d1, 0, 0), line(d2, 0, 0),
                                  line(d3, 0, 0), line(d3, 0, 0), line(d1, 0, 0)};
        QVector<quint8> shades;
        fillDayShades(lines, lines.size(), shades);
        QCOMPARE(shades, (QVector<quint8>{0, 0, 1, 0, 0, 1}));
    }
};

QTEST_MAIN(tst_balances)
#include "tst_balances.moc"
