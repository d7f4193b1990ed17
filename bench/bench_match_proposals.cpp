// The match proposals of a busy account: 10,000 bank rows against 100,000 lines over three
// years (goal: under 0.1 s), and side by side in the same run the row-by-row scan and the fast
// matcher on a tenth of the data (1,000 bank rows, 10,000 lines), with their ratio; and at the
// goal's size, with several seeds, the check that the matcher proposes what the scan does.
// And the search as the user waits for it on a loaded window of the goal's size, its matches
// window started as the split screen starts it: from the command "מצא התאמות" to the proposals
// shown (the page loaded, hooked to the program and drawn in the window), beside what the wait
// cannot do without, each timed alone in the same run: the reload of the file that every search
// starts with, the computation on the same rows, and the filling of an already started matches
// window with the same page (goal: the wait at most 1.15 times their sum). Each of these is taken
// at its quickest of the iterations: the machine's load only adds time, so the sum of the parts
// at their quickest is the least the wait can take, and the wait at its quickest is compared
// with it. Once, the same page in a new matches window whose browser was not started before
// (what a search paid when the window's browser started with it).
#include "coordination/Coordination.h"
#include "coordination/MatchPage.h"
#include "coordination/MatchProposals.h"
#include "coordination/MatchScan.h"
#include "coordination/MatchSearch.h"
#include "coordination/frmMatches.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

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

// At the goal's size (10,000 bank rows, 100,000 lines: arguments seed, lines, bank rows): the
// matcher's proposals are those of the row-by-row scan, every one of them in the same order. The
// scan's time is reported beside the matcher's.
void BM_MatchProposals_SameAsScan(benchmark::State& state)
{
    const MatchSnapshot s = busyAccount(int(state.range(1)), int(state.range(2)), quint32(state.range(0)));
    for (auto _ : state) {
        const ScanAndFast r = scanAndFast(s);
        state.counters["proposals"] = double(r.fast.size());
        state.counters["scan_ms"] = r.scanMs;
        state.counters["fast_ms"] = r.fastMs;
        if (r.plain.isEmpty() || r.plain != r.fast) {
            qsizetype first = 0;
            while (first < r.plain.size() && first < r.fast.size() && r.plain[first] == r.fast[first])
                ++first;
            const std::string why = "the matcher and the scan disagree (seed "
                                    + std::to_string(state.range(0)) + ", " + std::to_string(r.plain.size())
                                    + " against " + std::to_string(r.fast.size())
                                    + " proposals, first difference at " + std::to_string(first) + ")";
            state.SkipWithError(why.c_str());
            return;
        }
    }
}

// 100,000 lines from 2024-04-01 over three years (after basic.sql's reset line), references of
// six digits (one in ten blank) and amounts of a few hundred values, as busyAccount's.
const char* kBusyLinesSql = R"sql(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
    SELECT CASE WHEN i % 3 = 0 THEN '+1' ELSE '-1' END,
           date('2024-04-01', '+' || (i * 1095 / 100000) || ' days'),
           CASE WHEN i % 10 = 7 THEN ' ' ELSE CAST(100000 + (i * 7919) % 899999 AS TEXT) END,
           'שורה ' || i,
           CASE WHEN i % 3 = 0 THEN (1 + (i * 37) % 399) * 25 ELSE 0 END,
           CASE WHEN i % 3 = 0 THEN 0 ELSE (1 + (i * 37) % 399) * 25 END,
           1, ' ', 'ללא צבע', 0, 0
    FROM n;
)sql";

// The coordination screen of a loaded window: the 100,000 lines below the red line, and 10,000
// bank rows made from them as busyAccount makes its bank rows.
struct BusyWindow {
    std::unique_ptr<testsupport::LoadedWindow> lw;
    coordination::MatchSearch* search = nullptr;
    int lines = 0;
};

