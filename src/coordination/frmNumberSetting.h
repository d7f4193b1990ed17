#pragma once
// A small dialog for one whole-number setting: its current value (selected, so typing replaces
// it), the range text, OK and Cancel. OK stores a number within the bounds, as typed, rounded
// half to even; other answers are refused with a message ("יש למלא מספר" or the range text) and
// the dialog stays. Used for the number of download days and the two matching settings. The
// dialog is wide enough for its whole title.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace coordination {

struct NumberSettingForm {
    const char* formName;
    const char* caption;
    const char* editName;
    const char* rangeText;
    int lower;
    int upper;
};

class frmNumberSetting : public QDialog {
    Q_OBJECT
public:
    frmNumberSetting(const NumberSettingForm& form, std::function<void(int value)> store,
                     QWidget* parent = nullptr);

    // Shows the value, selected, modally.
    void run(int current);

    QLabel* Label1 = nullptr;
    QLineEdit* txtValue = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();

    const NumberSettingForm& m_form;
    std::function<void(int)> m_store;
};

} // namespace coordination
