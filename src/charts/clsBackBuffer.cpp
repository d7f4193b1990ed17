#include "charts/clsBackBuffer.h"

#include "charts/NinePiece.h"
#include "charts/SlantedNames.h"

#include "model/Trace.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace charts {

namespace {

constexpr int kPlotLeft = 75;
constexpr int kValueAxisLeft = 5;   // left-aligned figures of the value axis start here
constexpr int kPlotRightMargin = 28;   // between the plot's right edge and the box's
constexpr int kTitleBeforeMiddle = 55;   // the title starts that far left of the plot's middle
constexpr int kCorner = 10;
constexpr int kDatesBand = 45;   // under a balance graph's plot, for its slanted dates

clsBackBuffer::ShownObserver& shownObserver()
{
    static clsBackBuffer::ShownObserver observer;
    return observer;
}

// Fonts by points at the buffer's 96 pixels per inch.
QFont chartFont(int points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, int(roundEven(points * 96.0 / 72))));
    f.setBold(bold);
    return f;
}

QPen solidPen(QRgb colour, int width)
{
    return QPen(QColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Text drawn from its top-left corner, as the charts place it.
void textAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(QPoint(x, y + QFontMetrics(p.font()).ascent()), text);
}

// The plot's left edge beside the figures of that scale's value axis: at 75 pixels, or right of
// its widest figure.
int plotLeftBeside(const ChartScale& scale, const QFont& labelFont)
{
    const QFontMetrics fm(labelFont);
    int widest = 0;
    for (int j = 0; j <= 8; ++j)
        widest = std::max(widest, fm.horizontalAdvance(clsBackBuffer::FormatChartSum(j * scale.step + scale.bottom, 0)));
    return std::max(kPlotLeft, kValueAxisLeft + widest + 2);
}

// Text rising at 45 degrees from its top-left corner; where its box stands.
QPolygon slantedTextAt(QPainter& p, int x, int y, const QString& text)
{
    p.save();
    p.translate(x, y);
    p.rotate(-45);
    textAt(p, 0, 0, text);
    const QFontMetrics fm(p.font());
    const QPolygon box = p.transform().map(QPolygon(QRect(0, 0, fm.horizontalAdvance(text), fm.ascent())));
    p.restore();
    return box;
}

// A balance graph's plot starts below the title: 22 pixels, or lower where the title's font is
// taller.
int balancePlotTop(const QFont& titleFont)
{
    return std::max(22, 5 + QFontMetrics(titleFont).height() + 1);
}

// How far apart slanted dates stand at the least: the digits of one, no taller than the font's
// ascent, clear of the next, when their starts stand the ascent times the square root of two
// apart.
double slantedDateSpacing()
{
    return QFontMetrics(chartFont(8, false)).ascent() * std::sqrt(2.0);
}

} // namespace

clsBackBuffer::clsBackBuffer(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, &clsBackBuffer::elapsed);
}

clsBackBuffer::~clsBackBuffer()
{
    Destroy();
}

void clsBackBuffer::setShownObserver(ShownObserver observer)
{
    shownObserver() = std::move(observer);
}

bool clsBackBuffer::Create(int width, int height, QRgb colourA, QRgb colourB)
{
    release();
    if (width < 1 || height < 1)
        return false;
    m_image = QImage(width, height, QImage::Format_RGB32);
    if (m_image.isNull())
        return false;
    m_image.fill(Qt::white);
    m_width = width;
    m_height = height;
    m_colourA = colourA;
    m_colourB = colourB;
    m_background = qRgb(229, 229, 255);
    m_plot = qRgb(233, 248, 255);
    for (QRgb c : m_colors)
        m_pensThin << solidPen(c, 1);
    for (QRgb c : m_colorsMid)
        m_pensMid << solidPen(c, 3);
    for (QRgb c : m_colorsDark)
        m_pensWide << solidPen(c, 5);
    m_red = solidPen(qRgb(255, 0, 0), 3);
    m_black = solidPen(qRgb(0, 0, 0), 3);
    m_green = solidPen(qRgb(0, 255, 0), 3);
    m_threshold = solidPen(qRgb(255, 0, 0), 3);
    m_zeroLine = solidPen(qRgb(0, 0, 0), 3);
    m_grid = solidPen(qRgb(0, 0, 0), 1);
    m_titleFont = chartFont(11, true);
    m_slantFont = chartFont(8, false);
    m_labelFont = chartFont(9, false);
    // The frame picture; without it the graphs are drawn unframed.
    m_border = charts::loadProgramBitmap(QStringLiteral("images/groupBorder.bmp"));
    return true;
}

