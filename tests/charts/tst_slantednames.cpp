// The names under a comparison chart's pairs of bars: whatever their number and length, each
// written name lies inside the chart, no two touch, each stands at its own pair, and each shows
// the name whole or its beginning with "…" (Hebrew, Latin, both, digits); every pair is named
// where there is room, every second, third … where the pairs stand close.
#include "charts/ChartMath.h"
#include "charts/SlantedNames.h"
#include "platform/FittedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QTest>

#include <cmath>

using namespace charts;

namespace {

// The chart's font for the names: Arial of 8 points at 96 pixels per inch.
QFont slantFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

// `count` names made of `stem` and a number, alternating with `other` when it is given.
QStringList names(int count, const QString& stem, const QString& other = {})
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << (other.isEmpty() || i % 2 == 0 ? stem : other) + QLatin1Char(' ') + QString::number(i + 1);
    return out;
}

} // namespace

class tst_slantednames : public QObject {
    Q_OBJECT
private slots:
    void insideAndApart_data();
    void insideAndApart();
};

void tst_slantednames::insideAndApart_data()
{
    QTest::addColumn<QSize>("chart");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("everyPair");   // every pair named
    QTest::addColumn<bool>("someCut");     // some name shown cut

    const QString longHebrew = QStringLiteral("הוצאות משרד ותקשורת לסניף הצפוני של החברה");
    const QString longLatin = QStringLiteral("Office supplies and communication, northern branch");
    const QString mixed = QStringLiteral("ספק Microsoft Israel Ltd חשבונית 2024/118 תשלום");
    const QString mixedLatinFirst = QStringLiteral("IBM ישראל - שירותי ענן 12,500 לחודש");
    QTest::newRow("three short names") << QSize(400, 200) << QStringList{"שכר", "שכירות", "מכירות"} << true << false;
    QTest::newRow("one long Hebrew name") << QSize(400, 200) << QStringList{longHebrew} << true << true;
    QTest::newRow("long Hebrew names") << QSize(600, 250) << names(6, longHebrew) << true << true;
    QTest::newRow("long Latin names") << QSize(600, 250) << names(6, longLatin) << true << true;
    QTest::newRow("mixed Hebrew and Latin, Hebrew first") << QSize(600, 250) << names(6, mixed) << true << true;
    QTest::newRow("mixed, Latin first, digits") << QSize(600, 250) << names(6, mixedLatinFirst, mixed) << true
                                                << true;
    QTest::newRow("names with line breaks") << QSize(500, 220)
                                            << QStringList{"שורה\r\nשנייה", "first\nline", "ב\u2028ג"}
                                            << true << false;
    QTest::newRow("twenty kinds") << QSize(700, 260) << names(20, QStringLiteral("סיווג")) << true << false;
    QTest::newRow("sixty kinds, long names") << QSize(700, 260) << names(60, longHebrew, longLatin) << false << true;
    QTest::newRow("a hundred kinds in a small chart") << QSize(300, 160) << names(100, mixed) << false << true;
}

void tst_slantednames::insideAndApart()
{
    QFETCH(QSize, chart);
    QFETCH(QStringList, names);
    QFETCH(bool, everyPair);
    QFETCH(bool, someCut);
    const QFontMetrics metrics(slantFont());
    // The pairs as the chart places them over its plot.
    const int plotLeft = 75, plotRight = chart.width() - 28, bottomY = chart.height() - 80, topY = 30;
    const QVector<double> zeros(names.size(), 0.0);
    QVector<int> middles;
    for (const BarPair& p : barPairs(zeros, zeros, chartScale(0, 0), plotLeft, plotRight, bottomY, topY))
        middles << p.XM;

    const QVector<SlantedName> shown = slantedNames(names, middles, bottomY, chart, metrics, Qt::RightToLeft);
    QVERIFY(!shown.isEmpty());
    const QRectF inside(0, 0, chart.width(), chart.height());
    bool cut = false;
    for (int i = 0; i < shown.size(); ++i) {
        const SlantedName& n = shown[i];
        const QPolygonF box = n.box();
        const QString what = QStringLiteral("name %1 \"%2\" at (%3, %4)").arg(n.pair).arg(n.text).arg(n.start.x()).arg(n.start.y());
        for (const QPointF& corner : box)
            QVERIFY2(inside.contains(corner), qPrintable(what));
        // Its top corner at the end of the text: just under the plot, 7 pixels left of its pair's middle.
        QVERIFY2(std::abs(box[1].x() - (middles[n.pair] - 7)) <= 1 && std::abs(box[1].y() - (bottomY + 3)) <= 1,
                 qPrintable(what));
        QCOMPARE(n.width, metrics.horizontalAdvance(n.text));
        QCOMPARE(n.height, metrics.height());
        // The name whole, or its beginning with "…" after it.
        const QString whole = platform::oneLine(names[n.pair]);
        QString letters = platform::withoutMarks(n.text);
        if (letters != whole) {
            cut = true;
            QVERIFY2(letters.endsWith(QChar(0x2026)), qPrintable(what));
            letters.chop(1);
            QVERIFY2(!letters.isEmpty() && whole.startsWith(letters), qPrintable(what));
        }
        for (int j = i + 1; j < shown.size(); ++j)
            QVERIFY2(!box.intersects(shown[j].box()),
                     qPrintable(what + QStringLiteral(" over name %1 \"%2\"").arg(shown[j].pair).arg(shown[j].text)));
    }
    QCOMPARE(cut, someCut);
    if (everyPair) {
        QCOMPARE(shown.size(), names.size());
    } else {
        // Fewer, at a stride from the first pair on: every second, third … pair named.
        QVERIFY(shown.size() > 1 && shown.size() < names.size());
        const int stride = shown[1].pair;
        QVERIFY(stride > 1);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i].pair, i * stride);
        QVERIFY(names.size() - 1 - shown.last().pair < stride);
    }
}

QTEST_MAIN(tst_slantednames)
#include "tst_slantednames.moc"
