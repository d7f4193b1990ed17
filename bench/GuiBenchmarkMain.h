#pragma once
// The main of a benchmark that needs widgets: an offscreen application (unless a platform is
// named), then the registered benchmarks. `prepare` runs before them.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// A quick run (DUNMAR_BENCH_QUICK=1, as scripts/bench --quick sets it, as CI runs it) checks that
// each benchmark runs, at a size that costs seconds; its figures are not the goals'.
inline bool quickRun()
{
    return qEnvironmentVariableIntValue("DUNMAR_BENCH_QUICK") != 0;
}

// n repetitions of a benchmark, reported as their mean, median, spread and minimum only. A quick
// run (DUNMAR_BENCH_QUICK=1, as scripts/bench --quick sets it) makes one repetition, reported as
// it is.
inline benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b, int n)
{
    if (quickRun())
        n = 1;
    return b->Repetitions(n)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ReportAggregatesOnly(true);
}

inline int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (prepare)
        prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The process ends as the program does, without tearing down: a web page that a benchmark's
    // window still holds would otherwise outlive its browser profile at exit and crash.
    std::fflush(nullptr);
    std::_Exit(0);
}