void clsBackBuffer::CreateFromPicBox(QLabel* box, const QString& name, QRgb colourA, QRgb colourB)
{
    bufferName = name;
    m_target = box;
    if (box)
        Create(box->width(), box->height(), colourA, colourB);
}

void clsBackBuffer::release()
{
    m_timer.stop();
    m_image = QImage();
    m_border = QImage();
    m_width = m_height = 0;
    m_pensThin.clear();
    m_pensMid.clear();
    m_pensWide.clear();
}

void clsBackBuffer::Destroy()
{
    release();
    m_colors.clear();
    m_colorsMid.clear();
    m_colorsDark.clear();
}

void clsBackBuffer::addBalanceColor(QRgb colour)
{
    m_colors << colour;
    m_colorsMid << shadeOf(colour, 45);
    m_colorsDark << shadeOf(colour, 95);
}

const QVector<QPen>& clsBackBuffer::seriesPens(int width) const
{
    return width >= 5 ? m_pensWide : width >= 3 ? m_pensMid : m_pensThin;
}

QString clsBackBuffer::FormatChartSum(double sum, int digits)
{
    model::TracedProc p(QStringLiteral("FormatChartSum"));
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(sum, 'f', digits);
}

const QPen& clsBackBuffer::pen(LinePen which) const
{
    switch (which) {
    case LinePen::Green:
        return m_green;
    case LinePen::Black:
        return m_black;
    case LinePen::Red:
        break;
    }
    return m_red;
}

void clsBackBuffer::drawFrame(QPainter& p)
{
    charts::drawNinePiece(p, m_border, QSize(m_width, m_height), kCorner);
}

void clsBackBuffer::drawTitle(QPainter& p, const QString& title, int plotRight)
{
    p.setPen(Qt::black);
    p.setFont(m_titleFont);
    const QFontMetrics fm(m_titleFont);
    const int x = int(roundEven((plotRight - m_plotLeft) / 2.0 + m_plotLeft - kTitleBeforeMiddle));
    textAt(p, x, 5, title);
    m_titleArea = QRect(x, 5, fm.horizontalAdvance(title), fm.height());
}

int clsBackBuffer::plotLeftFor(const ChartScale& scale)
{
    const int left = plotLeftBeside(scale, m_labelFont);
    // Figures that leave no plot beside them are not drawn rather than drawn cut or drawn over.
    constexpr int leastPlotWidth = 30;
    m_valueAxisShown = left + leastPlotWidth <= m_width - kPlotRightMargin;
    return m_valueAxisShown ? left : kPlotLeft;
}

int clsBackBuffer::readableBalanceGraphWidth(double lowest, double highest, const QString& title)
{
    // The fifteen dates under the plot rise at 45 degrees from points a fourteenth of the plot
    // apart, each clear of the next.
    const int datesWidth = int(std::ceil(14 * slantedDateSpacing()));
    // The title, from a little left of the plot's middle, ends inside the plot.
    const int titleWidth = 2 * (QFontMetrics(chartFont(11, true)).horizontalAdvance(title) - kTitleBeforeMiddle);
    return plotLeftBeside(chartScale(lowest, highest), chartFont(9, false)) + std::max(datesWidth, titleWidth)
           + kPlotRightMargin;
}

int clsBackBuffer::readableBalanceGraphHeight()
{
    // Two spaces of a figure's height: the lowest, the middle and the highest figure apart.
    return balancePlotTop(chartFont(11, true)) + 2 * QFontMetrics(chartFont(9, false)).height() + 1 + kDatesBand;
}

