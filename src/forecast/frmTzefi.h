#pragma once
// The forecast dialog "שורת צפי": whether the line is a forecast line (chkTzefiLine) and whether
// transactions imported from outside are subtracted from it automatically (chkAutoSubtract,
// enabled only while the first is ticked; its tick stays when it is disabled). OK (cmdOK, the
// default button) writes both answers into the main window's wasTzefiChecked and
// wasAutoSubtractChecked; Cancel (cmdCancel), Esc and the window's close box set
// didCancelTzefi, so a close never acts on the answers of an earlier OK.
#include <QDialog>

class QCheckBox;
class QPushButton;
struct MainPublicState;

namespace forecast {

class frmTzefi : public QDialog {
    Q_OBJECT
public:
    frmTzefi(MainPublicState& state, QWidget* parent);

    // Presets the boxes from the line: ticked as the line is a forecast line, the second
    // enabled with the first and ticked when relate is 99.
    void preset(bool isTzefi, qint16 relate);

    void chkTzefiLine_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    void reject() override;   // Esc and the close box: Cancel

private:
    MainPublicState& m_state;
    QCheckBox* chkTzefiLine = nullptr;
    QCheckBox* chkAutoSubtract = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

} // namespace forecast
