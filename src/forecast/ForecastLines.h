#pragma once
// Forecast lines on the cash-flow grid: cmdTzefi marks the current line as a forecast line (and
// for automatic subtraction of imported transactions) through frmTzefi; cmdSubtractFromTzefi
// (and cmdSubt1 in a second copy's line dialog) takes the current line's amount off a forecast
// line of the same side chosen in the pick list, never below 0, and reloads the file.
//
// Statements run with bound values on the current lines table; one that the database refuses is
// reported and changes nothing on screen. On the unsaved new line a mark changes only the line
// in memory and its cells: the line's insert carries it to the file. In a merged file the grid
// shows converted amounts, so the subtraction is refused there.
//
// A child object of the main window (objectName "forecastLines"); install() creates it once and
// connects the three buttons.
#include "forecast/TzefiCandidates.h"

#include <QObject>
#include <QString>

#include <functional>

class frmMain;

namespace forecast {

inline const QString msgTzefiFromTzefi = QStringLiteral("אי-אפשר להוריד שורת צפי משורת צפי");
inline const QString msgNoTzefiLines = QStringLiteral("אין שורות צפי ");
inline const QString msgNoSubtractInMerged =
    QStringLiteral("בקובץ מאוחד אי-אפשר להוריד מצפי: הסכומים המוצגים מומרים");
inline const QString msgNotSaved = QStringLiteral("השינוי לא נשמר בקובץ: ");

class ForecastLines : public QObject {
    Q_OBJECT
public:
    explicit ForecastLines(frmMain& window);

    static ForecastLines& install(frmMain& window);
    static ForecastLines* of(frmMain& window);

    void cmdTzefi_Click();
    void cmdSubtractFromTzefi_Click();
    void cmdSubt1_Click();

    // The pick list: shows the page text tx of `count` rows and returns the chosen row, or -1
    // when it was cancelled. Defaults to frmSubtractFromTzefi; tests may replace it.
    std::function<qint32(const QString& tx, qsizetype count)> pickForecastProc;
    // The grid's procedures used here; skipped while empty.
    std::function<void(int row)> calcBalancesProc;
    std::function<void()> refreshMainSummaryLabelsProc;

private:
    // Repaints the kind and amount cells of grid row `row` as the load draws them for the line,
    // leaving the current cell's back colour to the grid.
    void repaintForecastCells(int row);
    qint32 showPickList(const QString& tx, qsizetype count);

    frmMain& w;
};

} // namespace forecast
