// The arithmetic of the charts: scale, shades, the split of a balance line, hover distances,
// bar geometry and hover codes, the day labels and the stepping of a click.
#include "charts/ChartMath.h"

#include <QTest>
#include <QVector>

using namespace charts;

// Checks the chart arithmetic with literal numbers and no widget, so a failure points to the
// calculation rather than to drawing. Most checks come in pairs: a _data slot fills a table of
// inputs and expected results, and Qt Test runs the slot of the same name once per row. There
// QFETCH reads the inputs, and QTEST compares a result with the named column of the current row.
// The slots share no state, so they can run singly and in any order.
class tst_chartmath : public QObject {
    Q_OBJECT
private slots:
    void scale_data();
    void scale();
    void shades_data();
    void shades();
    void lineSplit_data();
    void lineSplit();
    void balanceHover_data();
    void balanceHover();
    void dayLabels();
    void shownLabels_data();
    void shownLabels();
    void bars();
    void barHover_data();
    void barHover();
    void clickSteps_data();
    void clickSteps();
    void dayWindow_data();
    void dayWindow();
};

void tst_chartmath::scale_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    // In each row the top lies eight steps above the bottom, and the bottom is a multiple of the
    // step at or below the minimum. Here a range of 300 over eight parts is 37.5, the step becomes
    // 50, and -50 + 8 * 50 gives 350.
    QTest::newRow("-50..250") << -50.0 << 250.0 << 50.0 << -50.0 << 350.0;
    QTest::newRow("0..8") << 0.0 << 8.0 << 1.0 << 0.0 << 8.0;
    // Equal minimum and maximum leave no range to divide, so the step is 10000. The bottom still
    // goes down to a multiple of it: 25.5 gives 0, and -3 in the next row gives -10000.
    QTest::newRow("flat 25.5") << 25.5 << 25.5 << 10000.0 << 0.0 << 80000.0;
    QTest::newRow("flat negative") << -3.0 << -3.0 << 10000.0 << -10000.0 << 70000.0;
    QTest::newRow("1.5p") << 0.0 << 98.0 << 15.0 << 0.0 << 120.0;
    QTest::newRow("5p, large") << -1000000.0 << 20000000.0 << 5000000.0 << -5000000.0 << 35000000.0;
    // An infinite maximum gives the same scale as a flat range at 0, so no infinity reaches the
    // step or the ends.
    QTest::newRow("not finite") << 0.0 << qInf() << 10000.0 << 0.0 << 80000.0;
}

void tst_chartmath::scale()
{
    QFETCH(double, min);
    QFETCH(double, max);
    const ChartScale s = chartScale(min, max);
    QTEST(s.step, "step");
    QTEST(s.bottom, "bottom");
    QTEST(s.top, "top");
}

void tst_chartmath::shades_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("clamped");
    QTest::newRow("-5") << -5 << 0;
    QTest::newRow("255") << 255 << 255;
    QTest::newRow("300") << 300 << 255;
}

void tst_chartmath::shades()
{
    QFETCH(int, value);
    QTEST(clp255(value), "clamped");
    // The amount is taken from each channel and the result held at 0: 30 - 45 becomes 0, 200 - 45
    // is 155 and 100 - 45 is 55. Neither shade check depends on the data row.
    QCOMPARE(shadeOf(qRgb(30, 200, 100), 45), qRgb(0, 155, 55));
    QCOMPARE(shadeOf(qRgb(30, 200, 100), 95), qRgb(0, 105, 5));
}

using Pieces = QVector<LinePiece>;

void tst_chartmath::lineSplit_data()
{
    // Zero line at y 100, reference (a negative credit limit) at y 150.
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QList<int>>("pens");   // LinePen of each piece
    QTest::addColumn<QList<int>>("ends");   // y where each piece ends
    const int G = int(LinePen::Green), B = int(LinePen::Black), R = int(LinePen::Red);
    // y grows downwards, so a falling balance has a rising y: green above 100, black between the
    // lines, red from 150 on.
    QTest::newRow("green down through both") << QPoint(0, 50) << QPoint(100, 200)
                                             << QList<int>{G, B, R} << QList<int>{100, 150, 200};
    QTest::newRow("green stays") << QPoint(0, 50) << QPoint(10, 90) << QList<int>{G} << QList<int>{90};
    QTest::newRow("green to black") << QPoint(0, 50) << QPoint(10, 120) << QList<int>{G, B}
                                    << QList<int>{100, 120};
    QTest::newRow("black down to red") << QPoint(0, 120) << QPoint(10, 170) << QList<int>{B, R}
                                       << QList<int>{150, 170};
    QTest::newRow("black up to green") << QPoint(0, 120) << QPoint(10, 80) << QList<int>{B, G}
                                       << QList<int>{100, 80};
    // Pieces run from the start point to the end point, so a rising line meets 150 before 100.
    QTest::newRow("red up through both") << QPoint(0, 200) << QPoint(100, 50)
                                         << QList<int>{R, B, G} << QList<int>{150, 100, 50};
    // A start exactly on the reference counts as red, with no empty black piece before it.
    QTest::newRow("on the reference is red") << QPoint(0, 150) << QPoint(10, 160) << QList<int>{R}
                                             << QList<int>{160};
}

