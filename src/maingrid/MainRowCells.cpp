/*
 * Builds the texts, colours and bold of one row from a line, its balance and the row's context,
 * without touching a grid. A base back colour is chosen first and most columns take it; the
 * painted state comes last because it overwrites back colours set earlier. Cells left unwritten
 * keep the GridCell defaults.
 */
#include "maingrid/MainRowCells.h"

#include "maingrid/Balances.h"
#include "maingrid/Formats.h"
#include "startup/DisplayConstants.h"

namespace maingrid {

QString shortDateText(const QDate& d)
{
    if (!d.isValid() || d == emptyDate)
        return {};
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

MainRowCellArray mainRowCells(const lineRecord& line, double balance,
                              const ClassificationModel& model, const MainRowContext& ctx)
{
    MainRowCellArray cells;
    auto cell = [&cells](int col) -> GridCell& { return cells[size_t(col - colMark)]; };

    QColor someColor;
    // The order decides: the balancing line keeps its colour in each mode, and the day shade
    // applies only when progMode is not 0.
    if (line.id.toLongLong() == ctx.balancingLineID)
        someColor = display::balancingLineColor;
    else if (ctx.progMode == 0)
        someColor = QColor(255, 255, 255);
    else
        someColor = display::mainRowColors[ctx.shade ? 1 : 0];

    cell(colMark).back = display::markColumnColor;

    cell(colKind).text = FormatKind(line.kind);
    cell(colKind).back =
        (line.relate == 99 || line.relate == -1) ? display::balanceColumnColor : someColor;

    const int colorIndex = getColorNum(model, line.Memo);
    const QColor lineFore =
        colorIndex >= 0 && colorIndex < model.colorValues.size() ? model.colorValues[colorIndex]
                                                                 : QColor(0, 0, 0);
    // Indexes below the last colour are bold: with 5 colours, 0 to 3 are bold and 4 is not. A
    // negative index would give bold black.
    const bool lineBold = colorIndex < model.nColors() - 1;

    for (int col : {colDate, colConfirm, colDetail}) {
        cell(col).back = someColor;
        cell(col).fore = lineFore;
        cell(col).bold = lineBold;
    }
    cell(colDate).text = shortDateText(line.Date);
    cell(colConfirm).text = line.confirm;
    cell(colDetail).text = line.detail;

    auto amount = [&](int col, double value) {
        GridCell& c = cell(col);
        c.text = FormatSum(value);
        c.back = someColor;
        // A zero amount stays plain black even on a line with isTzefi.
        const bool tzefi = value != 0 && line.isTzefi;
        c.fore = tzefi ? display::tzefiForeColor : QColor(0, 0, 0);
        c.bold = tzefi;
    };
    amount(colIn, line.In);
    amount(colOut, line.out);

    cell(colType).text = line.Type;
    cell(colType).back = someColor;

    const bool hasBalance = ctx.progMode != 4;
    if (hasBalance) {
        GridCell& b = cell(colBalance);
        b.text = FormatSum(balance);
        b.back = display::bankRowColors[ctx.shade ? 1 : 0];
        const bool red = isBeyondCredit(balance, ctx.theCredit);
        b.fore = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
        b.bold = red;
    }

    // With a balance column the loop ends at colBalance - 1, without one at colOut. Only back
    // colours change; text colour and bold stay.
    if (ctx.isPainted) {
        // every cell from the kind to the second-to-last column of the grid
        const int last = (hasBalance ? colBalance : colOut + 1) - 1;
        for (int col = colKind; col <= last; ++col)
            cell(col).back = display::markColumnColor;
    }
    return cells;
}

} // namespace maingrid
