// Loading a 100,000-line file (close, open, openDB with the grid filled and painted once)
// against the bare read of the same ordered lines query through the sqlite3 C API, each column
// read as a C type. The two run in turn within one iteration, so the machine's load falls on
// both alike; the counters give both times and their ratio (goal: the load within 3x the bare
// read). Repetitions report min and median. The memory benchmark gives the peak resident size a
// loaded file adds over the window with an empty file loaded (goal: at most 40 MB); run it alone, in a
// process of its own, for a figure that memory freed by the other benchmarks does not hide.
// The linearity benchmark loads files of 10,000 and 100,000 lines, and of 1,000,000 with
// "--million".
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "LargeFile.h"
#include "support/ScriptedResponder.h"

#include <QApplication>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>


#include <QFile>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kLines = 100000;

QString filePath()
{
    return bench::largeFilePath(kLines);
}

// A main window with the loader installed and the big file open.
struct LoadedMain {
    testsupport::ScriptedResponder responder;
    frmMain w;
    startup::Loader* loader = nullptr;
    explicit LoadedMain(const QString& path = filePath())
    {
        w.state.progMode = 2;
        w.state.cn->open(path);
        w.isCnOpen = true;
        loader = &startup::Loader::install(w);
        w.show();
    }
    bool load(bool reasonIsRefresh)
    {
        const OpenDBResult r = loader->openDB(reasonIsRefresh);
        w.msfgMain->viewport()->repaint();
        return r == OpenDBResult::Loaded;
    }
};

// What one step costs next to the bare read run just before it, in the same iteration.
template <typename Step>
void againstBareRead(benchmark::State& st, LoadedMain& m, Step step)
{
    double bareMs = 0, stepMs = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        const qint64 n = bench::bareRead(m.w.state.cn->handle());
        bareMs += bench::msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!step())
            st.SkipWithError("the file did not load");
        stepMs += bench::msSince(t0);
        st.counters["lines"] = double(n);
    }
    const double it = double(st.iterations());
    st.counters["bare_ms"] = bareMs / it;
    st.counters["step_ms"] = stepMs / it;
    st.counters["ratio"] = bareMs > 0 ? stepMs / bareMs : 0;
}

void BM_BareRead(benchmark::State& st)
{
    platform::Connection cn;
    cn.open(filePath());
    for (auto _ : st)
        st.counters["lines"] = double(bench::bareRead(cn.handle()));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_CloseOpenLoad(benchmark::State& st)
{
    LoadedMain m;
    againstBareRead(st, m, [&] {
        m.w.state.cn->close();
        m.w.state.cn->open(filePath());
        return m.load(false);
    });
}

void BM_Refresh(benchmark::State& st)
{
    LoadedMain m;
    m.load(false);
    againstBareRead(st, m, [&] { return m.load(true); });
}

// A line deleted and the file reloaded, as the delete command does; a line is put back after
// each iteration's timing so every iteration deletes from 100,000 lines.
void BM_DeleteLineAndReload(benchmark::State& st)
{
    LoadedMain m;
    m.load(false);
    auto& cn = *m.w.state.cn;
    againstBareRead(st, m, [&] {
        const QVariant id = cn.scalar(QStringLiteral("SELECT max(id) FROM dunmar"));
        cn.execute(QStringLiteral("DELETE FROM dunmar WHERE id = ?"), {id});
        const bool ok = m.load(true);
        cn.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, "
                                  "TypeNum, zee, memo, relate, IndTzefi) "
                                  "VALUES ('+1', '2010-01-01', '1', 'x', 1, 0, 1, ' ', 'ללא צבע', 0, 0)"));
        return ok;
    });
}

