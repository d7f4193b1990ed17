// The bank consolidation of ten files of 50,000 lines each over a year (the merged database, the
// day sums and balances, the page written) against its floor, the same file work done bare
// through the sqlite3 C API in the same run: every file's lines copied into one merged file and
// each file's day aggregate (GROUP BY date) read, the aggregates on as many threads as the
// consolidation reads on while the copy goes on ("floor_ms"; "ratio_floor", aim: at most 3).
// Beside it, the day aggregates alone, without the merged file: on one thread ("ratio") and on
// as many threads ("ratio_same_threads"), and in CPU time ("ratio_cpu": the whole process's CPU
// time, every thread counted).
#include "consolidation/BankReportPage.h"
#include "consolidation/BankReportRun.h"
#include "platform/Connection.h"
#include "shell/WindowPages.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <vector>

namespace {

const char* kLinesSql = R"sql(
INSERT INTO Defaults (Password, Credit) VALUES (NULL, 20000);
INSERT INTO category (id, category)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
    SELECT '+' || i, 'הכנסה ' || i FROM n UNION ALL SELECT '-' || i, 'הוצאה ' || i FROM n;
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
    SELECT CASE WHEN i % 3 = 0 THEN '+' ELSE '-' END || (i % 10),
           date('2024-01-01', '+' || (i * 366 / 50001) || ' days'),
           ' ', 'שורה',
           CASE WHEN i % 3 = 0 THEN (i % 5000) + 0.5 ELSE 0 END,
           CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 3000) + 0.25 END,
           1 + i % 4, ' ', 'ללא צבע', 0, 0
    FROM n;
)sql";

struct Files {
    QTemporaryDir dir;
    QStringList paths;
    Files()
    {
        const QString first = testsupport::buildCfxFromSql(dir.path(), QString::fromUtf8(kLinesSql), "bank0.cfx");
        paths << first;
        for (int i = 1; i < 10; ++i) {
            const QString p = dir.path() + QStringLiteral("/bank%1.cfx").arg(i);
            platform::Connection::copyDatabase(first, p);
            paths << p;
        }
    }
};

Files& files()
{
    static Files f;
    return f;
}

