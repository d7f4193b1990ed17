#pragma once
// Marking lines of the cash-flow grid: a click in the mark column toggles the mark of the current
// line (its cells take markColumnColor and its id joins paintedIDs); the labels under the grid
// show how many lines are marked and the sums of their income and expense cells. A matched line
// ("v") is unmarked only after the question whether to cancel its match. Lines at or above the
// red line are not marked (unless allowPaintAboveRed is set).
//
// A child object of the main window (objectName "marking"); install() creates it once, connects
// msfgMain's MouseUp and becomes the loader's and the commit's togglePaint and label refresh.
#include <QObject>
#include <QString>

#include <functional>

class frmMain;

namespace maingrid {

// The caption of lblMainLinesSelected for n marked lines ("" for none).
QString selectedLinesCaption(int n);

class Marking : public QObject {
    Q_OBJECT
public:
    explicit Marking(frmMain& window);

    static Marking& install(frmMain& window);
    static Marking* of(frmMain& window);

    // x, y in twips within the grid's cell area.
    void msfgMain_MouseUp(int button, int shift, int x, int y);
    void togglePaint(bool isConfirmed);
    void refreshMainSummaryLabels();

    // Undoes match number `link` (from 1) of the coordination; skipped while empty.
    std::function<void(int link)> cancelRowLinkProc;

private:
    frmMain& w;
};

} // namespace maingrid
