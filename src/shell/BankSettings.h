#pragma once
// The bank settings of the open file that the loading and the shut-down use, and the status word
// sent to a calling program.
#include <QString>

class frmMain;

namespace shell {

// Reads Defaults.isAuto into isAutomatic and the check mark of mnuAutomaticBankCoordination.
// A file without the field gets it (set to 1). No error reaches the caller.
void handleAuto(frmMain& w);
// Reads Defaults.iBank (stored as the index plus one) and AccountNum; iBank -1 and "(none)" when
// the file has none. isDemoBank follows iBank 98. No error reaches the caller.
void handleBankInfo(frmMain& w);
// Sets the calling program's first window's text to the word, without waiting for that program:
// the word goes out from the event loop after the words sent before it. A handle of 0 reaches no
// window; nothing fails.
void sendStatusToCaller(frmMain& w, const QString& word);

} // namespace shell