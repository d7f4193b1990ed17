#pragma once
// Moving through the two grids of the main window: the cell events of msfgMain and msfgBank,
// the current-row marker ("o") and current-cell colours, the refusal to leave a line without
// a date, the focus colours of the grids and their title labels, the navigation keys (Tab and
// the arrows across row ends, Escape and Insert), hidden matched rows, the highlight of the
// rows linked on the coordination screen, and the traced entry points through which code runs
// msfgMain's cell events (call_msfgMainLeaveCell / call_msfgMainEnterCell).
//
// The navigation is a child object of the main window (objectName "gridNavigation"); install()
// creates it once, connects it to the grids' signals and routes frmMain::call_msfgMainLeaveCell
// and frmMain::call_msfgMainEnterCell to it.
//
// The commit of an edited cell is not done here. msfgMain_LeaveCell (run by the grid's
// LeaveCell and by call_msfgMainLeaveCell) checks the guards (isLoaded, canCommitCell,
// suspendEnterAndLeaveCell, the mark column) and then runs the hook `commitCurrentCell` at
// the cell being left: the commit's own LeaveCell handler (it may check the guards again).
// While the hook is empty it only restores the left cell's colours (restoreLeftCellColours).
// When the commit object (a child of the window named "cellCommit") exists, it handles the
// grid's own LeaveCell signal and the navigation leaves that signal to it.

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "model/RowLinks.h"

#include <functional>

class frmMain;
class QLabel;
class QColor;
namespace platform {
class FlexGrid;
}

namespace maingrid {

class GridNavigation : public QObject {
    Q_OBJECT
public:
    explicit GridNavigation(frmMain& window);

    static GridNavigation& install(frmMain& window);
    static GridNavigation* of(frmMain& window);

    // ---- cell-tracking state (-99 = none)
    int markedMainRow = -99;         // row of msfgMain whose fixed column shows "o"
    int markedBankRow = -99;
    int lastDisplayRow = -99;        // msfgMain cell last drawn in the current-cell colours
    int lastDisplayCol = -99;
    int lastBankDisplayRow = -99;
    int lastBankDisplayCol = -99;
    int enteredBankCol = -99;        // column of msfgBank at its last cell entry
    bool skipRowCheck = false;       // the missing-date message was just shown
    bool canCommitCell = true;       // false only while a new grid row is appended
    bool isMatchSearch = false;      // the last search was a successful match search
    int findRow = 0;                 // the row where the next search starts
    bool is_msfgMainScroll_busy = false;
    bool mustIgnoreNextKeyPress = false;   // set by Ctrl+F for the KeyPress that follows
    int mainSelectionRows[2] = {-1, -1};
    int bankSelectionRows[2] = {-1, -1};
    bool mainSelectionBusy = false;
    bool bankSelectionBusy = false;
    bool mainPaintRefresh = false;
    bool bankPaintRefresh = false;

    // ---- hooks filled by the parts that build these procedures; empty hooks are skipped
    std::function<void()> commitCurrentCell;        // msfgMain_LeaveCell of the commit
    std::function<void()> msfgBank_LeaveCellProc;   // msfgBank: colours of the cell being left
    std::function<void()> cmdFind_ClickProc;
    std::function<void()> cmdAdd_ClickProc;
    std::function<void(bool forward)> doFindProc;   // as a match search
    std::function<void()> cmdSpecialFind_ClickProc;
    std::function<bool()> isFindDialogVisible;
    std::function<void(int keyAscii)> GridEditProc; // opens the cell editor
    std::function<void()> gotFocusEditorStepProc;   // takes over an editor left open
    std::function<void(int dayIndex, bool focusMain)> scrollChartProc;

    // ---- grid events
    void msfgMain_EnterCell();
    void msfgMain_LeaveCell();
    void msfgMain_RowColChange();
    void msfgMain_GotFocus();
    void msfgMain_LostFocus();
    void msfgMain_KeyDown(int& keyCode, int shift);
    void msfgMain_Click();
    void msfgMain_Scroll();
    void msfgMain_SelChange();
    void msfgMain_Validate();
    void msfgBank_EnterCell();
    void msfgBank_LeaveCell();
    void msfgBank_GotFocus();
    void msfgBank_LostFocus();
    void msfgBank_KeyDown(int& keyCode, int shift);
    void msfgBank_Scroll();
    void msfgBank_SelChange();
    void msfgBank_Validate();

    // ---- procedures
    void call_msfgMainEnterCell(const QString& callerName);
    void call_msfgMainLeaveCell(const QString& callerName);
    void updateDisplay();
    void updateBankDisplay();
    void unhighlightRowLinks();
    void highlightRowLink(int linkIndex);
    void matchBankRowToMainRow();
    void toggleCoordinatedRowsVisibility(bool show);
    void goToVisibleRows();
    void F3Handler(int shift);
    // Colours of the msfgMain cell being left: white text to black, the row's own back colour.
    void restoreLeftCellColours();

    int clipRowNum(int row) const;
    int clipBankRowNum(int row) const;
    // The back colour number of the cells of line iLine (not painted, not the kind of a
    // relate line): white on the coordination screen, else the line's day shade.
    int getMainRowBackColor(int iLine) const;
    // The index in `lines` of the line with this id, searched from the line above the red
    // line (from the first line while searchAllLines is set); -1 when none.
    int getLineIndexByID(qint64 lineID) const;

private:
    static void showCurrentCellActive(platform::FlexGrid* g, int lastRow, int lastCol);
    static void showCurrentCellInactive(platform::FlexGrid* g, int lastRow, int lastCol);
    void setDailySummaryLineCommands(bool enabled);
    void connectGrids();
    void selectColorOfCurrentLine();
    void moveMain(int row, int col);
    void moveBank(int row, int col);
    void dropNewLine();
    void maybeDrawLine();
    void maybeDrawBankLine();
    void paintLink(const model::RowLink& link, int colour);
    void selChange(bool main);
    static void setTitleColours(QLabel* title, QLabel* beside, const QColor& fore,
                                const QColor& back);

    frmMain& w;
};

} // namespace maingrid
