#pragma once
// The reset line: the one line of the lines table whose marker zee is "ZZZZZZZZZZ", the last
// line in the standard line order dated on or before the reset date (ipusDate).
//
//   cmdIpus_Click           the current row's date becomes the reset date; the file is reloaded
//   updateIpus              moves the marker to match ipusDate, in one transaction; exactly one
//                           line carries it afterwards
//   updateIpusAfterLine     the same after one line was written, without looking through the
//                           file when the last move still stands (placementStands)
//   cmdGoToIpusLine_Click   scrolls both grids to their red lines
//
// A child object of the main window (objectName "resetLine"); install() creates it once and
// connects cmdIpus and cmdGoToIpusLine.
#include "model/ResetMarker.h"

#include <QDate>
#include <QObject>
#include <QVector>

#include <functional>

class frmMain;

namespace maingrid {

// The bank grid's row under which its red line goes: the last row dated on or before the reset
// date that comes before the first row dated after it; else the row before that first row.
// rowDates[i] is the date of bank row i + 1 (an invalid date counts as no date). The result is
// kept within 0 .. rowDates.size().
int bankRowAboveRed(const QVector<QDate>& rowDates, const QDate& ipusDate);

class ResetLine : public QObject {
    Q_OBJECT
public:
    explicit ResetLine(frmMain& window);

    static ResetLine& install(frmMain& window);
    static ResetLine* of(frmMain& window);

    void cmdIpus_Click();
    void updateIpus();
    // After one statement wrote the line lineId, whose day was dayBefore (Null for a new line).
    void updateIpusAfterLine(qint64 lineId, const QVariant& dayBefore);
    void cmdGoToIpusLine_Click();

    // The bank grid's red line and the chart of the daily-summary layout; skipped while empty.

private:
    frmMain& w;
    model::ResetMarkerPlacement m_placed;   // where the last move left the marker
};

} // namespace maingrid
