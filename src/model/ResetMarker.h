#pragma once
// Moving the reset marker in the file: the marker ("ZZZZZZZZZZ" in `zee`) goes to the last line,
// in the standard line order, dated on or before the reset date; when no line is dated that
// early, the reset date becomes the earliest line date. Exactly one line carries the marker
// afterwards, whatever carried it before.
#include <QDate>
#include <QString>

namespace platform {
class Connection;
}

namespace maingrid {

struct ResetMarkerMove {
    QString ipusID;       // the line now carrying the marker; empty when no line has a date
    QDate ipusDate;       // the reset date, moved only by the earliest-date fallback
    bool dateMoved = false;
};

// Runs inside one transaction (nested in the caller's when there is one) on the lines table
// `table` (a fixed table name). oldID is the line that carried the marker (may be empty).
// Throws platform::DbError; nothing is changed then.
ResetMarkerMove moveResetMarker(platform::Connection& cn, const QString& table, const QString& oldID,
                                const QDate& ipusDate);

} // namespace maingrid
