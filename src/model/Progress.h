#pragma once
// How far a long piece of work has come, for whoever shows it. The work calls step() with the
// units done so far (the lines read, say) and finish() at its end; the display
// is told the share done in whole percent at a modest rate: each time another twentieth of the
// total is done (and at least minStep units more), and at the end. A default Progress tells no
// one.
#include <QtGlobal>

#include <functional>
#include <limits>

namespace model {

class Progress {
public:
    using Sink = std::function<void(int percent)>;

    Progress() = default;
    Progress(qint64 total, Sink sink, qint64 minStep = 1);

    // Cheap between two reports (one comparison): fit for the step of a loop over many rows.
    void step(qint64 done)
    {
        if (done >= m_next)
            report(done);
    }
    void finish() { step(m_total); }

    // The share of total that done is, in whole percent, 0 to 100 (an empty total is done).
    static int percentOf(qint64 done, qint64 total);
    static constexpr int kReportEveryPercent = 5;

private:
    qint64 nextReport(qint64 done) const;
    void report(qint64 done);

    qint64 m_total = 0;
    Sink m_sink;
    qint64 m_minStep = 1;
    qint64 m_next = std::numeric_limits<qint64>::max();
};

} // namespace model