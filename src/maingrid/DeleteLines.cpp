/*
 * Deletes selected lines from the database and brings the grid back in step. Both buttons end in
 * delNow, which turns the selection into an ordered row range, asks the user and hands the range
 * to deleteRows. There grid row r stands for record g.lines[r - 1], and the DELETEs run in one
 * transaction. Paint marks, the reset line and the display follow only after the commit, so a
 * refused deletion leaves them alone.
 */
#include "maingrid/DeleteLines.h"

#include "model/GridSetup.h"
#include "maingrid/ResetLine.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/Trace.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

#include <QPushButton>

namespace maingrid {

using model::TracedProc;
using platform::FlexGrid;
using platform::MsgButtons;
using platform::MsgIcon;

// For a single line, wholeLines adds the word for "marked"; the text for several lines already has
// it, so the argument has no effect there. A false afterReset adds the warning about lines above
// the reset line.
QString deleteQuestion(int n, bool wholeLines, bool afterReset)
{
    QString text = QStringLiteral("?האם אתה בטוח שברצונך למחוק את ");
    if (n == 1) {
        text += QStringLiteral("השורה");
        if (wholeLines)
            text += QStringLiteral(" המסומנת");
        if (!afterReset)
            text += QStringLiteral(" למרות שהיא מעל שורת האיפוס");
    } else {
        text += QString::number(n) + QStringLiteral(" השורות המסומנות");
        if (!afterReset)
            text += QStringLiteral(" למרות שלפחות אחת מהן היא מעל שורת האיפוס");
    }
    return text;
}

// With matched 2 of count 5 the text says that 2 of the lines stayed; with 2 of 2 it says that the
// lines stayed, without a number.
QString keptMatchedMessage(int matched, int count)
{
    if (matched <= 0)
        return {};
    if (matched < count)
        return matched == 1 ? QStringLiteral("אחת השורות לא נמחקה מכיוון שהיא מותאמת")
                            : QString::number(matched)
                                  + QStringLiteral(" מהשורות לא נמחקו מכיוון שהן מותאמות");
    return matched == 1 ? QStringLiteral("השורה לא נמחקה מכיוון שהיא מותאמת")
                        : QStringLiteral("השורות לא נמחקו מכיוון שהן מותאמות");
}

bool wholeLinesSelected(int leftCol, int rightCol, int fixedCols, int cols, qint32 progMode)
{
    if (leftCol != fixedCols)
        return false;
    // In progMode 4 a selection that ends one column short of the last also counts as whole, and
    // that is where cmdDelAll_Click ends its selection.
    return rightCol == cols - 1 || (progMode == 4 && rightCol == cols - 2);
}

DeleteLines::DeleteLines(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("deleteLines"));
}

DeleteLines* DeleteLines::of(frmMain& window)
{
    return window.findChild<DeleteLines*>(QStringLiteral("deleteLines"),
                                          Qt::FindDirectChildrenOnly);
}

DeleteLines& DeleteLines::install(frmMain& window)
{
    // Handing back the existing object keeps a second call from connecting the buttons again,
    // which would run each click twice.
    if (DeleteLines* existing = of(window))
        return *existing;
    auto* d = new DeleteLines(window);
    connect(window.cmdDel, &QPushButton::clicked, d, [d] { d->cmdDel_Click(); });
    connect(window.cmdDelAll, &QPushButton::clicked, d, [d] { d->cmdDelAll_Click(); });
    return *d;
}

void DeleteLines::cmdDel_Click()
{
    TracedProc p(QStringLiteral("cmdDel_Click"), true);
    w.msfgMain->SetFocus();
    delNow(true);
}

void DeleteLines::cmdDelAll_Click()
{
    TracedProc p(QStringLiteral("cmdDelAll_Click"), true);
    FlexGrid* m = w.msfgMain;
    m->SetFocus();
    if (m->rows() <= 1) {
        // Nothing is left to delete: a second copy completes as OK does.
        if (w.state.progMode == 4 && (w.newLineDialogType == 2 || w.newLineDialogType == 3))
            w.cmdOK_Click();
        return;
    }
    // Setting the selection moves the current cell. With the flag up, the main grid's enter and
    // leave handlers do not commit or check a row on the way.
    w.grid.suspendEnterAndLeaveCell = true;
    m->setCol(m->fixedCols());
    m->setColSel(m->cols() - 2);
    m->setRow(1);
    m->setRowSel(m->rows() - 1);
    w.grid.suspendEnterAndLeaveCell = false;
    delNow(true);
}

