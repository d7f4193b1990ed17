#pragma once
// The transfer dialog "העברה מחשבון לחשבון": the expense line that goes into the source file
// (grid row 2) and the income line that goes into the target file (row 6), edited in one 7×7
// grid. The two lines share one date and one amount; OK writes both in one transaction over the
// two files (TransferWrite), so a failure leaves both files as they were.
#include "consolidation/TransferFiles.h"
#include "model/LineRecord.h"
#include "shell/frmPassword.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

namespace platform {
class FlexGrid;
}
namespace forecast {
class TypeAheadField;
}

namespace consolidation {

class frmTransfer : public QDialog {
    Q_OBJECT
public:
    frmTransfer(frmMain& window, QWidget* owner);
    ~frmTransfer() override;

    // Grid columns and the rows of the two lines.
    enum Col { colKind = 0, colDate, colConfirm, colDetail, colIn, colOut, colType };
    static constexpr int rowNums[2] = {2, 6};

    // Chooses the file of a side, as the side's "עיון..." button does after its file dialog.
    void chooseFile(int side, const QString& path);
    void cmdBrowse_Click(int side);
    void cmdOK_Click();
    void set_cmdOKenabled();
    void gridEdit(QChar typed);   // '^': opened by a click or Enter with the cell's text
    void doTransferKindDlg(const QString& kindText);

    platform::FlexGrid* msfg = nullptr;
    QFrame* frameTitle[2] = {nullptr, nullptr};
    QLabel* lblTransfer[2] = {nullptr, nullptr};
    QLineEdit* txtFileName[2] = {nullptr, nullptr};
    QPushButton* cmdBrowse[2] = {nullptr, nullptr};
    QFrame* frameSeparator = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QLineEdit* txtCell = nullptr;
    forecast::TypeAheadField* typeField = nullptr;

    QString fileNames[2];
    QString prevFileNames[2];
    QDate fileIpusDates[2];
    CashFlowFileLists lists[2];
    lineRecord transferLines[2];

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initGrid();
    int side() const;
    void moveTo(int row, int col);
    void call_msfgLeaveCell();
    void call_msfgEnterCell();
    void msfg_LeaveCell();
    void msfg_EnterCell();
    void msfg_KeyDown(int& keyCode, int shift);
    void msfg_KeyUp(int& keyCode, int shift);
    void msfg_KeyPress(int& keyAscii);
    void msfg_DblClick();
    void msfg_GotFocus();
    bool txtCell_KeyDown(int key, Qt::KeyboardModifiers mods);
    void nextCell(bool forward);
    void takeEditorText();   // the open editor's text into its cell
    void leaveKind(lineRecord& rec);
    void leaveDate(lineRecord& rec, lineRecord& other);
    void leaveText(lineRecord& rec);
    void leaveAmount(lineRecord& rec, lineRecord& other);
    // The amount columns as wide as the widest figure they show (never narrower than as laid
    // out), the detail column giving way by as much, so the grid keeps its width.
    void fitAmountColumns();
    void leaveType(lineRecord& rec);
    void refuse(const QString& message, const QString& restore);
    void setDefaultTransferDetails(int i);
    void updateDisplay();
    void runCalculator();
    bool isEditableAmount(int row, int col) const;

    frmMain& w;
    shell::FilePasswords m_passwords;   // each file's password asked once in this window
    bool suspendEnterAndLeaveCell = false;
    bool narrowScreen = false;   // the column widths of an 800-pixel screen
    bool returnToSavedCell = false;
    bool typeFieldOpen = false;   // the type field is laid over the type cell
    int savedCellRow = rowNums[0];
    int savedCellCol = 0;
    int highlightRow = 0;
    int highlightCol = 0;
    const QString sideNames[2] = {QStringLiteral("מקור"), QStringLiteral("יעד")};
    const QString prefixes[2] = {QStringLiteral("מ: "), QStringLiteral("ל: ")};
};

} // namespace consolidation
