/*
 * Lays an editor over the current grid cell and turns its keys into grid moves and commands. Grid
 * signals come in through msfgMain_KeyPress and msfgMain_DblClick, which filter out refused cells
 * and go on to GridEdit, the kind dialog or the calculator. While txtCell is open, eventFilter
 * passes its keys through vbKeyCode to txtCell_KeyDown. Keys that move on run leaveSteps first and
 * then read w.grid.mustGoBack, because a refused commit cancels the move. lastVals records what a
 * column was last given, and F2 writes it back.
 */
#include "maingrid/CellEditors.h"

#include "maingrid/CellCommit.h"
#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"
#include "maingrid/GridNavigation.h"
#include "model/GridSetup.h"
#include "maingrid/TypeField.h"
#include "maingrid/dlgKind.h"
#include "platform/FlexGrid.h"
#include "model/Trace.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace maingrid {

using platform::FlexGrid;
namespace fk = platform::flexkey;

namespace {

// Yields the flexkey codes that txtCell_KeyDown switches on; 0 means no code, and eventFilter then
// leaves the key to the line edit. Tab and Backtab give the same code, so the direction has to
// come from the shift argument.
int vbKeyCode(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return fk::Tab;
    case Qt::Key_Escape: return fk::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return fk::Return;
    case Qt::Key_Left: return fk::Left;
    case Qt::Key_Right: return fk::Right;
    case Qt::Key_Up: return fk::Up;
    case Qt::Key_Down: return fk::Down;
    case Qt::Key_Insert: return fk::Insert;
    case Qt::Key_Delete: return fk::Delete;
    case Qt::Key_Backspace: return fk::Back;
    default: break;
    }
    // Works by distance from F1, as Qt numbers these keys consecutively: F5 is four past F1 and
    // gives fk::F1 + 4.
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F12)
        return fk::F1 + (e->key() - Qt::Key_F1);
    return 0;
}

// These must equal what vbKeyCode yields, fk::F1 plus the distance, or their cases in
// txtCell_KeyDown do not match.
constexpr int F2 = 113, F5 = 116, F6 = 117, F7 = 118, F8 = 119;

} // namespace

// The grid must exist before this runs, since its parent and its signals are used here. The window
// becomes the QObject parent and so deletes this object.
CellEditors::CellEditors(frmMain& window, CellCommit& commit)
    : QObject(&window), w(window), m_commit(commit)
{
    setObjectName(QStringLiteral("cellEditors"));
    // Covers columns 0 to 20, the range that txtCell_Change, addLastVal and F2 check before they
    // index the list.
    for (int i = 0; i <= 20; ++i)
        lastVals << QStringLiteral("?");
    txtCell = new QLineEdit(w.msfgMain->parentWidget());
    txtCell->setObjectName(QStringLiteral("txtCell"));
    txtCell->hide();
    // The filter sees a key before the line edit does, which lets Left, Right and Delete act on
    // the grid instead of the caret.
    txtCell->installEventFilter(this);
    connect(txtCell, &QLineEdit::textChanged, this, [this] { txtCell_Change(); });
    connect(w.msfgMain, &FlexGrid::KeyPress, this, [this](int& k) { msfgMain_KeyPress(k); });
    connect(w.msfgMain, &FlexGrid::DblClick, this, [this] { msfgMain_DblClick(); });
}

bool CellEditors::lineIsConfirmed() const
{
    return w.msfgMain->textMatrix(w.msfgMain->row(), colMark) == QLatin1String("v");
}

// A confirmed line refuses at once, and outside progMode 4 nothing else does. In progMode 4 a
// double click on an amount needs newLineDialogType 2, while the other entries accept 2 or 3: with
// type 3 an amount can be typed, but a double click does not open the calculator.
bool CellEditors::amountOrDateRefused(int col, bool dblClick) const
{
    const bool second = w.state.progMode == 4;
    const int t = w.newLineDialogType;
    if (lineIsConfirmed())
        return true;
    if (!second)
        return false;
    if (dblClick && (col == colIn || col == colOut))
        return t != 2;
    return t != 2 && t != 3;
}

