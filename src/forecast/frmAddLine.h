#pragma once
// The add-line dialog "הוספת שורה": one line (kind, date, reference, detail, income, expense,
// type, right to left like a row of the main grid) added to a cash-flow file, the open one or
// another. The report windows open it on a cell without an amount; after it added a line it
// writes "closed" to the caller's mailbox. A file without a reset line or without types is
// refused before the dialog shows. The line and the moved reset marker are written in one
// transaction, every value bound.
//
// Controls by objectName: lblCol0 .. lblCol6, txtKind, txtDate, txtConfirm, txtDetails, txtIn,
// txtOut, txtMyType (txtCombo, cmbTypes, imgType, Timer1), cmdOK, cmdCancel.
#include "forecast/AddLineTarget.h"
#include "forecast/EntryRowActions.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

namespace platform {
class Connection;
class FileLock;
}

namespace forecast {

class TypeAheadField;

class frmAddLine : public QDialog {
    Q_OBJECT
public:
    frmAddLine(frmMain& window, const QString& filePath, quint32 hMsg, QWidget* owner);
    ~frmAddLine() override;

    // The load step: connects to the file and reads it. False (after its message) when no line
    // can be added to the file; the dialog must not be shown then.
    bool load();

    PickKindProc pickKindProc;
    CalculatorProc calculatorProc;

    const lineRecord& line() const { return dialogLine; }
    const AddLineTarget& target() const { return m_target; }
    bool isOpenFile() const { return m_isOpenFile; }

    void cmdOK_Click();
    void cmdCancel_Click();
    // True when the user declines a date on or before the reset date.
    bool canceledBecauseAboveRed(const QDate& date, bool ask);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut(int screenWidthTwips);
    EntryContext context() const;
    EntryRow entryRow() const;
    bool leaveField(QLineEdit* field);   // false when the field refused its text
    QWidget* neighbour(QObject* field, int key, const QLineEdit* edit) const;

    frmMain& w;
    QString m_filePath;
    quint32 m_hMsg = 0;
    bool m_isOpenFile = false;
    platform::Connection* cn = nullptr;
    std::unique_ptr<platform::Connection> m_ownCn;
    // Another file than the open one is held open for writing while the dialog may add to it: a
    // file another run coordinates is refused (that run's commit would undo the line).
    std::unique_ptr<platform::FileLock> m_hold;
    platform::TableName tableName;
    AddLineTarget m_target;
    lineRecord dialogLine;
    bool m_leaving = false;
    EditedFields m_edited;
    QLabel* lblCol[7] = {};
    QLineEdit* txtKind = nullptr;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtConfirm = nullptr;
    QLineEdit* txtDetails = nullptr;
    QLineEdit* txtIn = nullptr;
    QLineEdit* txtOut = nullptr;
    TypeAheadField* typeField = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace forecast
