// A monthly report by kinds over 1,000,000 lines across ten years (the range fitted, the sums,
// the totals, both pages and both lists written) against a bare SQLite GROUP BY kind, month of
// the same lines, in the same run: the ratio's goal is at most 2. Also the size of the kind page
// of a daily report over three years.
#include "platform/Connection.h"
#include "reports/PeriodReportBuild.h"
#include "support/Fixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

const char* kLinesSql = R"sql(
INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, -5000, 1);
INSERT INTO category (id, category)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
    SELECT '+' || i, 'הכנסה ' || i FROM n UNION ALL SELECT '-' || i, 'הוצאה ' || i FROM n;
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'א', 1), (2, 'ב', 2), (3, 'ג', 1), (4, 'ד', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
    SELECT CASE WHEN i % 3 = 0 THEN '+' ELSE '-' END || (i % 10),
           date('2015-01-01', '+' || (i / 274) || ' days'),
           ' ', ' ',
           CASE WHEN i % 3 = 0 THEN (i % 5000) + 0.5 ELSE 0 END,
           CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 3000) + 0.25 END,
           1 + i % 4, ' ', ' ', 0, 0
    FROM n;
)sql";

struct File {
    QTemporaryDir dir;
    QString path;
    File() { path = testsupport::buildCfxFromSql(dir.path(), QString::fromUtf8(kLinesSql), "big.cfx"); }
};

File& file()
{
    static File f;
    return f;
}

int bareGroupBy(sqlite3* db)
{
    const char* sql = "SELECT kind, substr(date,1,7) AS m, sum(\"in\"), sum(out) FROM dunmar GROUP BY kind, m";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    int n = 0;
    double total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        total += sqlite3_column_double(st, 2) - sqlite3_column_double(st, 3);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(total);
    return n;
}

reports::PeriodReportRequest request(reports::PeriodKind kind, const QDate& from, const QDate& to)
{
    reports::PeriodReportRequest r;
    r.kind = kind;
    r.from = from;
    r.to = to;
    r.silent = true;
    r.filePath = file().path;
    return r;
}

void BM_MonthlyReport_Ratio(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    platform::Connection cn;
    cn.open(file().path);
    double report = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        const auto r = reports::createReports(cn, request(reports::PeriodKind::Month, QDate(2015, 1, 1),
                                                          QDate(2024, 12, 31)));
        const auto t1 = clock::now();
        const int groups = bareGroupBy(cn.handle());
        const auto t2 = clock::now();
        if (!r || groups <= 0) {
            state.SkipWithError("no report");
            return;
        }
        report += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bare += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["report_ms"] = report / n;
    state.counters["bare_ms"] = bare / n;
    state.counters["ratio"] = bare > 0 ? report / bare : 0;
    state.counters["within_2x"] = bare > 0 && report / bare <= 2.0 ? 1 : 0;
}

void BM_DailyReport_PageSize(benchmark::State& state)
{
    platform::Connection cn;
    cn.open(file().path);
    qint64 bytes = 0;
    int columns = 0;
    for (auto _ : state) {
        const auto r = reports::createReports(cn, request(reports::PeriodKind::Day, QDate(2020, 1, 1),
                                                          QDate(2022, 12, 31)));
        if (!r) {
            state.SkipWithError("no report");
            return;
        }
        bytes = QFileInfo(r->kindReportPath).size();
        columns = r->range.nPeriods;
    }
    state.counters["columns"] = columns;
    state.counters["kind_page_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["over_column_warning"] = columns > reports::kLargePageColumns ? 1 : 0;
}

} // namespace

BENCHMARK(BM_MonthlyReport_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DailyReport_PageSize)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
