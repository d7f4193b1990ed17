#pragma once
// Moving or copying the selected lines of the open file into another cash-flow file: the main
// window's "העבר" button (cmdMove) opens frmMoveOrCopy, whose OK runs moveOrCopyRows.
class frmMain;
class QString;

namespace consolidation {

// cmdMove_Click: shows frmMoveOrCopy modally over the window; the grid takes the focus after.
void cmdMove_Click(frmMain& w);

// Moves (isMove) or copies the selected lines of msfgMain into targetFile: asks the target's
// password, reads its reset line, kinds and types, plans the lines (coordinated "v" lines and the
// unsaved new line stay out), writes them in one transaction over both files, reloads after a
// move and reports the count and what stayed behind. A target without a reset line or without
// types 1 and 2 is refused.
void moveOrCopyRows(frmMain& w, const QString& targetFile, bool isMove);

} // namespace consolidation