BusyWindow& busyWindow()
{
    static BusyWindow b = [] {
        BusyWindow b;
        testsupport::LoadedWindow::Setup setup;
        setup.endProcess = [](int) {};
        b.lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"), setup,
                                                      QString::fromUtf8(kBusyLinesSql));
        frmMain* w = b.lw->window();
        w->show();
        QRandomGenerator rnd(1);
        BankRows bank;
        const auto& lines = w->grid.lines;
        QVector<int> open;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].Date >= QDate(2024, 4, 1))
                open << i;
        b.lines = int(open.size());
        const int nBank = 10000;
        for (int j = 0; j < nBank && !open.isEmpty(); ++j) {
            const auto& line = lines[open[int(qint64(j) * open.size() / nBank)]];
            BankRow r;
            r.date = line.Date.addDays(rnd.bounded(0, 4));
            QString confirm = line.confirm.trimmed();
            r.in = line.In;
            r.out = line.out;
            const int kind = int(rnd.bounded(10));
            if (kind == 0)
                confirm.clear();
            else if (!confirm.isEmpty())
                confirm = QStringLiteral("00") + confirm.right(4);
            if (kind == 1)
                (r.in != 0 ? r.in : r.out) += 1;
            if (kind == 2)
                confirm = QString::number(rnd.bounded(1000, 9999));
            bank.append(r, confirm.toUtf8(), QStringLiteral("העברה").toUtf8());
        }
        auto* coord = Coordination::of(*w);
        // The bank rows before the lines' first day stand above the bank's red line.
        coord->fillBankGrid(bank);
        w->grid.iBankRowAboveRed = 0;
        w->state.progMode = 0;   // the coordination screen
        w->state.targetDate = QDate(2027, 12, 31);
        w->matchPageFilePath = b.lw->env().temp(QStringLiteral("matchPage.htm"));
        b.search = MatchSearch::of(*w);
        return b;
    }();
    return b;
}

// Runs the event loop until done() holds (false after ms). The loop waits for events as the
// program's own does: the web engine's work on this thread is never held back by a sleep between
// two looks (as QTest::qWaitFor's would).
bool runUntil(const std::function<bool()>& done, int ms = 600000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    limit.start(ms);
    loop.exec();
    return done();
}

// The time from the call to a window's page shown: loaded and hooked (its buttons enabled) and
// drawn in the window, which is put on the screen only then.
bool waitShown(frmMatches* window)
{
    return window && runUntil([window] { return window->Frame1->isEnabled() && window->isInSight(); });
}

