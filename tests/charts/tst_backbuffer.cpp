// The drawing buffer: the comparison chart's ten animation ticks (one without animation), the
// empty label list, series colours kept by a rebuild, a repeated Destroy, drawing from an
// uncreated buffer, the balance graph's title band, the width and the height it calls readable,
// and its figures and dates apart in a box too small for all of them.
#include "charts/clsBackBuffer.h"
#include "support/Render.h"
#include "support/TestWaits.h"

#include <QDate>
#include <QLineF>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVector>

#include <cmath>

using charts::clsBackBuffer;

class tst_backbuffer : public QObject {
    Q_OBJECT
private slots:
    void comparisonTicks_data();
    void comparisonTicks();
    void emptyLabelsKeepThePreviousChart();
    void rebuildKeepsSeriesColours();
    void uncreatedAndDestroyed();
    void titleStaysAboveThePlot();
    void thresholdAboveTheScaleTopsThePlot();
    void readableWidthShowsTitleAxisAndDates_data();
    void readableWidthShowsTitleAxisAndDates();
    void figuresAndDatesApartInASmallBox_data();
    void figuresAndDatesApartInASmallBox();
};

void tst_backbuffer::comparisonTicks_data()
{
    QTest::addColumn<bool>("animate");
    QTest::addColumn<int>("ticks");
    QTest::newRow("animated") << true << 10;
    QTest::newRow("at once") << false << 1;
}

void tst_backbuffer::comparisonTicks()
{
    QFETCH(bool, animate);
    clsBackBuffer b;
    QVERIFY(b.Create(400, 300, qRgb(0, 0, 255), qRgb(255, 128, 0)));
    QSignalSpy ticks(&b, &clsBackBuffer::ticked);
    b.updateComparisonChart({QStringLiteral("שכר"), QStringLiteral("ספקים")}, {100, 200}, {150, -50},
                            QStringLiteral("השוואה"), qRgb(229, 229, 255), qRgb(233, 248, 255),
                            nullptr, animate);
    QVERIFY(testsupport::waitUntil([&] { return !b.isAnimating(); }));
    QTEST(int(ticks.count()), "ticks");
    // Bar B of the second pair grows down from the zero line: its colour is below it.
    const charts::BarPair pair = b.getPair(1);
    QCOMPARE(b.hDC().pixel((pair.XM + pair.XR) / 2, b.zeroLineY() + 5), qRgb(255, 128, 0));
    QCOMPARE(b.getComparisonHoverIndex((pair.XM + pair.XR) / 2.0, b.zeroLineY() + 5), 10001);
    if (animate)
        QVERIFY(b.hDC().save(testsupport::rendersDir() + QStringLiteral("/comparison-chart.png")));
}

void tst_backbuffer::emptyLabelsKeepThePreviousChart()
{
    clsBackBuffer b;
    QVERIFY(b.Create(400, 300, qRgb(0, 0, 255), qRgb(255, 0, 0)));
    b.updateComparisonChart({QStringLiteral("a")}, {10}, {20}, QString(), 0xffffff, 0xffffff, nullptr, false);
    QStringList empty;
    for (int i = 0; i < 1000; ++i)
        empty << QString();
    b.updateComparisonChart(empty, QVector<double>(1000), QVector<double>(1000), QString(),
                            0xffffff, 0xffffff, nullptr, true);
    QVERIFY(!b.isAnimating());
    QCOMPARE(b.pairCount(), 1);
    QCOMPARE(b.getYB(0), 20.0);
}

