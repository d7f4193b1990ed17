// Running balances, the credit-line colour rule, day shading and totals.
#include "model/Balances.h"

#include <QTest>
#include <QVector>

using namespace maingrid;

namespace {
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
    }
    void creditRule()
    {
        QFETCH(double, balance);
        QFETCH(double, credit);
        QFETCH(bool, red);
        QCOMPARE(isBeyondCredit(balance, credit), red);
    }

    void runningBalances()
    {
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines{line(d, 100, 0), line(d, 0, 30), line(d, 0, 200), line(d, 50, 0)};
        lines.resize(lines.size() + 5);   // spare room beyond the lines does not count
        const double last = fillRunningBalances(lines, 4);
        QCOMPARE(lines[0].balance, 100.0);
        QCOMPARE(lines[1].balance, 70.0);
        QCOMPARE(lines[2].balance, -130.0);
        QCOMPARE(lines[3].balance, -80.0);
        QCOMPARE(last, -80.0);
        const Totals t = lineTotals(lines, 4);
        QCOMPARE(last, t.income - t.expense);
        QCOMPARE(t.income, 150.0);
        QCOMPARE(t.expense, 230.0);
        QCOMPARE(lines[4].balance, 0.0);
    }

    void continuesFromARow()
    {
        const QDate d(2024, 3, 1);
        QVector<lineRecord> lines{line(d, 10, 0), line(d, 10, 0), line(d, 0, 5)};
        fillRunningBalances(lines, 3);
        lines[1].In = 20;
        fillRunningBalances(lines, 3, 1, lines[0].balance);
        QCOMPARE(lines[0].balance, 10.0);
        QCOMPARE(lines[1].balance, 30.0);
        QCOMPARE(lines[2].balance, 25.0);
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
        const QList<double> shown{0.01, 0.02, 0.02, -0.98, 12345677.15};
        const auto balances = [&lines] {
            QList<double> b;
            for (const lineRecord& l : lines)
                b << l.balance;
            return b;
        };
        QCOMPARE(fillRunningBalances(lines, 5), shown.last());
        QCOMPARE(balances(), shown);
        for (lineRecord& l : lines)
            l.balance = 0;
        fillRunningBalances(lines, 5, 2, shown[1]);
        QCOMPARE(balances().mid(2), shown.mid(2));
    }

    void noLines()
    {
        QVector<lineRecord> lines;
        QCOMPARE(fillRunningBalances(lines, 0), 0.0);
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
