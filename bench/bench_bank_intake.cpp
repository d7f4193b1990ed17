// The intake of 20,000 bank rows of one account (the query in the bank's row order, read into
// bank rows) and the fill of the bank grid, against the bare read of the same query in the same
// run. The counter "times_bare" says how many bare reads one intake and fill cost (aim: <= 3).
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

double bareReadMs(platform::Connection& c)
{
    QElapsedTimer t;
    t.start();
    int n = 0;
    c.forEach(QStringLiteral("SELECT accountNum, date, confirm, description, \"in\", \"out\", "
                             "balance FROM leumiOsh WHERE trim(accountNum)=? ORDER BY ")
                  + coordination::bankRowOrder(kLeumi),
              {QStringLiteral("12-345")}, [&n](const platform::Row&) {
                  ++n;
                  return true;
              });
    benchmark::DoNotOptimize(n);
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_BareRead(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Connection c;
    c.open(makeBankFile(dir));
    for (auto _ : state)
        bareReadMs(c);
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
        bare += bareReadMs(c);
        QElapsedTimer t;
        t.start();
        const QVector<coordination::BankRow> rows =
            coordination::readAccountRows(c, kLeumi, QStringLiteral("12-345"));
        coord->fillBankGrid(rows);
        intake += double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["times_bare"] = bare > 0 ? intake / bare : 0;
}
BENCHMARK(BM_IntakeAndFill)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
