/*
 * Takes what the user left in a cell of the main grid through to the database and the record in
 * memory. install builds the object and wires the LeaveCell signal; msfgMain_LeaveCell then
 * restores the cell's colours, moves an open editor's text into the cell and hands a Ctx to the
 * commit function of that column. Those functions read the typed value from the grid's current
 * cell, not from a parameter, so the current cell must not move while they run. The shared flag
 * suspendEnterAndLeaveCell keeps the handler from entering itself meanwhile.
 */
#include "maingrid/CellCommit.h"

#include "model/Balances.h"
#include "maingrid/CellEditors.h"
#include "model/CellRules.h"
#include "model/Formats.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/ResetMarker.h"
#include "maingrid/TypeField.h"
#include "platform/Clock.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "model/Trace.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

#include <QLineEdit>

namespace maingrid {

using platform::FlexGrid;
using platform::fromQColor;


// The window is the parent and so destroys this object, and the name set here is what of()
// searches for. The editor and type field pointers stay null until install fills them, and
// takeOverEditor uses them without a test.
CellCommit::CellCommit(frmMain& window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("cellCommit"));
}

CellCommit* CellCommit::of(frmMain& window)
{
    return window.findChild<CellCommit*>(QStringLiteral("cellCommit"), Qt::FindDirectChildrenOnly);
}

CellCommit& CellCommit::install(frmMain& window)
{
    // A second call returns the existing object, which keeps LeaveCell from being connected twice
    // and a cell from being committed twice.
    if (CellCommit* c = of(window))
        return *c;
    auto* c = new CellCommit(window);
    c->m_editors = new CellEditors(window, *c);
    c->m_typeField = new TypeField(window, *c);
    // The grid's own LeaveCell comes here (the navigation leaves it to the object named
    // "cellCommit"); code runs the same handler through call_msfgMainLeaveCell.
    QObject::connect(window.msfgMain, &FlexGrid::LeaveCell, c, [c] { c->msfgMain_LeaveCell(); });
    if (GridNavigation* nav = GridNavigation::of(window))
        c->attachNavigation(*nav);
    else if (!window.call_msfgMainLeaveCellProc)
        window.call_msfgMainLeaveCellProc = [c] { c->msfgMain_LeaveCell(); };
    return *c;
}

void CellCommit::attachNavigation(GridNavigation& nav)
{
    nav.commitCurrentCell = [this] { msfgMain_LeaveCell(); };
    nav.GridEditProc = [this](int k) { m_editors->GridEdit(k); };
    nav.gotFocusEditorStepProc = [this] { m_editors->takeOverEditorText(); };
    if (!nav.isFindDialogVisible)
        nav.isFindDialogVisible = [] { return CellEditors::findWindow() != nullptr; };
}

platform::TableName CellCommit::table() const
{
    return w.grid.linesTable();
}

// Turns a database failure into a message and false, which callers answer by putting the old text
// back. Exceptions of other types pass through.
bool CellCommit::exec(const QString& sql, const QVariantList& params)
{
    try {
        w.connections.executeSQL(QStringLiteral("msfgMain_LeaveCell"), sql, params);
        return true;
    } catch (const platform::DbError& e) {
        platform::msgBox(QStringLiteral("השינוי לא נשמר בקובץ: ")
                             + model::dbFailureForUser(QStringLiteral("msfgMain_LeaveCell"), e),
                         platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                         QStringLiteral("שגיאה"), false, &w);
        return false;
    }
}

QVariant CellCommit::dayInFile(qint64 lineId)
{
    try {
        return model::storedLineDay(*w.state.cn, table(), lineId);
    } catch (const platform::DbError& e) {
        // The failure is only logged, so the UPDATE of the date is still tried afterwards.
        model::writeLog(QStringLiteral("msfgMain_LeaveCell"), e.message());
        return QString();   // a day before every date: the reset marker's move looks for itself
    }
}

