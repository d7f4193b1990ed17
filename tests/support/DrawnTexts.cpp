/*
 * Finds out which texts a widget draws, and where, by rendering it onto a paint device that keeps
 * text and drops everything else. drawnRunsWithin() does the rendering and reduces each run to its
 * x and text; the remaining functions sort, thin out or print such lists.
 */
#include "support/DrawnTexts.h"

#include <QImage>
#include <QPaintEngine>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace testsupport {

namespace {

class RecordedTexts : public QPaintEngine {
public:
    QList<QPair<QPointF, QString>> runs;
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        QString text = item.text();
        // Invisible direction isolates are taken out, so that a run compares equal to the plain
        // text. Runs of nothing but spaces are dropped; others keep their spaces.
        for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069'})
            text.remove(QChar(mark));
        if (!text.trimmed().isEmpty())
            runs << qMakePair(p, text);
    }
    Type type() const override { return User; }
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size) : m_image(size, QImage::Format_ARGB32) {}
    RecordedTexts engine;
    // The same engine on each call, so the runs of one rendering gather in one list. It is never
    // emptied: each rendering needs its own recorder.
    QPaintEngine* paintEngine() const override { return const_cast<RecordedTexts*>(&engine); }

protected:
    // The image is never painted on; it lends its size and resolution, so that text is laid out as
    // for an ordinary image.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_image.width();
        case PdmHeight: return m_image.height();
        case PdmWidthMM: return m_image.widthMM();
        case PdmHeightMM: return m_image.heightMM();
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmPhysicalDpiX: return m_image.logicalDpiX();
        case PdmDpiY: case PdmPhysicalDpiY: return m_image.logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QImage m_image;
};

} // namespace

DrawnRuns drawnRunsWithin(QWidget* widget, const QRect& area)
{
    TextRecorder recorder(widget->size());
    widget->render(&recorder, {}, {}, QWidget::DrawChildren);
    DrawnRuns runs;
    for (const auto& [at, text] : recorder.engine.runs)
        if (area.isNull() || QRectF(area).contains(at))
            runs << qMakePair(at.x(), text);
    return runs;
}

DrawnRuns drawnRuns(QWidget* widget)
{
    return drawnRunsWithin(widget, QRect());
}

// Repeats are equal in x and text. Height is no longer known here, so the same text at the same x
// on two rows becomes one.
DrawnRuns withoutRepeats(const DrawnRuns& runs)
{
    DrawnRuns once;
    for (const auto& r : runs)
        if (!once.contains(r))
            once << r;
    return once;
}

QString leftToRight(DrawnRuns runs)
{
    // Sorted by place, not drawing order: "b" at 40 and "a" at 10 give "ab". Right-to-left runs
    // therefore join in the order seen from the left.
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString joined;
    for (const auto& r : runs)
        joined += r.second;
    return joined;
}

QString leftmost(const DrawnRuns& runs)
{
    // Of several runs at the same x, the one drawn first wins.
    const auto it = std::min_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return it == runs.end() ? QString() : it->second;
}

QString describe(const DrawnRuns& runs)
{
    QStringList parts;
    for (const auto& [x, text] : runs)
        parts << QStringLiteral("%1@%2").arg(text).arg(x);
    return parts.join(QStringLiteral(" | "));
}

} // namespace testsupport
