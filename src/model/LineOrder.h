#pragma once
// The standard orders of the cash-flow file, as SQL text (SQLite dialect).
//
// Line order: date; then the kind's sign, income "+" before expense "-" (an explicit CASE, never
// the collation of the two sign characters); then the kind's number by length and then by its
// digits (so +9 comes before +10); then detail, income, expense and id.
#include "model/RecentBytes.h"
#include "platform/SqlIdentifier.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace platform {
class StatementRow;
}

namespace model {

// The line order without "ORDER BY". With a table name the id is qualified ("dunmar.id"), so a
// query that joins `category` (which has its own `id`) stays unambiguous.
QString lineOrder(const platform::TableName& tableName = {});
// The same order turned round (every key descending): "ORDER BY" it with "LIMIT 1" gives the
// last line of the line order without sorting the others.
QString lineOrderReversed(const platform::TableName& tableName = {});

// "ORDER BY …" over `category`: income kinds first, then expense kinds, each by number.
QString kindOrder();

// "ORDER BY CategoryName,TypeName": the main window's type list.
QString typeOrder();

// "ORDER BY InOut DESC,CategoryName,TypeName": the reports' type lists, income categories first.
QString reportTypeOrder();

// The line order worked out in memory for records read as they are stored (in any order of
// their keys, their ids ascending): the order "ORDER BY" lineOrder() gives, provided every id is a
// different whole number (the table's row number) and the date, detail, income and expense
// columns compare their texts byte by byte (BINARY) in a UTF-8 file. Values compare as SQLite
// compares them: Null first, then numbers by value, then texts, then blobs, by their bytes.
class LineOrderKeys {
public:
    // The fields of the next record read. False when its place cannot be told here (a kind
    // stored as a floating-point number or as bytes, an id not above the one read before it):
    // the lines are then read in order.
    bool add(const platform::StatementRow& r, int idField, int kindField, int dateField,
             int detailField, int inField, int outField);
    // The records added, by their place in the reading, in line order.
    std::vector<int> order() const;
    // Forgets the records and gives back their memory.
    void clear();
    // Room for this many records.
    void reserve(int records);

private:
    // How a stored value compares: Null first, then numbers (whole or floating-point) by value,
    // then texts, then blobs, by their bytes.
    enum Type : quint8 { Null, Integer, Real, Text, Blob };
    struct Value {
        Type type = Null;
        union {
            qint64 integer = 0;
            double real;
        };
        QByteArrayView bytes;   // a text's or blob's
    };
    struct Kind {
        int sign = 1;            // 0 for "+", else 1
        qint64 length = -1;      // the characters after the first; -1 for a Null kind
        QByteArray rest;         // the text after the first character
        QByteArray stored;       // the kind's text as stored
    };
    // Records read one after another with the same date share it: the date of records
    // first .. (the next run's first - 1).
    struct DateRun {
        int first = 0;
        quint32 packed = 0;     // where record `first` starts in m_packed
        Type type = Null;
        quint32 size = 0;       // a text's or blob's bytes, from `at` in m_dateBytes
        union {
            qint64 integer = 0;
            double real;
            quint32 at;
        };
    };
    static Value valueOf(const platform::StatementRow& r, int field);
    static int compare(const Value& a, const Value& b);
    static char* put(char* to, const Value& v);
    static Value read(const char*& from);
    Value dateOf(const DateRun& run) const;
    int kindOf(QByteArrayView stored);
    static int compareKinds(const Kind& a, const Kind& b);

    // The records but their dates and ids, one after another: each its kind (index into
    // m_kinds) as a varint, then its detail, income and expense as put() packs them. The ids
    // come in ascending order: the records' places in the reading order them as their ids do.
    std::vector<char> m_packed;
    int m_count = 0;
    qint64 m_lastId = 0;
    std::vector<DateRun> m_dates;
    std::vector<char> m_dateBytes;
    std::vector<Kind> m_kinds;
    QHash<QByteArray, int> m_kindIndex;   // a text kind's bytes
    // The kinds found last, by their bytes: most lines' kind is found here before m_kindIndex.
    RecentBytes<int> m_recentKinds;
    int m_nullKind = -1;
};

} // namespace model