void clsBackBuffer::drawValueAxis(QPainter& p, const ChartScale& scale, int bottomY, int topY,
                                  bool rightAligned)
{
    p.setFont(m_labelFont);
    const QFontMetrics fm(m_labelFont);
    const int plotRight = m_width - kPlotRightMargin;
    m_valueAxisTexts.clear();
    // A low plot shows every second or fourth figure, or the lowest and the highest, with their
    // grid lines: no figure is drawn over the next one.
    for (int j : shownLabels(8, (bottomY - topY) / 8.0, fm.height())) {
        const QString text = FormatChartSum(j * scale.step + scale.bottom, 0);
        const int y = bottomY - int(roundEven(double(qint64(bottomY - topY) * j) / 8));
        p.setPen(Qt::black);
        const int w = fm.horizontalAdvance(text);
        const int x = rightAligned ? m_plotLeft - w - 2 : kValueAxisLeft;
        if (m_valueAxisShown) {
            textAt(p, x, y - 7, text);
            m_valueAxisTexts << QRect(x, y - 7, w, fm.height());
        }
        if (j > 0) {
            p.setPen(m_grid);
            p.drawLine(m_plotLeft, y, plotRight, y);
        }
    }
}

// The zero line at zeroLineY when 0 lies on the scale, then the bottom and left axes.
void clsBackBuffer::drawZeroLineAndAxes(QPainter& p, const ChartScale& scale, int bottomY, int topY)
{
    const int plotRight = m_width - kPlotRightMargin;
    if (scale.bottom <= 0 && 0 <= scale.top) {
        p.setPen(m_zeroLine);
        p.drawLine(m_plotLeft, m_zeroLineY, plotRight, m_zeroLineY);
    }
    p.setPen(m_grid);
    p.drawLine(plotRight, bottomY, m_plotLeft, bottomY);
    p.drawLine(m_plotLeft, bottomY, m_plotLeft, topY);
}

void clsBackBuffer::updateBalanceGraph(const QStringList& labels, const QVector<double>& values,
                                       const QString& title, int seriesCount, bool severalSeries)
{
    if (!isCreated())
        return;
    const int plotRight = m_width - kPlotRightMargin;
    const int bottomY = m_height - kDatesBand;
    const int topY = balancePlotTop(m_titleFont);

    const int count = int(std::min(labels.size(), values.size()));
    m_labels = labels.mid(0, count);
    m_values = values.mid(0, count);
    m_points = QVector<QPoint>(count);
    const int series = std::max(1, seriesCount);
    const int perSeries = std::max(1, int(roundEven(double(count) / series)));

    double min = count ? m_values[0] : 0, max = min;
    for (int i = 1; i < count; ++i) {
        if (m_values[i] < min)
            min = m_values[i];
        else if (m_values[i] > max)
            max = m_values[i];
    }
    const ChartScale scale = chartScale(min, max);
    m_plotLeft = plotLeftFor(scale);
    m_plotArea = QRect(QPoint(m_plotLeft + 1, topY + 1), QPoint(plotRight - 1, bottomY - 1));
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(m_image.rect(), QColor(m_background));
    drawFrame(p);
    p.fillRect(QRect(QPoint(m_plotLeft, topY), QPoint(plotRight, bottomY)), QColor(m_plot));
    // One point stands at the left edge.
    const double xStep = perSeries > 1 ? double(plotRight - m_plotLeft) / (perSeries - 1) : 0;
    auto yOf = [&](double v) {
        const double y = scaleY(v, scale, bottomY, topY);
        return int(std::clamp<double>(roundEven(y), -1e9, 1e9));
    };
    for (int i = 0; i < count; ++i)
        m_points[i] = QPoint(int(roundEven((i % perSeries) * xStep + m_plotLeft)), yOf(m_values[i]));

    drawTitle(p, title, plotRight);
    drawValueAxis(p, scale, bottomY, topY, true);

    int t = 0;
    if (!severalSeries) {
        t = yOf(thresholdBalance);
        p.setPen(m_threshold);
        if (thresholdBalance >= scale.bottom && thresholdBalance <= scale.top)
            p.drawLine(m_plotLeft, t, plotRight, t);
        else if (thresholdBalance > scale.top)   // above the scale: along the plot's top edge
            p.drawLine(m_plotLeft, topY - 1, plotRight, topY - 1);
    }
    m_zeroLineY = yOf(0);
    const int z = m_zeroLineY;
    drawZeroLineAndAxes(p, scale, bottomY, topY);

    if (severalSeries) {
        for (const QVector<QPen>* pens : {&m_pensWide, &m_pensMid, &m_pensThin}) {
            for (int s = 0; s < series && s < pens->size(); ++s) {
                p.setPen(pens->at(s));
                for (int k = 1; k < perSeries && s * perSeries + k < count; ++k)
                    p.drawLine(m_points[s * perSeries + k - 1], m_points[s * perSeries + k]);
            }
        }
    } else {
        for (int i = 1; i < count; ++i)
            for (const LinePiece& piece : splitBalanceSegment(m_points[i - 1], m_points[i], t, z)) {
                p.setPen(pen(piece.pen));
                p.drawLine(piece.from, piece.to);
            }
        if (xStep >= 5 || count == 1) {
            p.setBrush(Qt::white);
            for (const QPoint& pt : m_points) {
                p.setPen(pen(penAt(pt.y(), t, z)));
                p.drawEllipse(QRect(pt - QPoint(2, 2), pt + QPoint(2, 2)));
            }
            p.setBrush(Qt::NoBrush);
        }
    }

    m_dateTexts.clear();
    if (count > 0) {
        p.setPen(Qt::black);
        p.setFont(m_slantFont);
        const QVector<int> indexes = dayLabelIndexes(perSeries);
        // A narrow plot shows every second or seventh date, or the first and the last: each
        // clear of the next.
        for (int j : shownLabels(14, (plotRight - m_plotLeft) / 14.0, slantedDateSpacing())) {
            const int x = int(roundEven(double(qint64(plotRight - m_plotLeft) * j) / 14 + m_plotLeft - 18));
            m_dateTexts << slantedTextAt(p, x, bottomY + 30, m_labels.value(indexes[j]));
        }
    }
    p.setFont(m_labelFont);
}