void CellEditors::msfgMain_KeyPress(int& keyAscii)
{
    model::TracedProc p(QStringLiteral("msfgMain_KeyPress"), true);
    if (w.grid.openDBisBusy) {
        p.log(QStringLiteral("openDBisBusy is true"));
        return;
    }
    GridNavigation* nav = GridNavigation::of(w);
    // Either object may hold the flag. Both are cleared together, so one Ctrl+F drops one
    // character and not two.
    if (mustIgnoreNextKeyPress || (nav && nav->mustIgnoreNextKeyPress)) {
        p.log(QStringLiteral("mustIgnoreNextKeyPress is true"));
        mustIgnoreNextKeyPress = false;
        if (nav)
            nav->mustIgnoreNextKeyPress = false;
        keyAscii = 0;
        return;
    }
    // Escape (27) and Tab (9) open no editor.
    if (keyAscii == 27 || keyAscii == 9)
        return;
    const int col = w.msfgMain->col();
    if ((col == colOut || col == colIn || col == colDate) && amountOrDateRefused(col, false)) {
        p.log(QStringLiteral("refused: confirmed line or second copy"));
        return;
    }
    GridEdit(keyAscii);
}

void CellEditors::msfgMain_DblClick()
{
    model::TracedProc p(QStringLiteral("msfgMain_DblClick"), true);
    FlexGrid* g = w.msfgMain;
    const int col = g->col();
    if (g->row() == 0 || col == colBalance || col == colMark || col < colMark)
        return;
    if (col == colKind) {
        doKindDlg(w, g->text());
        return;
    }
    if (col == colIn || col == colOut) {
        if (amountOrDateRefused(col, true)) {
            p.log(QStringLiteral("refused"));
            return;
        }
        runCalculator(false);
        return;
    }
    if (col == colDate && amountOrDateRefused(col, false)) {
        p.log(QStringLiteral("refused"));
        return;
    }
    int k = 94;
    GridEdit(k);
}

void CellEditors::GridEdit(int& keyAscii)
{
    model::TracedProc p(QStringLiteral("GridEdit"));
    FlexGrid* g = w.msfgMain;
    const int col = g->col();
    // No editor opens on the balance column, the heading rows, the fixed columns or the first
    // column after them: with one fixed column, columns 0 and 1 are out.
    if (col == colBalance || col <= g->fixedCols() || g->row() < g->fixedRows())
        return;
    if (col == colType) {
        m_commit.typeField().open(keyAscii);
        return;
    }
    QFont f = txtCell->font();
    f.setFamily(g->cellFontName());
    if (g->cellFontSize() > 0)
        f.setPointSizeF(g->cellFontSize());
    txtCell->setFont(f);
    // A typed character replaces the cell's text: 5 typed over 120 opens the editor with "5" and
    // the cursor behind it. Codes 0 to 32, such as Enter or a space, keep the text, as 94 does.
    if ((keyAscii > 32 || keyAscii < 0) && keyAscii != 94) {
        txtCell->setText(QString(QChar(keyAscii)));
        txtCell->setCursorPosition(1);
    } else {
        // FormatKind is applied on the way into the editor and again on the way out, in
        // txtCell_Change and takeOverEditorText; changing one side alone would leave the sign at
        // the wrong end.
        txtCell->setText(col == colKind ? FormatKind(g->text()) : g->text());
        txtCell->setCursorPosition(txtCell->text().size());
    }
    // The editor is a sibling of the grid, so the viewport's corner is mapped to the common parent
    // first. Cell positions come in twips and are divided down to pixels; the minimum of 8 keeps a
    // very narrow cell editable.
    const QPoint origin = g->mapTo(g->parentWidget(), g->viewport()->pos());
    const int px = platform::twipsPerPixel;
    const int left = g->cellLeft() / px;
    txtCell->setGeometry(origin.x() + left, origin.y() + g->cellTop() / px,
                         qMax(8, g->cellWidth() / px), qMax(8, g->cellHeight() / px));
    txtCell->show();
    txtCell->raise();
    txtCell->setFocus();
    // On a fresh opening the setText above ran while the editor was hidden, when txtCell_Change
    // returns early, so the opening text is recorded here.
    txtCell_Change();
}

