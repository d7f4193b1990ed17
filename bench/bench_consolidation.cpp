// The bank consolidation of ten files of 50,000 lines each over a year (the merged database, the
// day sums and balances, the page written) against a bare SQLite day aggregate of the same lines
// (each file's GROUP BY date) in the same run: the ratio's aim is at most 3.
#include "consolidation/BankReportPage.h"
#include "consolidation/BankReportRun.h"
#include "platform/Connection.h"
#include "shell/PagePrinting.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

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

int bareDaySums(const QStringList& paths)
{
    int n = 0;
    double total = 0;
    for (const QString& path : paths) {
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
    }
    benchmark::DoNotOptimize(total);
    return n;
}

void BM_Consolidation_Ratio(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    QTemporaryDir out;
    const QString folder = out.path() + QLatin1Char('/');
    QVector<consolidation::ListedFile> listed;
    for (const QString& p : files().paths)
        listed << consolidation::ListedFile{p, 0, true, true};
    double report = 0, bare = 0, pageMs = 0;
    qint64 pageBytes = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        const consolidation::RunResult run =
            consolidation::runConsolidation(listed, QDate(2024, 1, 1), QDate(2024, 12, 31), {}, folder);
        const auto tRun = clock::now();
        const QString page = consolidation::bankReportPageHtml(run.report, {});
        globals::writeUtf8File(folder + QStringLiteral("bankReport.htm"), page);
        const auto t1 = clock::now();
        pageMs += std::chrono::duration<double, std::milli>(t1 - tRun).count();
        const int groups = bareDaySums(files().paths);
        const auto t2 = clock::now();
        if (run.report.nFiles() != 10 || groups <= 0) {
            state.SkipWithError("no report");
            return;
        }
        pageBytes = page.toUtf8().size();
        report += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bare += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["report_ms"] = report / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["page_ms"] = pageMs / n;
    state.counters["ratio"] = bare > 0 ? report / bare : 0;
    state.counters["within_3x"] = bare > 0 && report / bare <= 3.0 ? 1 : 0;
    state.counters["page_bytes"] = double(pageBytes);
}

} // namespace

BENCHMARK(BM_Consolidation_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
