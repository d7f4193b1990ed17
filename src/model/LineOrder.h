#pragma once
// The standard orders of the cash-flow file, as SQL text (SQLite dialect).
//
// Line order: date; then the kind's sign, income "+" before expense "-" (an explicit CASE, never
// the collation of the two sign characters); then the kind's number by length and then by its
// digits (so +9 comes before +10); then detail, income, expense and id.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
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
    // How a stored value compares: Null first, then numbers (whole or floating-point) by value,
    // then texts, then blobs, by their bytes.
    enum Type : quint8 { Null, Integer, Real, Text, Blob };
    union Payload {
        qint64 integer;
        double real;
        struct {
            quint32 at;     // where its bytes start in m_bytes
            quint32 size;
        } bytes;            // a text or blob
    };
    struct Kind {
        int sign = 1;            // 0 for "+", else 1
        qint64 length = -1;      // the characters after the first; -1 for a Null kind
        QByteArray rest;         // the text after the first character
        QByteArray stored;       // the kind's text as stored
    };
    // A record without its date: 40 bytes.
    struct Record {
        qint64 id = 0;
        Payload detail, in, out;
        int kind = 0;            // index into m_kinds
        Type detailType = Null, inType = Null, outType = Null;
    };
    // Records read one after another with the same date share one: the date of records
    // first .. (the next run's first - 1).
    struct DateRun {
        int first = 0;
        Type type = Null;
        Payload date;
    };
    Type valueOf(const platform::StatementRow& r, int field, Payload& v, QByteArrayView& bytes) const;
    void keep(Payload& v, QByteArrayView bytes);
    int kindOf(QByteArrayView stored);
    int compare(Type ta, const Payload& a, Type tb, const Payload& b) const;
    static int compareKinds(const Kind& a, const Kind& b);

    std::vector<Record> m_records;
    std::vector<DateRun> m_dates;
    std::vector<char> m_bytes;
    std::vector<Kind> m_kinds;
    QHash<QByteArray, int> m_kindIndex;   // a text kind's bytes
    // The kinds found last, by a few of their bytes (index + 1; 0 for none): most lines' kind
    // is found here without hashing it.
    std::array<int, 64> m_recentKinds{};
    int m_nullKind = -1;
};

} // namespace maingrid
