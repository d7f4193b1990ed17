/*
 * Decides what an edited income or expense amount does to a line, then carries that decision out.
 * planAmount works on a copy of the line and returns a verdict with the resulting record, touching
 * neither grid nor database. commitAmount acts on the plan in a fixed order: refusal, the question
 * about the reset line, UPDATE, record in memory, cells, and last the figures that depend on the
 * amount. Until the UPDATE has succeeded the amounts in memory are untouched, so a failed
 * statement needs only the cell text put back.
 */
#include "maingrid/AmountCommit.h"

#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/Money.h"

namespace maingrid {

QString withKindSign(const QString& kind, QChar sign)
{
    if (kind.isEmpty())
        return kind;
    // The first character is taken to be the sign and dropped without a look, so the kind must
    // start with one: "7" with '+' would become just "+".
    return sign + kind.mid(1);
}

QString amountNotNumericMessage(AmountSide side)
{
    return side == AmountSide::In ? QStringLiteral("הערך בטור ההכנסה אינו מספר")
                                  : QStringLiteral("הערך בטור ההוצאה אינו מספר");
}

QString amountTooLargeMessage(AmountSide side)
{
    return model::amountTooLargeMessage(side == AmountSide::In ? QStringLiteral("בטור ההכנסה")
                                                              : QStringLiteral("בטור ההוצאה"));
}

AmountPlan planAmount(AmountSide side, const QString& text, const lineRecord& line, bool onNewLine,
                      const model::ClassificationModel& model, const QString& defaultInType,
                      const QString& defaultOutType)
{
    AmountPlan p;
    p.after = line;
    // A blank cell counts as a typed zero: clearing an expense of 50 is a change to 0, while
    // clearing an amount that is already 0 is Unchanged.
    const QString typed = text.trimmed().isEmpty() ? model::FormatSum(0) : text.trimmed();
    const model::AmountReading amount = model::readAmountOrRefusal(typed);
    if (amount.verdict == model::AmountVerdict::NotANumber) {
        p.verdict = AmountPlan::NotNumeric;
        return p;
    }
    // a cell left as it shows the stored amount changes nothing, whatever that amount
    const double stored = side == AmountSide::In ? line.In : line.out;
    if (typed == model::FormatSum(stored)) {
        p.verdict = AmountPlan::Unchanged;
        return p;
    }
    if (amount.verdict == model::AmountVerdict::TooLarge) {
        p.verdict = AmountPlan::TooLarge;
        return p;
    }
    p.verdict = AmountPlan::Change;
    // a value that rounds to zero is zero, not "0.00-"
    p.value = amount.value;
    p.cellText = model::FormatSum(p.value);
    lineRecord& a = p.after;
    const bool keepKind = a.kind.isEmpty() && onNewLine;

    if (side == AmountSide::In) {
        a.In = p.value;
        // Income switches the line only when there was an expense to push out or the line is new.
        // With out = 50 and kind "-7", typing 100 gives In = 100, out = 0 and kind "+7";
        // correcting In from 100 to 120 on a saved line without an expense leaves kind and type
        // alone.
        if (p.value != 0 && (line.out != 0 || onNewLine)) {
            p.switched = true;
            a.out = 0;
            if (!keepKind)
                a.kind = withKindSign(a.kind, QLatin1Char('+'));
            // Only a type with a negative index is replaced here, and in the expense branch only
            // one with a positive index, so a type whose index is 0 survives a switch either way.
            if (model::getTypeIndex(model, a.Type) < 0)
                a.Type = defaultInType;
        }
    } else {
        const double oldOut = line.out;
        a.out = p.value;
        // An expense also switches the line when it rises from 0, because a saved line with no
        // expense may still carry an income kind and type. Going from 50 to 60 with In = 0
        // switches nothing.
        if (p.value != 0 && (oldOut == 0 || line.In != 0)) {
            p.switched = true;
            a.In = 0;
            if (!keepKind)
                a.kind = withKindSign(a.kind, QLatin1Char('-'));
            if (!a.Type.isEmpty() && model::getTypeIndex(model, a.Type) > 0)
                a.Type = defaultOutType;
        }
        // Tests the copy after the edit: with In = 0, clearing an expense of 50 ends here, whereas
        // with In = 100 the line keeps its income, kind and type.
        if (a.In == 0 && a.out == 0) {
            p.becameIncome = true;
            if (!keepKind)
                a.kind = withKindSign(a.kind, QLatin1Char('+'));
            a.Type = defaultInType;
        }
    }
    p.kindChanged = a.kind != line.kind;
    p.typeChanged = a.Type != line.Type;
    return p;
}

} // namespace maingrid

// ---- the amount branch of msfgMain_LeaveCell ------------------------------------------------
#include "maingrid/CellCommit.h"
#include "model/GridSetup.h"
#include "model/MainRowCells.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "model/DisplayConstants.h"
#include "platform/SqlIdentifier.h"
#include "shell/frmMain.h"