// Changes neither the record nor the file, so a caller only has to return after it. The old text
// goes in after the message, so the rejected entry is still in the cell while the user reads why.
void CellCommit::refuse(const QString& message, const QString& cellText)
{
    platform::msgBox(message, platform::MsgButtons::OK, platform::MsgIcon::Exclamation,
                     QStringLiteral("שגיאה"), false, &w);
    w.msfgMain->setText(cellText);
    w.grid.mustGoBack = true;
    w.msfgMain->SetFocus();
}

bool CellCommit::canceledBecauseAboveRed(bool isDateChange)
{
    model::TracedProc p(QStringLiteral("canceledBecauseAboveRed"));
    FlexGrid* g = w.msfgMain;
    const int row = g->row();
    const bool isNewLine = row == g->rows() - 1 && w.grid.isThereNewLine;
    const int i = qBound(0, row - 1, int(w.grid.lines.size()) - 1);
    const QDate stored = i >= 0 ? w.grid.lines[i].Date : QDate();
    const QDate ipus = w.state.ipusDate;
    QString question;
    if (!isDateChange) {
        // The reset day itself counts as protected (<=), and a missing date on either side means
        // no question.
        if (!isNewLine && stored.isValid() && ipus.isValid() && stored <= ipus)
            question = model::msgAboveRed;
    } else {
        const QDate newDate = model::parseCellDate(g->text());
        // For these lines only the new day is tested; for other lines the stored day is tested
        // first. With the reset line on the 10th, moving a line from the 5th to the 20th asks
        // msgAboveRed, and moving one from the 20th to the 5th asks msgMovesAboveRed.
        if (isNewLine || (w.state.progMode == 4 && w.newLineDialogType == 3)) {
            if (newDate.isValid() && ipus.isValid() && newDate <= ipus)
                question = model::newLineAboveRedMessage(isNewLine);
        } else if (stored.isValid() && ipus.isValid() && stored <= ipus) {
            question = model::msgAboveRed;
        } else if (newDate.isValid() && ipus.isValid() && newDate <= ipus) {
            question = model::msgMovesAboveRed;
        }
    }
    bool canceled = false;
    if (!question.isEmpty())
        canceled = platform::msgBox(question, platform::MsgButtons::YesNo,
                                    platform::MsgIcon::Question, QStringLiteral("אזהרה"), false,
                                    &w)
                   == platform::MsgResult::No;
    g->SetFocus();
    return canceled;
}

void CellCommit::restoreColours(int iLine)
{
    FlexGrid* g = w.msfgMain;
    const int r = g->row(), c = g->col();
    if (g->cellForeColor() == 0xFFFFFF)
        g->setCellForeColor(0);
    if (iLine < 0 || iLine >= w.grid.lines.size())
        return;
    const lineRecord& line = w.grid.lines[iLine];
    // On a painted line the background is copied from the cell in the mark column. The balance
    // column is excepted and gets its colour worked out as on an unpainted line.
    if (line.isPainted && c != model::colBalance) {
        g->setCellBackColor(g->cellBackColor(r, model::colMark));
    } else if (c == 0) {
        g->setCellBackColor(g->backColorFixed());
    } else if (c >= model::colMark && c <= model::colBalance) {
        model::MainRowContext ctx;
        ctx.progMode = w.state.progMode;
        ctx.shade = iLine < w.grid.alternatingIndexes.size() ? w.grid.alternatingIndexes[iLine] : 0;
        ctx.balancingLineID = w.grid.balancingLineID;
        ctx.theCredit = w.state.theCredit;
        // The colour is worked out afresh from the line, not remembered from before the cell was
        // entered. The result begins with the mark column, so column c is found at index c -
        // colMark.
        const auto cells = model::mainRowCells(line, line.balance, w.grid.classification, ctx);
        const QColor back = cells[size_t(c - model::colMark)].back;
        g->setCellBackColor(back.isValid() ? fromQColor(back) : 0);
    }
}

