// The recurring expansion writing a daily series of 100,000 lines (with its definition) into the
// lines table of a cash-flow file, against a bare prepared INSERT of the same rows in one
// transaction through the sqlite3 C API, into a copy of the same file in the same run. Each
// iteration writes into fresh copies, made untimed; the bare rows carry a fixed definition
// number. The counter "times_bare" says how many bare
// writes one program write costs (aim: <= 2). The argument is the number of lines.
#include "forecast/RecurringExpansion.h"
#include "model/Money.h"
#include "platform/Connection.h"
#include "support/Fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>
#include <vector>

namespace {

// A daily series of `lines` lines from 2000-01-02 (a Sunday), each Saturday's line moved to the
// Sunday after it; its last day is not a Saturday for 100,000 lines, so none is lost at the end.
forecast::RecurringDefinition dailySeries(int lines)
{
    forecast::RecurringDefinition def;
    def.kind = QStringLiteral("+1");
    def.confirm = QStringLiteral("4711");
    def.detail = QStringLiteral("שכר דירה");
    def.in = QStringLiteral("1250.5");
    def.typeNum = 1;
    def.memo = QStringLiteral("ללא צבע");
    def.fromDate = QDate(2000, 1, 2);
    def.toDate = def.fromDate.addDays(lines - 1);
    def.jump = QStringLiteral("יום");
    def.saveInDB = true;
    return def;
}

// The rows the program writes, as C values for the bare insert.
struct BareLine {
    QByteArray date;
    double in = 0;
    double out = 0;
};

// The same rows through one prepared statement, bound per row, in one transaction: the least
// any write of these lines costs. Returns the lines written, -1 on a failure.
qint64 bareWrite(sqlite3* db, const forecast::RecurringDefinition& def, qint64 number,
                 const std::vector<BareLine>& lines)
{
    static const char* sql =
        "INSERT INTO dunmar([ConstantLineNum],[kind],[date],[confirm],[detail],[In],[out],"
        "[TypeNum],[zee],[memo],[IndTzefi]) VALUES(?,?,?,?,?,?,?,?,' ',?,?)";
    const QByteArray kind = def.kind.toUtf8(), confirm = def.confirm.toUtf8(),
                     detail = def.detail.toUtf8(), memo = def.memo.toUtf8();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    qint64 n = 0;
    for (const BareLine& l : lines) {
        sqlite3_bind_int64(st, 1, number);
        sqlite3_bind_text(st, 2, kind.constData(), int(kind.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, l.date.constData(), int(l.date.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 4, confirm.constData(), int(confirm.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 5, detail.constData(), int(detail.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 6, l.in);
        sqlite3_bind_double(st, 7, l.out);
        sqlite3_bind_int(st, 8, def.typeNum);
        sqlite3_bind_text(st, 9, memo.constData(), int(memo.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 10, def.isTzefi ? 1 : 0);
        if (sqlite3_step(st) != SQLITE_DONE)
            break;
        sqlite3_reset(st);
        ++n;
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return -1;
    return n;
}

void BM_RecurringWrite(benchmark::State& state)
{
    const int nLines = int(state.range(0));
    QTemporaryDir dir;
    const QString source = testsupport::buildFixture(dir.path(), QStringLiteral("basic.sql"));
    const forecast::RecurringDefinition def = dailySeries(nLines);
    const auto series = forecast::recurringLines(def);
    if (!series || series->lines.size() != nLines) {
        state.SkipWithError("the series does not have the lines asked for");
        return;
    }
    std::vector<BareLine> bareLines;
    bareLines.reserve(size_t(series->lines.size()));
    for (const forecast::RecurringLine& l : series->lines)
        bareLines.push_back({l.date.toString(Qt::ISODate).toUtf8(), model::fromAgorot(l.inAgorot),
                             model::fromAgorot(l.outAgorot)});

    const auto freshCopy = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile::remove(path);
        return QFile::copy(source, path) ? path : QString();
    };
    const auto lineCount = [](platform::Connection& c) {
        return c.scalar(QStringLiteral("SELECT count(*) FROM dunmar")).toLongLong();
    };
    double write = 0, bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::Connection program, plain;
        program.open(freshCopy(QStringLiteral("program.cfx")));
        plain.open(freshCopy(QStringLiteral("bare.cfx")));
        const qint64 before = lineCount(program);
        state.ResumeTiming();

        // Each goes first every other time: neither is always the one that finds the disk busy.
        std::optional<qint64> number;
        qint64 bareWritten = -1;
        double w = 0, b = 0;
        const auto timeProgram = [&] {
            QElapsedTimer t;
            t.start();
            number = forecast::writeRecurringLines(program, QStringLiteral("dunmar"), def, *series);
            w = double(t.nsecsElapsed()) / 1e6;
        };
        const auto timeBare = [&] {
            QElapsedTimer t;
            t.start();
            bareWritten = bareWrite(plain.handle(), def, 1, bareLines);
            b = double(t.nsecsElapsed()) / 1e6;
        };
        if (state.iterations() % 2 == 0) {
            timeProgram();
            timeBare();
        } else {
            timeBare();
            timeProgram();
        }

        state.PauseTiming();
        if (!number || lineCount(program) - before != nLines || bareWritten != nLines) {
            state.SkipWithError("a write did not write every line");
            return;
        }
        write += w;
        bare += b;
        state.ResumeTiming();
    }
    const double it = double(state.iterations());
    state.counters["lines"] = nLines;
    state.counters["write_ms"] = write / it;
    state.counters["bare_ms"] = bare / it;
    state.counters["times_bare"] = bare > 0 ? write / bare : 0;
}
// A few iterations: one write takes long enough that the default gives one, and one is noisy.
BENCHMARK(BM_RecurringWrite)->Arg(100000)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
