// Where the floating find-matches button stands: at its own place when that covers nothing kept
// clear, else beside what it would cover in the same row, the nearest such place, else in the
// next row offered, and at its own place when no row has room.
#include "coordination/FloatingButtonPlace.h"

#include <QTest>

using coordination::floatingButtonPlace;
using coordination::kFloatingButtonGap;

class tst_floatingbuttonplace : public QObject {
    Q_OBJECT
private slots:
    void place_data();
    void place();
};

void tst_floatingbuttonplace::place_data()
{
    // A window of 1024 pixels; the button 112 x 31, wanted at x 305 under the strip (row y 398) or
    // over its lower part (row y 379), the bank's band from y 399.
    QTest::addColumn<QVector<QPoint>>("wanted");
    QTest::addColumn<QVector<QRect>>("keepClear");
    QTest::addColumn<QPoint>("expected");
    const int g = kFloatingButtonGap;
    const QRect count(12, 399, 222, 30), out(238, 399, 94, 30), in(338, 399, 93, 30);
    QTest::newRow("nothing in the way") << QVector<QPoint>{{305, 398}} << QVector<QRect>{{600, 399, 50, 30}}
                                        << QPoint(305, 398);
    QTest::newRow("the totals in the band: right of the income total")
        << QVector<QPoint>{{305, 398}} << QVector<QRect>{count, out, in} << QPoint(431 + g, 398);
    QTest::newRow("a total in another row is no obstacle")
        << QVector<QPoint>{{305, 398}} << QVector<QRect>{{300, 29, 93, 20}} << QPoint(305, 398);
    QTest::newRow("the nearer side: left of what it covers")
        << QVector<QPoint>{{500, 398}} << QVector<QRect>{{580, 399, 300, 30}} << QPoint(580 - g - 112, 398);
    QTest::newRow("no room right within the window: left")
        << QVector<QPoint>{{900, 398}} << QVector<QRect>{{880, 399, 50, 30}} << QPoint(880 - g - 112, 398);
    // A one-row strip: its own place covers the strip's buttons beside it and the totals; the
    // band below the strip has room.
    QTest::newRow("one-row strip: into the band below")
        << QVector<QPoint>{{305, 379}, {305, 398}}
        << QVector<QRect>{{0, 370, 300, 25}, {420, 370, 604, 25}, count, out, in} << QPoint(431 + g, 398);
    QTest::newRow("no room anywhere: its own place")
        << QVector<QPoint>{{305, 379}, {305, 398}} << QVector<QRect>{{0, 370, 1024, 80}} << QPoint(305, 379);
}

void tst_floatingbuttonplace::place()
{
    QFETCH(QVector<QPoint>, wanted);
    QFETCH(QVector<QRect>, keepClear);
    const QPoint at = floatingButtonPlace(wanted, QSize(112, 31), keepClear, QRect(0, 0, 1024, 720));
    QTEST(at, "expected");
}

QTEST_MAIN(tst_floatingbuttonplace)
#include "tst_floatingbuttonplace.moc"
