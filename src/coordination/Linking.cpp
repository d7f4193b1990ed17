// Marking and linking rows on the coordination screen: the bank grid's marks, the links made by
// the coordinate command and their undo. The marks live in the window's grid state
// (paintedBankRows, isBankRowPainted, rowLinks); the colours are drawn from them.
#include "coordination/Coordination.h"

#include "model/WorkingTables.h"
#include "model/AgorotSum.h"
#include "model/ClassificationModel.h"
#include "model/DisplayConstants.h"
#include "model/Formats.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace coordination {

using model::TracedProc;
using platform::fromQColor;

namespace {
constexpr int kUnpaintedRowWhite = 0xFFFFFF;

// Sets a flag for the time of a scope and puts back what it was.
struct FlagScope {
    bool& flag;
    bool saved;
    // The earlier value is saved because scopes nest: toggleBankPaint sets alreadyAsked and then
    // calls cancelRowLink, which sets it again. Leaving the inner scope must not clear the flag
    // for the outer one.
    explicit FlagScope(bool& f) : flag(f), saved(f) { flag = true; }
    ~FlagScope() { flag = saved; }
};
} // namespace

bool Coordination::isBankRowAfterTarget(int row) const
{
    // Grid row 1 shows bankRows[0]; row 0 and rows past the list count as not after the target.
    if (row < 1 || row - 1 >= bankRows.size())
        return false;
    const QDate target = w.state.targetDate;
    return target.isValid() && bankRows[row - 1].date > target;
}

// Flips the painted state of the bank grid's current row, so callers must set that row first. A
// plain mark enters paintedBankRows and counts in the totals; a confirmed one gets the "v" and the
// matched colour instead. A row that already has its "v" belongs to a link, and unless
// alreadyAsked is set it can only be released by cancelling the whole link.
void Coordination::toggleBankPaint(bool isConfirmed)
{
    TracedProc p(QStringLiteral("toggleBankPaint"));
    auto& g = w.grid;
    platform::FlexGrid* b = w.msfgBank;
    const int r = b->row();
    if (r < 1 || r >= b->rows() || r >= g.isBankRowPainted.size())
        return;
    // With iBankRowAboveRed at -1 this blocks nothing, as r is at least 1 here.
    if (r <= g.iBankRowAboveRed && !g.allowPaintAboveRed)
        return;
    if (isBankRowAfterTarget(r) && !g.allowPaintAfterTargetDate)
        return;
    const int savedCol = b->col();
    b->setRedraw(false);
    auto redrawAndReturn = [&] {
        if (b->col() != savedCol)
            b->setCol(savedCol);
        // While suspendBankRedraw is set the grid stays frozen, and the caller that toggles many
        // rows must refresh it and turn redraw back on itself.
        if (!g.suspendBankRedraw) {
            b->refresh();
            b->setRedraw(true);
        }
    };

    if (b->textMatrix(r, model::colMark) == QLatin1String("v") && !g.alreadyAsked) {
        if (platform::msgBox(QStringLiteral("האם ברצונך לבטל התאמה זו"), platform::MsgButtons::YesNo,
                             platform::MsgIcon::Question, QStringLiteral("דונמר"), false, &w)
            == platform::MsgResult::Yes) {
            // cancelRowLink toggles each bank row of the link, this one included, back through
            // this method. The flag keeps those calls from asking again and lets them reach the
            // painting below.
            FlagScope asked(g.alreadyAsked);
            const int link = linkOfBankRow(g.rowLinks, r);
            if (link >= 0) {
                // linkOfBankRow gives an index from 0, while cancelRowLink counts from 1: index 0
                // is passed as 1.
                cancelRowLink(link + 1);
            } else {
                platform::msgBox(QStringLiteral("problem"), platform::MsgButtons::OK,
                                 platform::MsgIcon::None, QApplication::applicationName(), false, &w);
                p.log(QStringLiteral("failed to find the row link"));
            }
        }
        redrawAndReturn();
        return;
    }

    const bool painted = !g.isBankRowPainted[r];
    g.isBankRowPainted[r] = painted;
    int colour = kUnpaintedRowWhite;
    if (painted)
        colour = fromQColor(isConfirmed ? model::display::matchedRowColor : model::display::markColumnColor);
    // Clearing starts one column to the right of the mark, whose cell is dealt with separately
    // below. The last column is never coloured.
    for (int c = painted ? model::colMark : model::colMark + 1; c <= b->cols() - 2; ++c)
        b->setCellBackColor(r, c, colour);
    if (!painted) {
        // The text tested here is still the old one, so the "v" must not be cleared before this
        // point. A confirmed row gets its mark cell back from the matched colour to the mark
        // colour; a plain mark's cell already has that colour, and its row just leaves the list.
        if (!b->textMatrix(r, model::colMark).isEmpty())
            b->setCellBackColor(r, model::colMark, fromQColor(model::display::markColumnColor));
        else
            g.paintedBankRows.removeAll(r);
    } else if (!isConfirmed && !g.paintedBankRows.contains(r)) {
        // A row listed twice would be counted twice in the totals and in the number of marked
        // rows.
        g.paintedBankRows.append(r);
    }
    refreshBankSummaryLabels();
    b->setTextMatrix(r, model::colMark, painted && isConfirmed ? QStringLiteral("v") : QString());
    redrawAndReturn();
}

