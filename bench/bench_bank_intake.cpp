// The intake of 20,000 bank rows of one account (the query in the bank's row order, read into
// bank rows) and the fill of the bank grid, against the bare read of the same query in the same
// run. The bare read steps the same query through the sqlite3 C API and reads each column as a
// C type. The counter "times_bare" says how many bare reads one intake and fill cost (aim: <= 3).
// The fill is timed with the events it posts, the repaint of the rows on screen among them.
// DUNMAR_BANK_ROWS=1000000 runs it on another number of rows (to see that it is linear).
#include "coordination/BankList.h"
#include "coordination/BankRows.h"
#include "coordination/Coordination.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "shell/frmMain.h"
#include "support/LoadedWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int nRows = qEnvironmentVariableIsSet("DUNMAR_BANK_ROWS")
                      ? qEnvironmentVariableIntValue("DUNMAR_BANK_ROWS")
                      : 20000;
constexpr int kLeumi = 1;

// One account's rows, forty a day from 2024-01-01 on, incomes and expenses in turn.
QString makeBankFile(const QTemporaryDir& dir)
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
    lw->window()->iBank = kLeumi;   // the grid shows the texts as this bank's intake does
    lw->window()->msfgBank->show();
    QCoreApplication::processEvents();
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
        QVector<coordination::BankRow> rows =
            coordination::readAccountRows(c, kLeumi, QStringLiteral("12-345"));
        const qsizetype nRead = rows.size();
        coord->fillBankGrid(std::move(rows));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        intake += double(t.nsecsElapsed()) / 1e6;
        state.counters["rows"] = double(nRead);
        if (nRead == 0) {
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
