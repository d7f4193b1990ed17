#pragma once
// What the loader's steps share (Loader.cpp and the Load*.cpp of its steps include it; nothing
// else does): what one load keeps between its steps, and the few helpers the steps call.
#include "startup/Loader.h"
#include "startup/LoadTexts.h"

#include "model/ClassificationModel.h"
#include "model/LineOrder.h"
#include "model/LineRecord.h"
#include "model/MainRowCells.h"
#include "model/Progress.h"
#include "model/ResetLinePlacement.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <vector>

namespace startup {

namespace detail {
// A step of the load, in the trace.
void dbMsg(const QString& proc, const QString& message);
// Lets the window repaint between the load's steps.
void yieldOnce();
// The run is ending (the shut-down stopped the work on the file): the load goes no further.
void endLoadWhenStopped();
// Lines whose kind is valid and whose date, income or expense is not: not isdate([date]) or
// not isnumeric([in]) or not isnumeric(out), the verdicts of the values the loader reads
// (platform::storedDate, StatementRow::storedAgorot). A plain ISO date and a whole number of shekels
// the program keeps pass without calling the slower tests.
extern const QString kBadLineFilter;
} // namespace detail

// What one load keeps between its steps: the records read, the repairs they call for, the line
// order worked out in memory.
struct Loader::LinesPass {
    struct Deletion {
        QVariant id;
        QVariant kind;
    };
    // What the pass in line order needs of each record read.
    struct ReadRecord {
        qint64 id = 0;
        QDate date;
        int line = -1;      // its line in g.lines, in reading order; -1 for an unknown kind
        int unknown = -1;   // its entry in unknownKinds
        bool zee = false;
        bool coord0 = false;
        bool unsaved = false;
        bool blankReference = false;
    };
    static constexpr int spareLines = 10000;

    explicit LinesPass(const model::ClassificationModel& model)
        : cache(model), noColour(model.colorNames.isEmpty() ? QString() : model.colorNames.last())
    {
    }

    int count = 0;           // the lines the file said it had
    int previousLines = 0;   // the entries of the last load that may need emptying
    QVector<Deletion> deletions;
    QVariantList blankReferences;
    QVariantList unsavedMemos;
    model::ResetLinePlacement placement;
    bool new3Copy = false;
    model::RowTextCache cache;
    const QString noColour;
    detail::SharedTexts shared;
    std::vector<ReadRecord> records;
    QVector<Deletion> unknownKinds;
    model::LineOrderKeys orderKeys;
    // SQLite's sort is most of an ordered read: where the order can be told in memory the
    // records are read as they are stored and put in order here, else the query sorts them.
    bool inMemoryOrder = false;
    int kept = 0;   // the lines read so far (records of a known kind)
    model::Progress progress;
    QDate lastDate = emptyDate;
    bool lastDateValid = false;
    QByteArray lastDateText;   // the stored text of lastDate; lines come by date
    // Whether a line read has no valid date or amount (whatever its kind): only then is the file
    // asked which lines those are (checkLinesWithoutDateOrAmount).
    bool lineWithoutDateOrAmount = false;
    std::vector<int> order;   // the records in line order
    detail::ReloadedLineTexts reloadedTexts;
};

} // namespace startup