// Recomputes everything from paintedBankRows on each call, so the list must be up to date
// beforehand. With no marked rows the labels are emptied rather than showing zeros.
void Coordination::refreshBankSummaryLabels()
{
    const auto& rows = w.grid.paintedBankRows;
    if (rows.isEmpty()) {
        for (QLabel* l : {w.lblBankTotalIn, w.lblBankTotalOut, w.lblBankLinesSelected})
            l->setText(QString());
        w.placeMarkedTotals();
        return;
    }
    model::AgorotSum in;   // the agorot the rows show, added as whole numbers
    model::AgorotSum out;
    for (int r : rows) {
        in += model::shownTextAgorot(w.msfgBank->textMatrix(r, model::colIn));
        out += model::shownTextAgorot(w.msfgBank->textMatrix(r, model::colOut));
    }
    w.lblBankTotalIn->setText(model::FormatAgorotSum(in));
    w.lblBankTotalOut->setText(model::FormatAgorotSum(out));
    w.lblBankLinesSelected->setText(rows.size() == 1
                                        ? QStringLiteral("שורה אחת מסומנת")
                                        : QString::number(rows.size()) + QStringLiteral(" שורות מסומנות"));
    w.placeMarkedTotals();
}

void Coordination::msfgBank_MouseDown(int button, int shift, int x, int y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    TracedProc p(QStringLiteral("msfgBank_MouseDown"), true);
    if (w.grid.openDBisBusy) {
        p.log(QStringLiteral("openDBisBusy is true"));
        return;
    }
    if (w.state.progMode == 6 || !w.cmdCoordinate->isVisible())
        return;
    platform::FlexGrid* b = w.msfgBank;
    int r = -1;
    int c = -1;
    // The position arrives in twips, while cellAt expects pixels.
    const QPoint at(x / platform::twipsPerPixel, y / platform::twipsPerPixel);
    // Only a click in the mark column toggles. The cell found serves for this test; the row
    // toggled is the grid's current one.
    if (!b->cellAt(at, &r, &c) || c != model::colMark || b->row() <= 0)
        return;
    toggleBankPaint(false);
    w.msfgBank_EnterCell();
}

// Moves the grid's current row and leaves it there; a caller that needs the old position must
// restore it, as cancelRowLink does.
void Coordination::toggleBankRow(int row, bool isConfirmed)
{
    w.msfgBank->setRow(row);
    toggleBankPaint(isConfirmed);
}

void Coordination::toggleMainRow(int index, bool isConfirmed)
{
    // A negative index is what getLineIndexByID gives for a line that is not loaded, so callers
    // may pass its result unchecked.
    if (index < 0 || !togglePaintProc)
        return;
    w.msfgMain->setRow(index + 1);
    togglePaintProc(isConfirmed);
}

