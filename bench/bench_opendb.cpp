// Loading a 100,000-line file (close, open, openDB with the grid filled and painted once)
// against its floor, the least work of showing the lines in order (bench::leastShowWork: the
// lines read as stored, their texts made and sorted on the program's keys). The two run in turn
// within one iteration, so the machine's load falls on both alike; the counters give both times
// and their ratio (goal: the load within 3x the floor). Repetitions report min and median. The memory benchmark gives the resident size a loaded
// file adds over the window with an empty file loaded, before and after every row of the grid is
// made (goal: at most 40 MB after), measured in a process of its own.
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
#include <QProcess>

#include <cstdio>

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
        w.state.cn->openUserFile(path);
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

// What one step costs next to its floor run just before it, in the same iteration.
template <typename Step>
void againstFloor(benchmark::State& st, LoadedMain& m, Step step)
{
    double floorMs = 0, stepMs = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        const qint64 n = bench::leastShowWork(m.w.state.cn->handle());
        floorMs += bench::msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!step())
            st.SkipWithError("the file did not load");
        stepMs += bench::msSince(t0);
        st.counters["lines"] = double(n);
    }
    const double it = double(st.iterations());
    st.counters["floor_ms"] = floorMs / it;
    st.counters["step_ms"] = stepMs / it;
    st.counters["ratio"] = floorMs > 0 ? stepMs / floorMs : 0;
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
    againstFloor(st, m, [&] {
        m.w.state.cn->close();
        m.w.state.cn->openUserFile(filePath());
        return m.load(false);
    });
}

void BM_Refresh(benchmark::State& st)
{
    LoadedMain m;
    m.load(false);
    againstFloor(st, m, [&] { return m.load(true); });
}

// A line deleted and the file reloaded, as the delete command does; a line is put back after
// each iteration's timing so every iteration deletes from 100,000 lines.
void BM_DeleteLineAndReload(benchmark::State& st)
{
    LoadedMain m;
    m.load(false);
    auto& cn = *m.w.state.cn;
    againstFloor(st, m, [&] {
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

// The memory a loaded file costs, measured in a process of its own (this program run again
// with "--memory-child LINES"), so that memory freed by other benchmarks does not hide it: the
// window with an empty file (one line) loaded and painted, then the file of LINES lines loaded
// in it (peak and kept), then every row of the grid made, as a dump of the grid or a scroll
// through it makes them. Prints "name=value" lines in MB over the empty window.
int memoryChild(int lines)
{
    const QString path = bench::largeFilePath(lines);
    const QString empty = bench::largeFilePath(1);
    LoadedMain m(empty);
    if (!m.load(false))
        return 1;
    m.w.state.cn->close();
    m.w.state.cn->openUserFile(path);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");   // restarts the peak at the present size
    reset.close();
    const qint64 before = procStatusKb("VmRSS:");
    const qint64 anonBefore = procStatusKb("RssAnon:");
    if (!m.load(false))
        return 1;
    const qint64 loaded = procStatusKb("VmRSS:");
    const qint64 anonLoaded = procStatusKb("RssAnon:");
    const qint64 peakLoad = procStatusKb("VmHWM:");
    // every row made: each cell of each row read, as the grid's dump reads them
    platform::FlexGrid& g = *m.w.msfgMain;
    qint64 chars = 0;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c)
            chars += g.textMatrix(r, c).size();
    m.w.msfgMain->viewport()->repaint();
    const qint64 made = procStatusKb("VmRSS:");
    const qint64 anonMade = procStatusKb("RssAnon:");
    const qint64 peakAll = procStatusKb("VmHWM:");
    auto mb = [](qint64 kb) { return double(kb) / 1024.0; };
    std::printf("lines=%d\nrows=%d\nchars=%lld\n", m.w.grid.nLines, g.rows(), static_cast<long long>(chars));
    std::printf("loaded_mb=%.1f\nloaded_anon_mb=%.1f\nload_peak_mb=%.1f\n", mb(loaded - before),
                mb(anonLoaded - anonBefore), mb(peakLoad - before));
    std::printf("all_rows_mb=%.1f\nall_rows_anon_mb=%.1f\nall_rows_peak_mb=%.1f\n", mb(made - before),
                mb(anonMade - anonBefore), mb(peakAll - before));
    std::fflush(stdout);
    return 0;
}

// Runs the memory child for range(0) lines and reports what it printed (MB over the window
// with an empty file loaded; goal: all_rows_mb at most 40 for 100,000 lines).
void BM_LoadMemory(benchmark::State& st)
{
    for (auto _ : st) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), QString::number(st.range(0))});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            st.SkipWithError("the memory child failed");
            return;
        }
        const QList<QByteArray> out = child.readAllStandardOutput().split('\n');
        for (const QByteArray& line : out) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                st.counters[line.left(eq).toStdString()] = line.mid(eq + 1).toDouble();
        }
        if (st.counters["lines"] != double(st.range(0)))
            st.SkipWithError("the memory child did not load every line");
    }
}

// The first load of a file of range(0) lines in a window of its own, as when a user opens it:
// time per 1,000 lines stays the same as the file grows, and the load stays within the same
// multiple of its floor. Each iteration builds its window before the clock and destroys it
// after, so every size is measured on the same first load, with memory the process has not
// touched before (a reload overwrites the lines of the previous load in place and costs less).
// Registered last: the heap setting it makes holds for the rest of the run.
void BM_LoadLines(benchmark::State& st)
{
    const QString path = bench::largeFilePath(int(st.range(0)));
    // The heap keeps its first thresholds: a large block freed by one window is not kept for
    // the next, which would warm the small files' loads and not the large ones'.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    double floorMs = 0, stepMs = 0;
    for (auto _ : st) {
        auto m = std::make_unique<LoadedMain>(path);
        auto t0 = std::chrono::steady_clock::now();
        st.counters["lines"] = double(bench::leastShowWork(m->w.state.cn->handle()));
        floorMs += bench::msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!m->load(false))
            st.SkipWithError("the file did not load");
        stepMs += bench::msSince(t0);
        m.reset();
    }
    const double it = double(st.iterations());
    st.counters["floor_ms"] = floorMs / it;
    st.counters["step_ms"] = stepMs / it;
    st.counters["ratio"] = floorMs > 0 ? stepMs / floorMs : 0;
    st.counters["step_ms_per_1000_lines"] = stepMs / it / (double(st.range(0)) / 1000.0);
}

void fiveTimes(benchmark::internal::Benchmark* b)
{
    repeated(b, 5);
}

BENCHMARK(BM_CloseOpenLoad)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_DeleteLineAndReload)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);
BENCHMARK(BM_LoadMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(kLines);

} // namespace

// "--million" adds the files of 1,000,000 lines to the linearity and memory benchmarks (a file
// of that size takes a while to build and to load, so a short run leaves it out).
int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--memory-child") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return memoryChild(QByteArray(argv[2]).toInt());
    }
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
            benchmark::RegisterBenchmark("BM_LoadMemory", BM_LoadMemory)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Arg(1000000);
        }
    });
}
