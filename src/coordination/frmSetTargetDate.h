#pragma once
// The dialog that asks for a new target date of the coordination: later than the reset date,
// earlier than today.
#include <QDate>
#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace coordination {

class frmSetTargetDate : public QDialog {
    Q_OBJECT
public:
    frmSetTargetDate(const QDate& ipusDate, const QDate& today, QWidget* parent = nullptr);

    // Shows the dialog with the current date, modally; the accepted date, or none after Cancel.
    std::optional<QDate> run(const QDate& current);

    QLineEdit* txtDate = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void txtDate_Change();
    void cmdOK_Click();
    QDate m_ipusDate;
    QDate m_today;
    QDate m_chosen;
};

} // namespace coordination
