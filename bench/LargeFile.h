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
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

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

// The least work of a process that shows the lines in order, the floor of the whole run
// (bench/whole_run.sh): the bare read above, and in the same pass every line's texts made as a
// grid holds them (its kind, reference and detail decoded into Unicode texts), then the lines put
// in line order on the same keys the program's order uses (date; the kind's sign, income first;
// the kind's number by length and then by its digits; detail; income; expense; id; the texts
// compared byte by byte), the running balance summed in agorot down the lines, and the shown
// texts of one screenful of rows made (date, income, expense and balance, two decimals grouped).
// Nothing more: no check of the file, no repairs, no grid. Returns the lines read, -1 when the
// query failed.
inline qint64 leastShowWork(sqlite3* db, int shownRows = 40)
{
    static const QByteArray sql = QByteArrayLiteral(
        "SELECT dunmar.id, kind, date, confirm, detail, [in], out FROM dunmar");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    struct Keys {
        qint64 id;
        double in, out;
        quint32 date, kind, detail;   // where their bytes start in `bytes`
        quint16 dateSize, kindSize, detailSize;
        quint8 sign;                  // 0 for "+", else 1
    };
    std::vector<Keys> keys;
    std::vector<char> bytes;
    std::vector<QString> texts;   // each line's kind, reference and detail
    const auto keep = [&bytes](const unsigned char* t, int n) {
        const auto at = quint32(bytes.size());
        bytes.insert(bytes.end(), reinterpret_cast<const char*>(t), reinterpret_cast<const char*>(t) + n);
        return at;
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        Keys k{};
        k.id = sqlite3_column_int64(st, 0);
        const unsigned char* kind = sqlite3_column_text(st, 1);
        const int kindSize = sqlite3_column_bytes(st, 1);
        k.sign = kindSize > 0 && kind[0] == '+' ? 0 : 1;
        k.kind = keep(kind + (kindSize > 0), std::max(kindSize - 1, 0));
        k.kindSize = quint16(std::max(kindSize - 1, 0));
        const unsigned char* date = sqlite3_column_text(st, 2);
        k.dateSize = quint16(sqlite3_column_bytes(st, 2));
        k.date = keep(date, k.dateSize);
        const unsigned char* detail = sqlite3_column_text(st, 4);
        k.detailSize = quint16(sqlite3_column_bytes(st, 4));
        k.detail = keep(detail, k.detailSize);
        k.in = sqlite3_column_double(st, 5);
        k.out = sqlite3_column_double(st, 6);
        texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(kind), kindSize));
        texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                          sqlite3_column_bytes(st, 3)));
        texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(detail), k.detailSize));
        keys.push_back(k);
    }
    sqlite3_finalize(st);
    const auto compareBytes = [&bytes](quint32 a, quint16 na, quint32 b, quint16 nb) {
        const int c = std::memcmp(bytes.data() + a, bytes.data() + b, std::min(na, nb));
        return c != 0 ? c : int(na) - int(nb);
    };
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int ia, int ib) {
        const Keys& a = keys[size_t(ia)];
        const Keys& b = keys[size_t(ib)];
        if (const int c = compareBytes(a.date, a.dateSize, b.date, b.dateSize))
            return c < 0;
        if (a.sign != b.sign)
            return a.sign < b.sign;
        if (a.kindSize != b.kindSize)
            return a.kindSize < b.kindSize;
        if (const int c = compareBytes(a.kind, a.kindSize, b.kind, b.kindSize))
            return c < 0;
        if (const int c = compareBytes(a.detail, a.detailSize, b.detail, b.detailSize))
            return c < 0;
        if (a.in != b.in)
            return a.in < b.in;
        if (a.out != b.out)
            return a.out < b.out;
        return a.id < b.id;
    });
    // The running balance down the lines, and one screenful of rows' shown texts.
    const auto sumText = [](qint64 agorot) {
        char digits[32];
        char* end = digits + sizeof digits;
        char* p = end;
        quint64 v = quint64(agorot < 0 ? -agorot : agorot);
        for (int n = 0; n < 3 || v != 0; ++n) {
            if (n == 2)
                *--p = '.';
            else if (n > 2 && (n - 2) % 3 == 0)
                *--p = ',';
            *--p = char('0' + v % 10);
            v /= 10;
        }
        QString t = QString::fromLatin1(p, end - p);
        if (agorot < 0)
            t += QLatin1Char('-');
        return t;
    };
    std::vector<qint64> balance(order.size());
    qint64 running = 0;
    for (size_t r = 0; r < order.size(); ++r) {
        const Keys& k = keys[size_t(order[r])];
        running += std::llround(k.in * 100) - std::llround(k.out * 100);
        balance[r] = running;
    }
    QStringList shown;
    for (size_t r = 0; r < order.size() && r < size_t(shownRows); ++r) {
        const Keys& k = keys[size_t(order[r])];
        const char* d = bytes.data() + k.date;   // YYYY-MM-DD shown as DD/MM/YYYY
        const char date[] = {d[8], d[9], '/', d[5], d[6], '/', d[0], d[1], d[2], d[3]};
        shown << QString::fromLatin1(date, 10) << sumText(std::llround(k.in * 100))
              << sumText(std::llround(k.out * 100)) << sumText(balance[r]);
    }
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(shown.data());
    return qint64(keys.size());
}

inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace bench
