// openDB on a 100,000-line file with the grid filled, against the bare read of the same lines
// query in the same run. Goal: the whole load within 5x the bare read and well under a second.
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

#include <benchmark/benchmark.h>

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

void BM_BareRead(benchmark::State& st)
{
    platform::Connection cn;
    cn.open(file().path);
    const QString sql = QStringLiteral("SELECT dunmar.id, kind, date, confirm, detail, [in], out, "
                                       "TypeNum, zee, memo, [relate], IndTzefi FROM dunmar ORDER BY ")
                        + maingrid::lineOrder(QStringLiteral("dunmar"));
    for (auto _ : st) {
        qint64 n = 0;
        double sum = 0;
        cn.forEach(sql, {}, [&](const platform::Row& r) {
            ++n;
            sum += r.value(5).toDouble();
            benchmark::DoNotOptimize(r.value(4).toString());
            return true;
        });
        benchmark::DoNotOptimize(sum);
        st.counters["lines"] = double(n);
    }
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_OpenDB(benchmark::State& st)
{
    testsupport::ScriptedResponder responder;
    frmMain w;
    w.state.progMode = 2;
    w.state.cn->open(file().path);
    w.isCnOpen = true;
    auto& loader = startup::Loader::install(w);
    w.show();
    for (auto _ : st) {
        const OpenDBResult r = loader.openDB(true);
        if (r != OpenDBResult::Loaded)
            st.SkipWithError("openDB did not load the file");
        st.counters["rows"] = double(w.msfgMain->rows() - 1);
    }
}
BENCHMARK(BM_OpenDB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    file();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
