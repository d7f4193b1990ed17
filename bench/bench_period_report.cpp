// A monthly report by kinds over 1,000,000 lines across ten years (the range fitted, the sums,
// the totals, both pages and both lists written) against a bare SQLite GROUP BY kind, month of
// the same lines, in the same run: the ratio's goal is at most 2. Daily reports of one, two and
// three years, built and shown, with their cost per cell: the goal is a cost linear in the cells,
// so the figure per cell stays the same at every size.
#include "platform/Connection.h"
#include "platform/MessageBox.h"
#include "reports/PeriodReportBuild.h"
#include "reports/ReportPages.h"
#include "reports/frmMonthReportMain.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/LoadedWindow.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

namespace {

// 1,000,000 lines over ten years (100,000 in a quick run, over the same years).
QString linesSql()
{
    const bool quick = quickRun();
    return QString::fromUtf8(R"sql(
INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, -5000, 1);
INSERT INTO category (id, category)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
    SELECT '+' || i, 'הכנסה ' || i FROM n UNION ALL SELECT '-' || i, 'הוצאה ' || i FROM n;
INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES (1, 'הכנסות', 1), (2, 'הוצאות', 2);
INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1, 'א', 1), (2, 'ב', 2), (3, 'ג', 1), (4, 'ד', 2);
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
    SELECT CASE WHEN i % 3 = 0 THEN '+' ELSE '-' END || (i % 10),
           date('2015-01-01', '+' || (i / %2) || ' days'),
           ' ', ' ',
           CASE WHEN i % 3 = 0 THEN (i % 5000) + 0.5 ELSE 0 END,
           CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 3000) + 0.25 END,
           1 + i % 4, ' ', ' ', 0, 0
    FROM n;
)sql")
        .arg(quick ? 100000 : 1000000)
        .arg(quick ? 27 : 274);
}

struct File {
    QTemporaryDir dir;
    QString path;
    File() { path = testsupport::buildCfxFromSql(dir.path(), linesSql(), "big.cfx"); }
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

// The cells of a report's pages: every row of the kind page, and of the type page when there is
// one, in the total column and each period column.
qint64 cellsOf(const reports::PeriodReport& r)
{
    qint64 rows = reports::kindPageRows(r.data, r.kinds).size();
    if (r.types)
        rows += reports::typePageRows(r.data, *r.types, reports::mainTypeListPositions(r.data.types)).size();
    return rows * (r.range.nPeriods + 1);
}

void setPerCell(benchmark::State& state, double ms, qint64 cells, int columns)
{
    state.counters["columns"] = columns;
    state.counters["cells"] = double(cells);
    state.counters["us_per_cell"] = cells > 0 ? ms * 1000.0 / double(cells) : 0;
}

// A daily report's build (range, sums and pages written) over range(0) days from 2020-01-01.
void BM_DailyReport_PageSize(benchmark::State& state)
{
    platform::Connection cn;
    cn.open(file().path);
    const QDate from(2020, 1, 1);
    qint64 bytes = 0, cells = 0;
    int columns = 0;
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto r = reports::createReports(cn, request(reports::PeriodKind::Day, from,
                                                          from.addDays(state.range(0) - 1)));
        ms += double(t.nsecsElapsed()) / 1e6;
        if (!r) {
            state.SkipWithError("no report");
            return;
        }
        bytes = QFileInfo(r->kindReportPath).size();
        columns = r->range.nPeriods;
        cells = cellsOf(*r);
    }
    setPerCell(state, ms / double(state.iterations()), cells, columns);
    state.counters["kind_page_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["over_column_warning"] = columns > reports::kLargePageColumns ? 1 : 0;
}

// Twenty lines a day over 2012-2014, on the kinds and types of report2010.sql.
const char* kDailyLinesSql = R"sql(
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 21919)
    SELECT CASE i % 6 WHEN 0 THEN '+1' WHEN 1 THEN '+2' WHEN 2 THEN '-1' WHEN 3 THEN '-2'
                      WHEN 4 THEN '-3' ELSE '-4' END,
           date('2012-01-01', '+' || (i / 20) || ' days'),
           ' ', 'שורה ' || i,
           CASE WHEN i % 6 < 2 THEN (i % 5000) + 0.5 ELSE 0 END,
           CASE WHEN i % 6 < 2 THEN 0 ELSE (i % 3000) + 0.25 END,
           1 + i % 4, ' ', 'ללא צבע', 0, 0
    FROM n;
)sql";

// The report window as the user meets it: from Show (the range typed) to both views' pages
// loaded, sized and hooked, for a daily report of range(0) days from 2012-01-01. The window of
// one loaded file serves every size.
struct ReportWindowRun {
    std::unique_ptr<testsupport::LoadedWindow> lw;
    QPointer<reports::frmMonthReportMain> r;
};

ReportWindowRun& reportWindow()
{
    static ReportWindowRun run = [] {
        ReportWindowRun w;
        platform::setResponder([](const platform::MsgRequest&) { return platform::MsgAnswer{}; });
        w.lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("report2010.sql"), {},
                                                      QString::fromUtf8(kDailyLinesSql));
        w.lw->window()->show();
        w.r = reports::frmMonthReportMain::makePeriodReport(*w.lw->window(), QStringLiteral("d"));
        QSignalSpy ready(w.r.data(), &reports::frmMonthReportMain::pagesReady);
        ready.wait(120000);
        return w;
    }();
    return run;
}

void BM_DailyReport_Shown(benchmark::State& state)
{
    ReportWindowRun& w = reportWindow();
    if (!w.r || w.r->isBusy()) {
        state.SkipWithError("the report window did not show its first pages");
        return;
    }
    const QDate from(2012, 1, 1);
    double ms = 0;
    qint64 cells = 0;
    int columns = 0;
    for (auto _ : state) {
        w.r->findChild<QLineEdit*>(QStringLiteral("txtFrom"))->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
        w.r->findChild<QLineEdit*>(QStringLiteral("txtTo"))
            ->setText(from.addDays(state.range(0) - 1).toString(QStringLiteral("dd/MM/yyyy")));
        QSignalSpy ready(w.r.data(), &reports::frmMonthReportMain::pagesReady);
        QElapsedTimer t;
        t.start();
        w.r->cmdShow_Click();
        // The pages are ready when their scripts have sized them: a script run after those.
        bool sized = false;
        if (ready.wait(600000)) {
            w.r->findChild<QWebEngineView*>(QStringLiteral("wbReport1"))
                ->page()
                ->runJavaScript(QStringLiteral("0"), [&sized](const QVariant&) { sized = true; });
            sized = QTest::qWaitFor([&sized] { return sized; }, 600000);
        }
        if (!sized) {
            state.SkipWithError("the pages were not shown");
            return;
        }
        ms += double(t.nsecsElapsed()) / 1e6;
        columns = w.r->report()->range.nPeriods;
        cells = cellsOf(*w.r->report());
    }
    setPerCell(state, ms / double(state.iterations()), cells, columns);
    state.counters["shown_ms"] = ms / double(state.iterations());
}

} // namespace

BENCHMARK(BM_MonthlyReport_Ratio)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DailyReport_PageSize)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(365)->Arg(730)->Arg(1095);
BENCHMARK(BM_DailyReport_Shown)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(365)->Arg(730)->Arg(1095);

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