int clsBackBuffer::getBalanceHoverIndex(double x, double y) const
{
    return balanceHoverIndex(m_points, x, y);
}

void clsBackBuffer::showBalanceHover(const QString& first, const QString& second,
                                     const QString& third, int x, int y)
{
    if (!isCreated())
        return;
    const QStringList pieces{QLatin1Char(' ') + first + QLatin1Char(' '), second + QStringLiteral(": "),
                             QLatin1Char(' ') + third + QLatin1Char(' ')};
    const QFontMetrics fm(m_labelFont);
    const int w = fm.horizontalAdvance(pieces.join(QString()));
    int left = int(roundEven(x - w / 2.0));
    left = std::min(std::max(left, 3), m_width - w);
    QPainter p(&m_image);
    p.setFont(m_labelFont);
    p.fillRect(QRect(left, y, w, fm.height()), Qt::white);
    p.setPen(Qt::black);
    for (const QString& piece : pieces) {
        textAt(p, left, y, piece);
        left += fm.horizontalAdvance(piece);
    }
}

void clsBackBuffer::updateComparisonChart(const QStringList& labels, const QVector<double>& a,
                                          const QVector<double>& b, const QString& title,
                                          QRgb outer, QRgb plot, QLabel* target, bool animate)
{
    if (!isCreated())
        return;
    m_target = target;
    m_background = outer;
    m_plot = plot;
    const int plotRight = m_width - kPlotRightMargin;
    const int bottomY = m_height - 80;
    constexpr int topY = 30;
    QPainter p(&m_image);
    // An empty chart stops a running animation, which would paint the old bars over it.
    if (labels.size() == 1000 || labels.isEmpty()) {
        p.fillRect(m_image.rect(), QColor(m_background));
        p.fillRect(QRect(QPoint(m_plotLeft, topY), QPoint(plotRight, bottomY)), QColor(m_plot));
        m_pairNames.clear();
        m_timer.stop();
        return;
    }

    const int count = int(std::min({labels.size(), a.size(), b.size()}));
    m_labels = labels.mid(0, count);
    m_values = a.mid(0, count);
    m_valuesB = b.mid(0, count);
    double min = 0, max = m_values.value(0);
    for (int i = 0; i < count; ++i)
        for (double v : {m_values[i], m_valuesB[i]}) {
            if (v < min)
                min = v;
            else if (v > max)
                max = v;
        }
    const ChartScale scale = chartScale(min, max);
    m_plotLeft = plotLeftFor(scale);
    m_plotArea = QRect(QPoint(m_plotLeft + 1, topY + 1), QPoint(plotRight - 1, bottomY - 1));
    p.fillRect(m_image.rect(), QColor(m_background));
    p.fillRect(QRect(QPoint(m_plotLeft, topY), QPoint(plotRight, bottomY)), QColor(m_plot));
    m_pairs = barPairs(m_values, m_valuesB, scale, m_plotLeft, plotRight, bottomY, topY);
    m_points.clear();

    drawTitle(p, title, plotRight);
    drawValueAxis(p, scale, bottomY, topY, false);
    m_zeroLineY = int(roundEven(scaleY(0, scale, bottomY, topY)));
    drawZeroLineAndAxes(p, scale, bottomY, topY);
    p.setPen(Qt::black);
    p.setFont(m_slantFont);
    // The names read right to left, as the window's texts do; each inside the chart, apart from
    // the others (cut, or only every second or third … written, where there is little room).
    p.setLayoutDirection(Qt::RightToLeft);
    QVector<int> middles;
    for (const BarPair& pair : m_pairs)
        middles << pair.XM;
    m_pairNames = slantedNames(m_labels, middles, bottomY, m_image.size(), QFontMetrics(m_slantFont),
                               Qt::RightToLeft);
    for (const SlantedName& name : m_pairNames)
        slantedTextAt(p, name.start.x(), name.start.y(), name.text);
    m_progress = animate ? 0.1 : 1;
    m_timer.start();
}

