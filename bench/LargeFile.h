#pragma once
// What the load and edit benchmarks share. The cash-flow file: a settings record, six kinds, two types
// and the given number of lines, twenty a day from 2000 on, the kinds in turn (income kinds with
// an income, expense kinds with an expense), three colours, and the reset marker on the last
// line of the middle day. Built once per size in a temporary folder that lasts the run. And the
// bare read they are measured against.
#include "model/LineOrder.h"
#include "support/Fixtures.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace bench {

// The whole file as the SQL text a fixture is built from.
inline QString largeFileSql(int lines)
{
    return QStringLiteral(
               "INSERT INTO Defaults (Password, Credit, isAuto, iBank, AccountNum, NDays) "
               "VALUES (NULL, -5000, 1, 0, '(none)', 30);\n"
               "INSERT INTO invoiceCategs (detail) VALUES (' ');\n"
               "INSERT INTO category (id, category) VALUES ('+0','a'),('+1','b'),('+2','c'),"
               "('-0','d'),('-1','e'),('-2','f');\n"
               "INSERT INTO TypesCategories (CategoryNum, CategoryName, InOut) VALUES "
               "(1,'in',1),(2,'out',0);\n"
               "INSERT INTO Types (TypeNum, TypeName, CategoryNum) VALUES (1,'t1',1),(2,'t2',2);\n"
               "INSERT INTO dunmar (kind, date, confirm, detail, \"in\", out, TypeNum, zee, memo, "
               "relate, IndTzefi) "
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
               "SELECT CASE i % 4 WHEN 0 THEN '+1' WHEN 1 THEN '+2' WHEN 2 THEN '-1' ELSE '-2' END, "
               "date('2000-01-01', '+' || (i / 20) || ' days'), CAST(1000 + i AS TEXT), "
               "'פירוט שורה ' || i, "
               "CASE WHEN i % 4 < 2 THEN 100.0 + i % 7 ELSE 0 END, "
               "CASE WHEN i % 4 < 2 THEN 0 ELSE 95.5 END, "
               "CASE WHEN i % 4 < 2 THEN 1 ELSE 2 END, "
               "CASE WHEN i = %1 / 2 THEN 'ZZZZZZZZZZ' ELSE ' ' END, "
               "CASE i % 4 WHEN 1 THEN 'ירוק' WHEN 2 THEN 'אדום' ELSE 'ללא צבע' END, 0, 0 FROM n;\n"
               // The marker goes to the last line of its day in line order, where the load keeps
               // it: loading the file does not repair it (a copy of the file and a write).
               "UPDATE dunmar SET zee = 'moving' WHERE id = (SELECT id FROM dunmar WHERE date = "
               "(SELECT date FROM dunmar WHERE zee = 'ZZZZZZZZZZ') ORDER BY %2 LIMIT 1);\n"
               "UPDATE dunmar SET zee = ' ' WHERE zee = 'ZZZZZZZZZZ';\n"
               "UPDATE dunmar SET zee = 'ZZZZZZZZZZ' WHERE zee = 'moving';\n")
        .arg(lines)
        .arg(model::lineOrderReversed());
}

// The path of a built file of that many lines.
inline QString largeFilePath(int lines)
{
    struct Built {
        QTemporaryDir dir;
        QString path;
    };
    static QMap<int, std::shared_ptr<Built>> built;
    auto& b = built[lines];
    if (!b) {
        b = std::make_shared<Built>();
        b->path = testsupport::buildCfxFromSql(b->dir.path(), largeFileSql(lines),
                                               QStringLiteral("large%1.cfx").arg(lines));
    }
    return b->path;
}

// Steps the lines query with the sqlite3 C API and reads every column as a C type, the lines as
// they are stored: the least any load of the lines costs (the program's load reads them so and
// puts them in order itself, which costs it less than SQLite's sort; an ordered query would be a
// floor the program beats). Returns the lines read.
inline qint64 bareRead(sqlite3* db)
{
    static const QByteArray sql = QByteArrayLiteral(
        "SELECT dunmar.id, kind, date, confirm, detail, [in], out, TypeNum, zee, memo, [relate], IndTzefi "
        "FROM dunmar");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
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

inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace bench
