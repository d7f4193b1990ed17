#pragma once
// Moving the reset marker in the file: the marker ("ZZZZZZZZZZ" in `zee`) goes to the last line,
// in the standard line order, dated on or before the reset date; when no line is dated that
// early, the reset date becomes the earliest line date. Exactly one line carries the marker
// afterwards, whatever carried it before.
#include "platform/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace model {

struct ResetMarkerMove {
    QString ipusID;       // the line now carrying the marker; empty when no line has a date
    QDate ipusDate;       // the reset date, moved only by the earliest-date fallback
    bool dateMoved = false;
};

// Runs inside one transaction (nested in the caller's when there is one) on the lines table
// `table` (a fixed table name). oldID is the line that carried the marker (may be empty).
// Throws platform::DbError; nothing is changed then.
ResetMarkerMove moveResetMarker(platform::Connection& cn, const platform::TableName& table, const QString& oldID,
                                const QDate& ipusDate);

// A move looks through every line of the file. After a change to one line that the move does
// not look at, a move made before the change still stands; what follows tells when.

// Where a move left the marker, and the file's write mark just after it. Empty (no opening in
// the mark) when the move is not known to stand: made inside a caller's transaction, which may
// still be rolled back, or one that found no line or moved the reset date.
struct ResetMarkerPlacement {
    platform::TableName table;
    QString ipusID;
    QDate ipusDate;
    platform::WriteMark mark;
};
ResetMarkerPlacement placementAfter(platform::Connection& cn, const platform::TableName& table,
                                    const ResetMarkerMove& move);

// The day of a line as the move reads it: the first ten characters of its stored [date] (Null
// for a line with a Null date or no such line).
QVariant storedLineDay(platform::Connection& cn, const platform::TableName& table, qint64 id);

// One line written since a placement, as one statement: its day before (Null for a new line)
// and after.
struct LineDayChange {
    QVariant dayBefore;
    QVariant dayAfter;
};

// True when a day lies after the reset date as the move compares them: Null, a text after the
// date's "yyyy-MM-dd" byte by byte, or bytes (which SQLite sorts after every text).
bool dayIsAfter(const QVariant& day, const QDate& ipusDate);

// True when moving the marker now for (table, ipusID, ipusDate) would leave the file as it is:
// the placement was made for them, and the file's mark `now` shows nothing written since, or
// exactly one row changed by the same connection, no table made, dropped or altered and no
// other connection's commit, that row being the changed line, whose day lies after the reset
// date before and after the change (so the lines the move looks at are the ones it looked at).
bool placementStands(const ResetMarkerPlacement& placed, const platform::WriteMark& now,
                     const platform::TableName& table, const QString& ipusID, const QDate& ipusDate,
                     const LineDayChange& change);

} // namespace model