#pragma once
// The names under a comparison chart's pairs of bars: each written rising at 45 degrees and
// ending just under the plot, 7 pixels left of its pair's middle. Every name stays inside the
// chart and clear of the others: a name longer than the room down to the chart's lower (or left)
// edge is cut to that room, keeping its beginning, with "…" where the rest would be; where the
// pairs stand closer than a line of text across the slant, every second, third … name is written.
// Plain arithmetic over the font's measures, no drawing.
#include <QFontMetrics>
#include <QPoint>
#include <QPolygonF>
#include <QSize>
#include <QStringList>
#include <QVector>

namespace charts {

struct SlantedName {
    int pair = 0;       // the pair of bars it names
    QString text;       // as written: the name, or its beginning and "…"
    QPoint start;       // the text's top-left corner, about which it is turned
    int width = 0;      // the written text's advance
    int height = 0;     // the font's height
    // The corners of the box it is written in, in the chart: its advance along the slant, the
    // font's height across it.
    QPolygonF box() const;
};

// The names written under pairs whose middles stand at `middles` (left to right), below a plot
// whose bottom is at `bottomY`, in a chart of `chart`'s size, in the font of `metrics`, read in a
// paragraph of direction `paragraph`. A name that cannot show even its first letter with "…" is
// not written.
QVector<SlantedName> slantedNames(const QStringList& names, const QVector<int>& middles, int bottomY,
                                  const QSize& chart, const QFontMetrics& metrics,
                                  Qt::LayoutDirection paragraph);

} // namespace charts