// One file's day sums through the sqlite3 C API; returns the days.
int bareDaySumsOf(const QString& path)
{
    int n = 0;
    double total = 0;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT date, sum(\"in\"), sum(out) FROM dunmar GROUP BY date", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        total += sqlite3_column_double(st, 1) - sqlite3_column_double(st, 2);
        ++n;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(total);
    return n;
}

// Every file's day sums on one thread.
int bareDaySums(const QStringList& paths)
{
    int n = 0;
    for (const QString& path : paths)
        n += bareDaySumsOf(path);
    return n;
}

// The same with the files shared out among as many threads as the consolidation reads them on.
int bareDaySumsOnThreads(const QStringList& paths, int threads)
{
    std::vector<std::future<int>> parts;
    for (int t = 0; t < threads; ++t)
        parts.push_back(std::async(std::launch::async, [&paths, t, threads] {
            int n = 0;
            for (qsizetype i = t; i < paths.size(); i += threads)
                n += bareDaySumsOf(paths[i]);
            return n;
        }));
    int n = 0;
    for (auto& part : parts)
        n += part.get();
    return n;
}

int execSql(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// The floor of the consolidation's file work: every file's lines copied into one new merged
// file (as scratch: no journal on disk, no waiting for the disk), while each file's day sums are
// read on threads of their own. Returns the days read; -1 when the copy failed. The merged file
// is removed after.
int bareMergeAndDaySums(const QStringList& paths, const QString& mergedPath, int threads)
{
    QFile::remove(mergedPath);
    auto sums = std::async(std::launch::async, [&paths, threads] { return bareDaySumsOnThreads(paths, threads); });
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(mergedPath.toUtf8().constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
              && execSql(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536") == SQLITE_OK;
    for (qsizetype i = 0; ok && i < paths.size(); ++i) {
        sqlite3_stmt* attach = nullptr;
        ok = sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS other", -1, &attach, nullptr) == SQLITE_OK;
        const QByteArray path = paths[i].toUtf8();
        if (ok) {
            sqlite3_bind_text(attach, 1, path.constData(), -1, SQLITE_STATIC);
            ok = sqlite3_step(attach) == SQLITE_DONE;
        }
        sqlite3_finalize(attach);
        ok = ok && execSql(db, "BEGIN") == SQLITE_OK
             && execSql(db, i == 0 ? "CREATE TABLE dunmar AS SELECT * FROM other.dunmar"
                                   : "INSERT INTO dunmar SELECT * FROM other.dunmar") == SQLITE_OK
             && execSql(db, "COMMIT") == SQLITE_OK && execSql(db, "DETACH DATABASE other") == SQLITE_OK;
    }
    sqlite3_close(db);
    const int days = sums.get();
    QFile::remove(mergedPath);
    return ok ? days : -1;
}

// The CPU time of the whole process (every thread), in ms.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double msBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BM_Consolidation_Ratio(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    QVector<consolidation::ListedFile> listed;
    for (const QString& p : files().paths)
        listed << consolidation::ListedFile{p, 0, true, true};
    // the consolidation reads up to this many files at once, each on a thread of its own
    const int threads = int(std::min<qsizetype>(std::max(1, QThread::idealThreadCount()), files().paths.size()));
    double report = 0, bare = 0, bareThreads = 0, floor = 0, pageMs = 0;
    double reportCpu = 0, bareCpu = 0;
    qint64 pageBytes = 0;
    for (auto _ : state) {
        const double c0 = cpuMs();
        const auto t0 = clock::now();
        const consolidation::RunResult run =
            consolidation::runConsolidation(listed, QDate(2024, 1, 1), QDate(2024, 12, 31), {}, folder);
        const auto tRun = clock::now();
        const QString page = consolidation::bankReportPageHtml(run.report, {});
        if (const auto failure = shell::writeWindowPage(folder + QStringLiteral("bankReport.htm"), page, QStringLiteral("bench")))
            state.SkipWithError(qPrintable(failure->forTrace()));
        const auto t1 = clock::now();
        const double c1 = cpuMs();
        const int groups = bareDaySums(files().paths);
        const auto t2 = clock::now();
        const double c2 = cpuMs();
        const int groupsThreads = bareDaySumsOnThreads(files().paths, threads);
        const auto t3 = clock::now();
        const int groupsFloor = bareMergeAndDaySums(files().paths, folder + QStringLiteral("bareMerged.cfx"), threads);
        const auto t4 = clock::now();
        if (run.report.nFiles() != 10 || groups <= 0 || groupsThreads != groups || groupsFloor != groups) {
            state.SkipWithError("no report");
            return;
        }
        pageMs += msBetween(tRun, t1);
        pageBytes = page.toUtf8().size();
        report += msBetween(t0, t1);
        bare += msBetween(t1, t2);
        bareThreads += msBetween(t2, t3);
        floor += msBetween(t3, t4);
        reportCpu += c1 - c0;
        bareCpu += c2 - c1;
    }
    const double n = double(state.iterations());
    state.counters["threads"] = threads;
    state.counters["report_ms"] = report / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["bare_threads_ms"] = bareThreads / n;
    state.counters["floor_ms"] = floor / n;
    // against the same file work done bare: the merged file written and the day sums read
    state.counters["ratio_floor"] = floor > 0 ? report / floor : 0;
    state.counters["page_ms"] = pageMs / n;
    state.counters["report_cpu_ms"] = reportCpu / n;
    state.counters["bare_cpu_ms"] = bareCpu / n;
    // against the bare read on one thread (the consolidation reads on several)
    state.counters["ratio"] = bare > 0 ? report / bare : 0;
    // against the bare read on as many threads as the consolidation uses
    state.counters["ratio_same_threads"] = bareThreads > 0 ? report / bareThreads : 0;
    // in CPU time: the work done, whatever the threads
    state.counters["ratio_cpu"] = bareCpu > 0 ? reportCpu / bareCpu : 0;
    state.counters["page_bytes"] = double(pageBytes);
}

} // namespace

BENCHMARK(BM_Consolidation_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
