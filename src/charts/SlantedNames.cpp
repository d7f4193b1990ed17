#include "charts/SlantedNames.h"

#include "charts/ChartMath.h"
#include "platform/FittedText.h"

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

constexpr double kSlant = 0.7071067812;   // cos 45° = sin 45°
constexpr int kBeforeMiddle = 7;          // a name ends that far left of its pair's middle
constexpr int kBelowPlot = 3;             // and that far below the plot
constexpr int kApart = 1;                 // pixels between two names across the slant

// How far across the slant a name's box starts: the distance of its top-left corner from a line
// through the chart's corner along the slant.
double across(const SlantedName& n)
{
    return (n.start.x() + n.start.y()) * kSlant;
}

// Whether every name written at that stride (pairs 0, stride, 2 stride …) stands clear of the next.
bool apartAtStride(const QVector<SlantedName>& names, int stride, int height)
{
    const SlantedName* before = nullptr;
    for (const SlantedName& n : names) {
        if (n.pair % stride != 0)
            continue;
        if (before && across(n) - across(*before) < height + kApart)
            return false;
        before = &n;
    }
    return true;
}

} // namespace

QPolygonF SlantedName::box() const
{
    const QPointF along(width * kSlant, -width * kSlant);
    const QPointF down(height * kSlant, height * kSlant);
    const QPointF s(start);
    return QPolygonF({s, s + along, s + along + down, s + down});
}

QVector<SlantedName> slantedNames(const QStringList& names, const QVector<int>& middles, int bottomY,
                                  const QSize& chart, const QFontMetrics& metrics,
                                  Qt::LayoutDirection paragraph)
{
    const int height = metrics.height();
    QVector<SlantedName> fitted;
    const qsizetype count = std::min(names.size(), middles.size());
    for (int i = 0; i < count; ++i) {
        // Where the name ends, at the top of its box, and the room along the slant from there down
        // to the chart's lower edge (its box's lowest corner inside) and to its left edge (the
        // name's start inside); a pixel is kept for the rounding of its start.
        const double endX = middles[i] - kBeforeMiddle;
        const double endY = bottomY + kBelowPlot;
        if (endY < 0 || endX + height * kSlant > chart.width() - 1)
            continue;
        const double roomDown = (chart.height() - 1 - endY) / kSlant - height;
        const double roomLeft = endX / kSlant;
        const int room = int(std::floor(std::min(roomDown, roomLeft))) - 1;
        const QString name = platform::oneLine(names[i]);
        if (room <= 0 || name.trimmed().isEmpty())
            continue;
        SlantedName n;
        n.pair = i;
        n.text = platform::fittedText(name, metrics, room, paragraph);
        n.width = metrics.horizontalAdvance(n.text);
        n.height = height;
        // (Not even its first letter with "…": not written.)
        if (n.width > room || (n.text != name && platform::withoutMarks(n.text).size() < 2))
            continue;
        n.start = QPoint(int(roundEven(endX - n.width * kSlant)), int(roundEven(endY + n.width * kSlant)));
        fitted << n;
    }
    int stride = 1;
    while (stride < count && !apartAtStride(fitted, stride, height))
        ++stride;
    QVector<SlantedName> shown;
    for (const SlantedName& n : fitted)
        if (n.pair % stride == 0)
            shown << n;
    return shown;
}

} // namespace charts