void CellCommit::takeOverEditor(Ctx& c)
{
    FlexGrid* g = w.msfgMain;
    if (c.col == model::colType) {
        if (m_typeField->isOpen()) {
            // The prefix is cut off by its length alone, so the editor's text has to begin with
            // prefixForCombo.
            const QString text = m_typeField->editorText().mid(w.state.prefixForCombo.size());
            g->setText(text);
            if (c.line.out == 0)
                w.state.lastInType = text;
            else
                w.state.lastOutType = text;
            m_typeField->hideField();
        }
    } else if (m_editors->txtCell->isVisible()) {
        const QString text = m_editors->txtCell->text();
        g->setText(c.col == model::colKind ? model::FormatKind(text) : text);
        m_editors->hideEditor();
    }
}

void CellCommit::msfgMain_LeaveCell()
{
    QString procName;
    model::startEvent(procName, QStringLiteral("msfgMainLeaveCell"));
    MainGridState& gs = w.grid;
    FlexGrid* g = w.msfgMain;
    GridNavigation* nav = GridNavigation::of(w);
    if (nav)
        nav->isMatchSearch = false;
    if (!gs.isLoaded || (nav && !nav->canCommitCell) || gs.suspendEnterAndLeaveCell
        || g->col() == model::colMark || gs.lines.isEmpty()) {
        if (gs.suspendEnterAndLeaveCell)
            model::writeLog(procName, QStringLiteral("suspendEnterAndLeaveCell is true"));
        model::endProc(procName);
        return;
    }
    const bool before = gs.suspendEnterAndLeaveCell;
    // Writing cells and showing messages below could raise LeaveCell again; with the flag up such
    // a call returns at the guard above.
    gs.suspendEnterAndLeaveCell = true;
    model::writeLog(procName, QStringLiteral(".row=%1,.col=%2").arg(g->row()).arg(g->col()));
    const int nLines = qMax(1, qMin(gs.nLines > 0 ? gs.nLines : int(gs.lines.size()),
                                     int(gs.lines.size())));
    // The guard has ruled out an empty list and nLines lies between 1 and lines.size(), so iLine
    // always points at an existing record.
    const int iLine = qBound(0, g->row() - 1, nLines - 1);
    if (nav)
        nav->restoreLeftCellColours();
    else
        restoreColours(iLine);
    if (g->col() >= g->fixedCols() && g->row() >= g->fixedRows()) {
        // The last member is a reference into gs.lines, so a commit edits the record in place, and
        // the list must not be resized while c is still being used.
        Ctx c{g->row(), g->col(), iLine, g->row() == g->rows() - 1 && gs.isThereNewLine,
              gs.lines[iLine]};
        takeOverEditor(c);
        switch (c.col) {
        case model::colType: commitType(c); break;
        case model::colKind: commitKind(c); break;
        case model::colDate: commitDate(c); break;
        case model::colConfirm: commitText(c, true); break;
        case model::colDetail: commitText(c, false); break;
        case model::colIn: commitAmount(c, true); break;
        case model::colOut: commitAmount(c, false); break;
        default: break;
        }
    }
    gs.suspendEnterAndLeaveCell = before;
    model::endProc(procName);
}

void CellCommit::commitMainCell(int row, int col, const QString& newText)
{
    FlexGrid* g = w.msfgMain;
    const int r0 = g->row(), c0 = g->col();
    const bool before = w.grid.suspendEnterAndLeaveCell;
    // The flag is up while the current cell moves, so the move itself commits nothing. It goes
    // back to its old value before the handler is called, which would otherwise return at once; a
    // caller that already holds the flag up therefore gets the text in the cell but no commit.
    w.grid.suspendEnterAndLeaveCell = true;
    g->setRow(row);
    g->setCol(col);
    w.grid.suspendEnterAndLeaveCell = before;
    g->setText(newText);
    msfgMain_LeaveCell();
    w.grid.suspendEnterAndLeaveCell = true;
    g->setRow(r0);
    g->setCol(c0);
    w.grid.suspendEnterAndLeaveCell = before;
}