void CellEditors::txtCell_Change()
{
    if (!txtCell->isVisible())
        return;
    const int col = w.msfgMain->col();
    if (col >= 0 && col <= 20)
        lastVals[col] = col == colKind ? FormatKind(txtCell->text()) : txtCell->text();
}

void CellEditors::addLastVal(int col, const QString& text)
{
    if (col >= 0 && col <= 20)
        lastVals[col] = text;
}

QWidget* CellEditors::findWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmFind") && top->isVisible())
            return top;
    return nullptr;
}

void CellEditors::hideEditor()
{
    txtCell->hide();
}

bool CellEditors::takeOverEditorText()
{
    FlexGrid* g = w.msfgMain;
    const int col = g->col();
    if (col == colType && m_commit.typeField().isOpen()) {
        // The type field's text begins with state.prefixForCombo; cutting off that many characters
        // leaves the bare type for the cell.
        const QString text = m_commit.typeField().editorText().mid(w.state.prefixForCombo.size());
        g->setText(text);
        addLastVal(col, text);
        m_commit.typeField().hideField();
        return true;
    }
    if (!txtCell->isVisible())
        return false;
    const QString text = col == colKind ? FormatKind(txtCell->text()) : txtCell->text();
    g->setText(text);
    addLastVal(col, text);
    hideEditor();
    return true;
}

// The typed amount is written to the cell before the calculator opens, so cancelling keeps it,
// formatted. Text that is not accepted stays as it was unless the calculator returns a result.
void CellEditors::runCalculator(bool fromEditor)
{
    FlexGrid* g = w.msfgMain;
    const QString text = fromEditor ? txtCell->text() : g->text();
    const AmountReading typed = readAmountOrRefusal(text);
    w.state.calcValue = typed.value;
    if (typed.accepted())
        g->setText(FormatSum(w.state.calcValue));
    // Hidden before the grid gets the focus, so that takeOverEditorText finds no open editor whose
    // text could overwrite the result.
    if (fromEditor)
        hideEditor();
    w.state.calcCanceled = false;
    if (showCalculatorProc)
        showCalculatorProc();
    else
        w.state.calcCanceled = true;
    g->SetFocus();
    if (!w.state.calcCanceled)
        g->setText(FormatSum(w.state.calcValue));
}

void CellEditors::txtCell_DblClick()
{
    const int col = w.msfgMain->col();
    if (col == colKind) {
        w.msfgMain->setText(FormatKind(txtCell->text()));
        hideEditor();
        doKindDlg(w, w.msfgMain->text());
    } else if (col == colIn || col == colOut) {
        runCalculator(true);
    }
}

// The order matters: the leave step reads the editor while it is still open, then the editor is
// hidden, and only then does the grid get the focus. Pending events run last, before the caller
// looks at the row and at mustGoBack.
void CellEditors::leaveSteps()
{
    w.call_msfgMainLeaveCell();
    hideEditor();
    w.msfgMain->SetFocus();
    QCoreApplication::processEvents();
}

// Enter, Left: the next column, or the first column (firstCol) of the next row.
// A refused commit keeps the user at the refused cell: the move is dropped and the entry step
// (which sends the cell back and clears mustGoBack) runs in its place.
static bool stayAfterRefusal(frmMain& w)
{
    if (!w.grid.mustGoBack)
        return false;
    w.call_msfgMainEnterCell();
    return true;
}

void CellEditors::moveNext(int firstCol)
{
    FlexGrid* g = w.msfgMain;
    if (stayAfterRefusal(w))
        return;
    // Moves stop at column cols() - 2: with 11 columns, column 8 steps to 9 and 9 wraps to the
    // next row. At the end of the last row nothing happens.
    if (g->col() < g->cols() - 2) {
        g->setCol(g->col() + 1);
    } else if (g->row() < g->rows() - 1) {
        g->setRow(g->row() + 1);
        g->setCol(firstCol);
    } else {
        return;
    }
    w.call_msfgMainEnterCell();
}

