#include "consolidation/TransferEntry.h"

#include "shell/NotYetAvailable.h"

namespace consolidation {

bool showTransferDialog(frmMain&, QWidget*)
{
    globals::notYetAvailable(QStringLiteral("העבר מחשבון לחשבון"));
    return false;
}

} // namespace consolidation