qint64 procStatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Peak resident memory of one load of the file (of range(0) lines) over the same window with
// an empty file loaded and painted: a file of one line, the least the program loads.
void BM_LoadPeakMemory(benchmark::State& st)
{
    const QString path = bench::largeFilePath(int(st.range(0)));
    const QString empty = bench::largeFilePath(1);
    for (auto _ : st) {
        LoadedMain m(empty);
        if (!m.load(false))
            st.SkipWithError("the empty file did not load");
        m.w.state.cn->close();
        m.w.state.cn->open(path);
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");   // restarts the peak at the present size
        reset.close();
        const qint64 before = procStatusKb("VmRSS:");
        const qint64 anonBefore = procStatusKb("RssAnon:");
        const qint64 fileBefore = procStatusKb("RssFile:");
        if (!m.load(false))
            st.SkipWithError("the file did not load");
        const qint64 peak = procStatusKb("VmHWM:");
        const qint64 after = procStatusKb("VmRSS:");
        st.counters["peak_mb_over_empty"] = double(peak - before) / 1024.0;
        // the peak is at least what stays: a smaller peak means it was not restarted
        st.counters["kept_mb_over_empty"] = double(after - before) / 1024.0;
        // what stays, split into the process's own memory and the pages of mapped files
        st.counters["kept_anon_mb"] = double(procStatusKb("RssAnon:") - anonBefore) / 1024.0;
        st.counters["kept_file_mb"] = double(procStatusKb("RssFile:") - fileBefore) / 1024.0;
    }
}

// The first load of a file of range(0) lines in a window of its own, as when a user opens it:
// time per 1,000 lines stays the same as the file grows, and the load stays within the same
// multiple of the bare read. Each iteration builds its window before the clock and destroys it
// after, so every size is measured on the same first load, with memory the process has not
// touched before (a reload overwrites the lines of the previous load in place and costs less).
// Registered last: the heap setting it makes holds for the rest of the run.
void BM_LoadLines(benchmark::State& st)
{
    const QString path = bench::largeFilePath(int(st.range(0)));
    // The heap keeps its first thresholds: a large block freed by one window is not kept for
    // the next, which would warm the small files' loads and not the large ones'.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    double bareMs = 0, stepMs = 0;
    for (auto _ : st) {
        auto m = std::make_unique<LoadedMain>(path);
        auto t0 = std::chrono::steady_clock::now();
        st.counters["lines"] = double(bench::bareRead(m->w.state.cn->handle()));
        bareMs += bench::msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!m->load(false))
            st.SkipWithError("the file did not load");
        stepMs += bench::msSince(t0);
        m.reset();
    }
    const double it = double(st.iterations());
    st.counters["bare_ms"] = bareMs / it;
    st.counters["step_ms"] = stepMs / it;
    st.counters["ratio"] = bareMs > 0 ? stepMs / bareMs : 0;
    st.counters["step_ms_per_1000_lines"] = stepMs / it / (double(st.range(0)) / 1000.0);
}

void fiveTimes(benchmark::internal::Benchmark* b)
{
    repeated(b, 5);
}

BENCHMARK(BM_CloseOpenLoad)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_DeleteLineAndReload)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(kLines);

} // namespace

// "--million" adds the files of 1,000,000 lines to the linearity and memory benchmarks (a file
// of that size takes a while to build and to load, so a short run leaves it out).
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    const auto million = std::find_if(args.begin(), args.end(),
                                       [](const char* a) { return qstrcmp(a, "--million") == 0; });
    const bool withMillion = million != args.end();
    if (withMillion)
        args.erase(million);
    int n = int(args.size());
    args.push_back(nullptr);
    return runGuiBenchmarks(n, args.data(), [withMillion] {
        filePath();
        auto* lines = benchmark::RegisterBenchmark("BM_LoadLines", BM_LoadLines)
                          ->Unit(benchmark::kMillisecond)
                          ->Arg(10000)
                          ->Arg(kLines);
        repeated(lines, 3);
        if (withMillion) {
            lines->Arg(1000000);
            benchmark::RegisterBenchmark("BM_LoadPeakMemory", BM_LoadPeakMemory)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Arg(1000000);
        }
    });
}
