#pragma once
// The two matching settings, each in its own small dialog: how many trailing characters of the
// references are compared (frmNDigitsForConfirmComparison, 3 to 8) and the largest difference
// in days between a bank row and a line (frmMaxDayDiffForMatch, 0 to 40). OK stores the typed
// number, rounded half to even, in the main window's setting; the shut-down writes it to
// dunmar.ini.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace coordination {

struct MatchSettingForm {
    const char* formName;
    const char* caption;
    const char* editName;
    const char* rangeText;
    int lower;
    int upper;
};

inline constexpr MatchSettingForm kNDigitsForm{
    "frmNDigitsForConfirmComparison", "מספר ספרות להשוואת אסמכתאות", "txtNDigits",
    "על המספר להיות בין 3 ל- 8", 3, 8};
inline constexpr MatchSettingForm kMaxDayDiffForm{
    "frmMaxDayDiffForMatch", "הבדל ימים מירבי להתאמה", "txtMaxDiff",
    "על המספר להיות בין 0 ל- 40", 0, 40};

class frmMatchSetting : public QDialog {
    Q_OBJECT
public:
    frmMatchSetting(const MatchSettingForm& form, qint16& setting, QWidget* parent = nullptr);

    // Shows the setting's value, selected, modally.
    void run();

    QLabel* Label1 = nullptr;
    QLineEdit* txtValue = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();

    const MatchSettingForm& m_form;
    qint16& m_setting;
};

} // namespace coordination