void tst_chartmath::lineSplit()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QList<int>, pens);
    QFETCH(QList<int>, ends);
    const Pieces pieces = splitBalanceSegment(from, to, 150, 100);
    // The sizes must match before the loop, which indexes both expected lists by piece.
    QCOMPARE(pieces.size(), pens.size());
    // Holds the end of the previous piece. Each piece must start there and the last must end at
    // the target, so the split leaves no gap.
    QPoint at = from;
    for (int i = 0; i < pieces.size(); ++i) {
        QCOMPARE(int(pieces[i].pen), pens[i]);
        QCOMPARE(pieces[i].from, at);
        QCOMPARE(pieces[i].to.y(), ends[i]);
        at = pieces[i].to;
    }
    QCOMPARE(at, to);
    if (from == QPoint(0, 50) && to == QPoint(100, 200))
        QCOMPARE(pieces[0].to.x(), 33);   // 50/150 of the way
}

void tst_chartmath::balanceHover_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("index");
    // The reach is measured as a squared distance: 25 still hits, 36 does not.
    QTest::newRow("5 px away (25)") << 95.0 << 50.0 << 0;
    QTest::newRow("6 px away (36)") << 94.0 << 50.0 << -1;
    QTest::newRow("3 and 4 away (25)") << 203.0 << 54.0 << 2;
    QTest::newRow("equally near: lower index") << 105.0 << 50.0 << 0;
}

void tst_chartmath::balanceHover()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QTEST(balanceHoverIndex({{100, 50}, {110, 50}, {200, 50}}, x, y), "index");
    QCOMPARE(balanceHoverIndex({}, 0, 0), -1);
}

void tst_chartmath::dayLabels()
{
    // Fifteen labels are spread over the days, the first and last on the end days. For five days
    // label i matches i * 4 / 14 rounded: label 2 is 0.57, so day 1.
    QCOMPARE(dayLabelIndexes(5), (QVector<int>{0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4}));
    QCOMPARE(dayLabelIndexes(1), QVector<int>(15, 0));
}

void tst_chartmath::shownLabels_data()
{
    QTest::addColumn<int>("intervals");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("least");
    QTest::addColumn<QVector<int>>("shown");
    QTest::newRow("room for all") << 8 << 20.0 << 15.0 << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("exactly apart") << 8 << 15.0 << 15.0 << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("every second") << 8 << 10.0 << 15.0 << QVector<int>{0, 2, 4, 6, 8};
    // The stride is the smallest divisor of the intervals that keeps labels far enough apart, so
    // the top label stays: 2 * 4 is under 15, 4 * 4 is 16.
    QTest::newRow("every fourth") << 8 << 4.0 << 15.0 << QVector<int>{0, 4, 8};
    QTest::newRow("the ends") << 8 << 2.0 << 15.0 << QVector<int>{0, 8};
    // Even the two ends are only 8 * 1.5 = 12 apart, under 15, so just label 0 remains.
    QTest::newRow("the lowest alone") << 8 << 1.5 << 15.0 << QVector<int>{0};
    // fourteen intervals: a stride that divides them, 2 then 7
    QTest::newRow("dates every second") << 14 << 9.0 << 13.0 << QVector<int>{0, 2, 4, 6, 8, 10, 12, 14};
    // A stride of 4 would give 16, enough for 13, but does not divide 14, so 7 is taken.
    QTest::newRow("dates every seventh") << 14 << 4.0 << 13.0 << QVector<int>{0, 7, 14};
    QTest::newRow("no room at all") << 14 << 0.0 << 13.0 << QVector<int>{0};
}

void tst_chartmath::shownLabels()
{
    QFETCH(int, intervals);
    QFETCH(double, step);
    QFETCH(double, least);
    // The qualifier is needed: inside this class the plain name finds the test slot.
    QTEST(charts::shownLabels(intervals, step, least), "shown");
}

