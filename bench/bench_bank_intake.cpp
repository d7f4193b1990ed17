// The intake of 20,000 bank rows of one account (the query in the bank's row order, read into
// bank rows) and the fill of the bank grid, against its floor: the bare read of the same query,
// the least any intake of these rows does. The bare read steps the same query through the
// sqlite3 C API (SQLite's sort of the rows into the bank's order included) and reads each column
// as a C type. It is timed alone, in a process of its own that does nothing else (this program
// run again with "--bare-alone ROWS"), at its quickest of fifteen reads; the intake at its
// quickest of its iterations: one statistic on both sides, since the machine's load only adds
// time. The counter "times_bare_alone" says how many bare reads alone one intake and fill cost
// (aim: <= 3). Beside it, the same read in turn with the intake in the same loop, "times_bare":
// no floor, as it pays for the memory and caches the intake leaves behind. The intake does the
// floor's work and more: each row's date and amounts read into agorot and checked (a row it
// cannot take refuses the file), its texts kept, and the grid filled and repainted, timed with
// the events it posts.
// DUNMAR_BANK_ROWS=1000000 runs it on another number of rows.
//
// BM_IntakePerRow_20k, _200k and _1M (not in a quick run) say what a row costs at each size, each
// iteration starting as a program's first intake does: the rows of the intake before are gone
// and the memory they held is given back, so every size pays for the memory its rows take
// (first touches of memory are costly on a virtual machine; "pages_per_row" counts them).
// BM_IntakeAndFill's iterations reuse the memory freed two iterations before.
#include "coordination/BankRows.h"
#include "coordination/Coordination.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

const int goalRows = qEnvironmentVariableIsSet("DUNMAR_BANK_ROWS")
                        ? qEnvironmentVariableIntValue("DUNMAR_BANK_ROWS")
                        : 20000;
constexpr int kLeumi = 1;

// One account's nRows rows, forty a day from 2024-01-01 on, incomes and expenses in turn.
QString makeBankFile(const QTemporaryDir& dir, int nRows)
{
    const QString path = dir.filePath(QStringLiteral("bank.dll"));
    platform::Connection c;
    c.open(path, true);
    c.executeScript(QStringLiteral(
        "CREATE TABLE leumiOsh (accountNum TEXT, date TEXT, part INTEGER, transactionID INTEGER, "
        "confirm TEXT, description TEXT, \"in\" REAL, \"out\" REAL, balance REAL);"));
    c.execute(QStringLiteral(
                  "INSERT INTO leumiOsh WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                  "WHERE i < ? - 1) SELECT '12-345', date('2024-01-01', '+' || (i / 40) || ' days'), "
                  "0, i, CAST(100000 + i AS TEXT), 'העברה מספר ' || i, "
                  "CASE WHEN i % 2 THEN 0.0 ELSE 125.5 END, CASE WHEN i % 2 THEN 80.25 ELSE 0.0 END, "
                  "1000.0 + i FROM n"),
              {nRows});
    return path;
}

// The same query stepped through the sqlite3 C API, every column read as a C type: the least
// any intake of these rows costs. -1 when it did not read nRows rows.
double bareReadMs(platform::Connection& c, int nRows)
{
    static const QByteArray sql = coordination::accountRowsQuery(kLeumi).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_bind_text(st, 1, "12-345", -1, SQLITE_STATIC);
    int n = 0;
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int col : {0, 1, 2}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, col));
            bytes += size_t(sqlite3_column_bytes(st, col));
        }
        sum += sqlite3_column_double(st, 3) - sqlite3_column_double(st, 4) + sqlite3_column_double(st, 5);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return n == nRows ? double(t.nsecsElapsed()) / 1e6 : -1;
}

// The bare read of nRows rows alone: the quickest of fifteen reads in a process that does nothing
// else. Prints "bare_ms=..."; ends 1 when a read did not read every row.
int bareAloneChild(int nRows)
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir, nRows));
    double quickest = 0;
    for (int i = 0; i < 15; ++i) {
        const double ms = bareReadMs(c, nRows);
        if (ms < 0)
            return 1;
        quickest = i == 0 ? ms : std::min(quickest, ms);
    }
    std::printf("bare_ms=%.4f\n", quickest);
    std::fflush(stdout);
    return 0;
}

