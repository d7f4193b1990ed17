#pragma once
// Puts every procedure of the main window in place: the loader, the second copies, the grids'
// navigation and editing, the line commands, refresh, layout, menus and the command channel,
// then connects the procedures that call one another. The program and the tests that want the
// whole window call this one function, so both run the same wiring.
class frmMain;

namespace app {

void installMainWindowServices(frmMain& window);

// Shows the window when Form_Load has returned: the repair run at once; a second copy is left
// hidden, Timer4 shows it once it has sized and centred it; nothing when the process is ending.
void showAfterFormLoad(frmMain& window);

} // namespace app
