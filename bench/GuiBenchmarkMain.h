#pragma once
// The main of a benchmark that needs widgets: an offscreen application (unless a platform is
// named), then the registered benchmarks. `prepare` runs before them.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <functional>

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
    return 0;
}
