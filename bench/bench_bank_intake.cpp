// The intake of 20,000 bank rows of one account (the query in the bank's row order, read into
// bank rows) and the fill of the bank grid, against the bare read of the same query in the same
// run. The bare read steps the same query through the sqlite3 C API and reads each column as a
// C type. The counter "times_bare" says how many bare reads one intake and fill cost (aim: <= 3).
#include "coordination/BankList.h"
#include "coordination/BankRows.h"
#include "coordination/Coordination.h"
#include "platform/Connection.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int nRows = 20000;
constexpr int kLeumi = 1;

QString makeBankFile(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("bank.dll"));
    platform::Connection c;
    c.open(path, true);
    c.executeScript(QStringLiteral(
        "CREATE TABLE leumiOsh (accountNum TEXT, date TEXT, part INTEGER, transactionID INTEGER, "
        "confirm TEXT, description TEXT, \"in\" REAL, \"out\" REAL, balance REAL);"));
    platform::Connection::Transaction t(c);
    const QDate first(2024, 1, 1);
    for (int i = 0; i < nRows; ++i)
        c.execute(QStringLiteral("INSERT INTO leumiOsh VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("12-345"), first.addDays(i / 40).toString(Qt::ISODate), i,
                   QString::number(100000 + i), QStringLiteral("העברה מספר %1").arg(i),
                   i % 2 ? 0.0 : 125.5, i % 2 ? 80.25 : 0.0, 1000.0 + i});
    t.commit();
    return path;
}

// The same query stepped through the sqlite3 C API, every column read as a C type: the least
// any intake of these rows costs.
double bareReadMs(platform::Connection& c)
{
    static const QByteArray sql =
        (QStringLiteral("SELECT accountNum, date, confirm, description, \"in\", \"out\", "
                        "balance FROM leumiOsh WHERE trim(accountNum)=? ORDER BY ")
         + coordination::bankRowOrder(kLeumi))
            .toUtf8();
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
        for (int col : {0, 1, 2, 3}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, col));
            bytes += size_t(sqlite3_column_bytes(st, col));
        }
        sum += sqlite3_column_double(st, 4) - sqlite3_column_double(st, 5) + sqlite3_column_double(st, 6);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    return n == nRows ? double(t.nsecsElapsed()) / 1e6 : -1;
}

void BM_BareRead(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir));
    for (auto _ : state)
        if (bareReadMs(c) < 0)
            state.SkipWithError("the bare read did not read every row");
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_IntakeAndFill(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir));
    auto lw = testsupport::LoadedWindow::fromFixture(QStringLiteral("basic.sql"));
    auto* coord = coordination::Coordination::of(*lw->window());
    double bare = 0, intake = 0;
    for (auto _ : state) {
        const double b = bareReadMs(c);
        if (b < 0) {
            state.SkipWithError("the bare read did not read every row");
            return;
        }
        bare += b;
        QElapsedTimer t;
        t.start();
        const QVector<coordination::BankRow> rows =
            coordination::readAccountRows(c, kLeumi, QStringLiteral("12-345"));
        coord->fillBankGrid(rows);
        intake += double(t.nsecsElapsed()) / 1e6;
        state.counters["rows"] = double(rows.size());
        if (rows.isEmpty()) {
            state.SkipWithError("the intake read no row");
            return;
        }
    }
    const double it = double(state.iterations());
    state.counters["bare_ms"] = bare / it;
    state.counters["intake_ms"] = intake / it;
    state.counters["times_bare"] = bare > 0 ? intake / bare : 0;
}
BENCHMARK(BM_IntakeAndFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
