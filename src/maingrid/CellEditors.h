#pragma once
// The editors of the cash-flow grid: editing is never done in place. GridEdit lays the text
// editor txtCell over the current cell (the type column gets the type field, TypeField), the
// kind column also has the kind picker (dlgKind) and the amount columns the calculator
// (frmCalc). The editor's text becomes cell text and data when the cell is left
// (CellCommit::msfgMain_LeaveCell) or when the grid gets the focus back (takeOverEditorText,
// for the grid's focus handler). Also keeps the last value typed in each column (lastVals).
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class frmMain;
class QLineEdit;
class QWidget;

namespace maingrid {

class CellCommit;

class CellEditors : public QObject {
    Q_OBJECT
public:
    CellEditors(frmMain& window, CellCommit& commit);

    QLineEdit* txtCell = nullptr;   // objectName "txtCell", child of the grid's parent
    QStringList lastVals;           // 21 entries, "?" = none

    // Opens the editor of the current cell; keyAscii 94 ("^") opens it with the cell's text.
    void GridEdit(int& keyAscii);
    void msfgMain_KeyPress(int& keyAscii);
    void msfgMain_DblClick();
    void txtCell_Change();
    // Returns true when the key was handled here (the editor does not see it).
    bool txtCell_KeyDown(int keyCode, int shift);
    void txtCell_DblClick();
    // The calculator on an amount cell, from the cell's text or (fromEditor) the editor's.
    void runCalculator(bool fromEditor);
    void addLastVal(int col, const QString& text);

    // The grid got the focus back: a visible editor's text goes into the cell (and lastVals);
    // returns true when an editor was open.
    bool takeOverEditorText();
    void hideEditor();
    // The find window when it is open, else nullptr.
    static QWidget* findWindow();

    // Set when Ctrl+F in the grid opened the find: the next character is dropped.
    bool mustIgnoreNextKeyPress = false;
    // Key commands of other parts; empty ones are skipped.
    std::function<void()> cmdAddProc;
    std::function<void()> cmdRefreshProc;
    std::function<void()> cmdIpusProc;
    // The calculator over state.calcValue; sets state.calcCanceled when it is closed unused.
    std::function<void()> showCalculatorProc;

    // The cell moves of an editor's keys: forward to the next cell (the next row starts at
    // firstCol) or back to the previous one; after a refused commit the cursor stays.
    void moveNext(int firstCol);
    void movePrevious();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool lineIsConfirmed() const;
    bool amountOrDateRefused(int col, bool dblClick) const;
    void leaveSteps();
    frmMain& w;
    CellCommit& m_commit;
};

// Where an editor goes over a cell, in pixels of the grid's parent.
struct EditorPlace {
    int left, top, width, height;
};

} // namespace maingrid
