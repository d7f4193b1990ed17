/*
 * Paints an expense and an income chart per view into off-screen buffers, shows them in labels,
 * and writes the amount over a bar when the mouse rests on it. Mouse moves come in through an
 * event filter, which stores the position and restarts a timer; the timer's tick looks up the bar
 * there. m_dirty links the two: the tick sets it once a text is drawn, and the next move has the
 * window redraw the charts.
 */
#include "compare/CompareCharts.h"

#include "charts/clsBackBuffer.h"
#include "model/Money.h"
#include "model/Trace.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cmath>

namespace compare {

namespace {
// The same two colours as slotColour gives the page's cells, so change them together.
const QRgb kSlotColours[2] = {qRgb(255, 255, 128), qRgb(193, 193, 255)};
// Order: expense plot and whole, then income plot and whole.
const QRgb kChartColours[4] = {qRgb(255, 206, 206), qRgb(255, 187, 187), qRgb(208, 255, 208), qRgb(140, 255, 140)};
} // namespace

ChartSeries chartSeries(const QStringList& names, const reports::PeriodTable& sums, const QVector<bool>& shown,
                        int first, int last)
{
    ChartSeries s;
    // Rows past the end of shown count as not ticked. The three lists grow together, so index k
    // means the same row in them.
    for (int r = first; r < last && r < sums.nItems; ++r) {
        if (!shown.value(r))
            continue;
        s.labels << names.value(r);
        s.a << sums.at(r, 0).approxShekels();
        s.b << sums.at(r, 1).approxShekels();
    }
    return s;
}

CompareCharts::CompareCharts(std::array<QLabel*, 2> out, std::array<QLabel*, 2> in,
                             std::array<QString, 2> slotCaptions, QObject* parent)
    : QObject(parent), m_out(out), m_in(in), m_slotCaptions(slotCaptions)
{
    m_hoverTimer.setObjectName(QStringLiteral("timerChartHover"));
    m_hoverTimer.setInterval(250);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CompareCharts::timerChartHover_Timer);
    for (int v = 0; v < 2; ++v) {
        for (QLabel* box : {m_out[v], m_in[v]}) {
            // Without tracking, a label reports moves only while a mouse button is held.
            box->setMouseTracking(true);
            box->installEventFilter(this);
        }
    }
}

// Defined here because the header only declares clsBackBuffer, and unique_ptr needs the whole type
// to delete it.
CompareCharts::~CompareCharts() = default;

charts::clsBackBuffer* CompareCharts::buffer(int view, bool out) const
{
    return (out ? m_outBuffers : m_inBuffers)[view].get();
}

void CompareCharts::makeBuffers(int view)
{
    const auto make = [&](std::unique_ptr<charts::clsBackBuffer>& buffer, QLabel* box, const QString& name,
                          const QString& bufferName) {
        // Destroys the buffer made before, so pointers got from buffer() do not outlast this call.
        buffer = std::make_unique<charts::clsBackBuffer>();
        buffer->CreateFromPicBox(box, name, kSlotColours[0], kSlotColours[1]);
        buffer->bufferName = bufferName;
    };
    make(m_inBuffers[view], m_in[view], QStringLiteral("picChartIn(%1)").arg(view), QStringLiteral("in_%1").arg(view));
    make(m_outBuffers[view], m_out[view], QStringLiteral("picChartOut(%1)").arg(view),
         QStringLiteral("out_%1").arg(view));
}

void CompareCharts::draw(int view, const ChartSeries& expenses, const ChartSeries& incomes, bool animate)
{
    model::TracedProc p(view == 1 ? QStringLiteral("drawKindCharts") : QStringLiteral("drawTypeCharts"));
    // Existing buffers are kept; after clear they are made anew.
    if (!m_outBuffers[view] || !m_inBuffers[view])
        makeBuffers(view);
    const auto fill = [animate](charts::clsBackBuffer& buffer, QLabel* box, const ChartSeries& s,
                                const QString& title, QRgb whole, QRgb plot) {
        QStringList labels = s.labels;
        // The values stay empty; just the local copy of the labels is padded.
        if (labels.isEmpty())
            labels = QStringList(1000, QString());   // a chart without bars
        buffer.updateComparisonChart(labels, s.a, s.b, title, whole, plot, box, animate);
        buffer.Draw(box);
    };
    fill(*m_outBuffers[view], m_out[view], expenses, QStringLiteral("הוצאות"), kChartColours[1], kChartColours[0]);
    fill(*m_inBuffers[view], m_in[view], incomes, QStringLiteral("הכנסות"), kChartColours[3], kChartColours[2]);
}

void CompareCharts::clear()
{
    // The timer repeats, so it would go on ticking over missing buffers.
    m_hoverTimer.stop();
    // Otherwise the next mouse move would call redrawProc and could bring the charts back.
    m_dirty = false;
    m_hoverText.clear();
    for (int v = 0; v < 2; ++v) {
        m_outBuffers[v].reset();
        m_inBuffers[v].reset();
        m_out[v]->clear();
        m_in[v]->clear();
    }
}

bool CompareCharts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        for (int v = 0; v < 2; ++v) {
            if (watched == m_out[v] || watched == m_in[v]) {
                const QPointF pos = static_cast<QMouseEvent*>(event)->position();
                chartMouseMove(watched == m_out[v], pos.x(), pos.y());
                break;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void CompareCharts::chartMouseMove(bool isOut, double x, double y)
{
    if (m_dirty) {
        // Reset before the call, so that a move handled during the redraw does not start another.
        m_dirty = false;
        m_hoverText.clear();
        if (redrawProc)
            redrawProc();
    }
    // Restarts the full wait: moves at 0, 100 and 200 ms give a tick at 450 ms.
    m_hoverTimer.stop();
    m_x = x;
    m_y = y;
    m_isOut = isOut;
    m_hoverTimer.start();
}

void CompareCharts::timerChartHover_Timer()
{
    const int view = currentViewProc ? currentViewProc() : 1;
    charts::clsBackBuffer* buffer = this->buffer(view, m_isOut);
    QLabel* box = m_isOut ? m_out[view] : m_in[view];
    if (!buffer)
        return;
    int k = buffer->getComparisonHoverIndex(m_x, m_y);
    if (k == -1)
        return;   // tested again at the next tick, until the mouse moves
    m_hoverTimer.stop();
    // An index from 10000 up means slot 1's bar: 10003 is the second bar of pair 3.
    const bool second = k >= 10000;
    if (second)
        k -= 10000;
    const charts::BarPair pair = buffer->getPair(k);
    const double amount = second ? buffer->getYB(k) : buffer->getY(k);
    // The two bars of a pair meet at XM.
    const double left = second ? pair.XM : pair.XL;
    const double right = second ? pair.XR : pair.XM;
    const double top = second ? pair.YB : pair.YA;
    const QString first = m_slotCaptions[second ? 1 : 0] + QStringLiteral(" - ") + buffer->getX(k) + QLatin1Char(':');
    const QString value = charts::clsBackBuffer::FormatChartSum(amount);
    // Bar edges 100 and 120 give 110 − 55.5 = 54.5, rounded half to even: 54.
    const int x = int(std::nearbyint((left + right) / 2 - 55.5));
    const int y = int(std::nearbyint(top - 16));
    // The text goes into the buffer itself, so a redraw is needed to remove it.
    buffer->showComparisonHover(first, value, x, y);
    m_dirty = true;
    m_hoverText = first + QLatin1Char(' ') + value;
    buffer->Draw(box);
    emit hoverShown(m_hoverText);
}

} // namespace compare
