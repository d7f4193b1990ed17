// Edits in a loaded 100,000-line file, through the main window wired as the program wires it:
// changing a line's date (goal: under 30 ms), leaving a new line, which writes it (under 30 ms),
// changing an amount in the middle of the file (under 10 ms), and deleting one line with the
// delete command, which reloads the file (within 3x its floor, the least work of showing the
// lines in order, bench::leastShowWork, run just before it in the same iteration). Each time
// includes the events the edit posts (the repaint among them), processed as the event loop does.
// Every box is answered as a user would answer it (Yes to the questions). Repetitions report min
// and median.
#include "maingrid/CellCommit.h"
#include "model/GridSetup.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"
#include "support/ScriptedResponder.h"

#include "GuiBenchmarkMain.h"
#include "LargeFile.h"

#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace maingrid;

using namespace model;

namespace {

constexpr int kLines = 100000;

// The big file loaded in a main window; every box answered with its default (Yes, OK).
struct BigWindow {
    testsupport::ScriptedResponder answers;
    std::unique_ptr<testsupport::LoadedWindow> lw;
    BigWindow() : lw(testsupport::LoadedWindow::fromSql(bench::largeFileSql(kLines))) {}
    frmMain& w() { return *lw->window(); }
    platform::FlexGrid& grid() { return *w().msfgMain; }
    CellCommit& commit() { return *CellCommit::of(w()); }
    bool loaded() const { return lw->window()->grid.lastOpenDBResult == OpenDBResult::Loaded; }
};

// What an edit posts (the repaint of the grid and the labels, timers due at once) processed, as
// the event loop does before the user sees the edit.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The timed part of an iteration: the step and the events it posts. A function of its own, kept
// out of line, so that a profile can collect it alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*stepAndSettle*' bench_edits
template <typename Step>
[[gnu::noinline]] bool stepAndSettle(Step& step)
{
    const bool done = step();
    settle();
    return done;
}

// Times one step per iteration, with the events it posts, with `prepare` run untimed before it
// (its own events processed too); the step returns false when it did not do what it should.
template <typename Prepare, typename Step>
void timed(benchmark::State& st, Prepare prepare, Step step)
{
    for (auto _ : st) {
        st.PauseTiming();
        prepare();
        settle();
        st.ResumeTiming();
        const bool done = stepAndSettle(step);
        if (!done)
            st.SkipWithError("the edit did not happen");
    }
}

// A line after the reset line, three quarters down the file, takes another date of the same
// month in turn.
void BM_ChangeDate(benchmark::State& st)
{
    BigWindow b;
    if (!b.loaded())
        return st.SkipWithError("the file did not load");
    const int row = kLines * 3 / 4;
    const QDate original = b.w().grid.lines[row - 1].Date;
    int n = 0;
    timed(st, [] {}, [&] {
        const QDate d = original.addDays(++n % 2 == 1 ? 1 : 0);
        b.commit().commitMainCell(row, colDate, d.toString(QStringLiteral("dd/MM/yyyy")));
        return b.w().grid.lines[row - 1].Date == d;
    });
}

// The new line is added and typed in untimed; the timed step is leaving it, which writes it.
void BM_LeaveNewLine(benchmark::State& st)
{
    BigWindow b;
    if (!b.loaded())
        return st.SkipWithError("the file did not load");
    timed(
        st,
        [&] {
            b.w().cmdAdd->click();
            const int row = b.grid().rows() - 1;
            b.commit().commitMainCell(row, colDate, QStringLiteral("12/04/2010"));
            b.commit().commitMainCell(row, colOut, QStringLiteral("250"));
        },
        [&] {
            b.grid().setRow(kLines / 2);
            return !b.w().grid.isThereNewLine;
        });
}

// The income of the middle line changes in turn between two sums; the balances below follow.
void BM_EditAmountInTheMiddle(benchmark::State& st)
{
    BigWindow b;
    if (!b.loaded())
        return st.SkipWithError("the file did not load");
    const int row = kLines / 2 + 2;   // after the reset line, an income line
    int n = 0;
    timed(st, [] {}, [&] {
        const double sum = ++n % 2 == 1 ? 321.5 : 123.25;
        b.commit().commitMainCell(row, b.w().grid.lines[row - 1].In != 0 ? colIn : colOut,
                                  QString::number(sum));
        const lineRecord& L = b.w().grid.lines[row - 1];
        return L.In == sum || L.out == sum;
    });
}

// One line after the reset line selected and deleted with the delete command (answered Yes),
// which reloads the file; a line is added back untimed so each deletion is from 100,000 lines.
void BM_DeleteLineCommand(benchmark::State& st)
{
    BigWindow b;
    if (!b.loaded())
        return st.SkipWithError("the file did not load");
    platform::Connection& cn = *b.w().state.cn;
    double floorMs = 0, stepMs = 0;
    for (auto _ : st) {
        const int row = kLines * 3 / 4;
        auto t0 = std::chrono::steady_clock::now();
        if (bench::leastShowWork(cn.handle()) < 0)
            return st.SkipWithError("the floor's read failed");
        floorMs += bench::msSince(t0);
        platform::FlexGrid& g = b.grid();
        g.setRow(row);
        g.setCol(g.fixedCols());
        g.setRowSel(row);
        g.setColSel(g.cols() - 1);
        const int before = cn.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toInt();
        settle();
        t0 = std::chrono::steady_clock::now();
        b.w().cmdDel->click();
        settle();
        stepMs += bench::msSince(t0);
        if (b.w().grid.nLines != before - 1)
            st.SkipWithError("the line was not deleted");
        cn.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, "
                                  "TypeNum, zee, memo, relate, IndTzefi) VALUES "
                                  "('+1', '2010-01-01', '1', 'x', 1, 0, 1, ' ', 'ללא צבע', 0, 0)"));
    }
    const double it = double(st.iterations());
    st.counters["floor_ms"] = floorMs / it;
    st.counters["step_ms"] = stepMs / it;
    st.counters["ratio"] = floorMs > 0 ? stepMs / floorMs : 0;
}

void tenTimes(benchmark::internal::Benchmark* b)
{
    repeated(b->Iterations(20), 10);
}

void fiveTimes(benchmark::internal::Benchmark* b)
{
    repeated(b->Iterations(2), 5);
}

BENCHMARK(BM_ChangeDate)->Unit(benchmark::kMillisecond)->Apply(tenTimes);
BENCHMARK(BM_LeaveNewLine)->Unit(benchmark::kMillisecond)->Apply(tenTimes);
BENCHMARK(BM_EditAmountInTheMiddle)->Unit(benchmark::kMillisecond)->Apply(tenTimes);
BENCHMARK(BM_DeleteLineCommand)->Unit(benchmark::kMillisecond)->Apply(fiveTimes);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