// Runs the bare read of nRows rows alone in a process of its own; -1 when it failed.
double bareAloneMs(int nRows)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-alone"), QString::number(nRows)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("bare_ms="))
            return line.mid(8).toDouble();
    return -1;
}

void BM_BareRead(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir, goalRows));
    for (auto _ : state)
        if (bareReadMs(c, goalRows) < 0)
            state.SkipWithError("the bare read did not read every row");
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Bare reads and intakes of nRows rows in turn, one of each an iteration. firstIntake: before
// each, the grid gives up the rows of the intake before and the freed memory goes back to the
// system.
void intakeAndFill(benchmark::State& state, int nRows, bool firstIntake)
{
    const double alone = bareAloneMs(nRows);
    if (alone <= 0) {
        state.SkipWithError("the bare read alone failed");
        return;
    }
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir, nRows));
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    auto* coord = coordination::Coordination::of(*lw->window());
    lw->window()->iBank = kLeumi;   // the grid shows the texts as this bank's intake does
    lw->window()->msfgBank->show();
    QCoreApplication::processEvents();
    // Each side at its quickest of the iterations, as the bare read alone is at its quickest:
    // the machine's load only adds time, to either side.
    double bare = 0, intake = 0, pages = 0;
    for (auto _ : state) {
        if (firstIntake) {
            state.PauseTiming();
            coord->fillBankGrid({});
            QCoreApplication::processEvents();
            malloc_trim(0);
            state.ResumeTiming();
        }
        const double b = bareReadMs(c, nRows);
        if (b < 0) {
            state.SkipWithError("the bare read did not read every row");
            return;
        }
        bare = bare == 0 ? b : std::min(bare, b);
        const long faults = minorFaults();
        QElapsedTimer t;
        t.start();
        // the program's one read: the rows and the check for a row it cannot take
        coordination::BankRows rows = coordination::readAccount(c, kLeumi, QStringLiteral("12-345")).rows;
        const qsizetype nRead = rows.size();
        coord->fillBankGrid(std::move(rows));   // as the program's intake does
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        intake = intake == 0 ? ms : std::min(intake, ms);
        pages += double(minorFaults() - faults);
        state.counters["rows"] = double(nRead);
        if (nRead != nRows) {
            state.SkipWithError("the intake did not read every row");
            return;
        }
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bare;
    state.counters["intake_ms"] = intake;
    state.counters["times_bare"] = bare > 0 ? intake / bare : 0;
    state.counters["bare_alone_ms"] = alone;
    state.counters["times_bare_alone"] = intake / alone;
    state.counters["us_per_row"] = intake / nRows * 1e3;
    state.counters["bare_us_per_row"] = bare / nRows * 1e3;
    state.counters["bare_alone_us_per_row"] = alone / nRows * 1e3;
    state.counters["pages_per_row"] = pages / it / nRows;
}

void BM_IntakeAndFill(benchmark::State& state)
{
    intakeAndFill(state, goalRows, false);
}
// Enough iterations for a quickest, also in a quick run.
BENCHMARK(BM_IntakeAndFill)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--bare-alone") == 0) {
        QCoreApplication app(argc, argv);
        return bareAloneChild(QByteArray(argv[2]).toInt());
    }
    return runGuiBenchmarks(argc, argv, [] {
        const bool quick = quickRun();
        const std::pair<const char*, int> sizes[] = {{"BM_IntakePerRow_20k", 20000},
                                                     {"BM_IntakePerRow_200k", 200000},
                                                     {"BM_IntakePerRow_1M", 1000000}};
        for (const auto& [name, n] : sizes)
            if (n < 1000000 || !quick)
                benchmark::RegisterBenchmark(name, [n = n](benchmark::State& state) {
                    intakeAndFill(state, n, true);
                })->Unit(benchmark::kMillisecond)->Iterations(quick ? 1 : 3);
    });
}
