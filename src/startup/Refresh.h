#pragma once
// Reloading the open cash-flow file while keeping the user's place: cmdRefresh_Click commits
// the cell being edited and the unsaved new line, remembers the current line (theID) and its
// distance from the top row (theOffset), and reloads through openDB, which puts that line back
// at the same height. A child object of the main window (objectName "refresh"); install()
// creates it once and connects cmdRefresh.
#include <QObject>

#include <functional>

class frmMain;

namespace startup {

class Refresh : public QObject {
    Q_OBJECT
public:
    explicit Refresh(frmMain& window);

    static Refresh& install(frmMain& window);
    static Refresh* of(frmMain& window);

    void cmdRefresh_Click();
    // The 0-based index in `lines` of the line with this id, or -1.
    int getLineIndexByID(qint64 lineID) const;

    // Recomputes the daily summary after a reload in the daily-summary layout; skipped while empty.
    std::function<void()> refreshDailySummaryProc;

private:
    frmMain& w;
};

} // namespace startup
