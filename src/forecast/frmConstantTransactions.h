#pragma once
// The recurring-transactions dialog "הכנסת רשומות לתאריכים": one line (kind, reference, detail,
// income or expense, type, colour, forecast flag) with a start and an end date, a step, the
// end-of-month option, a percent change per step and whether the definition is saved. OK checks
// the entries, completes the line and writes the series (addLines), then closes and has the
// main grid reloaded.
//
// Controls by objectName: Label2, Label1, txtKind, txtFromDate, txtToDate, chkEndOfMonth,
// txtJump (txtComboJump, cmbJumps, imgJump, TimerJump), txtConfirm, txtDetails, txtIn, txtOut,
// txtMyType (txtCombo, cmbTypes, imgType, Timer1), txtColor (txtComboColor, cmbColors, imgColor,
// TimerColor), txtChangeInPercents, chkTzefiLine, chkSaveInDB, cmdOK, cmdCancel.
#include "forecast/EntryFieldRules.h"
#include "forecast/EntryRowActions.h"
#include "forecast/RecurringExpansion.h"
#include "model/LineRecord.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class frmMain;

namespace forecast {

class TypeAheadField;

class frmConstantTransactions : public QDialog {
    Q_OBJECT
public:
    explicit frmConstantTransactions(frmMain& window);

    // The kind picker: the chosen kind (stored form) or nothing when it was cancelled; starts
    // with the field's text selected.
    std::function<std::optional<QString>(const QString& kindText)> pickKindProc;
    // The calculator: starts from the number, returns the result or nothing when cancelled.
    std::function<std::optional<double>(double start)> calculatorProc;
    // Reloads the main grid after lines were written.
    std::function<void()> cmdRefreshProc;

    // Public members the expansion reads.
    QString theJump;
    bool isEndOfMonth = false;
    bool mustSaveInDB = true;
    QDate theFromDate = emptyDate;
    QDate theToDate = emptyDate;
    double theChangeInPercents = 0;

    const lineRecord& line() const { return dialogLine; }

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addText(const char* name, int left, int top, int width, int maxLength = 0);
    EntryContext context() const;
    bool leaveField(QLineEdit* field);   // false when the field refused its text
    bool leaveDate(QLineEdit* field, QDate& value, const QString& message);
    void doKindDlg(const QString& kindText);
    void openCalculator(QLineEdit* field);
    void addLines();
    void refuse(const QString& message, QWidget* focus);
    EntryRow entryRow();

    frmMain& w;
    lineRecord dialogLine;
    // The numbers typed in the amount and percent fields, in plain decimal ("" when empty): the
    // series grows from these, and the fields show every digit of them.
    QString m_inFigure;
    QString m_outFigure;
    QString m_percentFigure;
    bool m_leaving = false;
    EditedFields m_edited;
    QLineEdit* txtKind = nullptr;
    QLineEdit* txtFromDate = nullptr;
    QLineEdit* txtToDate = nullptr;
    QLineEdit* txtConfirm = nullptr;
    QLineEdit* txtDetails = nullptr;
    QLineEdit* txtIn = nullptr;
    QLineEdit* txtOut = nullptr;
    QLineEdit* txtChangeInPercents = nullptr;
    QCheckBox* chkEndOfMonth = nullptr;
    QCheckBox* chkTzefiLine = nullptr;
    QCheckBox* chkSaveInDB = nullptr;
    TypeAheadField* typeField = nullptr;
    TypeAheadField* colorField = nullptr;
    TypeAheadField* jumpField = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace forecast