void CellCommit::commitType(Ctx& c)
{
    FlexGrid* g = w.msfgMain;
    QString text = g->text();
    if (text == c.line.Type)
        return;
    if (text.trimmed().isEmpty()) {
        text = c.line.out == 0 ? w.state.defaultInType : w.state.defaultOutType;
        g->setText(text);
    }
    if (canceledBecauseAboveRed(false)) {
        g->setText(c.line.Type);
        return;
    }
    const int n = model::GetTypeBigIndex(w.grid.classification, text);
    if (n == model::notFoundIndex) {
        refuse(model::msgTypeInvalid, c.line.Type);
        return;
    }
    if (c.onNewLine)
        return;
    if (!exec(QStringLiteral("UPDATE %1 set TypeNum = ? WHERE id = ?").arg(table().sql()),
              {n, c.line.id})) {
        g->setText(c.line.Type);
        return;
    }
    c.line.Type = text;
}

void CellCommit::commitKind(Ctx& c)
{
    FlexGrid* g = w.msfgMain;
    // Taken before normalising, which may change the text. judgeKind is told of an empty kind only
    // when the cell was empty both before and after that step.
    const bool wasEmpty = g->text().isEmpty();
    const QString text = model::normaliseKindCell(g->text(), c.line, c.onNewLine);
    if (text != g->text())
        g->setText(text);
    const QString newKind = model::FormatKind(text);
    if (newKind == c.line.kind)
        return;
    const QString shownStored = model::FormatKind(c.line.kind);
    if (canceledBecauseAboveRed(false)) {
        g->setText(shownStored);
        return;
    }
    const model::KindVerdict v = model::judgeKind(newKind, wasEmpty && text.isEmpty(), c.line, c.onNewLine,
                                    hasSetAnySumInCurNewLine, w.grid.classification);
    if (v == model::KindVerdict::StopSilently)
        return;
    if (v != model::KindVerdict::Accept) {
        refuse(model::kindVerdictMessage(v), shownStored);
        return;
    }
    if (!c.onNewLine
        && !exec(QStringLiteral("UPDATE %1 set kind = ? WHERE id = ?").arg(table().sql()),
                 {newKind, c.line.id})) {
        g->setText(shownStored);
        return;
    }
    c.line.kind = newKind;
}

void CellCommit::commitDate(Ctx& c)
{
    FlexGrid* g = w.msfgMain;
    const QDate today = platform::clock::today();
    auto storedText = [&c] {
        // Both dates mean that the line has no day yet, so they are shown as an empty cell and not
        // as a date.
        return (c.line.Date == newLineDate || c.line.Date == emptyDate) ? QString()
                                                                        : model::shortDateText(c.line.Date);
    };
    if (g->text().trimmed().isEmpty()) {
        const bool badLines = w.state.progMode == 4 && w.newLineDialogType == 3;
        if (c.onNewLine || badLines) {
            const QDate placeholder = c.onNewLine ? newLineDate : emptyDate;
            if (c.line.Date == placeholder)
                return;
            g->setText(model::shortDateText(today));
            c.line.Date = today;
            return;
        }
        // Other saved lines cannot be left without a day: today's date goes into the cell and then
        // passes through the same checks, question and UPDATE as a typed one.
        g->setText(model::shortDateText(today));
    }
    const QDate d = model::parseCellDate(g->text());
    if (!d.isValid()) {
        refuse(model::msgDateInvalid, storedText());
        return;
    }
    if (d == c.line.Date)
        return;
    if (w.state.progMode == 4 && w.newLineDialogType == 2 && d <= w.state.targetDate) {
        refuse(QStringLiteral("ניתן לשנות את התאריך רק לתאריך מאוחר מתאריך ההתאמה, שהוא ")
                   + model::shortDateText(w.state.targetDate),
               storedText());
        return;
    }
    // Must come before the question, because canceledBecauseAboveRed(true) parses the new day from
    // the cell itself. A No then puts the stored day back.
    g->setText(model::shortDateText(d));
    if (canceledBecauseAboveRed(true)) {
        g->setText(storedText());
        return;
    }
    // The old day has to be read before the UPDATE, since afterwards the file holds the new one.
    // The query is skipped when no updateIpusProc is there to use it.
    const QVariant dayBefore = !c.onNewLine && updateIpusProc ? dayInFile(c.line.id) : QVariant();
    if (!c.onNewLine
        && !exec(QStringLiteral("UPDATE %1 set [date] = ? WHERE id = ?").arg(table().sql()),
                 {d.toString(Qt::ISODate), c.line.id})) {
        g->setText(storedText());
        return;
    }
    if (updateIpusProc)
        updateIpusProc(c.line.id, dayBefore);
    c.line.Date = d;
    // Comes last on purpose of order: c.line is not touched after this call, so a refresh that
    // rebuilds the list of lines leaves no reference in use here.
    if (!c.onNewLine && w.state.progMode == 6 && cmdRefreshProc)
        cmdRefreshProc();
}

