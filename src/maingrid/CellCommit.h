#pragma once
// Committing an edited cell of the cash-flow grid: msfgMain_LeaveCell and its parts. One object
// per main window (objectName "cellCommit"), created by install(), which also creates the cell
// editors and the type field and connects msfgMain's LeaveCell to msfgMain_LeaveCell.
//
// The pattern of every column: normalise the text; stop when it equals what the line holds;
// ask before changing a line on or before the reset line (No restores the cell); validate
// (a refusal shows its message, restores the cell from the line and sets mustGoBack); run ONE
// UPDATE by line id with bound values, unless the line is the unsaved new line; update the line
// in memory. A statement that the database refuses shows a message and restores the cell from
// the line; memory is not changed, and nothing of the commit is half written.
#include "model/LineRecord.h"
#include "platform/SqlIdentifier.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class frmMain;

namespace maingrid {

class CellEditors;
class GridNavigation;
class TypeField;

class CellCommit : public QObject {
    Q_OBJECT
public:
    explicit CellCommit(frmMain& window);

    // Creates (once) the commit, the cell editors and the type field of this window; connects
    // msfgMain LeaveCell; installs call_msfgMainLeaveCellProc when none is installed.
    static CellCommit& install(frmMain& window);
    static CellCommit* of(frmMain& window);

    // Makes this commit the navigation's commit, editor opener and focus take-over.
    void attachNavigation(GridNavigation& nav);

    CellEditors& editors() { return *m_editors; }
    TypeField& typeField() { return *m_typeField; }

    // The LeaveCell handler: acts on the current cell of msfgMain.
    void msfgMain_LeaveCell();
    // Puts newText into the cell (row, col) and commits it as if it had been typed there and
    // left; the current cell is the same afterwards.
    void commitMainCell(int row, int col, const QString& newText);
    // The question before a change on or before the reset line; true when the answer is No.
    bool canceledBecauseAboveRed(bool isDateChange);
    // Recomputes the balance column from this grid row down (nothing in mode 4).
    void CalcBalances(int row);

    // An amount was committed since the new line was added; cmdAdd_Click clears it.
    bool hasSetAnySumInCurNewLine = false;

    // Procedures of other parts that the commit calls; empty ones are skipped.
    // After a date change: the line, and its day in the file before the change (Null for the
    // new line, which is not in the file yet).
    std::function<void(qint64 lineId, const QVariant& dayBefore)> updateIpusProc;
    std::function<void()> cmdRefreshProc;            // after a date change in mode 6
    std::function<void()> refreshDailySummaryProc;   // after an amount in mode 6
    std::function<void()> refreshMainSummaryLabelsProc;  // after an amount of a painted line

private:
    friend class AmountCommitter;
    struct Ctx {
        int row = 0;
        int col = 0;
        int iLine = 0;
        bool onNewLine = false;
        lineRecord& line;
    };
    void restoreColours(int iLine);
    void takeOverEditor(Ctx& c);
    void commitType(Ctx& c);
    void commitKind(Ctx& c);
    void commitDate(Ctx& c);
    void commitText(Ctx& c, bool isConfirm);
    void commitAmount(Ctx& c, bool isIncome);   // AmountCommit.cpp
    void refuse(const QString& message, const QString& cellText);
    bool exec(const QString& sql, const QVariantList& params);
    // The line's day as the file has it (storedLineDay).
    QVariant dayInFile(qint64 lineId);
    platform::TableName table() const;
    void paintAmountCell(int row, int col, double value, bool isTzefi, bool forceBlack);

    frmMain& w;
    CellEditors* m_editors = nullptr;
    TypeField* m_typeField = nullptr;
};

} // namespace maingrid
