#pragma once
// The main window's menu commands of start-up and file loading, and the bank report button:
//
//   mnuOpenAnotherDunmar   starts another copy of this program with no command line
//   mnuSetIpusLine         commits the cell, focuses the grid, yields, then cmdIpus_Click
//   mnuAddNewLine          commits the cell, focuses the grid, yields; cmdAdd_Click unless the
//                          commit was refused (mustGoBack), then back into that cell instead
//   mnuAddConstantTransactions   the recurring-transactions dialog, then the grid's focus
//   mnuPerformBankCoordination   cmdBankCoordination_Click
//   cmdReport, mnuOpenBankReport the bank consolidation report
//   mnuOpenMonthKindReport / Week / Day   makePeriodReport("m" / "w" / "d")
//   mnuCreateLogFile       tracing on (opens the trace file) or off (closes it); the check mark
//                          shows the new state
//
// Commands whose windows belong to the subsystems above start-up (the recurring-transactions
// dialog, the period and bank consolidation reports, the number of days to download) are hooks
// that the application sets; while a hook is empty, as in a test that builds the main window
// alone, the command tells the user in the words of its caption that it is not available and
// changes nothing. cmdCoordinate and cmdGoToAutomaticCoordination run their command words.
//
// A child object of the main window (objectName "menuCommands"); install() creates it once and
// connects the menu items and cmdReport.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class frmMain;

namespace startup {

class MenuCommands : public QObject {
    Q_OBJECT
public:
    explicit MenuCommands(frmMain& window);

    static MenuCommands& install(frmMain& window);
    static MenuCommands* of(frmMain& window);

    void mnuOpenAnotherDunmar_Click();
    void mnuSetIpusLine_Click();
    void mnuAddNewLine_Click();
    void mnuAddConstantTransactions_Click();
    void mnuPerformBankCoordination_Click();
    void cmdReport_Click();
    void mnuOpenBankReport_Click();
    void mnuOpenMonthKindReport_Click();
    void mnuOpenWeekKindReport_Click();
    void mnuOpenDayKindReport_Click();
    void mnuCreateLogFile_Click();

    void makePeriodReport(const QString& periodType);

    // Windows of other subsystems.
    std::function<void()> showConstantTransactionsProc;   // modal; returns when closed
    std::function<void()> loadBankReportProc;             // loads frmBankReportMain
    std::function<void()> mnuNDays_ClickProc;             // modal; returns when closed
    std::function<void(const QString& periodType)> makePeriodReportProc;
    // Starts a program in the background (tests replace it).
    std::function<bool(const QString& program, const QStringList& args)> startProgram;

private:
    frmMain& w;
};

} // namespace startup
