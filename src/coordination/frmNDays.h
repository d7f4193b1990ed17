#pragma once
// The number of days of history the download agent fetches, stored in the file's Defaults.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
struct MainPublicState;

namespace coordination {

class frmNDays : public QDialog {
    Q_OBJECT
public:
    frmNDays(MainPublicState& state, QWidget* parent = nullptr);

    // Shows nDays, modally; OK stores a number from 10 to 90 (rounded half to even) in nDays
    // and in Defaults.NDays (the field added when missing). Other answers are refused with a
    // message and the dialog stays.
    void run();

    QLabel* Label1 = nullptr;
    QLineEdit* txtNDays = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();
    MainPublicState& m_state;
};

} // namespace coordination
