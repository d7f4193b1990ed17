/*
 * Keeps, for each chart box, a guarded pointer to the buffer last reported by the chart code's
 * observer; a lookup gives null for an unknown box or a buffer since destroyed.
 */
#include "testhooks/ShownCharts.h"

#include "charts/clsBackBuffer.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

namespace testhooks::script {

namespace {

QHash<const QLabel*, QPointer<const charts::clsBackBuffer>>& shownCharts()
{
    static QHash<const QLabel*, QPointer<const charts::clsBackBuffer>> shown;
    return shown;
}

} // namespace

void watchShownCharts()
{
    charts::clsBackBuffer::setShownObserver([](const QLabel* box, const charts::clsBackBuffer* buffer) {
        shownCharts().insert(box, buffer);
    });
}

const charts::clsBackBuffer* shownChart(const QLabel* box)
{
    return shownCharts().value(box).data();
}

} // namespace testhooks::script
