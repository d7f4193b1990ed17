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

namespace {

// The services of the main window that the later ones reach, once installed.
struct MainWindowParts {
    startup::Loader& loader;
    maingrid::GridNavigation& nav;
    maingrid::CellCommit& commit;
    maingrid::NewLine& newLine;
    maingrid::ResetLine& resetLine;
    maingrid::Marking& marking;
    maingrid::KeyCommands& keys;
    startup::Refresh& refresh;
    startup::MenuCommands& menus;
    startup::CommandChannel& channel;

    // The commands other subsystems start: a new line, the reset line, a reload.
    auto addLine() const { return [&n = newLine] { n.cmdAdd_Click(); }; }
    auto setIpus() const { return [&r = resetLine] { r.cmdIpus_Click(); }; }
    auto reload() const { return [&r = refresh] { r.cmdRefresh_Click(); }; }
};

// Each install() connects to what is already there, so the order matters: the loader
// first, the navigation before the commit, the commit before the line commands.
MainWindowParts installGridAndStartup(frmMain& w)
{
    startup::installStartupAndShutdown(w);
    startup::Loader& loader = startup::Loader::install(w);
    startup::SecondCopy::install(w);
    maingrid::GridNavigation& nav = maingrid::GridNavigation::install(w);
    maingrid::CellCommit& commit = maingrid::CellCommit::install(w);
    maingrid::NewLine& newLine = maingrid::NewLine::install(w);
    maingrid::ResetLine& resetLine = maingrid::ResetLine::install(w);
    maingrid::DeleteLines::install(w);
    maingrid::Marking& marking = maingrid::Marking::install(w);
    maingrid::KeyCommands& keys = maingrid::KeyCommands::install(w);
    startup::Refresh& refresh = startup::Refresh::install(w);
    mainwindow::FormResize::install(w);
    startup::MenuCommands& menus = startup::MenuCommands::install(w);   // with the command channel
    startup::CommandChannel& channel = startup::CommandChannel::install(w);
    mainwindow::HelpMenu& help = mainwindow::HelpMenu::install(w);
    mainwindow::MoveDates::install(w);
    keys.mnuGeneralHelp_ClickProc = [&help] { help.mnuGeneralHelp_Click(); };
    return {loader, nav, commit, newLine, resetLine, marking, keys, refresh, menus, channel};
}

// The procedures that reach across subsystems.
void connectGridCommands(frmMain& w, const MainWindowParts& s)
{
    s.nav.cmdAdd_ClickProc = s.addLine();
    s.commit.updateIpusProc = [&resetLine = s.resetLine](qint64 lineId, const QVariant& dayBefore) {
        resetLine.updateIpusAfterLine(lineId, dayBefore);
    };
    s.commit.cmdRefreshProc = s.reload();
    s.commit.editors().cmdAddProc = s.addLine();
    s.commit.editors().cmdIpusProc = s.setIpus();
    s.commit.editors().cmdRefreshProc = s.reload();
    startup::CopyAnswers::install(w).cmdRefresh_ClickProc = s.reload();
    s.commit.editors().showCalculatorProc = [&w] { mainwindow::frmCalc::run(w.state, &w); };

    s.loader.highlightRowLinkProc = [&nav = s.nav](int link) { nav.highlightRowLink(link); };
    s.loader.togglePaintProc = [&marking = s.marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    s.loader.refreshMainSummaryLabelsProc = [&marking = s.marking] { marking.refreshMainSummaryLabels(); };

    s.channel.cmdAdd_ClickProc = s.addLine();
    s.channel.cmdIpus_ClickProc = s.setIpus();
}

// The daily summary: its chart follows the grids.
void installDailySummary(frmMain& w, const MainWindowParts& s)
{
    charts::DailySummary& daily = charts::DailySummary::install(w);
    daily.cmdRefresh_ClickProc = s.reload();
    daily.txtMessageHandleProc = [&channel = s.channel]() -> quint32 {
        return channel.mailbox() ? channel.mailbox()->handle() : 0;
    };
    // In the daily summary a reload or a written line recomputes the days.
    auto refreshDays = [&daily] { daily.refreshDailySummary(); };
    s.refresh.refreshDailySummaryProc = refreshDays;
    s.commit.refreshDailySummaryProc = refreshDays;
    s.newLine.refreshDailySummaryProc = refreshDays;
    // A day link in a page of wbMain selects its day instead of being followed.
    w.wbMain_BeforeNavigate2Proc = [&daily](const QUrl& url) { return daily.selectLinkedDay(url.toString()); };
    auto scrollChart = [&daily](int dayIndex, bool focusMain) { daily.scrollChart(dayIndex, focusMain); };
    s.loader.scrollChartProc = scrollChart;
    s.nav.scrollChartProc = scrollChart;

    s.channel.msfgMain_KeyUpProc = [&keys = s.keys](int keyCode, int shift) { keys.msfgMain_KeyUp(keyCode, shift); };
}

// The recurring-transactions dialog of the Actions menu and the add-line dialog of the report
// windows, with the kind picker and the calculator behind their fields; the period summary
// report window of the Reports menu.
void connectLineDialogs(frmMain& w, const MainWindowParts& s)
{
    auto pickKindFor = [&w](const QString& kindText) -> std::optional<QString> {
        const auto chosen = pickKind(w, model::FormatKind(kindText));
        if (!chosen)
            return std::nullopt;
        return model::FormatKind(*chosen);
    };
    auto calculatorFor = [&w](QWidget* owner) {
        return [&w, owner](double start) -> std::optional<double> {
            w.state.calcValue = start;
            w.state.calcCanceled = false;
            mainwindow::frmCalc::run(w.state, owner);
            if (w.state.calcCanceled)
                return std::nullopt;
            return w.state.calcValue;
        };
    };
    s.menus.showConstantTransactionsProc = [&w, reload = s.reload(), pickKindFor, calculatorFor] {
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

    s.menus.makePeriodReportProc = [&w](const QString& periodType) {
        reports::frmMonthReportMain::makePeriodReport(w, periodType);
    };
}

// Bank coordination, and forecast lines (marking and subtracting an actual line, with the
// grid's balances and labels) before the coordination's marking and linking is connected.
coordination::Coordination& installCoordination(frmMain& w, const MainWindowParts& s)
{
    coordination::Coordination& coord = coordination::Coordination::install(w);
    coord.togglePaintProc = [&marking = s.marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    coord.refreshMainSummaryLabelsProc = [&marking = s.marking] { marking.refreshMainSummaryLabels(); };
    coord.updateIpusProc = [&resetLine = s.resetLine] { resetLine.updateIpus(); };
    coord.cmdGoToIpusLineProc = [&resetLine = s.resetLine] { resetLine.cmdGoToIpusLine_Click(); };
    s.menus.mnuNDays_ClickProc = [&w] { coordination::frmNDays(w.state, &w).run(); };

    forecast::ForecastLines& forecastLines = forecast::ForecastLines::install(w);
    forecastLines.calcBalancesProc = [&commit = s.commit](int row) { commit.CalcBalances(row); };
    forecastLines.refreshMainSummaryLabelsProc = [&marking = s.marking] { marking.refreshMainSummaryLabels(); };
    return coord;
}

// Marking, linking and completing a coordination.
void connectCoordination(frmMain& w, const MainWindowParts& s, coordination::Coordination& coord)
{
    maingrid::GridNavigation& nav = s.nav;
    coord.highlightRowLinkProc = [&nav](int link) { nav.highlightRowLink(link); };
    coord.toggleCoordinatedRowsVisibilityProc = [&nav](bool show) { nav.toggleCoordinatedRowsVisibility(show); };
    coord.goToVisibleRowsProc = [&nav] { nav.goToVisibleRows(); };
    coord.msfgMain_GotFocusProc = [&nav] { nav.msfgMain_GotFocus(); };
    coord.openNewDialogProc = [&w](const QString& type) { startup::SecondCopy::install(w).openNewDialog(type); };
    s.marking.cancelRowLinkProc = [&coord](int link) { coord.cancelRowLink(link); };
    s.channel.cmdCoordinate_ClickProc = [&coord] { coord.cmdCoordinate_Click(); };
    s.channel.cmdGoToAutomaticCoordination_ClickProc = [&coord] { coord.cmdGoToAutomaticCoordination_Click(); };
    startup::CopyAnswers& answers = startup::CopyAnswers::install(w);
    answers.takeReturnedLinesProc = [&coord](qint32 type) { coord.takeReturnedLines(type); };
    answers.refreshRowProc = [&coord](qint64 id) { coord.refreshRow(id); };
    answers.cmdCoordinate_ClickProc = [&coord] { coord.cmdCoordinate_Click(); };
    answers.checkForUnconfirmedRowsProc = [&coord] { coord.checkForUnconfirmedRows(); };
    answers.compareFinalBalancesProc = [&coord] { coord.compareFinalBalances(); };
    answers.restoreMarksProc = [&coord] { coord.unmarkAll(); };
    answers.toggleCoordinatedRowsVisibilityProc = [&nav](bool show) { nav.toggleCoordinatedRowsVisibility(show); };
}

// Match proposals: the button, the menu items and the matches window; then Find: the find
// window and the match search over both grids. An accepted proposal or a match-search hit marks
// its pair through the coordinate command, which also unmarks the bank rows.
void installMatchesAndFind(frmMain& w, const MainWindowParts& s, coordination::Coordination& coord)
{
    maingrid::GridNavigation& nav = s.nav;
    maingrid::Marking& marking = s.marking;
    coordination::MatchSearch& matches = coordination::MatchSearch::install(w);
    matches.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    matches.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };

    mainwindow::Find& find = mainwindow::Find::install(w);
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
}

// Moving or copying the selected lines into another file; the bank consolidation report of the
// Reports menu and the strip's button; the comparison report of the Actions menu.
void connectFileReports(frmMain& w, const MainWindowParts& s)
{
    QObject::connect(w.cmdMove, &QPushButton::clicked, &w, [&w] { consolidation::cmdMove_Click(w); });
    s.menus.loadBankReportProc = [&w] { consolidation::frmBankReportMain::load(w); };
    mainwindow::FormResize::install(w).showCompareProc = [&w] { compare::frmCompare::run(w); };
}

} // namespace

void installMainWindowServices(frmMain& w)
{
    const MainWindowParts parts = installGridAndStartup(w);
    connectGridCommands(w, parts);
    installDailySummary(w, parts);
    connectLineDialogs(w, parts);
    coordination::Coordination& coord = installCoordination(w, parts);
    connectCoordination(w, parts, coord);
    installMatchesAndFind(w, parts, coord);
    connectFileReports(w, parts);
}

void showAfterFormLoad(frmMain& w)
{
    if (w.processEnding || w.state.progMode == 4)
        return;
    w.show();
}

} // namespace app
