#pragma once
// The conversion dialog of one file of the consolidation (caption "המרת מטבעות", modal): no
// conversion, multiplied by a number or divided by a number, each number positive.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace consolidation {

class frmConvert : public QDialog {
    Q_OBJECT
public:
    // Shows factor: 0 none, above 0 multiplied by it, below 0 divided by its absolute value.
    explicit frmConvert(double factor, QWidget* parent = nullptr);

    QRadioButton* optNone = nullptr;
    QRadioButton* optMult = nullptr;
    QLineEdit* txtMult = nullptr;
    QRadioButton* optDiv = nullptr;
    QLineEdit* txtDiv = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The factor the dialog was confirmed with.
    double factor() const { return m_factor; }

    void cmdOK_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The field's number; a message and the focus back when it is not a positive number. A
    // blank field passes when blankIsFine.
    bool checkField(QLineEdit* field, bool blankIsFine);
    double m_factor = 0;
    bool m_checking = false;
};

} // namespace consolidation
