#include "app/MainWindowServices.h"

#include "charts/DailySummary.h"
#include "compare/frmCompare.h"
#include "coordination/Coordination.h"
#include "coordination/frmNDays.h"
#include "forecast/frmConstantTransactions.h"
#include "mainwindow/FormResize.h"
#include "mainwindow/frmCalc.h"
#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "maingrid/DeleteLines.h"
#include "maingrid/GridNavigation.h"
#include "maingrid/KeyCommands.h"
#include "maingrid/Marking.h"
#include "maingrid/NewLine.h"
#include "maingrid/ResetLine.h"
#include "maingrid/dlgKind.h"
#include "model/Formats.h"
#include "startup/CommandChannel.h"
#include "startup/CopyAnswers.h"
#include "startup/Loader.h"
#include "startup/MenuCommands.h"
#include "startup/Refresh.h"
#include "startup/SecondCopy.h"
#include "startup/StartupController.h"
#include "shell/frmMain.h"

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

    // The procedures that reach across subsystems.
    auto add = [&newLine] { newLine.cmdAdd_Click(); };
    auto setIpus = [&resetLine] { resetLine.cmdIpus_Click(); };
    auto reload = [&refresh] { refresh.cmdRefresh_Click(); };

    nav.cmdAdd_ClickProc = add;
    commit.updateIpusProc = [&resetLine] { resetLine.updateIpus(); };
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
    auto scrollChart = [&daily](int dayIndex, bool focusMain) { daily.scrollChart(dayIndex, focusMain); };
    loader.scrollChartProc = scrollChart;
    nav.scrollChartProc = scrollChart;

    channel.msfgMain_KeyUpProc = [&keys](int keyCode, int shift) { keys.msfgMain_KeyUp(keyCode, shift); };

    // The recurring-transactions dialog of the Actions menu, with the kind picker and the
    // calculator behind its fields.
    menus.showConstantTransactionsProc = [&w, reload] {
        forecast::frmConstantTransactions dlg(w);
        dlg.pickKindProc = [&w](const QString& kindText) -> std::optional<QString> {
            const auto chosen = pickKind(w, maingrid::FormatKind(kindText));
            if (!chosen)
                return std::nullopt;
            return maingrid::FormatKind(*chosen);
        };
        dlg.calculatorProc = [&w, &dlg](double start) -> std::optional<double> {
            w.state.calcValue = start;
            w.state.calcCanceled = false;
            frmCalc::run(w.state, &dlg);
            if (w.state.calcCanceled)
                return std::nullopt;
            return w.state.calcValue;
        };
        dlg.cmdRefreshProc = reload;
        dlg.exec();
    };

    // Bank coordination.
    coordination::Coordination& coord = coordination::Coordination::install(w);
    coord.togglePaintProc = [&marking](bool isConfirmed) { marking.togglePaint(isConfirmed); };
    coord.refreshMainSummaryLabelsProc = [&marking] { marking.refreshMainSummaryLabels(); };
    coord.updateIpusProc = [&resetLine] { resetLine.updateIpus(); };
    coord.cmdGoToIpusLineProc = [&resetLine] { resetLine.cmdGoToIpusLine_Click(); };
    menus.mnuNDays_ClickProc = [&w] { coordination::frmNDays(w.state, &w).run(); };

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
