#pragma once
// Small commands of the main window that belong to no larger tool. Each takes the main window
// and finds its controls by objectName, so it works with whatever window holds them.
#include <functional>

class QWidget;
struct MainPublicState;

namespace mainwindow {

// Focus moves into msfgMain (lblFileName, Label1) or msfgBank (lblBankInfo). A hidden or
// disabled grid leaves the focus where it was.
void lblFileName_Click(QWidget* window);
void Label1_Click(QWidget* window);
void lblBankInfo_Click(QWidget* window);

// Reloads the page shown in wbMain.
void lblChart_DblClick(QWidget* window);

// Sets progMode 7 and shows the comparison report through showCompare (which shows it modally,
// owned by the main window, and returns when it is closed), then gives progMode back its value.
void mnuCompare_Click(MainPublicState& state, const std::function<void()>& showCompare);

// Enables or disables, in this order, cmdBankCoordination, mnuPerformBankCoordination, the menu
// mnuReports and cmdReport.
void setBankAndReportCommandsEnabled(QWidget* window, bool enabled);

// The objectNames setBankAndReportCommandsEnabled touches.
inline constexpr const char* bankAndReportCommandNames[] = {
    "cmdBankCoordination", "mnuPerformBankCoordination", "mnuReports", "cmdReport"};

} // namespace mainwindow
