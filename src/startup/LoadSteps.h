#pragma once
// What the loader's steps hand on (Loader.cpp and the Load*.cpp of its steps include it; nothing
// else does): each step's result, which the next step takes, and the few helpers the steps call.
//
//   countLines       gives a LineCount;
//   readRecords      takes it and gives the LinesRead (the records, what they called for);
//   putInLineOrder   takes the records and gives the LinesInOrder (the repairs, the reset line's
//                    placement, the row to return to), the lines array in line order;
//   writeRepairs     takes the repairs; placeResetLine the placement;
//   fillGrid         takes the stored amount texts read and whether a reset line was found.
#include "startup/LoadRecords.h"
#include "startup/Loader.h"

#include "model/ResetLinePlacement.h"
#include "model/Trace.h"
#include "platform/MessageBox.h"

#include <QString>
#include <QVariantList>
#include <QVector>

namespace startup {

namespace detail {
// The names the steps use most (`using namespace detail` in each of their files).
using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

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
// The entries the lines array keeps beyond the lines (a new line is made there).
constexpr int kSpareLines = 10000;
} // namespace detail

// countLines: the lines the file said it had, and the entries of the last load's lines array that
// may need emptying once the lines are in place.
struct Loader::LineCount {
    int count = 0;
    int previousLines = 0;
};

// The repairs that the lines read call for, written together (writeRepairs).
struct Loader::LineRepairsFound {
    QVector<detail::UnknownKindLine> deletions;   // lines of an unknown kind
    QVariantList blankReferences;                 // ids of lines whose reference is empty
    QVariantList unsavedMemos;                    // ids of lines whose memo keeps the unsaved mark
    bool none() const { return deletions.isEmpty() && blankReferences.isEmpty() && unsavedMemos.isEmpty(); }
};

// putInLineOrder: what the pass over the records in line order found.
struct Loader::LinesInOrder {
    LineRepairsFound repairs;
    model::ResetLinePlacement placement;
    int theRow = -1;   // the grid row to return to; -1 when no line named one
};

} // namespace startup