void tst_chartmath::bars()
{
    // A = (100, 200), B = (150, -50) on a plot from 75 to 372 (width 297: unit 297/7).
    const ChartScale s = chartScale(-50, 200);
    QCOMPARE(s.step, 50.0);
    QCOMPARE(s.bottom, -50.0);
    const QVector<BarPair> pairs = barPairs({100, 200}, {150, -50}, s, 75, 372, 430, 30);
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(pairs[0].XL, 117);   // 1 unit of 42.43 from 75
    QCOMPARE(pairs[0].XM, 159);
    // Two bars of 42 whole pixels from 117 give 201; the unrounded unit would give 202.
    QCOMPARE(pairs[0].XR, 201);
    // The second pair starts four units along: 75 + 4 * 42.43 is 244.7, rounded to 245.
    QCOMPARE(pairs[1].XL, 245);
    // -50 is the scale's bottom: the bar keeps 2 pixels.
    QCOMPARE(pairs[1].YB, 428);
    // 100 lies 150 above the bottom of -50, on a scale spanning 400 over 400 pixels.
    QCOMPARE(pairs[0].YA, 430 - 150 * 400 / 400);
    // A value 0 on a scale starting at 0.
    const QVector<BarPair> zero = barPairs({0}, {10}, chartScale(0, 10), 75, 375, 430, 30);
    QCOMPARE(zero[0].YA, 428);
}

void tst_chartmath::barHover_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("code");
    // Pair 0: XL 100, XM 120, XR 140, bar A up to 50, bar B down to 250; zero line at 200.
    // Pair 1: XL 160 ...
    QTest::newRow("inside A") << 110.0 << 100.0 << 0;
    QTest::newRow("on XM is B") << 120.0 << 220.0 << 10000;
    QTest::newRow("on XR: none") << 140.0 << 220.0 << -1;
    QTest::newRow("above A's top") << 110.0 << 49.4 << -1;
    QTest::newRow("A's top rounds in") << 110.0 << 49.5 << 0;
    QTest::newRow("gap") << 150.0 << 199.0 << -1;
    QTest::newRow("second pair B") << 185.0 << 190.0 << 10001;
}

void tst_chartmath::barHover()
{
    QFETCH(double, x);
    QFETCH(double, y);
    const QVector<BarPair> pairs{{100, 120, 140, 50, 250}, {160, 180, 200, 150, 180}};
    QTEST(comparisonHoverIndex(pairs, 200, x, y), "code");
}

void tst_chartmath::clickSteps_data()
{
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("target");
    QTest::addColumn<QVector<int>>("steps");
    // Nine steps lie between the days, without the target itself. Step i is 10 + 5 * i / 10 with
    // halves going to the even day: 10.5 gives 10, 11.5 gives 12.
    QTest::newRow("10 to 15") << 10 << 15 << QVector<int>{10, 11, 12, 12, 12, 13, 14, 14, 14};
    QTest::newRow("same day") << 10 << 10 << QVector<int>{};
    QTest::newRow("backwards") << 20 << 0 << QVector<int>{18, 16, 14, 12, 10, 8, 6, 4, 2};
}

void tst_chartmath::clickSteps()
{
    QFETCH(int, center);
    QFETCH(int, target);
    QTEST(charts::clickSteps(center, target), "steps");
}

void tst_chartmath::dayWindow_data()
{
    QTest::addColumn<int>("center");
    QTest::addColumn<int>("half");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // A window holds 2 * half + 2 days. A start before day 0 moves to 0 without shortening the
    // window: -30 becomes 0 and the count stays 62.
    QTest::newRow("centre 0, half 30") << 0 << 30 << 400 << 0 << 62;
    QTest::newRow("uncut, half 30") << 100 << 30 << 400 << 70 << 62;
    QTest::newRow("half 8") << 100 << 8 << 400 << 92 << 18;
    // Only the end of the file shortens a window: from 360, 40 of the 400 days are left.
    QTest::newRow("cut at the end") << 390 << 30 << 400 << 360 << 40;
    QTest::newRow("one day") << 0 << 30 << 1 << 0 << 1;
    // Day indexes must go beyond the signed 16-bit range.
    QTest::newRow("past 32767 days") << 40000 << 30 << 50000 << 39970 << 62;
}

void tst_chartmath::dayWindow()
{
    QFETCH(int, center);
    QFETCH(int, half);
    QFETCH(int, days);
    const DayWindow w = charts::dayWindow(center, half, days);
    QTEST(w.first, "first");
    QTEST(w.count(), "count");
}

// This main creates no application object, which suffices while the tests use only arithmetic and
// Qt value types.
QTEST_APPLESS_MAIN(tst_chartmath)
#include "tst_chartmath.moc"
