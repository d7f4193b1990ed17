#pragma once
// The dialog "העברת/העתקת תנועות": the target file (never the open file) and whether the
// selected lines are moved or copied. OK runs moveOrCopyRows.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class frmMain;

namespace consolidation {

class frmMoveOrCopy : public QDialog {
    Q_OBJECT
public:
    explicit frmMoveOrCopy(frmMain& window);

    void cmdBrowse_Click();
    void cmdOK_Click();

    QString targetFilePath;

    QLabel* Label3 = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QRadioButton* optMove = nullptr;
    QRadioButton* optCopy = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    frmMain& w;
};

} // namespace consolidation