void clsBackBuffer::elapsed()
{
    model::TracedProc trace(QStringLiteral("elapsed"));
    if (!isCreated()) {
        m_timer.stop();
        return;
    }
    {
        QPainter p(&m_image);
        const int z = m_zeroLineY;
        for (const BarPair& pair : m_pairs) {
            const int ya = int(roundEven((pair.YA - z) * m_progress + z));
            const int yb = int(roundEven((pair.YB - z) * m_progress + z));
            p.fillRect(QRect(QPoint(pair.XL, std::min(ya, z)), QPoint(pair.XM - 1, std::max(ya, z) - 1)),
                       QColor(m_colourA));
            p.fillRect(QRect(QPoint(pair.XM, std::min(yb, z)), QPoint(pair.XR - 1, std::max(yb, z) - 1)),
                       QColor(m_colourB));
        }
    }
    Draw(m_target);
    m_progress += 0.1;
    if (m_progress >= 1)
        m_timer.stop();
    emit ticked();
}

int clsBackBuffer::getComparisonHoverIndex(double x, double y) const
{
    return comparisonHoverIndex(m_pairs, m_zeroLineY, x, y);
}

void clsBackBuffer::showComparisonHover(const QString& first, const QString& second, int x, int y)
{
    if (!isCreated())
        return;
    const QString text = QLatin1Char(' ') + first + QLatin1Char(' ') + second + QLatin1Char(' ');
    const QFontMetrics fm(m_labelFont);
    const int w = fm.horizontalAdvance(text);
    x = std::max(3, std::min(x, m_width - w - 3));
    QPainter p(&m_image);
    p.setFont(m_labelFont);
    p.fillRect(QRect(x, y, w, fm.height()), Qt::white);
    p.setPen(Qt::black);
    textAt(p, x, y, text);
}

bool clsBackBuffer::Draw(QPainter& target, int x, int y, int w, int h, int sx, int sy) const
{
    if (!isCreated())
        return false;
    target.drawImage(QPoint(x, y), m_image,
                     QRect(sx, sy, w ? w : m_width, h ? h : m_height));
    return true;
}

bool clsBackBuffer::Draw(QLabel* box) const
{
    if (!isCreated() || !box)
        return false;
    box->setPixmap(QPixmap::fromImage(m_image));
    if (shownObserver())
        shownObserver()(box, this);
    return true;
}

} // namespace charts
