#pragma once
// The dialog shown when the balances at the reset line do not agree: four ways on, of which
// the check's result decides which are offered. A way not offered stays in its place, greyed.
#include <QDialog>

class QPushButton;
class QRadioButton;

namespace coordination {

class frmBalance : public QDialog {
    Q_OBJECT
public:
    enum class Choice { None, DoNothing, PrevDay, NewDunmar, BalancingLine };

    explicit frmBalance(QWidget* parent = nullptr);

    // Opens the dialog modally with the ways offered; optDoNothing selected. The choice made,
    // or None when the dialog was closed without one (Esc, its title bar): the caller then does
    // nothing, as for optDoNothing.
    Choice ask(bool offerDiffRemedies, bool offerNewDunmar);

    QRadioButton* optPrevDay = nullptr;
    QRadioButton* optNewDunmar = nullptr;
    QRadioButton* optBalancingLine = nullptr;
    QRadioButton* optDoNothing = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    bool m_accepted = false;
};

} // namespace coordination