// Undoes one link, numbered from 1: the lines go back to what dunmar holds, or are deleted if this
// coordination made them, then the marks on both grids are toggled off, and the link is dropped
// from rowLinks last. An out-of-range number does nothing.
void Coordination::cancelRowLink(int linkIndex)
{
    TracedProc p(QStringLiteral("cancelRowLink"));
    auto& g = w.grid;
    if (linkIndex < 1 || linkIndex > g.rowLinks.size())
        return;
    const model::RowLink link = g.rowLinks[linkIndex - 1];
    // The toggles below move the current row of both grids, so the positions are kept here and
    // restored afterwards.
    const int mainRow = w.msfgMain->row();
    const int bankRow = w.msfgBank->row();
    FlagScope summary(g.suspendSummaryLabels);
    FlagScope asked(g.alreadyAsked);
    for (qint64 id : link.lineIds) {
        const int i = w.getLineIndexByID(id);
        if (i < 0) {
            // Not among the loaded lines: nothing in the grid to undo.
            p.log(QStringLiteral("line not loaded: ") + QString::number(id));
            continue;
        }
        try {
            // The coordination works on a copy, so a line's presence in dunmar tells that it
            // existed before; a line found only in the copy was added during the coordination.
            const bool inDunmar = w.state.cn->queryOne(QStringLiteral("SELECT id FROM dunmar WHERE id=?"),
                                                      {id}).has_value();
            if (inDunmar) {
                revertRow(id);
                // No longer coordinated: shown again even while the coordinated rows are hidden.
                w.msfgMain->setRowHeight(i + 1, model::rowHeightTwips);
            } else {
                // A line this coordination made (a balancing line): it goes.
                w.msfgMain->setRowHeight(i + 1, 0);
                w.connections.executeSQL(p.name(), QStringLiteral("DELETE FROM ") + model::kWorkingLines + QStringLiteral(" WHERE id=?"),
                                         {id});
            }
        } catch (const platform::DbError& e) {
            // A failed statement affects only its own line: the loop goes on, the line's mark is
            // still toggled and the link is still removed.
            p.log(e.message());
        }
        toggleMainRow(i, true);
    }
    {
        // Holds back the repaint for each row; the grid is refreshed once, after the link is
        // removed.
        FlagScope bank(g.suspendBankRedraw);
        for (int r : link.bankRows) {
            toggleBankRow(r, true);
            if (r >= 1 && r < w.msfgBank->rows())
                w.msfgBank->setRowHeight(r, model::rowHeightTwips);
        }
    }
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    if (mainRow >= 1 && mainRow < w.msfgMain->rows())
        w.msfgMain->setRow(mainRow);
    if (bankRow >= 1 && bankRow < w.msfgBank->rows())
        w.msfgBank->setRow(bankRow);
    // Later links move down one place, so a link number obtained before this call may now mean
    // another link.
    g.rowLinks.removeAt(linkIndex - 1);
    w.msfgBank->refresh();
    w.msfgBank->setRedraw(true);
    w.maybeDrawLine();
}

// Puts the amounts and date that dunmar holds back through setInOutAndDate. An amount that cannot
// be read counts as 0 and an invalid date becomes emptyDate. Database errors are not caught here;
// cancelRowLink handles them for each line.
void Coordination::revertRow(qint64 id)
{
    TracedProc p(QStringLiteral("revertRow"));
    const auto row = w.state.cn->queryOne(
        QStringLiteral("SELECT \"in\", \"out\", date FROM dunmar WHERE id=?"), {id});
    if (!row)
        return;
    const int i = w.getLineIndexByID(id);
    if (i < 0)
        return;
    const QDate date = platform::storedDate(row->value(QStringLiteral("date")));
    const auto stored = [&row](const QString& field) {
        return model::fromAgorot(platform::storedAgorot(row->value(field)).value_or(0));
    };
    setInOutAndDate(i, stored(QStringLiteral("in")), stored(QStringLiteral("out")),
                    date.isValid() ? date : emptyDate);
}

