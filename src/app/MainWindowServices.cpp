#include "app/MainWindowServices.h"

#include "charts/DailySummary.h"
#include "consolidation/MoveOrCopy.h"
#include "consolidation/frmBankReportMain.h"
#include "compare/frmCompare.h"
#include "coordination/Coordination.h"
#include "coordination/MatchSearch.h"
#include "coordination/frmNDays.h"
#include "forecast/ForecastLines.h"
#include "forecast/frmAddLine.h"
#include "forecast/frmConstantTransactions.h"
#include "mainwindow/Find.h"
#include "mainwindow/FormResize.h"
#include "mainwindow/frmCalc.h"
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "maingrid/DeleteLines.h"
#include "maingrid/GridNavigation.h"
#include "maingrid/KeyCommands.h"
#include "mainwindow/HelpPages.h"
#include "mainwindow/MoveDates.h"
#include "platform/FlexGrid.h"
#include "platform/Mailbox.h"
#include "maingrid/Marking.h"
#include "maingrid/NewLine.h"
#include "maingrid/ResetLine.h"
#include "maingrid/dlgKind.h"
#include "model/Formats.h"
#include "reports/frmMonthReportMain.h"
#include "startup/CommandChannel.h"
#include "startup/CopyAnswers.h"
#include "startup/Loader.h"
#include "startup/MenuCommands.h"
#include "startup/Refresh.h"
#include "startup/SecondCopy.h"
#include "startup/StartupController.h"
#include "shell/frmMain.h"

#include <QPushButton>
#include <QUrl>

namespace app {

using namespace startup;
using namespace mainwindow;

void installMainWindowServices(frmMain& w)
{
    // Each install() connects to what is already there, so the order matters: the loader
    // first, the navigation before the commit, the commit before the line commands.
    installStartupAndShutdown(w);
    Loader& loader = Loader::install(w);
    SecondCopy::install(w);
    maingrid::GridNavigation& nav = maingrid::GridNavigation::install(w);
    maingrid::CellCommit& commit = maingrid::CellCommit::install(w);
    maingrid::NewLine& newLine = maingrid::NewLine::install(w);
    maingrid::ResetLine& resetLine = maingrid::ResetLine::install(w);
    maingrid::DeleteLines::install(w);
    maingrid::Marking& marking = maingrid::Marking::install(w);
    maingrid::KeyCommands& keys = maingrid::KeyCommands::install(w);
    Refresh& refresh = Refresh::install(w);
    FormResize::install(w);
    MenuCommands& menus = MenuCommands::install(w);   // with the command channel
    CommandChannel& channel = CommandChannel::install(w);
    mainwindow::HelpMenu& help = mainwindow::HelpMenu::install(w);
    mainwindow::MoveDates::install(w);
    keys.mnuGeneralHelp_ClickProc = [&help] { help.mnuGeneralHelp_Click(); };

    // The procedures that reach across subsystems.
    auto add = [&newLine] { newLine.cmdAdd_Click(); };
    auto setIpus = [&resetLine] { resetLine.cmdIpus_Click(); };
    auto reload = [&refresh] { refresh.cmdRefresh_Click(); };

    nav.cmdAdd_ClickProc = add;
    commit.updateIpusProc = [&resetLine](qint64 lineId, const QVariant& dayBefore) {
        resetLine.updateIpusAfterLine(lineId, dayBefore);
    };
    commit.cmdRefreshProc = reload;
    commit.editors().cmdAddProc = add;
    commit.editors().cmdIpusProc = setIpus;
    commit.editors().cmdRefreshProc = reload;
    CopyAnswers::install(w).cmdRefresh_ClickProc = reload;
    commit.editors().showCalculatorProc = [&w] { frmCalc::run(w.state, &w); };

    loader.highlightRowLinkProc = [&nav](int link) { nav.highlightRowLink(link); };
    loader.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    loader.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };

