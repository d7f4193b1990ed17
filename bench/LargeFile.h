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

// The lines query: every field of every line, as the lines are stored.
inline const QByteArray& linesAsStoredSql()
{
    static const QByteArray sql = QByteArrayLiteral(
        "SELECT dunmar.id, kind, date, confirm, detail, [in], out, TypeNum, zee, memo, [relate], IndTzefi "
        "FROM dunmar");
    return sql;
}

// Steps the lines query with the sqlite3 C API and reads every column as a C type, the lines as
// they are stored: the read any load of the lines does (the program's load reads them so and
// puts them in order itself, which costs it less than SQLite's sort). Returns the lines read.
inline qint64 bareRead(sqlite3* db)
{
    const QByteArray& sql = linesAsStoredSql();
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
// grid holds them (its reference and detail decoded into Unicode texts, its kind too, once for
// each kind), then the lines put in line order on the same keys the program's order uses (date;
// the kind's sign, income first; the kind's number by length and then by its digits; detail;
// income; expense; id; texts compared byte by byte), the running balance summed in agorot down
// the lines, and the shown texts of one screenful of rows made (date, income, expense and
// balance, two decimals grouped). Nothing more: no check of the file, no repairs, no grid. Dates
// are those of the benchmarks' files (YYYY-MM-DD) and kinds a sign and at most two digits, so
// that the leading keys pack into one whole number. Returns the lines read, -1 when the query
// failed or a line's date or kind is not of that form.
inline qint64 leastShowWork(sqlite3* db, int shownRows = 40)
{
    const QByteArray& sql = linesAsStoredSql();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return -1;
    struct Line {
        quint64 key;      // date, kind's sign, length and digits
        qint64 id;
        qint64 in, out;   // agorot
        double inStored, outStored;
        quint32 detail;   // where its bytes start in `bytes`
        quint32 detailSize;
    };
    std::vector<Line> lines;
    std::vector<char> bytes;
    std::vector<QString> texts;   // each line's reference and detail
    std::vector<std::pair<QByteArray, QString>> kinds;
    std::vector<QString> kindOf;
    bool wellFormed = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Line l{};
        l.id = sqlite3_column_int64(st, 0);
        const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const int kindSize = sqlite3_column_bytes(st, 1);
        const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
        if (kindSize < 1 || kindSize > 3 || sqlite3_column_bytes(st, 2) != 10) {
            wellFormed = false;
            break;
        }
        quint64 day = 0;
        for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
            day = day * 10 + quint64(date[i] - '0');
        quint64 digits = 0;
        for (int i = 1; i < kindSize; ++i)
            digits = digits << 8 | quint8(kind[i]);
        l.key = day << 24 | quint64(kind[0] == '+' ? 0 : 1) << 20 | quint64(kindSize - 1) << 16 | digits;
        const QByteArrayView kindBytes(kind, kindSize);
        auto known = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kindBytes; });
        if (known == kinds.end())
            known = kinds.insert(kinds.end(), {kindBytes.toByteArray(), QString::fromUtf8(kindBytes)});
        kindOf.push_back(known->second);
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        l.detailSize = quint32(sqlite3_column_bytes(st, 4));
        l.detail = quint32(bytes.size());
        bytes.insert(bytes.end(), detail, detail + l.detailSize);
        l.inStored = sqlite3_column_double(st, 5);
        l.outStored = sqlite3_column_double(st, 6);
        l.in = std::llround(l.inStored * 100);
        l.out = std::llround(l.outStored * 100);
        texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                          sqlite3_column_bytes(st, 3)));
        texts.push_back(QString::fromUtf8(detail, qsizetype(l.detailSize)));
        // the rest of the bare read: the type, the marker, the colour and the flags
        for (const int c : {8, 9}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, c));
        }
        benchmark::DoNotOptimize(sqlite3_column_int(st, 7) + sqlite3_column_int(st, 10) + sqlite3_column_int(st, 11));
        lines.push_back(l);
    }
    sqlite3_finalize(st);
    if (!wellFormed)
        return -1;
    std::sort(lines.begin(), lines.end(), [&bytes](const Line& a, const Line& b) {
        if (a.key != b.key)
            return a.key < b.key;
        const int c = std::memcmp(bytes.data() + a.detail, bytes.data() + b.detail, std::min(a.detailSize, b.detailSize));
        if (c != 0 || a.detailSize != b.detailSize)
            return c != 0 ? c < 0 : a.detailSize < b.detailSize;
        if (a.inStored != b.inStored)
            return a.inStored < b.inStored;
        if (a.outStored != b.outStored)
            return a.outStored < b.outStored;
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
    std::vector<qint64> balance(lines.size());
    qint64 running = 0;
    for (size_t r = 0; r < lines.size(); ++r) {
        running += lines[r].in - lines[r].out;
        balance[r] = running;
    }
    QStringList shown;
    for (size_t r = 0; r < lines.size() && r < size_t(shownRows); ++r) {
        const quint64 day = lines[r].key >> 24;
        shown << QString::asprintf("%02d/%02d/%04d", int(day % 100), int(day / 100 % 100), int(day / 10000))
              << sumText(lines[r].in) << sumText(lines[r].out) << sumText(balance[r]);
    }
    benchmark::DoNotOptimize(texts.data());
    benchmark::DoNotOptimize(kindOf.data());
    benchmark::DoNotOptimize(shown.data());
    return qint64(lines.size());
}

inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace bench