void tst_backbuffer::rebuildKeepsSeriesColours()
{
    clsBackBuffer b;
    b.addBalanceColor(qRgb(30, 200, 100));
    b.addBalanceColor(qRgb(200, 30, 100));
    QVERIFY(b.Create(300, 200, 0, 0));
    QVERIFY(b.Create(500, 300, 0, 0));
    QCOMPARE(b.seriesPens(5).size(), 2);
    QCOMPARE(b.seriesPens(3).first().color(), QColor(0, 155, 55));
    QCOMPARE(b.seriesPens(5).first().color(), QColor(0, 105, 5));
    // Two series after the rebuild draw without failing.
    b.updateBalanceGraph({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")},
                         {5, 6, 7, 8}, QString(), 2, true);
    QCOMPARE(b.pointCount(), 4);
}

void tst_backbuffer::uncreatedAndDestroyed()
{
    clsBackBuffer b;
    QImage target(10, 10, QImage::Format_RGB32);
    QPainter p(&target);
    QVERIFY(!b.Draw(p));
    b.updateBalanceGraph({QStringLiteral("x")}, {1}, QString(), 1, false);
    QCOMPARE(b.pointCount(), 0);
    QVERIFY(b.Create(100, 100, 0, 0));
    // A single flat point draws without dividing by zero.
    b.updateBalanceGraph({QStringLiteral("x")}, {1}, QString(), 1, false);
    QCOMPARE(b.pointCount(), 1);
    b.Destroy();
    b.Destroy();
    QVERIFY(!b.isCreated());
    QVERIFY(!b.Draw(p));
}

namespace {

const QStringList balanceLabels{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
const QVector<double> balanceValues{-5000, 2000, 15000};

QImage balanceGraph(const QString& title, double threshold = 0)
{
    clsBackBuffer b;
    b.Create(400, 300, qRgb(0, 0, 255), qRgb(255, 0, 0));
    b.thresholdBalance = threshold;
    b.updateBalanceGraph(balanceLabels, balanceValues, title, 1, false);
    return b.hDC().copy();
}

// The plot's top line: the first row below the frame where the right part of the plot differs
// from the outer background.
int plotTopOf(const QImage& graph)
{
    const int x = graph.width() - 40;
    for (int y = 8; y < graph.height(); ++y)
        if (graph.pixel(x, y) != graph.pixel(x, 8))
            return y;
    return -1;
}

} // namespace

// The balance graph's title is not crossed by the plot's top line, whatever the font's height:
// every pixel the title adds lies above the first row of the plot.
void tst_backbuffer::titleStaysAboveThePlot()
{
    const QImage with = balanceGraph(QStringLiteral("גרף יתרה יומי"));
    const QImage without = balanceGraph(QString());
    int lowestInk = -1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                lowestInk = y;
    QVERIFY(lowestInk > 0);
    const int plotTop = plotTopOf(without);
    QVERIFY(plotTop > 0);
    QVERIFY2(lowestInk < plotTop, qPrintable(QStringLiteral("title down to %1, plot from %2").arg(lowestInk).arg(plotTop)));
}

// A threshold balance above the scale is drawn along the plot's top edge, which moves down with a
// taller title: never up in the title's band.
void tst_backbuffer::thresholdAboveTheScaleTopsThePlot()
{
    const QString title = QStringLiteral("גרף יתרה יומי");
    const QImage above = balanceGraph(title, 1e9);
    const QImage below = balanceGraph(title, -1e9);   // under the scale: no line
    const int plotTop = plotTopOf(below);
    QVERIFY(plotTop > 0);
    // Left of the first point's line, where only the threshold line differs.
    const int x = 200;
    int first = -1, last = -1;
    for (int y = 0; y < plotTop + 8; ++y)
        if (above.pixel(x, y) != below.pixel(x, y)) {
            if (first < 0)
                first = y;
            last = y;
        }
    QVERIFY(first >= 0);
    QVERIFY2(first >= plotTop - 2 && last <= plotTop + 1,
             qPrintable(QStringLiteral("line on rows %1-%2, plot from %3").arg(first).arg(last).arg(plotTop)));
}

void tst_backbuffer::readableWidthShowsTitleAxisAndDates_data()
{
    QTest::addColumn<double>("lowest");
    QTest::addColumn<double>("highest");
    QTest::newRow("thousands") << -4000.0 << 12000.0;
    QTest::newRow("up to 3.5x10^13") << 0.0 << 3.5e13;
    QTest::newRow("down to -3.1x10^13") << -3.1e13 << 1e9;
    QTest::newRow("flat") << 250.0 << 250.0;
}

// A balance graph drawn in a box of the width it calls readable for its values shows its title
// whole above the plot, the nine figures of its value axis whole left of the plot, and a plot
// wide enough for fifteen slanted dates 15 pixels apart.
void tst_backbuffer::readableWidthShowsTitleAxisAndDates()
{
    QFETCH(double, lowest);
    QFETCH(double, highest);
    const QString title = QStringLiteral("גרף יתרה יומי");
    const int width = clsBackBuffer::readableBalanceGraphWidth(lowest, highest, title);
    clsBackBuffer b;
    QVERIFY(b.Create(width, 260, 0, 0));
    QStringList labels;
    QVector<double> values;
    for (int d = 0; d < 60; ++d) {
        labels << QDate(2024, 3, 1).addDays(d).toString(QStringLiteral("dd/MM/yy"));
        values << lowest + (highest - lowest) * (d % 7) / 6;
    }
    b.updateBalanceGraph(labels, values, title, 1, false);
    const QRect box(0, 0, width, 260);
    const QRect plot = b.plotArea();
    const QString where = QStringLiteral("%1 px wide: title at %2,%3 %4 px, plot from %5 to %6")
                              .arg(width).arg(b.titleArea().x()).arg(b.titleArea().y()).arg(b.titleArea().width())
                              .arg(plot.left()).arg(plot.right());
    QVERIFY2(box.contains(b.titleArea()) && b.titleArea().bottom() < plot.top(), qPrintable(where));
    QCOMPARE(b.valueAxisTexts().size(), 9);
    for (const QRect& figure : b.valueAxisTexts())
        QVERIFY2(box.contains(figure) && figure.right() < plot.left(), qPrintable(where));
    QVERIFY2(plot.width() >= 14 * 15, qPrintable(where));
}

void tst_backbuffer::figuresAndDatesApartInASmallBox_data()
{
    // A width or height of 0 or less: that many pixels less than the one the graph calls readable.
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("figures");   // at the least
    QTest::addColumn<bool>("allDates");   // all fifteen, or fewer (two at the least)
    QTest::newRow("roomy") << QSize(500, 300) << 9 << true;
    QTest::newRow("as readable") << QSize(0, 0) << 3 << true;
    QTest::newRow("low") << QSize(0, -10) << 2 << true;
    QTest::newRow("lower still") << QSize(0, -25) << 1 << true;
    QTest::newRow("narrow") << QSize(-40, 0) << 3 << false;
    QTest::newRow("narrower") << QSize(-120, 0) << 3 << false;
    QTest::newRow("small both ways") << QSize(-120, -25) << 1 << false;
}

// A balance graph in a box lower or narrower than it calls readable shows fewer figures on its
// value axis, each apart from the next and whole inside the box, and fewer slanted dates, each
// clear of the next (their starts the height of their boxes times the square root of two apart,
// a pixel given for rounding).
void tst_backbuffer::figuresAndDatesApartInASmallBox()
{
    QFETCH(QSize, box);
    const QString title = QStringLiteral("גרף יתרה יומי");
    const int width = box.width() > 0 ? box.width()
                                      : clsBackBuffer::readableBalanceGraphWidth(-4000, 12000, title) + box.width();
    const int height = box.height() > 0 ? box.height() : clsBackBuffer::readableBalanceGraphHeight() + box.height();
    clsBackBuffer b;
    QVERIFY(b.Create(width, height, 0, 0));
    QStringList labels;
    QVector<double> values;
    for (int d = 0; d < 61; ++d) {
        labels << QDate(2024, 3, 1).addDays(d).toString(QStringLiteral("dd/MM/yy"));
        values << -4000 + 16000.0 * (d % 7) / 6;
    }
    b.updateBalanceGraph(labels, values, title, 1, false);
    const QString where = QStringLiteral("a box of %1x%2").arg(width).arg(height);
    QFETCH(int, figures);
    const QVector<QRect>& shown = b.valueAxisTexts();
    QVERIFY2(shown.size() >= figures, qPrintable(where + QStringLiteral(": %1 figures").arg(shown.size())));
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY2(QRect(0, 0, width, height).contains(shown[i]), qPrintable(where));
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!shown[i].intersects(shown[j]), qPrintable(where + QStringLiteral(": figures %1 and %2").arg(i).arg(j)));
    }
    const QVector<QPolygon>& dates = b.dateTexts();
    QFETCH(bool, allDates);
    QVERIFY2(allDates ? dates.size() == 15 : dates.size() >= 2 && dates.size() < 15,
             qPrintable(where + QStringLiteral(": %1 dates").arg(dates.size())));
    for (int i = 0; i + 1 < dates.size(); ++i) {
        // the box's first corner is where its text starts; its side from there across the text
        // is the text's height
        const QLineF across(dates[i].point(0), dates[i].point(3));
        const double apart = dates[i + 1].point(0).x() - dates[i].point(0).x();
        QVERIFY2(apart >= (across.length() + 1) * std::sqrt(2.0) - 1,
                 qPrintable(where + QStringLiteral(": dates %1 and %2 %3 apart, %4 high").arg(i).arg(i + 1).arg(apart).arg(across.length())));
    }
}

QTEST_MAIN(tst_backbuffer)
#include "tst_backbuffer.moc"
