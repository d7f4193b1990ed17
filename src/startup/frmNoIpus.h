#pragma once
// The missing-reset-line prompt: the user gives an estimated reset date, or chooses the first
// line of the file. Closing the window is the cancel (it has no cancel button).
#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmNoIpus : public QDialog {
    Q_OBJECT
public:
    explicit frmNoIpus(QWidget* owner = nullptr);

    // The answer: "*" for the first line, the typed date text, or "" when closed without OK.
    QString answer() const { return m_answer; }

    // Shows the prompt modally and returns its answer. A test run's queued answer, or the
    // default of its message log, answers it without showing it: OK with a date text gives that
    // date (a text that is no date closes the prompt), OK without one the first line, Cancel
    // closes it.
    static QString ask(QWidget* owner);

    QLabel* Label1 = nullptr;
    QRadioButton* optDate = nullptr;
    QLineEdit* txtDate = nullptr;
    QRadioButton* opt1stLine = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void txtDate_Change();
    void opt1stLine_Click();
    void optDate_Click();
    void cmdOK_Click();

    QString m_answer;
};
