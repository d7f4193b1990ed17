// The comparison charts: the pairs of the ticked rows, a side without ticked rows drawn without
// bars, and the hover text over a second-slot bar naming the second slot. The kinds' names under
// the bars stay inside their chart and apart, many or long (pictures in <build>/renders).
#include "charts/clsBackBuffer.h"
#include "model/Money.h"
#include "compare/CompareCharts.h"
#include "support/Render.h"
#include "support/TestWaits.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVector>

using namespace compare;

namespace {

// Pairs of shekel sums become a two-slot PeriodTable in agorot, from which chartSeries picks the
// ticked rows of a range; CompareCharts then draws one series for expenses and one for incomes
// into the buffers of a view. The tests read those buffers: pixel colours, the geometry of the
// pairs and the outlines of the names. makeBuffers comes before draw, and because the bars grow
// over time, the checks wait for a colour or for the end of the animation first.
reports::PeriodTable table(const QVector<std::pair<double, double>>& rows)
{
    reports::PeriodTable t(int(rows.size()), 2);
    for (int i = 0; i < rows.size(); ++i) {
        t.at(i, 0) = model::toAgorot(rows[i].first);
        t.at(i, 1) = model::toAgorot(rows[i].second);
    }
    return t;
}

// Looks for an exact match, so a blended edge pixel does not count. The mask drops the alpha byte,
// and the search stops at the first hit.
bool hasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

} // namespace

