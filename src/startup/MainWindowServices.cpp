#include "startup/MainWindowServices.h"

#include "maingrid/CellCommit.h"
#include "maingrid/CellEditors.h"
#include "maingrid/DeleteLines.h"
#include "maingrid/GridNavigation.h"
#include "maingrid/KeyCommands.h"
#include "maingrid/Marking.h"
#include "maingrid/NewLine.h"
#include "maingrid/ResetLine.h"
#include "startup/CommandChannel.h"
#include "startup/CopyAnswers.h"
#include "startup/FormResize.h"
#include "startup/Loader.h"
#include "startup/MenuCommands.h"
#include "startup/Refresh.h"
#include "startup/SecondCopy.h"
#include "startup/frmMain.h"

namespace startup {

void installMainWindowServices(frmMain& w)
{
    // Each install() connects to what is already there, so the order matters: the loader
    // first, the navigation before the commit, the commit before the line commands.
    Loader::install(w);
    SecondCopy::install(w);
    maingrid::GridNavigation& nav = maingrid::GridNavigation::install(w);
    maingrid::CellCommit& commit = maingrid::CellCommit::install(w);
    maingrid::NewLine& newLine = maingrid::NewLine::install(w);
    maingrid::ResetLine& resetLine = maingrid::ResetLine::install(w);
    maingrid::DeleteLines::install(w);
    maingrid::Marking::install(w);
    maingrid::KeyCommands::install(w);
    Refresh& refresh = Refresh::install(w);
    FormResize::install(w);
    MenuCommands::install(w);   // with the command channel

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
}

void showAfterFormLoad(frmMain& w)
{
    if (w.processEnding || w.state.progMode == 4)
        return;
    w.show();
}

} // namespace startup
