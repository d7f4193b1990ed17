// The day-by-day sums: carried balances, lines without a date left out of the span, a span
// beyond the 16-bit day count, and the chart caption.
#include "charts/DaySummary.h"
#include "model/Balances.h"
#include "model/Money.h"

#include <QTest>
#include <QVector>

using namespace charts;

namespace {

// The balance is given in shekels and stored in agorot, so 130 becomes 13000, while income and
// expense stay doubles in shekels.
lineRecord line(QDate date, double in, double out, double balance)
{
    lineRecord l;
    l.Date = date;
    l.In = in;
    l.out = out;
    l.balance = model::toAgorot(balance);
    return l;
}

// Widens plain integers to the sum type, so that QCOMPARE gets two vectors of the same type.
QVector<model::AgorotSum> sums(std::initializer_list<qint64> agorot)
{
    QVector<model::AgorotSum> out;
    for (qint64 a : agorot)
        out << a;
    return out;
}

} // namespace

class tst_daysummary : public QObject {
    Q_OBJECT
private slots:
    void undatedLinesStayOutOfTheSpan();
    void spanBeyond32767Days();
    void sumsPast64Bits();
    void caption_data();
    void caption();
};

void tst_daysummary::undatedLinesStayOutOfTheSpan()
{
    // The undated line adds no day and no income, yet its 100 is already inside the 150 of the
    // next line. Day balances come from the lines' own balance: the day sums alone would give 50 -
    // 20 = 30 for 1 March, not 130.
    const QVector<lineRecord> lines{line(emptyDate, 100, 0, 100),
                                    line({2024, 3, 1}, 50, 0, 150),
                                    line({2024, 3, 1}, 0, 20, 130),
                                    line({2024, 3, 4}, 0, 200, -70)};
    const DaySummary s = computeDaySummary(lines, int(lines.size()));
    QCOMPARE(s.firstDate, QDate(2024, 3, 1));
    QCOMPARE(s.days(), 4);
    QCOMPARE(s.income, sums({5000, 0, 0, 0}));
    QCOMPARE(s.expense, sums({2000, 0, 0, 20000}));
    // A day ends on the balance of its last line, 130 and not 150 on 1 March; 2 and 3 March have
    // no lines and repeat it.
    QCOMPARE(s.balance, sums({13000, 13000, 13000, -7000}));
    // With no dated line at all there is no span, hence zero days.
    QCOMPARE(computeDaySummary({line(emptyDate, 1, 0, 1)}, 1).days(), 0);
}

void tst_daysummary::spanBeyond32767Days()
{
    const QVector<lineRecord> lines{line({1920, 1, 1}, 10, 0, 10), line({2024, 1, 1}, 0, 4, 6)};
    const DaySummary s = computeDaySummary(lines, 2);
    // Both end days count: 37,986 days apart makes 37,987 entries.
    QCOMPARE(s.days(), int(QDate(1920, 1, 1).daysTo(QDate(2024, 1, 1))) + 1);
    QVERIFY(s.days() > 32767);
    QCOMPARE(s.balance.last(), model::AgorotSum(600));
    // The day before the last still carries the 10 shekels of 1920.
    QCOMPARE(s.balance[s.days() - 2], model::AgorotSum(1000));
}

// 92,234 lines of 10^12 shekels on one day, and as many expenses on the next: the day's income
// and the balance pass 64 bits and are shown whole, and the balance comes back to 0.
void tst_daysummary::sumsPast64Bits()
{
    QVector<lineRecord> lines;
    // In agorot the total is 9.2234x10^18, just past the signed 64-bit limit of about
    // 9.22337x10^18; one line fewer would still fit.
    for (int i = 0; i < 92'234; ++i)
        lines << line({2024, 3, 1}, 1e12, 0, 0);
    for (int i = 0; i < 92'234; ++i)
        lines << line({2024, 3, 2}, 0, 1e12, 0);
    // The lines were built with balance 0, so the running balances must be filled before the
    // summary reads them.
    model::fillRunningBalances(lines, int(lines.size()));
    const DaySummary s = computeDaySummary(lines, int(lines.size()));
    QCOMPARE(s.days(), 2);
    const QString past = QStringLiteral("92,234,000,000,000,000.00");
    QCOMPARE(model::FormatAgorotSum(s.income[0]), past);
    QCOMPARE(model::FormatAgorotSum(s.balance[0]), past);
    QCOMPARE(model::FormatAgorotSum(s.expense[1]), past);
    QCOMPARE(model::FormatAgorotSum(s.balance[1]), QStringLiteral("0.00"));
}

void tst_daysummary::caption_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("caption");
    // The Hebrew day word changes between these two rows: plural at 10, singular from 11. The
    // three leading spaces are part of the expected text.
    QTest::newRow("10") << 10 << QStringLiteral("   גרף יתרה 10 ימים");
    QTest::newRow("11") << 11 << QStringLiteral("   גרף יתרה 11 יום");
}

void tst_daysummary::caption()
{
    QFETCH(int, days);
    QTEST(chartCaption(days), "caption");
}

QTEST_APPLESS_MAIN(tst_daysummary)
#include "tst_daysummary.moc"