// Brings a loaded line and its grid row in step with the working copy after a change there. The in
// and out amounts are not among the fields read, so they stay as they were.
void Coordination::refreshRow(qint64 id)
{
    TracedProc p(QStringLiteral("refreshRow"));
    const int i = w.getLineIndexByID(id);
    if (i < 0)
        return;
    std::optional<platform::Row> row;
    try {
        row = w.state.cn->queryOne(QStringLiteral("SELECT date, kind, confirm, detail, TypeNum FROM ")
                                                  + model::kWorkingLines + QStringLiteral(" WHERE id=?"),
                                   {id});
    } catch (const platform::DbError& e) {
        p.log(e.message());
        return;
    }
    p.log(QStringLiteral("rs.RecordCount=") + QString::number(row ? 1 : 0));
    platform::FlexGrid* m = w.msfgMain;
    if (!row) {
        // A line gone from the copy is hidden, not removed, because line i must remain at grid row
        // i + 1.
        m->setRowHeight(i + 1, 0);
        return;
    }
    lineRecord& L = w.grid.lines[i];
    const QDate date = platform::storedDate(row->value(QStringLiteral("date")));
    L.Date = date.isValid() ? date : emptyDate;
    const QString kind = row->text(QStringLiteral("kind"));
    // An unknown kind is logged and the line keeps the kind it had, while the other fields are
    // still updated.
    if (isCategory(w.grid.classification, kind)) {
        L.kind = kind;
    } else {
        model::writeLog(p.name(), QStringLiteral("invalid kind in database: ") + kind
                                        + QStringLiteral(", length=") + QString::number(kind.size()));
    }
    L.confirm = row->text(QStringLiteral("confirm"));
    L.detail = row->text(QStringLiteral("detail"));
    L.Type = row->isNull(QStringLiteral("TypeNum"))
                 ? QString()
                 : getTypeName(w.grid.classification, int(row->integer(QStringLiteral("TypeNum"))));
    m->setTextMatrix(i + 1, model::colDate, L.Date == emptyDate ? QString() : model::shortDateText(L.Date));
    m->setTextMatrix(i + 1, model::colKind, model::FormatKind(L.kind));
    m->setTextMatrix(i + 1, model::colConfirm, L.confirm);
    m->setTextMatrix(i + 1, model::colDetail, L.detail);
    m->setTextMatrix(i + 1, model::colType, L.Type);
}

void Coordination::chkShowCoordinatedRows_Click()
{
    TracedProc p(QStringLiteral("chkShowCoordinatedRows_Click"), true);
    if (toggleCoordinatedRowsVisibilityProc)
        toggleCoordinatedRowsVisibilityProc(w.chkShowCoordinatedRows->isChecked());
    w.msfgMain->setFocus();
    if (msfgMain_GotFocusProc)
        msfgMain_GotFocusProc();
}

// Applies to the last entry of rowLinks, so the new link must be appended before this is called.
// While coordinated rows are shown it does nothing.
void Coordination::maybeHideNewRowLink()
{
    TracedProc p(QStringLiteral("maybeHideNewRowLink"));
    const auto& links = w.grid.rowLinks;
    if (w.chkShowCoordinatedRows->isChecked() || links.isEmpty())
        return;
    // The minimum is lowered first, so that it does not stand in the way of the zero heights set
    // below.
    w.msfgMain->setRowHeightMin(0);
    w.msfgBank->setRowHeightMin(0);
    for (qint64 id : links.last().lineIds) {
        const int i = w.getLineIndexByID(id);
        if (i >= 0)
            w.msfgMain->setRowHeight(i + 1, 0);
    }
    for (int r : links.last().bankRows)
        w.msfgBank->setRowHeight(r, 0);
    if (goToVisibleRowsProc)
        goToVisibleRowsProc();
}

void Coordination::unmarkAll()
{
    TracedProc p(QStringLiteral("unmarkAll"));
    auto& g = w.grid;
    {
        // Both flags are released at the end of this block, before the main labels are rebuilt and
        // the bank grid is drawn once for all rows.
        FlagScope summary(g.suspendSummaryLabels);
        const QSet<QString> ids = g.paintedIDs.value_or(QSet<QString>());
        for (const QString& id : ids)
            toggleMainRow(w.getLineIndexByID(lineRecord::idNamed(id.trimmed())), true);
        FlagScope bank(g.suspendBankRedraw);
        // A copy is needed: toggling a plain mark off removes its row from paintedBankRows, which
        // would change the list during the loop.
        const QList<int> rows = g.paintedBankRows;
        for (int r : rows)
            toggleBankRow(r, true);
    }
    if (refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    w.msfgBank->refresh();
    w.msfgBank->setRedraw(true);
}

} // namespace coordination