void DeleteLines::delNow(bool isFromButton)
{
    TracedProc p(QStringLiteral("delNow"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    if (g.openDBisBusy)
        return;
    if (m->row() == 0 || (w.state.progMode == 4 && w.newLineDialogType != 2
                          && w.newLineDialogType != 3)) {
        p.log(QStringLiteral("ignoring"));
        return;
    }
    // A selection can run upwards: row 7 with rowSel 4 becomes 4 to 7, which is four lines.
    const int fromRow = std::min(m->row(), m->rowSel());
    const int toRow = std::max(m->row(), m->rowSel());
    const int leftCol = std::min(m->col(), m->colSel());
    const int rightCol = std::max(m->col(), m->colSel());
    const bool whole = wholeLinesSelected(leftCol, rightCol, m->fixedCols(), m->cols(),
                                          w.state.progMode);
    // From the Delete key, a selection that does not cover whole lines just empties the current
    // cell. The buttons go on to delete the rows whichever columns are selected.
    if (!isFromButton && !whole) {
        m->setText(QString());
        return;
    }
    const int n = toRow - fromRow + 1;
    bool afterReset = true;
    if (!(w.state.progMode == 4 && w.newLineDialogType == 3)) {
        for (int r = fromRow; r <= toRow; ++r) {
            if (g.isThereNewLine && r == m->rows() - 1)
                continue;   // the unsaved new line has no date in the file
            if (r - 1 < g.lines.size() && g.lines[r - 1].Date <= w.state.ipusDate) {
                afterReset = false;
                break;
            }
        }
    }
    if (platform::msgBox(deleteQuestion(n, whole, afterReset), MsgButtons::YesNo,
                         MsgIcon::Question, QStringLiteral("מחיקה"), false, &w)
        == platform::MsgResult::Yes)
        deleteRows(fromRow, toRow, false);
}

bool DeleteLines::deleteRows(int fromRow, int toRow, bool isMoving)
{
    TracedProc p(QStringLiteral("deleteRows"));
    auto& g = w.grid;
    FlexGrid* m = w.msfgMain;
    // Finds the record of the row above the range: when row 5 is the first to go, row 4 has index
    // 3. For row 1 the index is held at 0, and without a record the id is empty.
    const int above = std::max(fromRow - 2, 0);
    g.theID = above < g.lines.size() ? g.lines[above].idText() : QString();
    g.theOffset = fromRow - m->topRow();

    const bool everyRow = fromRow == 1 && toRow == m->rows() - 1;
    const bool allowedAll =
        w.state.progMode == 4 && (w.newLineDialogType == 2 || w.newLineDialogType == 3);
    // Ends with true although nothing was deleted, because false is kept for a DELETE the database
    // refused.
    if (everyRow && !allowedAll) {
        platform::msgBox(msgKeepOneLine, MsgButtons::OK, MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), false, &w);
        return true;
    }

    m->setRedraw(false);
    const int savedRow = m->row();
    const int savedCol = m->col();
    // The unsaved new line has no record to delete, so the range stops before it.
    int last = toRow;
    if (g.isThereNewLine && last == m->rows() - 1)
        --last;

    int matched = 0;
    const bool bankShown = !w.msfgBank->isHidden();
    QStringList unpainted;
    // An exception leaves this block before the commit, so no line of the range is deleted. The
    // table name is part of the statement, while the id is bound as a parameter.
    try {
        platform::Connection& cn = *w.state.cn;
        platform::Connection::Transaction t(cn);
        const QString sql = QStringLiteral("DELETE from ") + w.grid.linesTable().sql()
                            + QStringLiteral(" WHERE id = ?");
        for (int r = fromRow; r <= last; ++r) {
            if (m->textMatrix(r, model::colMark) == QLatin1String("v")) {
                p.log(QStringLiteral("forbidden"));
                ++matched;
                continue;
            }
            if (r - 1 >= g.lines.size())
                continue;
            const lineRecord& line = g.lines[r - 1];
            if (line.isPainted && bankShown)
                unpainted << line.idText();
            p.log(sql + QStringLiteral(" [") + line.idText() + QLatin1Char(']'));
            cn.execute(sql, {line.id});
        }
        t.commit();
    } catch (const platform::DbError& e) {
        m->setRedraw(true);
        platform::msgBox(QStringLiteral("השורות לא נמחקו: ") + model::dbFailureForUser(p.name(), e), MsgButtons::OK,
                         MsgIcon::Exclamation, QStringLiteral("שגיאה"), true, &w);
        if (!isMoving)
            w.openDB(true);
        return false;
    }
    // Waits for the commit, so that lines which are still in the file after a refusal keep their
    // paint marks.
    if (g.paintedIDs)
        for (const QString& id : unpainted)
            g.paintedIDs->remove(id);

    // The mover gets control back with drawing still off and the deleted lines still in the grid;
    // the reload is its part.
    if (isMoving)
        return true;

    ResetLine::install(w).updateIpus();

    // Reached only where deleting every line is allowed. The heading row stays, and the OK step
    // completes the copy.
    if (everyRow && matched == 0) {
        m->setRows(1);
        m->setRedraw(true);
        w.cmdOK_Click();
        return true;
    }
    m->setRedraw(true);
    const int count = last - fromRow + 1;
    const QString message = keptMatchedMessage(matched, count);
    // For rows 3 to 6 with one matched line, count is 4 and matched is 1: three lines went, so a
    // reload follows the message. When every line was matched the file is unchanged and the
    // message is enough.
    if (matched < count) {
        if (!message.isEmpty())
            platform::msgBox(message, MsgButtons::OK, MsgIcon::Exclamation,
                             QStringLiteral("דונמר"), false, &w);
        if (w.state.progMode == 6)
            w.cmdRefresh_Click();
        else
            w.openDB(true);
        // The program may be ending by the time the reload returns; the grid is then left alone.
        if (w.processEnding)
            return true;
    } else if (!message.isEmpty()) {
        platform::msgBox(message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("דונמר"),
                         false, &w);
    }
    if (m->rows() > 1) {
        // The grid may have fewer rows now, so the old row number is clipped before it is used.
        m->setRow(model::clipRow(savedRow, m->rows()));
        m->setCol(savedCol);
        w.call_msfgMainEnterCell();
    }
    return true;
}

} // namespace maingrid
