#include "model/Progress.h"

#include <algorithm>
#include <utility>

namespace model {

Progress::Progress(qint64 total, Sink sink, qint64 minStep)
    : m_total(std::max<qint64>(0, total)), m_sink(std::move(sink)),
      m_minStep(std::max<qint64>(1, minStep))
{
    if (m_sink)
        m_next = m_total == 0 ? 0 : nextReport(0);
}

int Progress::percentOf(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100;
    return int(std::clamp<qint64>(done, 0, total) * 100 / total);
}

// The count at which the report after one at done is due: the first whose share reaches the
// next multiple of the step, at least minStep later, at the latest the total.
qint64 Progress::nextReport(qint64 done) const
{
    const int percent = percentOf(done, m_total);
    if (percent >= 100)
        return std::numeric_limits<qint64>::max();
    const qint64 nextPercent = (percent / kReportEveryPercent + 1) * kReportEveryPercent;
    return std::min(m_total, std::max(done + m_minStep, (nextPercent * m_total + 99) / 100));
}

void Progress::report(qint64 done)
{
    m_next = nextReport(done);
    m_sink(percentOf(done, m_total));
}

} // namespace model