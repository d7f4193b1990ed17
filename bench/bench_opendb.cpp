// Loading a 100,000-line file (close, open, openDB with the grid filled and painted once)
// against the bare read of the same ordered lines query through the sqlite3 C API, each column
// read as a C type. The two run in turn within one iteration, so the machine's load falls on
// both alike; the counters give both times and their ratio (goal: the load within 3x the bare
// read). Repetitions report min and median. The memory benchmark gives the peak resident size a
// loaded file adds over the window before the load (goal: at most 40 MB).
#include "model/LineOrder.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "startup/Loader.h"
#include "shell/frmMain.h"
#include "support/Fixtures.h"
#include "support/ScriptedResponder.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kLines = 100000;

struct BenchFile {
    QTemporaryDir dir;
    QString path;
    BenchFile()
    {
        path = testsupport::buildCfxFromSql(
            dir.path(),
            QStringLiteral(
                "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) "
                "VALUES (NULL, -5000, 1, 0, '(none)', 30);\n"
                "INSERT INTO invoiceCategs (detail) VALUES (' ');\n"
                "INSERT INTO category (id, category) VALUES ('+0','a'),('+1','b'),('+2','c'),"
                "('-0','d'),('-1','e'),('-2','f');\n"
                "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES "
                "(1,'in',1),(2,'out',0);\n"
                "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES "
                "(1,'t1',1),(2,'t2',2);\n"),
            QStringLiteral("big.cfx"));
        platform::Connection cn;
        cn.open(path);
        platform::Connection::Transaction tx(cn);
        const QStringList kinds{"+1", "+2", "-1", "-2"};
        const QStringList colours{"ללא צבע", "ירוק", "אדום", "ללא צבע"};
        for (int i = 0; i < kLines; ++i) {
            const bool income = i % 2 == 0;
            cn.execute(QStringLiteral("INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, "
                                      "TypeNum, zee, memo, relate, IndTzefi) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)"),
                       {kinds[i % 4], QDate(2000, 1, 1).addDays(i / 20).toString(Qt::ISODate),
                        QString::number(1000 + i), QStringLiteral("פירוט שורה %1").arg(i),
                        income ? 100.0 + i % 7 : 0.0, income ? 0.0 : 95.5, income ? 1 : 2,
                        i == kLines / 2 ? QStringLiteral("ZZZZZZZZZZ") : QStringLiteral(" "),
                        colours[i % 4]});
        }
        tx.commit();
    }
};

BenchFile& file()
{
    static BenchFile f;
    return f;
}

const QString& linesSql()
{
    static const QString sql =
        QStringLiteral("SELECT dunmar.id, kind, date, confirm, detail, [in], out, TypeNum, zee, "
                       "memo, [relate], IndTzefi FROM dunmar ORDER BY ")
        + maingrid::lineOrder(QStringLiteral("dunmar"));
    return sql;
}

// Steps the ordered lines query and reads every column as a C type; returns the lines read.
qint64 bareRead(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = linesSql().toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    qint64 n = 0;
    double sum = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += double(sqlite3_column_int64(st, 0));
        for (int c : {1, 2, 3, 4, 8, 9}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += size_t(sqlite3_column_bytes(st, c));
        }
        sum += sqlite3_column_double(st, 5) - sqlite3_column_double(st, 6);
        sum += sqlite3_column_int(st, 7) + sqlite3_column_int(st, 10) + sqlite3_column_int(st, 11);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return n;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// A main window with the loader installed and the big file open.
struct LoadedMain {
    testsupport::ScriptedResponder responder;
    frmMain w;
    startup::Loader* loader = nullptr;
    LoadedMain()
    {
        w.state.progMode = 2;
        w.state.cn->open(file().path);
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
        const qint64 n = bareRead(m.w.state.cn->handle());
        bareMs += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        if (!step())
            st.SkipWithError("the file did not load");
        stepMs += msSince(t0);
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
    cn.open(file().path);
    for (auto _ : st)
        st.counters["lines"] = double(bareRead(cn.handle()));
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_CloseOpenLoad(benchmark::State& st)
{
    LoadedMain m;
    againstBareRead(st, m, [&] {
        m.w.state.cn->close();
        m.w.state.cn->open(file().path);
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

// Peak resident memory of one load of the file over the resident size of the window before it.
void BM_LoadPeakMemory(benchmark::State& st)
{
    for (auto _ : st) {
        LoadedMain m;
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");   // restarts the peak at the present size
        reset.close();
        const qint64 before = procStatusKb("VmRSS:");
        m.load(false);
        const qint64 peak = procStatusKb("VmHWM:");
        st.counters["peak_mb_over_window"] = double(peak - before) / 1024.0;
    }
}

BENCHMARK(BM_CloseOpenLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Refresh)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteLineAndReload)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, [] { file(); });
}