// A matches window's browser started (as the split screen starts it) and its empty page loaded.
bool waitStarted(frmMatches& window)
{
    bool loaded = false;
    const auto c = QObject::connect(window.wb, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
    window.startBrowser();
    const bool ok = runUntil([&loaded] { return loaded; });
    QObject::disconnect(c);
    return ok;
}

// The page of proposals in that window, shown: from the call to its buttons enabled, in ms.
double showTimed(frmMatches& window, const QString& pageFile, const MatchBrowserSize& size)
{
    QElapsedTimer t;
    t.start();
    window.showPage(pageFile, size.width, size.height);
    window.showWhenDrawn();
    if (!waitShown(&window))
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_MatchProposals_Wait(benchmark::State& state)
{
    BusyWindow& b = busyWindow();
    frmMain* w = b.lw->window();
    if (!b.search) {
        state.SkipWithError("no match search on the window");
        return;
    }
    const MatchSettings settings{w->state.nDigitsForConfirmComparison, w->state.maxDayDiffForMatch};
    const QString shownPage = b.lw->env().temp(QStringLiteral("shownMatchPage.htm"));
    // Each iteration's times.
    std::vector<double> waitMs, computationMs, fillMs, reloadMs;
    double newWindowMs = 0;
    qint64 found = 0;
    for (auto _ : state) {
        // The computation on what the grids show.
        const MatchSnapshot s = b.search->snapshot();
        QElapsedTimer t;
        t.start();
        const QVector<MatchProposal> p = proposeMatches(s, settings);
        computationMs.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(p.data());

        // The reload of the file that a search starts with, timed alone, as the search meets
        // it: right after a matches window started.
        delete b.search->matchesWindow();
        b.search->prepareWindows();
        if (!waitStarted(*b.search->matchesWindow()))
            return state.SkipWithError("the matches window did not start");
        t.restart();
        w->cmdRefresh_Click();
        reloadMs.push_back(double(t.nsecsElapsed()) / 1e6);

        // The command, as the menu item gives it, to the proposals shown, in a matches window
        // started as the split screen starts it (a new one each time: the first search).
        delete b.search->matchesWindow();
        b.search->prepareWindows();
        if (!waitStarted(*b.search->matchesWindow()))
            return state.SkipWithError("the matches window did not start");
        t.restart();
        b.search->mnuFindMatches_Click();
        if (!waitShown(b.search->matchesWindow()))
            return state.SkipWithError("the proposals were not shown");
        waitMs.push_back(double(t.nsecsElapsed()) / 1e6);
        found = b.search->proposals().size();
        // The same page, copied before the window is closed (which forgets the proposals).
        QFile::remove(shownPage);
        if (!QFile::copy(w->matchPageFilePath, shownPage))
            return state.SkipWithError("cannot copy the page of proposals");
        const MatchBrowserSize size = matchBrowserSize(
            [w] {
                QVector<int> twips;
                for (int col = model::colKind; col <= model::colOut; ++col)
                    twips << w->msfgMain->colWidth(col);
                return twips;
            }(),
            int(found));
        b.search->cmdCancel_Click();
        if (found < 1000)
            return state.SkipWithError("the search found too few proposals");

        // The filling: the same page in a matches window whose browser has started.
        {
            frmMatches window;
            if (!waitStarted(window))
                return state.SkipWithError("the matches window did not start");
            const double ms = showTimed(window, shownPage, size);
            if (ms < 0)
                return state.SkipWithError("the page of proposals was not shown");
            fillMs.push_back(ms);
        }
        // Once: the same page in a new window whose browser was not started before.
        if (newWindowMs == 0) {
            frmMatches window;
            newWindowMs = showTimed(window, shownPage, size);
            if (newWindowMs < 0)
                return state.SkipWithError("the page of proposals was not shown");
        }
    }
    const auto quickest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    const auto spread = [&quickest](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end()) - quickest(v);
    };
    // The program's own parts of the wait, each timed alone: not a floor (each is the program's
    // own work, not the least such work), but what the wait cannot do without.
    const double parts = quickest(reloadMs) + quickest(computationMs) + quickest(fillMs);
    const double wait = quickest(waitMs);
    state.counters["lines"] = b.lines;
    state.counters["proposals"] = double(found);
    state.counters["wait_ms"] = wait;
    state.counters["computation_ms"] = quickest(computationMs);
    state.counters["fill_ms"] = quickest(fillMs);
    state.counters["new_window_ms"] = newWindowMs;
    state.counters["parts_ms"] = parts;
    state.counters["reload_ms"] = quickest(reloadMs);
    state.counters["ratio"] = parts > 0 ? wait / parts : 0;
    // What the wait adds beyond them, and how far the wait and its parts moved from iteration to
    // iteration: an added time within that is noise (below zero, the machine's load slowed
    // every timing of a part alone).
    state.counters["added_ms"] = wait - parts;
    state.counters["noise_ms"] = spread(waitMs) + spread(reloadMs) + spread(computationMs) + spread(fillMs);
}

} // namespace

BENCHMARK(BM_MatchProposals_Busy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchProposals_ScanVersusFast_Tenth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchProposals_Wait)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check at the goal's size scans for minutes a seed: a full run checks three seeds there; a
// quick run (DUNMAR_BENCH_QUICK=1), which checks only that each benchmark runs, one seed at a
// tenth of the size, which costs a second.
int main(int argc, char** argv)
{
    auto* same = benchmark::RegisterBenchmark("BM_MatchProposals_SameAsScan", BM_MatchProposals_SameAsScan)
                     ->Unit(benchmark::kMillisecond)
                     ->Iterations(1);
    if (quickRun())
        same->Args({1, 10000, 1000});
    else
        same->Args({1, 100000, 10000})->Args({7, 100000, 10000})->Args({1234, 100000, 10000});
    return runGuiBenchmarks(argc, argv);
}
