/*
 * Carries the selected grid lines into another cash-flow file, from the dialog to the final
 * report. moveOrCopyRows checks the target and reads its lists, gathers the selection as
 * candidates, lets planMoveOrCopy decide on each, and passes the accepted lines to
 * writeMoveOrCopy. The order matters: target refusals come before questions about kinds, and the
 * write comes after the last answer.
 */
#include "consolidation/MoveOrCopy.h"

#include "consolidation/MoveOrCopyPlan.h"
#include "consolidation/TransferWrite.h"
#include "consolidation/frmMoveOrCopy.h"
#include "maingrid/DeleteLines.h"
#include "maingrid/dlgKind.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "model/LinesTable.h"
#include "model/GridSetup.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/FileLock.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"
#include "shell/frmPassword.h"

namespace consolidation {

using model::TracedProc;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

using platform::errorTitle;

void moveError(frmMain& w, const QString& text, MsgIcon icon = MsgIcon::Exclamation)
{
    platform::msgBox(text, MsgButtons::OK, icon, errorTitle, false, &w);
}

// doMoveKindDlg: the kind dialog over the target's kinds until a kind of the source kind's sign
// is chosen; the choice in stored form, or nothing when cancelled.
std::optional<QString> doMoveKindDlg(frmMain& w, const QString& kind,
                                     const model::ClassificationModel& target)
{
    TracedProc p(QStringLiteral("doMoveKindDlg"));
    dlgKind& dlg = dlgKind::of(w);
    // The dialog object belongs to the window and is used elsewhere under its own title, so the
    // title is put back after each exec().
    const QString title = dlg.windowTitle();
    for (;;) {
        w.state.chosenKind = kind;
        dlg.setWindowTitle(QStringLiteral("הסיווג ") + model::FormatKind(kind)
                           + QStringLiteral(" אינו קיים בקובץ היעד. בחר סיווג במקומו."));
        dlg.fill(target.categories, target.categoryDescs, QString());
        // Set before exec(), so closing the dialog without a choice counts as cancelling; a choice
        // is accepted only if the flag was cleared meanwhile.
        w.state.kindDlgCanceled = true;
        dlg.exec();
        dlg.setWindowTitle(title);
        if (w.state.kindDlgCanceled)
            return std::nullopt;
        // A choice of the opposite sign shows an error and the loop asks again: "+3" is refused
        // for a source kind "-12". A choice with neither sign passes.
        const QString k = model::FormatKind(w.state.chosenKind);
        if (k.startsWith(QLatin1Char('+')) && kind.startsWith(QLatin1Char('-')))
            moveError(w, model::msgPlusKindOnExpense);
        else if (k.startsWith(QLatin1Char('-')) && kind.startsWith(QLatin1Char('+')))
            moveError(w, model::msgMinusKindOnIncome);
        else
            return k;
    }
}

} // namespace

void cmdMove_Click(frmMain& w)
{
    TracedProc p(QStringLiteral("cmdMove_Click"), true);
    {
        // The inner block destroys the dialog before the grid takes the focus.
        frmMoveOrCopy dlg(w);
        dlg.exec();
    }
    w.msfgMain->setFocus();
}

