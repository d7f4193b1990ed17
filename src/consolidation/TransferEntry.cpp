/*
 * Runs the transfer dialog modally within a traced procedure and tells the caller whether it was
 * accepted.
 */
#include "consolidation/TransferEntry.h"

#include "consolidation/frmTransfer.h"
#include "model/Trace.h"

namespace consolidation {

bool showTransferDialog(frmMain& w, QWidget* owner)
{
    model::TracedProc p(QStringLiteral("cmdTransferMoney_Click"), true);
    frmTransfer dlg(w, owner);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace consolidation