class tst_comparecharts : public QObject {
    Q_OBJECT
private slots:
    void seriesOfTickedRows()
    {
        const auto sums = table({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
        // The range takes its first row and leaves out its last: 1 to 3 means rows 1 and 2. Row 1
        // is not ticked, so only "c" remains; "a" and "d" are ticked but lie outside. The values
        // come back in shekels, 5 and not 500.
        const ChartSeries s = chartSeries({"a", "b", "c", "d"}, sums, {true, false, true, true}, 1, 3);
        QCOMPARE(s.labels, QStringList({"c"}));
        QCOMPARE(s.a, QVector<double>({5}));
        QCOMPARE(s.b, QVector<double>({6}));
    }

    void chartsAndHover()
    {
        QWidget window;
        window.resize(500, 500);
        // The window owns the labels. The charts object is declared after it and so is destroyed
        // first, while the labels it was given still exist.
        std::array<QLabel*, 2> out{new QLabel(&window), new QLabel(&window)};
        std::array<QLabel*, 2> in{new QLabel(&window), new QLabel(&window)};
        for (int v = 0; v < 2; ++v) {
            out[v]->setGeometry(0, 0, 400, 200);
            in[v]->setGeometry(0, 220, 400, 200);
        }
        window.show();
        CompareCharts charts(out, in, {QStringLiteral("תקופה א"), QStringLiteral("תקופה ב")});
        charts.currentViewProc = [] { return 1; };
        const auto sums = table({{200, 150}, {100, 150}, {40, 0}});
        const QStringList names{"שכר", "שכירות", "מכירות"};
        // Rows 0 and 1 are the expenses and row 2 the income, which is why the expense chart must
        // hold two pairs.
        const ChartSeries expenses = chartSeries(names, sums, {true, true, true}, 0, 2);
        const ChartSeries incomes = chartSeries(names, sums, {true, true, true}, 2, 3);
        charts.makeBuffers(1);
        charts.draw(1, expenses, incomes, false);
        charts::clsBackBuffer* outBuffer = charts.buffer(1, true);
        QVERIFY(outBuffer);
        QCOMPARE(outBuffer->pairCount(), 2);
        WAIT_VERIFY(hasColour(outBuffer->hDC(), qRgb(193, 193, 255)));

        // Rest on the second slot's bar of the second pair: the text names the second slot.
        const charts::BarPair pair = outBuffer->getPair(1);
        const QPointF at((pair.XM + pair.XR) / 2.0, (pair.YB + outBuffer->zeroLineY()) / 2.0);
        // The spy has to be connected before the mouse event goes out, or an early signal would be
        // lost.
        QSignalSpy shown(&charts, &CompareCharts::hoverShown);
        QMouseEvent move(QEvent::MouseMove, at, out[1]->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(out[1], &move);
        // wait() counts only a signal that arrives after it is called, so the test relies on the
        // hover text coming later from the event loop, not from inside sendEvent.
        QVERIFY(shown.wait(testsupport::testWaitLimit()));
        // Pairs count from zero, so pair 1 is the row 100 -> 150, and the text carries its second
        // amount.
        QCOMPARE(shown.first().first().toString(), QStringLiteral("תקופה ב - שכירות: 150"));

        // No ticked row on a side: that chart has no bars.
        charts.makeBuffers(1);
        charts.draw(1, chartSeries(names, sums, {false, false, true}, 0, 2), incomes, false);
        // That a colour is missing says something only once drawing has ended, so this wait stands
        // before the two negative checks.
        WAIT_VERIFY(!charts.buffer(1, false)->isAnimating());
        QVERIFY(!hasColour(charts.buffer(1, true)->hDC(), qRgb(193, 193, 255)));
        QVERIFY(!hasColour(charts.buffer(1, true)->hDC(), qRgb(255, 255, 128)));
        // The income chart of the same draw does have its colour, which shows that the search can
        // find it.
        QVERIFY(hasColour(charts.buffer(1, false)->hDC(), qRgb(255, 255, 128)));
    }

    void namesInsideAndApart_data()
    {
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QString>("name");
        QTest::newRow("four long mixed names") << 4 << QStringLiteral("ספק Microsoft Israel Ltd חשבונית 2024/118");
        QTest::newRow("forty kinds") << 40 << QStringLiteral("הוצאות משרד ותקשורת");
    }
    void namesInsideAndApart()
    {
        QFETCH(int, kinds);
        QFETCH(QString, name);
        QWidget window;
        window.resize(520, 520);
        std::array<QLabel*, 2> out{new QLabel(&window), new QLabel(&window)};
        std::array<QLabel*, 2> in{new QLabel(&window), new QLabel(&window)};
        for (int v = 0; v < 2; ++v) {
            out[v]->setGeometry(0, 0, 500, 250);
            in[v]->setGeometry(0, 260, 500, 250);
        }
        window.show();
        CompareCharts charts(out, in, {QStringLiteral("תקופה א"), QStringLiteral("תקופה ב")});
        QVector<std::pair<double, double>> rows;
        QStringList names;
        for (int i = 0; i < kinds; ++i) {
            // Both sums are above zero for every kind, from 100 and 100 for the first to 4000 and
            // 2050 for the fortieth, so no kind is without bars.
            rows.append({100.0 * (i + 1), 50.0 * (i + 2)});
            // The number makes each name distinct, so a failure message tells which one is at
            // fault.
            names << name + QLatin1Char(' ') + QString::number(i + 1);
        }
        const QVector<bool> shown(kinds, true);
        const ChartSeries all = chartSeries(names, table(rows), shown, 0, kinds);
        charts.makeBuffers(1);
        charts.draw(1, all, all, false);
        const charts::clsBackBuffer* chart = charts.buffer(1, true);
        WAIT_VERIFY(!chart->isAnimating());
        const QRectF box(0, 0, chart->Width(), chart->Height());
        const QVector<charts::SlantedName>& written = chart->pairNames();
        // Fewer names than kinds may be written, since forty kinds on a 500-pixel label have 12.5
        // pixels each, but never none.
        QVERIFY(!written.isEmpty() && written.size() <= kinds);
        for (int i = 0; i < written.size(); ++i) {
            // The chart area is a rectangle, so a name whose corners are all inside lies wholly
            // inside.
            for (const QPointF& corner : written[i].box())
                QVERIFY2(box.contains(corner), qPrintable(written[i].text));
            // Starting at i + 1 compares each two names once. The slanted outlines themselves are
            // tested, as the upright rectangles around neighbouring names may overlap while the
            // names stay apart.
            for (int j = i + 1; j < written.size(); ++j)
                QVERIFY2(!written[i].box().intersects(written[j].box()), qPrintable(written[i].text));
        }
        // The row's tag goes into the file name, as in "compare-names-forty-kinds.png", so one
        // row's picture does not overwrite the other's.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        QVERIFY(testsupport::saveWindowPng(out[1], testsupport::rendersDir() + QStringLiteral("/compare-names-%1.png").arg(tag)));
    }
};

QTEST_MAIN(tst_comparecharts)
#include "tst_comparecharts.moc"