void moveOrCopyRows(frmMain& w, const QString& targetFile, bool isMove)
{
    TracedProc p(QStringLiteral("moveOrCopyRows"));
    platform::FlexGrid* m = w.msfgMain;

    // Declared outside the try block because the plan needs these lists after cn is gone.
    CashFlowFileLists target;
    try {
        // A target another run has coordinated is said now, before its password or a kind is
        // asked for (the write holds it again).
        platform::holdForWriting(targetFile);
        // Nothing is written into the target before its password.
        platform::Connection cn;
        cn.openUserFile(targetFile, platform::Connection::Access::ReadOnly);
        model::requireLinesWithIds(cn);
        if (!shell::askFilePassword(cn, model::getShortFileName(targetFile), &w))
            return;
        // A target whose lines are not each found by an id of its own takes no line: said now,
        // before a kind is asked for (the write checks it again).
        model::requireOwnLineIds(cn, QStringLiteral("dunmar"));
        target = readCashFlowFileLists(cn);
    } catch (const platform::DbError& e) {
        moveError(w, QStringLiteral("לא ניתן להשתמש בקובץ היעד ") + model::ltrText(targetFile)
                         + QStringLiteral(", ולכן אף קובץ לא שונה: ") + model::dbFailureForUser(p.name(), e)
                         + QLatin1Char('.'));
        return;
    }
    p.log(QStringLiteral("destIpusDate=") + target.ipusDate.toString(Qt::ISODate));
    // No reset line ends the run; more than one is reported and the run goes on with
    // target.ipusDate.
    if (target.ipusCount != 1) {
        platform::msgBox(QStringLiteral("number of target ipus lines in DB is ")
                             + QString::number(target.ipusCount),
                         MsgButtons::OK, MsgIcon::None, QStringLiteral("דונמר"), false, &w);
        if (target.ipusCount == 0)
            return;   // no reset date to keep the lines after
    }
    if (target.classes.types.isEmpty()) {
        platform::msgBox(QStringLiteral("error: no destTypes"), MsgButtons::OK, MsgIcon::Critical,
                         QStringLiteral("דונמר"), false, &w);
        return;
    }
    // planMoveOrCopy falls back to type 1 or 2 for a type name the target lacks, so both must
    // exist before planning.
    if (target.defaultInType.isEmpty() || target.defaultOutType.isEmpty()) {
        moveError(w, QStringLiteral("בקובץ היעד חסרים סוגי ברירת המחדל (1 ו-2)"));
        return;
    }

    // row() and rowSel() are the two ends of the selection in either order: a drag from row 9 up
    // to row 4 gives first 4 and last 9.
    const int first = std::min(m->row(), m->rowSel());
    const int last = std::max(m->row(), m->rowSel());
    const bool allowedAll =
        w.state.progMode == 3
        || (w.state.progMode == 4 && (w.newLineDialogType == 2 || w.newLineDialogType == 3));
    // Tested on the selection, before the plan decides which lines stay: with rows() 6, selecting
    // rows 1 to 5 is the whole grid. A copy takes nothing away and is not held back.
    if (isMove && first == 1 && last == m->rows() - 1 && !allowedAll) {
        moveError(w, maingrid::msgKeepOneLine);
        return;
    }

    const int savedRow = m->row();
    QVector<MoveCandidate> candidates;
    // Row 0 holds no line, so grid row r stands for lines[r - 1].
    for (int r = std::max(first, 1); r <= last; ++r) {
        const bool isNewLine = w.grid.isThereNewLine && r == m->rows() - 1;
        if (isNewLine || r - 1 >= w.grid.lines.size())
            continue;   // the unsaved new line is not in the file
        const lineRecord& line = w.grid.lines[r - 1];
        if (line.id == lineRecord::noId)
            continue;
        candidates.append({line.id, line.kind, line.Date, line.Type, line.out,
                           m->textMatrix(r, model::colMark) == QLatin1String("v")});
    }
    // The kind dialogs run inside this call, through the lambda; cancelling one leaves out the
    // lines of that kind and the plan goes on.
    const MoveOrCopyPlan plan = planMoveOrCopy(
        candidates, isMove, w.state.ipusDate, target,
        [&w, &target](const QString& kind) { return doMoveKindDlg(w, kind, target.classes); });

    // An empty plan skips the write and the reload but still reaches the report, which tells why
    // no line went.
    if (!plan.lines.isEmpty()) {
        try {
            writeMoveOrCopy(*w.state.cn, w.grid.linesTable(), targetFile, plan.lines, isMove);
        } catch (const platform::DbError& e) {
            moveError(w, (isMove ? QStringLiteral("השורות לא הועברו לקובץ ") : QStringLiteral("השורות לא הועתקו לקובץ "))
                             + model::ltrText(targetFile) + QStringLiteral(", ואף קובץ לא שונה: ")
                             + model::dbFailureForUser(p.name(), e) + QLatin1Char('.'));
            return;
        }
        // Only a move changes the lines of the open file, so a copy needs no reload. Mode 6
        // refreshes through its own button handler instead of reopening the file.
        if (isMove) {
            if (w.state.progMode == 6) {
                p.log(QStringLiteral("progMode = modeDailySummarySplit, so gonna call cmdRefresh_Click"));
                w.cmdRefresh_Click();
            } else {
                w.openDB(true);
            }
        }
    }
    platform::msgBox(moveOrCopyReport(plan, isMove),
                     MsgButtons::OK, MsgIcon::Information, QStringLiteral("דונמר"), true, &w);
    w.call_msfgMainLeaveCell();
    // A move can leave fewer rows: savedRow 9 with rows() 6 becomes 5. The inner max keeps the
    // upper bound at 1 or more, since std::clamp requires it not to be below the lower one.
    m->setRow(std::clamp(savedRow, 1, std::max(1, m->rows() - 1)));
    w.call_msfgMainEnterCell();
}

} // namespace consolidation
