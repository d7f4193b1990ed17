#pragma once
// The number of days of history the download agent fetches, stored in the file's Defaults.
#include "coordination/frmNumberSetting.h"

struct MainPublicState;

namespace coordination {

class frmNDays : public frmNumberSetting {
    Q_OBJECT
public:
    frmNDays(MainPublicState& state, QWidget* parent = nullptr);

    // Shows nDays, modally; OK stores a number from 10 to 90 (rounded half to even) in nDays
    // and in Defaults.NDays (the field added when missing). Other answers are refused with a
    // message and the dialog stays.
    void run();

    QLineEdit* txtNDays = nullptr;

private:
    MainPublicState& m_state;
};

} // namespace coordination