    channel.cmdAdd_ClickProc = add;
    channel.cmdIpus_ClickProc = setIpus;
    // The daily summary: its chart follows the grids.
    charts::DailySummary& daily = charts::DailySummary::install(w);
    daily.cmdRefresh_ClickProc = reload;
    daily.txtMessageHandleProc = [&channel]() -> quint32 {
        return channel.mailbox() ? channel.mailbox()->handle() : 0;
    };
    // In the daily summary a reload or a written line recomputes the days.
    auto refreshDays = [&daily] { daily.refreshDailySummary(); };
    refresh.refreshDailySummaryProc = refreshDays;
    commit.refreshDailySummaryProc = refreshDays;
    newLine.refreshDailySummaryProc = refreshDays;
    // A day link in a page of wbMain selects its day instead of being followed.
    w.wbMain_BeforeNavigate2Proc = [&daily](const QUrl& url) { return daily.selectLinkedDay(url.toString()); };
    auto scrollChart = [&daily](int dayIndex, bool focusMain) { daily.scrollChart(dayIndex, focusMain); };
    loader.scrollChartProc = scrollChart;
    nav.scrollChartProc = scrollChart;

    channel.msfgMain_KeyUpProc = [&keys](int keyCode, int shift) { keys.msfgMain_KeyUp(keyCode, shift); };

    // The recurring-transactions dialog of the Actions menu and the add-line dialog of the
    // report windows, with the kind picker and the calculator behind their fields.
    auto pickKindFor = [&w](const QString& kindText) -> std::optional<QString> {
        const auto chosen = pickKind(w, maingrid::FormatKind(kindText));
        if (!chosen)
            return std::nullopt;
        return maingrid::FormatKind(*chosen);
    };
    auto calculatorFor = [&w](QWidget* owner) {
        return [&w, owner](double start) -> std::optional<double> {
            w.state.calcValue = start;
            w.state.calcCanceled = false;
            frmCalc::run(w.state, owner);
            if (w.state.calcCanceled)
                return std::nullopt;
            return w.state.calcValue;
        };
    };
    menus.showConstantTransactionsProc = [&w, reload, pickKindFor, calculatorFor] {
        forecast::frmConstantTransactions dlg(w);
        dlg.pickKindProc = pickKindFor;
        dlg.calculatorProc = calculatorFor(&dlg);
        dlg.cmdRefreshProc = reload;
        dlg.exec();
    };
    w.showAddLineProc = [&w, pickKindFor, calculatorFor](QWidget* owner, const QString& targetFile,
                                                         quint32 notifyHandle) {
        forecast::frmAddLine dlg(w, targetFile, notifyHandle, owner);
        if (!dlg.load())
            return;
        dlg.pickKindProc = pickKindFor;
        dlg.calculatorProc = calculatorFor(&dlg);
        dlg.exec();
    };

    // The period summary report window of the Reports menu.
    menus.makePeriodReportProc = [&w](const QString& periodType) {
        reports::frmMonthReportMain::makePeriodReport(w, periodType);
    };