void CellEditors::movePrevious()
{
    FlexGrid* g = w.msfgMain;
    if (stayAfterRefusal(w))
        return;
    // The way back ends at fixedCols() + 1 and then wraps to column cols() - 2 of the row above.
    if (g->col() > g->fixedCols() + 1) {
        g->setCol(g->col() - 1);
    } else if (g->row() > g->fixedRows()) {
        w.call_msfgMainLeaveCell();
        g->setRow(g->row() - 1);
        g->setCol(g->cols() - 2);
    } else {
        return;
    }
    w.call_msfgMainEnterCell();
}

bool CellEditors::txtCell_KeyDown(int keyCode, int shift)
{
    model::TracedProc p(QStringLiteral("txtCell_KeyDown"), true);
    if (w.grid.openDBisBusy) {
        p.log(QStringLiteral("openDBisBusy is true"));
        return false;
    }
    FlexGrid* g = w.msfgMain;
    switch (keyCode) {
    case fk::Tab:
        leaveSteps();
        if (shift == 0)
            moveNext(g->fixedCols());
        else
            movePrevious();
        return true;
    case fk::Escape:
        // An open find window takes the first Escape; the editor stays open until the next one.
        if (QWidget* find = findWindow()) {
            find->close();
            return true;
        }
        // Hiding comes before the focus change, so the typed text is dropped instead of being
        // taken over into the cell.
        hideEditor();
        g->SetFocus();
        return true;
    case fk::Return:
    case fk::Left:
        leaveSteps();
        moveNext(g->fixedCols() + 1);
        return true;
    // Right goes back and Left goes forward, so the two must be changed together.
    case fk::Right:
        leaveSteps();
        movePrevious();
        return true;
    case fk::Down:
        leaveSteps();
        if (stayAfterRefusal(w))
            return true;
        if (g->row() < g->rows() - 1) {
            g->setRow(g->row() + 1);
            w.call_msfgMainEnterCell();
        }
        return true;
    case fk::Up:
        leaveSteps();
        if (stayAfterRefusal(w))
            return true;
        if (g->row() > g->fixedRows()) {
            g->setRow(g->row() - 1);
            w.call_msfgMainEnterCell();
        }
        return true;
    case fk::Delete:
        QCoreApplication::processEvents();
        hideEditor();
        g->SetFocus();
        // Empties the whole cell, not one character. Backspace falls through to the default case
        // and still edits the text.
        g->setText(QString());
        return true;
    case fk::Insert:
    case F5:
        leaveSteps();
        // A refused commit cancels the command as well: the user is sent back to the cell, and no
        // line is added and nothing is refreshed.
        if (w.grid.mustGoBack)
            w.call_msfgMainEnterCell();
        else if (keyCode == fk::Insert && cmdAddProc)
            cmdAddProc();
        else if (keyCode == F5 && cmdRefreshProc)
            cmdRefreshProc();
        return true;
    case F2: {
        const int col = g->col();
        if (col < 0 || col > 20 || lastVals[col] == QLatin1String("?"))
            return true;
        hideEditor();
        g->setText(lastVals[col]);
        g->SetFocus();
        return true;
    }
    case F6:
        leaveSteps();
        if (cmdIpusProc)
            cmdIpusProc();
        return true;
    case F7:
        return true;
    case F8: {
        if (g->col() != colDate)
            return true;
        const int i = g->row() - 1;
        if (i < 0 || i >= w.grid.lines.size())
            return true;
        const QDate d = w.grid.lines[i].Date;
        if (d == newLineDate || d == emptyDate)
            return true;
        if (lineIsConfirmed() || (w.state.progMode == 4 && w.newLineDialogType != 2)) {
            p.log(QStringLiteral("can't change it"));
            return true;
        }
        hideEditor();
        g->SetFocus();
        return true;
    }
    default:
        return false;
    }
}

bool CellEditors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCell) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const int code = vbKeyCode(k);
            int shift = (k->modifiers() & Qt::ShiftModifier) ? fk::ShiftMask : 0;
            // Shift+Tab can arrive as Key_Backtab, so the shift bit is set from the key itself and
            // Tab moves backwards whatever the modifiers say.
            if (k->key() == Qt::Key_Backtab)
                shift |= fk::ShiftMask;
            if (code != 0 && txtCell_KeyDown(code, shift))
                return true;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            txtCell_DblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace maingrid