namespace maingrid {

// A non-zero amount on a line that is not a forecast matches neither branch and keeps the cell's
// present colour and weight.
void CellCommit::paintAmountCell(int row, int col, double value, bool isTzefi, bool forceBlack)
{
    platform::FlexGrid* g = w.msfgMain;
    if (value == 0 || forceBlack) {
        g->setCellForeColor(row, col, 0);
        g->setCellFontBold(row, col, false);
    } else if (isTzefi) {
        g->setCellForeColor(row, col, platform::fromQColor(model::display::tzefiForeColor));
        g->setCellFontBold(row, col, true);
    }
}

void CellCommit::commitAmount(Ctx& c, bool isIncome)
{
    platform::FlexGrid* g = w.msfgMain;
    const AmountSide side = isIncome ? AmountSide::In : AmountSide::Out;
    const double storedThis = isIncome ? c.line.In : c.line.out;
    const AmountPlan plan = planAmount(side, g->text(), c.line, c.onNewLine, w.grid.classification,
                                       w.state.defaultInType, w.state.defaultOutType);
    if (plan.verdict == AmountPlan::NotNumeric || plan.verdict == AmountPlan::TooLarge) {
        refuse(plan.verdict == AmountPlan::NotNumeric ? amountNotNumericMessage(side)
                                                      : amountTooLargeMessage(side),
               model::FormatSum(storedThis));
        return;
    }
    if (plan.verdict == AmountPlan::Unchanged) {
        if (g->text().trimmed().isEmpty())
            g->setText(model::FormatSum(storedThis));
        return;
    }
    if (canceledBecauseAboveRed(false)) {
        g->setText(model::FormatSum(storedThis));
        return;
    }
    g->setText(plan.cellText);
    bool sumWritten = false;
    if (!c.onNewLine) {
        const lineRecord& a = plan.after;
        // The values are bound by position, so a column appended to the text needs its value
        // appended to params in the same step, and the id comes last for the WHERE.
        QString sql = QStringLiteral("UPDATE %1 set [in] = ?, out = ?").arg(table().sql());
        QVariantList params{a.In, a.out};
        if (plan.kindChanged) {
            sql += QStringLiteral(", kind = ?");
            params << a.kind;
        }
        const int typeNum = model::GetTypeBigIndex(w.grid.classification, a.Type);
        // A type missing from the classification is left out of the statement, so notFoundIndex is
        // never written as a TypeNum.
        if (plan.typeChanged && typeNum != model::notFoundIndex) {
            sql += QStringLiteral(", TypeNum = ?");
            params << typeNum;
        }
        sql += QStringLiteral(" WHERE id = ?");
        params << c.line.id;
        if (!exec(sql, params)) {
            g->setText(model::FormatSum(storedThis));
            return;
        }
        sumWritten = true;
        // Both amounts are written: one that was no number is now the number the file holds,
        // and its cell an ordinary one (the current cell's colours come back when it is left).
        const int otherCol = isIncome ? model::colOut : model::colIn;
        if (model::isNoNumberAmountCell(c.line, otherCol)) {
            g->setTextMatrix(c.row, otherCol, model::FormatSum(isIncome ? a.out : a.In));
            g->setCellBackColor(c.row, otherCol, g->cellBackColor(c.row, model::colType));
        }
        c.line.inIsNoNumber = c.line.outIsNoNumber = false;
    }
    hasSetAnySumInCurNewLine = true;
    const bool painted = c.line.isPainted;
    const bool tzefi = c.line.isTzefi;
    // c.line refers into w.grid.lines, so this changes the grid's own record, from which
    // CalcBalances works out the balances below.
    c.line.In = plan.after.In;
    c.line.out = plan.after.out;
    c.line.kind = plan.after.kind;
    c.line.Type = plan.after.Type;
    paintAmountCell(c.row, c.col, plan.value, tzefi, false);
    if (plan.switched) {
        const int other = isIncome ? model::colOut : model::colIn;
        g->setTextMatrix(c.row, other, model::FormatSum(0));
        paintAmountCell(c.row, other, 0, tzefi, true);
    }
    if (plan.kindChanged)
        g->setTextMatrix(c.row, model::colKind, model::FormatKind(c.line.kind));
    if (plan.typeChanged)
        g->setTextMatrix(c.row, model::colType, c.line.Type);

    // sumWritten is set only once the UPDATE has gone through, so an amount typed on the unsaved
    // line does not refresh the daily summary.
    const bool dailyOnly = sumWritten && w.state.progMode == 6 && !c.onNewLine;
    if (dailyOnly && refreshDailySummaryProc)
        refreshDailySummaryProc();
    if (isIncome && dailyOnly)
        return;
    CalcBalances(c.row);
    if (painted && refreshMainSummaryLabelsProc)
        refreshMainSummaryLabelsProc();
    w.fitFigureColumns();
}

} // namespace maingrid
