// The match proposals of a busy account: 10,000 bank rows against 100,000 lines over three
// years (goal: under 0.1 s), and side by side in the same run the row-by-row scan and the fast
// matcher on a tenth of the data (1,000 bank rows, 10,000 lines), with their ratio; and at the
// goal's size, with several seeds, the check that the matcher proposes what the scan does.
#include "coordination/MatchProposals.h"
#include "coordination/MatchScan.h"

#include <QDate>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

using namespace coordination;

namespace {

// Lines in date order with six-digit references (one in ten blank) and amounts of a few hundred
// values; bank rows mostly copied from lines (a date a few days off, the reference's last four
// digits behind a bank prefix), some with another amount or no reference, some with no line.
MatchSnapshot busyAccount(int nLines, int nBank, quint32 seed)
{
    QRandomGenerator rnd(seed);
    MatchSnapshot s;
    const qint64 start = QDate(2022, 1, 1).toJulianDay();
    const int days = 3 * 365;
    s.main.reserve(nLines);
    for (int i = 0; i < nLines; ++i) {
        MatchRow r;
        r.gridRow = 100 + i;
        r.day = start + qint64(i) * days / nLines;
        r.confirm = rnd.bounded(10) == 0 ? QString() : QString::number(rnd.bounded(100000, 999999));
        (rnd.bounded(3) == 0 ? r.inCents : r.outCents) = qint64(rnd.bounded(1, 400)) * 2500;
        s.main << r;
    }
    s.bank.reserve(nBank);
    for (int j = 0; j < nBank; ++j) {
        const MatchRow& line = s.main[int(qint64(j) * nLines / nBank)];
        MatchRow b = line;
        b.gridRow = 10 + j;
        b.day = line.day + rnd.bounded(0, 4);
        const int kind = int(rnd.bounded(10));
        if (kind == 0)
            b.confirm.clear();
        else if (!line.confirm.isEmpty())
            b.confirm = QStringLiteral("00") + line.confirm.right(4);
        if (kind == 1)
            (b.inCents ? b.inCents : b.outCents) += 100;
        if (kind == 2)
            b.confirm = QString::number(rnd.bounded(1000, 9999));
        s.bank << b;
    }
    return s;
}

const MatchSettings kSettings{4, 30};

void BM_MatchProposals_Busy(benchmark::State& state)
{
    const MatchSnapshot s = busyAccount(100000, 10000, 1);
    qint64 found = 0;
    for (auto _ : state) {
        const QVector<MatchProposal> p = proposeMatches(s, kSettings);
        found = p.size();
        benchmark::DoNotOptimize(p.data());
    }
    state.counters["proposals"] = double(found);
}

// The row-by-row scan and the fast matcher on one snapshot, in turn, each timed.
struct ScanAndFast {
    QVector<MatchProposal> plain, fast;
    double scanMs = 0, fastMs = 0;
};

ScanAndFast scanAndFast(const MatchSnapshot& s)
{
    ScanAndFast r;
    const auto t0 = std::chrono::steady_clock::now();
    r.plain = scanMatchProposals(s, kSettings, {}, {});
    const auto t1 = std::chrono::steady_clock::now();
    r.fast = proposeMatches(s, kSettings);
    const auto t2 = std::chrono::steady_clock::now();
    r.scanMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.fastMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    return r;
}

// The scan and the matcher on a tenth of the data, in turn, within one iteration.
void BM_MatchProposals_ScanVersusFast_Tenth(benchmark::State& state)
{
    const MatchSnapshot s = busyAccount(10000, 1000, 2);
    double scanMs = 0;
    double fastMs = 0;
    for (auto _ : state) {
        const ScanAndFast r = scanAndFast(s);
        if (r.plain != r.fast) {
            state.SkipWithError("the matcher and the scan disagree");
            return;
        }
        scanMs += r.scanMs;
        fastMs += r.fastMs;
    }
    const double n = double(state.iterations());
    state.counters["scan_ms"] = scanMs / n;
    state.counters["fast_ms"] = fastMs / n;
    state.counters["scan_over_fast"] = fastMs > 0 ? scanMs / fastMs : 0;
}

// At the goal's size (10,000 bank rows, 100,000 lines), for the seed range(0): the matcher's
// proposals are those of the row-by-row scan, every one of them in the same order. The scan's
// time is reported beside the matcher's.
void BM_MatchProposals_SameAsScan(benchmark::State& state)
{
    const MatchSnapshot s = busyAccount(100000, 10000, quint32(state.range(0)));
    for (auto _ : state) {
        const ScanAndFast r = scanAndFast(s);
        state.counters["proposals"] = double(r.fast.size());
        state.counters["scan_ms"] = r.scanMs;
        state.counters["fast_ms"] = r.fastMs;
        if (r.plain.isEmpty() || r.plain != r.fast) {
            qsizetype first = 0;
            while (first < r.plain.size() && first < r.fast.size() && r.plain[first] == r.fast[first])
                ++first;
            const std::string why = "the matcher and the scan disagree at the goal's size (seed "
                                    + std::to_string(state.range(0)) + ", " + std::to_string(r.plain.size())
                                    + " against " + std::to_string(r.fast.size())
                                    + " proposals, first difference at " + std::to_string(first) + ")";
            state.SkipWithError(why.c_str());
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_MatchProposals_Busy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchProposals_ScanVersusFast_Tenth)->Unit(benchmark::kMillisecond);

// The check at the goal's size scans for minutes a seed: a quick run (DUNMAR_BENCH_QUICK=1)
// checks one seed, a full run three.
int main(int argc, char** argv)
{
    auto* same = benchmark::RegisterBenchmark("BM_MatchProposals_SameAsScan", BM_MatchProposals_SameAsScan)
                     ->Unit(benchmark::kMillisecond)
                     ->Iterations(1)
                     ->Arg(1);
    if (qEnvironmentVariableIntValue("DUNMAR_BENCH_QUICK") == 0)
        same->Arg(7)->Arg(1234);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
