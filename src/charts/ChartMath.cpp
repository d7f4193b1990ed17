/*
 * Turns chart values into pixels and mouse positions back into indexes, keeping no state between
 * calls. A scale from chartScale feeds scaleY, which barPairs uses for its bar tops; the pairs
 * then serve comparisonHoverIndex. Balance lines take the separate path of splitBalanceSegment,
 * penAt and balanceHoverIndex, working on points already in pixels.
 */
#include "charts/ChartMath.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace charts {

// For -500 to 6500, raw is 1000 and p is 1000, so the step is 1200 and the axis runs from -1200 to
// 8400.
ChartScale chartScale(double min, double max)
{
    ChartScale s;
    if (!std::isfinite(min) || !std::isfinite(max) || max <= min) {
        s.step = 10000;
    } else {
        // Seven, not eight: rounding bottom down to a multiple of the step can use up to one step
        // of the axis.
        const double raw = (max - min) / 7;
        // The digits of raw's whole part ("0" for a raw below 1).
        const int digits = raw < 1 ? 1 : int(QString::number(std::floor(raw), 'f', 0).size());
        const double p = std::pow(10.0, digits - 1);
        // The candidates are compared unrounded and rounded when taken: for p = 1 they are 1
        // and 2.
        if (p * 1.2 >= raw)
            s.step = double(roundEven(p * 1.2));
        else if (p * 1.5 >= raw)
            s.step = double(roundEven(p * 1.5));
        else if (raw <= 2 * p)
            s.step = 2 * p;
        else if (raw <= 5 * p)
            s.step = 5 * p;
        else
            s.step = 10 * p;
    }
    // With a finite min the axis still starts near it, even when the fallback step is used.
    const double base = std::isfinite(min) ? min : 0;
    s.bottom = std::floor(base / s.step) * s.step;
    s.top = s.bottom + 8 * s.step;
    return s;
}

// On a scale of 0 to 80000 drawn from y 300 up to 100, 20000 gives 250. Values outside the scale
// are not clamped and land outside the plot.
double scaleY(double value, const ChartScale& scale, int bottomY, int topY)
{
    return bottomY - (value - scale.bottom) / scale.range() * (bottomY - topY);
}

int clp255(int v)
{
    return std::clamp(v, 0, 255);
}

// A negative `by` lightens. The result is opaque, since qRgb drops the alpha of the source.
QRgb shadeOf(QRgb colour, int by)
{
    return qRgb(clp255(qRed(colour) - by), clp255(qGreen(colour) - by), clp255(qBlue(colour) - by));
}

namespace {

QPoint crossing(QPoint p, QPoint c, int y)
{
    // A level segment would divide by zero below.
    if (c.y() == p.y())
        return {p.x(), y};
    const double x = p.x() + double(y - p.y()) / (c.y() - p.y()) * (c.x() - p.x());
    return {int(roundEven(x)), y};
}

} // namespace

// The outer branches choose the band p starts in, and crossings are added in the direction of
// travel, so each piece starts where the last ended. With z = 50 and t = 80, (0,0) to (10,100)
// gives green to (5,50), black to (8,80) and red to (10,100). A p lying on a line it leaves
// upwards yields a zero-length first piece.
QVector<LinePiece> splitBalanceSegment(QPoint p, QPoint c, int t, int z)
{
    QVector<LinePiece> pieces;
    QPoint at = p;
    auto to = [&](QPoint next, LinePen pen) {
        pieces.append({at, next, pen});
        at = next;
    };
    if (p.y() < t && p.y() < z) {
        if (c.y() > z) {
            to(crossing(p, c, z), LinePen::Green);
            if (c.y() > t) {
                to(crossing(p, c, t), LinePen::Black);
                to(c, LinePen::Red);
            } else {
                to(c, LinePen::Black);
            }
        } else {
            to(c, LinePen::Green);
        }
    } else if (p.y() < t) {
        if (c.y() >= t) {
            to(crossing(p, c, t), LinePen::Black);
            to(c, LinePen::Red);
        } else if (c.y() < z) {
            to(crossing(p, c, z), LinePen::Black);
            to(c, LinePen::Green);
        } else {
            to(c, LinePen::Black);
        }
    } else {
        if (c.y() < t) {
            to(crossing(p, c, t), LinePen::Red);
            if (c.y() < z) {
                to(crossing(p, c, z), LinePen::Black);
                to(c, LinePen::Green);
            } else {
                to(c, LinePen::Black);
            }
        } else {
            to(c, LinePen::Red);
        }
    }
    return pieces;
}

