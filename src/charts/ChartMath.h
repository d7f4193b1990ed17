#pragma once
// The arithmetic of the charts: value scale, colour shades, how a balance line is split into
// coloured pieces, the positions of points, bars and labels, the hover tests and the stepping
// of a scroll. Plain functions over plain data; every pixel value is 32-bit or wider.
#include "model/Money.h"

#include <QPoint>
#include <QRgb>
#include <QVector>

#include <cmath>

namespace charts {

// Whole numbers round half to even (7.5 -> 8, 30.5 -> 30).
inline qint64 roundEven(double v) { return model::clampedInteger(std::nearbyint(v)); }

// The value axis: eight steps of `step` from `bottom` to `top`.
struct ChartScale {
    double step = 10000;
    double bottom = 0;
    double top = 80000;
    double range() const { return top - bottom; }
};

// raw = (max - min) / 7 and the first of 1.2p, 1.5p, 2p, 5p, 10p that reaches it (p = 10 to the
// power of raw's whole digits less one); 10000 when the values are all equal. Values that are
// not finite count as equal.
ChartScale chartScale(double min, double max);

// The y of a value on a scale drawn from bottomY (the scale's bottom) up to topY.
double scaleY(double value, const ChartScale& scale, int bottomY, int topY);

int clp255(int v);
// Each colour component lowered by `by`, clamped to 0..255.
QRgb shadeOf(QRgb colour, int by);

// The pens of a single balance line.
enum class LinePen { Green, Black, Red };

struct LinePiece {
    QPoint from;
    QPoint to;
    LinePen pen;
};

// The segment from p to c split where it crosses the zero line (y = zeroY) and the reference
// line (y = thresholdY): green above zero, black between zero and the reference, red at or
// below the reference (screen y grows downwards).
QVector<LinePiece> splitBalanceSegment(QPoint p, QPoint c, int thresholdY, int zeroY);
// The pen of a point's dot, by the same rule.
LinePen penAt(int y, int thresholdY, int zeroY);

// The point nearest (x, y) within a squared distance of 25; the first of equally near points;
// -1 when none.
int balanceHoverIndex(const QVector<QPoint>& points, double x, double y);

// The fifteen day-label indexes under a series of that many points.
QVector<int> dayLabelIndexes(int pointsPerSeries);

// Labels at the ends of `intervals` equal steps of `step` pixels, each needing `least` pixels to
// the next one: the positions (0 .. intervals) of those drawn, every one, every second ... at the
// least stride that divides intervals and keeps them that far apart; only the first when even the
// first and the last would be closer.
QVector<int> shownLabels(int intervals, double step, double least);

// Bar pair of a comparison chart: left of bar A, the shared edge, right of bar B, and the tops
// of both bars at full height.
struct BarPair {
    int XL = 0, XM = 0, XR = 0, YA = 0, YB = 0;
};

// Pairs over a plot from plotLeft to plotRight, one unit = width / (3n + 1); a bar whose top
// would lie on bottomY keeps 2 pixels.
QVector<BarPair> barPairs(const QVector<double>& a, const QVector<double>& b,
                          const ChartScale& scale, int plotLeft, int plotRight, int bottomY,
                          int topY);

// i over bar A of pair i, i + 10000 over bar B, -1 elsewhere.
int comparisonHoverIndex(const QVector<BarPair>& pairs, int zeroY, double x, double y);

// The centres a click scrolls through from center towards target: at most nine positions a
// tenth of the way apart, rounded half to even; none when they are equal.
QVector<int> clickSteps(int center, int target);

// The days drawn around a centre day: first = max(0, center - half),
// last = min(days - 1, first + 2 half + 1).
struct DayWindow {
    int first = 0;
    int last = -1;
    int count() const { return last - first + 1; }
};
DayWindow dayWindow(int center, int halfDays, int days);

} // namespace charts
