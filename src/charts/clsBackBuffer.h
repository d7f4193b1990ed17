#pragma once
// The off-screen drawing surface behind a chart: an image of the chart box's size that one chart
// at a time is drawn into (a balance graph or an animated comparison chart), with what was drawn
// remembered so that the owning window can find the point or bar under the mouse. `Draw` puts
// the finished picture on the screen; a repaint never redraws the chart.
//
// Use: for a graph of several series, addBalanceColor once per series; CreateFromPicBox; for a
// single series, thresholdBalance; then updateBalanceGraph or updateComparisonChart, each
// followed by Draw; the hover operations between draws.
#include "charts/ChartMath.h"
#include "charts/SlantedNames.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QPolygon>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>

class QLabel;
class QPainter;

namespace charts {

class clsBackBuffer : public QObject {
    Q_OBJECT
public:
    explicit clsBackBuffer(QObject* parent = nullptr);
    ~clsBackBuffer() override;

    double thresholdBalance = 0;
    QString bufferName;

    bool isCreated() const { return !m_image.isNull(); }
    const QImage& hDC() const { return m_image; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Builds the image, pens, brushes and fonts; a created buffer is rebuilt at the new size and
    // keeps its registered series colours.
    bool Create(int width, int height, QRgb colourA, QRgb colourB);
    void CreateFromPicBox(QLabel* box, const QString& name, QRgb colourA, QRgb colourB);
    // Releases everything and forgets the series colours; a second call releases nothing more.
    void Destroy();

    // Registers a series colour with its shades 45 and 95 darker; takes effect at Create.
    void addBalanceColor(QRgb colour);
    const QVector<QRgb>& seriesColors() const { return m_colors; }
    const QVector<QPen>& seriesPens(int width) const;   // width 1, 3 or 5

    // The last chart; an index outside it gives an empty text, 0 or an empty pair.
    QString getX(int i) const { return m_labels.value(i); }
    double getY(int i) const { return m_values.value(i); }
    double getYB(int i) const { return m_valuesB.value(i); }
    int getPntX(int i) const { return m_points.value(i).x(); }
    int getPntY(int i) const { return m_points.value(i).y(); }
    BarPair getPair(int i) const { return m_pairs.value(i); }
    int pointCount() const { return int(m_points.size()); }
    int pairCount() const { return int(m_pairs.size()); }
    int zeroLineY() const { return m_zeroLineY; }
    // The plot of the last graph or chart, below its title and clear of the axes' texts (pixels).
    QRect plotArea() const { return m_plotArea; }
    // Where the last graph or chart wrote the figures of its value axis (pixels), each as wide
    // as its text: left of the plot, whatever their size, for the plot starts right of the widest
    // (none in a box too narrow for them and a plot); a plot too low for all nine apart shows
    // every second or fourth of them, or the lowest and the highest.
    const QVector<QRect>& valueAxisTexts() const { return m_valueAxisTexts; }
    // Where the last balance graph wrote its slanted dates (pixels): each one's box, the font's
    // ascent high. A plot too narrow for all fifteen apart shows every second or seventh of them.
    const QVector<QPolygon>& dateTexts() const { return m_dateTexts; }
    // The names the last comparison chart wrote under its pairs of bars (none for a chart
    // without bars): each inside the chart and apart from the others.
    const QVector<SlantedName>& pairNames() const { return m_pairNames; }
    // Where the last graph or chart wrote its title (pixels).
    QRect titleArea() const { return m_titleArea; }
    // Told of every Draw into a chart box, with the box and the buffer drawn into it, for whoever
    // keeps which buffer a box shows (the test hooks); no one is told unless one is set.
    using ShownObserver = std::function<void(const QLabel* box, const clsBackBuffer* buffer)>;
    static void setShownObserver(ShownObserver observer);

    // A framed line graph; labels and values of equal length, seriesCount series one after the
    // other. Fewer than two points per series or flat values draw without failing.
    void updateBalanceGraph(const QStringList& labels, const QVector<double>& values,
                            const QString& title, int seriesCount, bool severalSeries);
    // The narrowest box (pixels) in which a balance graph of values from lowest to highest keeps
    // its title, the figures of its value axis and its dates whole and apart.
    static int readableBalanceGraphWidth(double lowest, double highest, const QString& title);
    // The lowest box (pixels) in which a balance graph keeps its title above the plot, its dates
    // under it and three figures of its value axis apart: the lowest, the middle and the highest.
    static int readableBalanceGraphHeight();
    int getBalanceHoverIndex(double x, double y) const;
    void showBalanceHover(const QString& first, const QString& second, const QString& third,
                          int x, int y);

    // Bar pairs growing in ten 50 ms ticks (one tick when not animated), each tick shown on
    // target. Labels of 1000 entries (last index 999) mean nothing to show: only the
    // backgrounds are drawn and the previous chart's data stays.
    void updateComparisonChart(const QStringList& labels, const QVector<double>& a,
                               const QVector<double>& b, const QString& title, QRgb outer,
                               QRgb plot, QLabel* target, bool animate);
    int getComparisonHoverIndex(double x, double y) const;
    void showComparisonHover(const QString& first, const QString& second, int x, int y);
    // One animation step.
    void elapsed();
    bool isAnimating() const { return m_timer.isActive(); }

    // Copies the buffer (w or h 0: the whole width or height); false when there is nothing.
    bool Draw(QPainter& target, int x = 0, int y = 0, int w = 0, int h = 0, int sx = 0,
              int sy = 0) const;
    // Shows the whole buffer in a chart box.
    bool Draw(QLabel* box) const;

    // The platform's number formatting without decimals: grouping, a leading minus.
    static QString FormatChartSum(double sum, int digits = 0);

signals:
    void ticked();

private:
    void release();
    void drawFrame(QPainter& p);
    void drawValueAxis(QPainter& p, const ChartScale& scale, int bottomY, int topY,
                       bool rightAligned);
    void drawZeroLineAndAxes(QPainter& p, const ChartScale& scale, int bottomY, int topY);
    void drawTitle(QPainter& p, const QString& title, int plotRight);
    // The plot's left edge for a value axis of that scale: at 75 pixels, or right of its widest
    // figure; at 75 pixels without the figures when they would leave too narrow a plot.
    int plotLeftFor(const ChartScale& scale);
    const QPen& pen(LinePen which) const;

    QImage m_image;
    QImage m_border;   // black made transparent
    QPointer<QLabel> m_target;
    int m_width = 0;
    int m_height = 0;
    QRgb m_colourA = 0, m_colourB = 0;
    QRgb m_background = qRgb(229, 229, 255);
    QRgb m_plot = qRgb(233, 248, 255);
    QVector<QRgb> m_colors, m_colorsMid, m_colorsDark;
    QVector<QPen> m_pensThin, m_pensMid, m_pensWide;
    QPen m_red, m_black, m_green, m_threshold, m_zeroLine, m_grid;
    QFont m_titleFont, m_slantFont, m_labelFont;
    QStringList m_labels;
    QVector<double> m_values, m_valuesB;
    QVector<QPoint> m_points;
    QVector<BarPair> m_pairs;
    int m_zeroLineY = 0;
    QRect m_plotArea;
    int m_plotLeft = 75;
    bool m_valueAxisShown = true;
    QVector<QRect> m_valueAxisTexts;
    QVector<QPolygon> m_dateTexts;
    QVector<SlantedName> m_pairNames;
    QRect m_titleArea;
    double m_progress = 0;
    QTimer m_timer;
};

} // namespace charts