LinePen penAt(int y, int t, int z)
{
    // Tested first, so red wins where both lines share a y.
    if (y >= t)
        return LinePen::Red;
    return y >= z ? LinePen::Black : LinePen::Green;
}

int balanceHoverIndex(const QVector<QPoint>& points, double x, double y)
{
    double best = std::numeric_limits<double>::max();
    int index = -1;
    for (int i = 0; i < points.size(); ++i) {
        const double dx = x - points[i].x();
        const double dy = y - points[i].y();
        const double d = double(roundEven(dx * dx + dy * dy));
        if (d < best) {
            best = d;
            index = i;
        }
    }
    // An empty list leaves best at its maximum and so also gives -1.
    return best > 25 ? -1 : index;
}

QVector<int> shownLabels(int intervals, double step, double least)
{
    int stride = 1;
    // For 8 intervals of 10 pixels and a least of 30, strides 1 and 2 are too close and 3 does not
    // divide 8, so 4 gives 0, 4, 8. A stride past intervals leaves only 0.
    while (stride <= intervals && (intervals % stride != 0 || stride * step < least))
        ++stride;
    QVector<int> out;
    for (int j = 0; j <= intervals; j += stride)
        out << j;
    return out;
}

// Always fifteen entries: 31 points give 0, 2, 4 and so on to 30, while short series repeat
// indexes and an empty one gives fifteen zeros.
QVector<int> dayLabelIndexes(int pointsPerSeries)
{
    QVector<int> out;
    const int last = std::max(0, pointsPerSeries - 1);
    const double labelStep = last / 14.0;
    for (int j = 0; j <= 14; ++j) {
        if (j == 0)
            out << 0;
        else if (j == 14)
            out << last;
        else if (j == 7)
            out << int(roundEven(last / 2.0));
        else
            out << int(roundEven(j * labelStep));
    }
    return out;
}

QVector<BarPair> barPairs(const QVector<double>& a, const QVector<double>& b,
                          const ChartScale& scale, int plotLeft, int plotRight, int bottomY,
                          int topY)
{
    const int n = int(std::min(a.size(), b.size()));
    QVector<BarPair> pairs(n);
    // One unit of gap precedes each pair and one follows the last: two pairs over 0 to 70 have a
    // unit of 10 and span 10-30 and 40-60.
    const double unit = double(plotRight - plotLeft) / (3.0 * n + 1);
    auto barTop = [&](double v) {
        const qint64 y = roundEven(scaleY(v, scale, bottomY, topY));
        return y == bottomY ? bottomY - 2 : int(y);
    };
    for (int i = 0; i < n; ++i) {
        BarPair& p = pairs[i];
        p.XL = int(roundEven((3.0 * i + 1) * unit + plotLeft));
        p.XM = int(roundEven(p.XL + unit));
        p.XR = int(roundEven(p.XM + unit));
        p.YA = barTop(a[i]);
        p.YB = barTop(b[i]);
    }
    return pairs;
}

int comparisonHoverIndex(const QVector<BarPair>& pairs, int zeroY, double x, double y)
{
    const qint64 ry = roundEven(y);
    // A bar may lie on either side of zeroY, so its ends are ordered first.
    auto between = [&](int top) { return ry >= std::min(top, zeroY) && ry <= std::max(top, zeroY); };
    for (int i = 0; i < pairs.size(); ++i) {
        const BarPair& p = pairs[i];
        if (p.XL <= x && x < p.XM && between(p.YA))
            return i;
        if (p.XM <= x && x < p.XR && between(p.YB))
            return i + 10000;
    }
    return -1;
}

QVector<int> clickSteps(int center, int target)
{
    QVector<int> out;
    if (center == target)
        return out;
    const double step = (target - center) / 10.0;
    // The tenth position would be the target itself, which is left to the caller. Short distances
    // repeat positions: 10 to 15 starts 10, 11, 12, 12.
    for (int k = 1; k <= 9; ++k)
        out << int(roundEven(center + k * step));
    return out;
}

// Near the end the window shrinks instead of shifting: with half 5 and 30 days, centre 10 gives 5
// to 16, but centre 28 gives 23 to 29.
DayWindow dayWindow(int center, int halfDays, int days)
{
    DayWindow w;
    w.first = std::max(0, center - halfDays);
    w.last = std::min(days - 1, w.first + 2 * halfDays + 1);
    return w;
}

} // namespace charts
