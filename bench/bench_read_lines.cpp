// Reading a 100,000-line cash-flow file in the standard line order: through platform::Connection
// and with a bare sqlite3 loop over the same query. The ratio benchmark runs both in turn and
// reports connection time / bare time (goal: at most 2). Beside them, the sums of the lines'
// amounts in agorot that a page asks SQLite for.
#include "model/LineOrder.h"
#include "model/LineRecord.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {

// Must match the literal 100000 in kLinesSql's recursion limit: this constant only feeds the
// counters, so changing one without the other makes them report the wrong number of lines.
constexpr int kLines = 100000;

// A year-spanning file: kinds +0..+9 / -0..-9, one line in nine without a reference.
const char* kLinesSql = R"sql(
INSERT INTO Defaults (Password, Credit, isAuto) VALUES (NULL, 0, 1);
INSERT INTO category (id, category)
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9)
    SELECT '+' || i, 'הכנסה ' || i FROM n UNION ALL SELECT '-' || i, 'הוצאה ' || i FROM n;
INSERT INTO dunmar (kind, date, confirm, detail, "in", out, TypeNum, zee, memo, relate, IndTzefi)
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
    SELECT CASE WHEN i % 3 = 0 THEN '+' ELSE '-' END || (i % 10),
           date('2020-01-01', '+' || (i / 40) || ' days'),
           CASE WHEN i % 9 = 0 THEN ' ' ELSE CAST(1000 + i AS TEXT) END,
           'פרטי שורה ' || (i % 97),
           CASE WHEN i % 3 = 0 THEN (i % 5000) + 0.5 ELSE 0 END,
           CASE WHEN i % 3 = 0 THEN 0 ELSE (i % 3000) + 0.25 END,
           1 + i % 4, CASE WHEN i = 50000 THEN 'ZZZZZZZZZZ' ELSE ' ' END, 'ללא צבע', 0, 0
    FROM n;
)sql";

// Owns the temporary directory for as long as the generated file is needed. The directory is
// declared first, so it exists before the constructor body builds the file in it.
struct File {
    QTemporaryDir dir;
    QString path;
    QString sql;
    File()
    {
        path = testsupport::buildCfxFromSql(dir.path(), QString::fromUtf8(kLinesSql), "big.cfx");
        // readBare reads these columns by position, so a column added, removed or moved here needs
        // its indices changed too; readWithConnection finds them by name. The brackets around in
        // are needed because IN is an SQL keyword.
        sql = QStringLiteral("SELECT dunmar.id, kind, date, confirm, detail, [in], out, TypeNum, zee, "
                             "memo, [relate], IndTzefi FROM dunmar ORDER BY ")
              + model::lineOrder("dunmar");
    }
};

File& file()
{
    // Built on the first call and shared by every benchmark in the process. The benchmarks call
    // this while opening their connection, before their loops, so building the file is not timed.
    static File f;
    return f;
}

int readWithConnection(platform::Connection& cn, const QString& sql)
{
    int n = 0;
    // One record is overwritten for each row, so the time covers fetching and converting the
    // fields, not storing 100,000 records.
    lineRecord rec;
    cn.forEach(sql, {}, [&](const platform::Row& r) {
        rec.id = r.text("id").toLongLong();
        rec.kind = r.text("kind");
        rec.Date = QDate::fromString(r.text("date"), Qt::ISODate);
        rec.confirm = r.text("confirm");
        rec.detail = r.text("detail");
        rec.In = r.number("in");
        rec.out = r.number("out");
        rec.Memo = r.text("memo");
        rec.relate = qint16(r.integer("relate"));
        rec.isTzefi = r.integer("IndTzefi") != 0;
        ++n;
        return true;
    });
    return n;
}

QString columnText(sqlite3_stmt* st, int i)
{
    // The text is asked for before its byte count, so that the count is that of the UTF-8 form. An
    // SQL NULL gives a null pointer and so a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

// Fills the same fields as readWithConnection, so that the ratio compares equal work. Returns the
// number of rows, or -1 when the query cannot be prepared.
int readBare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    int n = 0;
    lineRecord rec;
    while (sqlite3_step(st) == SQLITE_ROW) {
        rec.id = sqlite3_column_int64(st, 0);
        rec.kind = columnText(st, 1);
        rec.Date = QDate::fromString(columnText(st, 2), Qt::ISODate);
        rec.confirm = columnText(st, 3);
        rec.detail = columnText(st, 4);
        rec.In = sqlite3_column_double(st, 5);
        rec.out = sqlite3_column_double(st, 6);
        // Columns 7 and 8, TypeNum and zee, are selected but skipped, as they are in
        // readWithConnection.
        rec.Memo = columnText(st, 9);
        rec.relate = qint16(sqlite3_column_int(st, 10));
        rec.isTzefi = sqlite3_column_int(st, 11) != 0;
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

void BM_ReadLines_Connection(benchmark::State& state)
{
    platform::Connection cn;
    cn.open(file().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(readWithConnection(cn, file().sql));
    state.counters["lines"] = kLines;
}

void BM_ReadLines_BareSqlite(benchmark::State& state)
{
    platform::Connection cn;
    cn.open(file().path);
    // The bare loop runs on the handle of a platform::Connection, so both reads use a connection
    // opened in the same way.
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(cn.handle(), file().sql));
    state.counters["lines"] = kLines;
}

void BM_ReadLines_Ratio(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    platform::Connection cn;
    cn.open(file().path);
    double wrapped = 0;
    double bare = 0;
    int rows = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        rows = readWithConnection(cn, file().sql);
        const auto t1 = clock::now();
        const int bareRows = readBare(cn.handle(), file().sql);
        const auto t2 = clock::now();
        // Also catches a failed prepare: -1 can never equal a count that starts at 0.
        if (bareRows != rows) {
            state.SkipWithError("the two reads disagree");
            return;
        }
        wrapped += std::chrono::duration<double, std::milli>(t1 - t0).count();
        bare += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["connection_ms"] = wrapped / n;
    state.counters["bare_ms"] = bare / n;
    // A ratio of the summed times, not a mean of each iteration's ratio: 300 ms against 200 ms
    // gives 1.5, and within_2x is then 1.
    state.counters["ratio"] = bare > 0 ? wrapped / bare : 0;
    state.counters["within_2x"] = bare > 0 && wrapped / bare <= 2.0 ? 1 : 0;
}

// The sums a page asks for: each line's income and expense in whole agorot (the SQL function
// agorot(), the stored amount read from its digits), against the plain sums of the stored
// numbers; per amount, the difference is the reading's cost.
void sumsOf(benchmark::State& state, const QString& sql)
{
    platform::Connection cn;
    cn.open(file().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(cn.scalar(sql));
    // Two amounts per line, in and out, hence 200,000.
    state.counters["amounts"] = 2.0 * kLines;
}

void BM_SumAgorot(benchmark::State& state)
{
    sumsOf(state, QStringLiteral("SELECT sum(agorot(\"in\")) + sum(agorot(out)) FROM dunmar"));
}

void BM_SumStoredNumbers(benchmark::State& state)
{
    // Adds the same columns as floating-point values, without the conversion, as the baseline for
    // BM_SumAgorot.
    sumsOf(state, QStringLiteral("SELECT sum(\"in\") + sum(out) FROM dunmar"));
}

} // namespace

// No iteration count is fixed here or below, so the library repeats each benchmark until its
// timing is long enough.
BENCHMARK(BM_SumAgorot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumStoredNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines_Connection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines_Ratio)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