    // Bank coordination.
    coordination::Coordination& coord = coordination::Coordination::install(w);
    coord.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    coord.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };
    coord.updateIpusProc = [&resetLine] { resetLine.updateIpus(); };
    coord.cmdGoToIpusLineProc = [&resetLine] { resetLine.cmdGoToIpusLine_Click(); };
    menus.mnuNDays_ClickProc = [&w] { coordination::frmNDays(w.state, &w).run(); };

    // Forecast lines: marking and subtracting an actual line, with the grid's balances and labels.
    forecast::ForecastLines& forecastLines = forecast::ForecastLines::install(w);
    forecastLines.calcBalancesProc = [&commit](int row) { commit.CalcBalances(row); };
    forecastLines.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };
    // Marking, linking and completing a coordination.
    coord.highlightRowLinkProc = [&nav](int link) { nav.highlightRowLink(link); };
    coord.toggleCoordinatedRowsVisibilityProc = [&nav](bool show) { nav.toggleCoordinatedRowsVisibility(show); };
    coord.goToVisibleRowsProc = [&nav] { nav.goToVisibleRows(); };
    coord.msfgMain_GotFocusProc = [&nav] { nav.msfgMain_GotFocus(); };
    coord.openNewDialogProc = [&w](const QString& type) { SecondCopy::install(w).openNewDialog(type); };
    marking.cancelRowLinkProc = [&coord](int link) { coord.cancelRowLink(link); };
    channel.cmdCoordinate_ClickProc = [&coord] { coord.cmdCoordinate_Click(); };
    channel.cmdGoToAutomaticCoordination_ClickProc = [&coord] { coord.cmdGoToAutomaticCoordination_Click(); };
    CopyAnswers& answers = CopyAnswers::install(w);
    answers.takeReturnedLinesProc = [&coord](qint32 type) { coord.takeReturnedLines(type); };
    answers.refreshRowProc = [&coord](qint64 id) { coord.refreshRow(id); };
    answers.cmdCoordinate_ClickProc = [&coord] { coord.cmdCoordinate_Click(); };
    answers.checkForUnconfirmedRowsProc = [&coord] { coord.checkForUnconfirmedRows(); };
    answers.compareFinalBalancesProc = [&coord] { coord.compareFinalBalances(); };
    answers.restoreMarksProc = [&coord] { coord.unmarkAll(); };
    answers.toggleCoordinatedRowsVisibilityProc = [&nav](bool show) { nav.toggleCoordinatedRowsVisibility(show); };
    // Match proposals: the button, the menu items and the matches window. The coordination of
    // an accepted pair and the unmarking of bank rows come with the coordinate command.
    coordination::MatchSearch& matches = coordination::MatchSearch::install(w);
    matches.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    matches.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };

    // Find: the find window and the match search over both grids.
    Find& find = Find::install(w);
    find.findRowRef = [&nav]() -> int& { return nav.findRow; };
    find.isMatchSearchRef = [&nav]() -> bool& { return nav.isMatchSearch; };
    find.F3HandlerProc = [&nav](int shift) { nav.F3Handler(shift); };
    find.msfgMain_GotFocusProc = [&nav] { nav.msfgMain_GotFocus(); };
    find.msfgBank_GotFocusProc = [&nav] { nav.msfgBank_GotFocus(); };
    find.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    find.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };
    nav.cmdFind_ClickProc = [&find] { find.showFindDialog(); };
    nav.cmdSpecialFind_ClickProc = [&find] { find.cmdSpecialFind_Click(); };
    nav.doFindProc = [&find](bool forward) { find.doFind(forward, false); };
    // An accepted proposal or a match-search hit marks its pair through the coordination.
    matches.unmarkBankRowsProc = [&coord] { coord.unmarkAll(); };
    matches.coordinatePairProc = [&w, &marking, &coord](int bankRow, int mainRow) {
        w.msfgMain->setRow(mainRow);
        marking.togglePaint(false);
        w.msfgBank->setRow(bankRow);
        coord.toggleBankPaint(false);
        coord.cmdCoordinate_Click();
    };
    find.toggleBankPaintProc = [&coord](bool isConfirmed) { coord.toggleBankPaint(isConfirmed); };
    find.unmarkBankRowsProc = [&coord] { coord.unmarkAll(); };
    // Moving or copying the selected lines into another file.
    QObject::connect(w.cmdMove, &QPushButton::clicked, &w, [&w] { consolidation::cmdMove_Click(w); });
    // The bank consolidation report of the Reports menu and the strip's button.
    menus.loadBankReportProc = [&w] { consolidation::frmBankReportMain::load(w); };
    // The comparison report of the Actions menu.
    FormResize::install(w).showCompareProc = [&w] { compare::frmCompare::run(w); };
}

void showAfterFormLoad(frmMain& w)
{
    if (w.processEnding || w.state.progMode == 4)
        return;
    w.show();
}

} // namespace app
