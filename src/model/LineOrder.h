#pragma once
// The standard orders of the cash-flow file, as SQL text (SQLite dialect).
//
// Line order: date; then the kind's sign, income "+" before expense "-" (an explicit CASE, never
// the collation of the two sign characters); then the kind's number by length and then by its
// digits (so +9 comes before +10); then detail, income, expense and id.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace platform {
class StatementRow;
}

namespace maingrid {

// The line order without "ORDER BY". With a table name the id is qualified ("dunmar.id"), so a
// query that joins `category` (which has its own `id`) stays unambiguous.
QString lineOrder(const QString& tableName = {});
// The same order turned round (every key descending): "ORDER BY" it with "LIMIT 1" gives the
// last line of the line order without sorting the others.
QString lineOrderReversed(const QString& tableName = {});

// "ORDER BY …" over `category`: income kinds first, then expense kinds, each by number.
QString kindOrder();

// "ORDER BY CategoryName,TypeName": the main window's type list.
QString typeOrder();

// "ORDER BY InOut DESC,CategoryName,TypeName": the reports' type lists, income categories first.
QString reportTypeOrder();

// The line order worked out in memory for records read in any order: the order "ORDER BY"
// lineOrder() gives, provided every id is a different whole number (the table's row number) and
// the date, detail, income and expense columns compare their texts byte by byte (BINARY) in a
// UTF-8 file. Values compare as SQLite compares them: Null first, then numbers by value, then
// texts, then blobs, by their bytes.
class LineOrderKeys {
public:
    // The fields of the next record read. False when its place cannot be told here (a kind
    // stored as a floating-point number or as bytes): the lines are then read in order.
    bool add(const platform::StatementRow& r, int idField, int kindField, int dateField,
             int detailField, int inField, int outField);
    // The records added, by their place in the reading, in line order.
    std::vector<int> order() const;
    // Forgets the records and gives back their memory.
    void clear();
    // Room for this many records.
    void reserve(int records);

private:
    struct Value {
        enum Class : quint8 { Null, Number, Text, Blob };
        Class cls = Null;
        bool isReal = false;
        quint32 size = 0;   // of a text or blob
        union {
            qint64 integer = 0;
            double real;
            quint32 at;     // a text or blob: where its bytes start in the bytes
        };
    };
    struct Kind {
        int sign = 1;            // 0 for "+", else 1
        qint64 length = -1;      // the characters after the first; -1 for a Null kind
        QByteArray rest;         // the text after the first character
    };
    struct Record {
        Value date, detail, in, out;
        qint64 id = 0;
        int kind = 0;            // index into m_kinds, then its rank
    };
    Value valueOf(const platform::StatementRow& r, int field);
    int compare(const Value& a, const Value& b) const;
    static int compareKinds(const Kind& a, const Kind& b);

    std::vector<Record> m_records;
    QByteArray m_bytes;
    std::vector<Kind> m_kinds;
    QHash<QByteArray, int> m_kindIndex;   // a text kind's bytes
    int m_nullKind = -1;
};

} // namespace maingrid
