#pragma once
// The read of the lines' records into the lines array, one record at a time, and what the read
// gives the loader's later steps (LoadSteps.h). The reader needs no window: it is given the lines
// array, the kinds and what the read is for.
#include "startup/LoadTexts.h"

#include "model/ClassificationModel.h"
#include "model/LineOrder.h"
#include "model/LineRecord.h"
#include "model/MainRowCells.h"
#include "model/Progress.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
class StatementRow;
}

namespace startup::detail {

// A line whose kind is not in the kind table (or is Null): the load deletes it.
struct UnknownKindLine {
    QVariant id;
    QVariant kind;
};

// What the pass in line order needs of each record read.
struct ReadRecord {
    qint64 id = 0;
    QDate date;
    int line = -1;      // its line in the lines array, in reading order; -1 for an unknown kind
    int unknown = -1;   // its entry in unknownKinds
    bool zee = false;
    bool coord0 = false;
    bool unsaved = false;
    bool blankReference = false;
};

// In the second copy, the stored texts of amounts that are no number (a null text where the
// amount is a number or Null), by line id.
struct StoredAmountTexts {
    QString in, out;
};
using StoredAmountTextsById = QHash<qint64, StoredAmountTexts>;

// The records read, for the pass that puts them in line order.
struct RecordsRead {
    std::vector<ReadRecord> records;   // in reading order
    QVector<UnknownKindLine> unknownKinds;
    int kept = 0;   // the records of a known kind: lines[0 .. kept) of the lines array
    // Read as stored, their order told in memory (orderKeys); else read in line order.
    bool inMemoryOrder = false;
    model::LineOrderKeys orderKeys;
    // The read is the second copy's of the lines without a valid date or amount: a line of an
    // unknown kind there is not deleted.
    bool secondCopyOfBadLines = false;
};

// What a read of the lines gives.
struct LinesRead {
    RecordsRead records;
    // Whether a line read has no valid date or amount (whatever its kind): only then is the file
    // asked which lines those are (checkLinesWithoutDateOrAmount).
    bool lineWithoutDateOrAmount = false;
    StoredAmountTextsById storedAmountTexts;
};

// Reads records of the lines query (fields as LoadReading's kLineFields) into the lines array:
// each record of a known kind overwrites the next entry (made where the array ends).
class RecordReader {
public:
    struct Purpose {
        double convFactor = 1;
        bool inMemoryOrder = false;         // the records come as stored; their order is told here
        bool secondCopyOfBadLines = false;  // keeps the stored texts of amounts that are no number
    };
    // Told the share read (in percent) and the lines read so far.
    using ProgressSink = std::function<void(int percent, int kept)>;

    RecordReader(QVector<lineRecord>& lines, const model::ClassificationModel& kinds, int count,
                 const Purpose& purpose);
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Tells the sink how far the read has come, at most every `every` lines.
    void reportProgress(qint64 every, ProgressSink sink);
    // A reload in the last load's order: the texts of its lines (their places by ascending id).
    void keepReloadedTexts(const std::vector<int>& placesById) { m_reloaded.keep(m_lines, placesById); }
    // False when the record's place cannot be told in memory (the read then stops, and
    // inMemoryOrder() is false): the lines are to be read again, in order.
    bool readRecord(const platform::StatementRow& r);
    bool inMemoryOrder() const { return m_read.records.inMemoryOrder; }
    bool lineWithoutDateOrAmount() const { return m_read.lineWithoutDateOrAmount; }
    // The end of the read: what it gives.
    LinesRead finish();

private:
    struct Amounts {
        std::optional<qint64> in, out;
    };
    QDate dateOf(const platform::StatementRow& r);
    // Writes every field of the line (the record of an earlier load is overwritten in place);
    // notes on `rec` whether its reference was blank. `memo` is null where the field is Null.
    void fillLine(const platform::StatementRow& r, ReadRecord& rec, const QString& kind, const QString* memo,
                  const Amounts& amounts);

    QVector<lineRecord>& m_lines;
    const int m_count;   // the lines the file said it had
    const Purpose m_purpose;
    model::RowTextCache m_cache;
    const QString m_noColour;
    SharedTexts m_shared;
    ReloadedLineTexts m_reloaded;
    model::Progress m_progress;
    QDate m_lastDate = emptyDate;
    bool m_lastDateValid = false;
    QByteArray m_lastDateText;   // the stored text of m_lastDate; lines come by date
    LinesRead m_read;
};

} // namespace startup::detail
