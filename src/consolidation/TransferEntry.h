#pragma once
// The way into the transfer between two cash-flow files, for the consolidation window's
// "העבר מחשבון לחשבון" button.
class QWidget;
class frmMain;

namespace consolidation {

// Shows the transfer dialog modally, owned by owner. True when a transfer was written (the
// caller then rebuilds its report).
bool showTransferDialog(frmMain& w, QWidget* owner);

} // namespace consolidation