void CellCommit::commitText(Ctx& c, bool isConfirm)
{
    FlexGrid* g = w.msfgMain;
    const model::TextColumn col = isConfirm ? model::TextColumn::Confirm : model::TextColumn::Detail;
    QString& stored = isConfirm ? c.line.confirm : c.line.detail;
    const QString typed = g->text();
    if (typed == stored)
        return;
    if (canceledBecauseAboveRed(false)) {
        g->setText(stored);
        return;
    }
    const model::TextCommit t = model::prepareText(col, typed);
    if (t.cut) {
        platform::msgBox(model::tooLongMessage(col), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation, QStringLiteral("שגיאה"), false, &w);
        g->setText(t.cellText);
    }
    // A column name cannot be bound like a value, so it goes into the text, picked from two fixed
    // literals; the typed text itself is still bound.
    if (!c.onNewLine
        && !exec(QStringLiteral("UPDATE %1 set %2 = ? WHERE id = ?")
                     .arg(table().sql(),
                          platform::quotedIdentifier(isConfirm ? QStringLiteral("confirm") : QStringLiteral("detail"))),
                 {t.value, c.line.id})) {
        g->setText(stored);
        return;
    }
    stored = t.value;
}

void CellCommit::CalcBalances(int row)
{
    model::TracedProc p(QStringLiteral("CalcBalances"));
    if (w.state.progMode == 4)
        return;
    FlexGrid* g = w.msfgMain;
    if (g->rows() <= 1)
        return;
    // Grid row r shows lines[r - 1]. After a change in row 3, lines[2] and those after it get new
    // balances and the grid is rewritten from row 3 down, while rows 1 and 2 stay as they are.
    row = model::clipRow(row, g->rows());
    // from the balance of the line above, kept in agorot
    model::fillRunningBalances(w.grid.lines, g->rows() - 1, row - 1);
    for (int r = row; r < g->rows() && r - 1 < w.grid.lines.size(); ++r) {
        const model::AgorotSum balance = w.grid.lines[r - 1].balance;
        if (!g->rowIsMade(r))
            continue;   // its cells are made from the line's new balance when it is shown
        g->setTextMatrix(r, model::colBalance, model::FormatAgorotSum(balance));
        // Colour and weight are set in both cases, so a balance that comes back within the credit
        // loses its red and its bold.
        const bool red = model::isBeyondCredit(balance, w.state.theCredit);
        g->setCellForeColor(r, model::colBalance, red ? platform::rgb(255, 0, 0) : 0);
        g->setCellFontBold(r, model::colBalance, red);
    }
    g->refresh();
}

} // namespace maingrid
