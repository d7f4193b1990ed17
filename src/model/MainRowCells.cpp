/*
 * Builds what one line shows in the main grid: mainRowTexts gives the texts, mainRowLook the
 * colours and the bold, and mainRowCells joins the two column by column. Both halves go through a
 * RowTextCache, which works out a colour number or the shown form of a kind once and then reuses
 * it, so rows built with the same cache share that work.
 */
#include "model/MainRowCells.h"

#include "model/Balances.h"
#include "model/Formats.h"
#include "model/DisplayConstants.h"

#include <cstdio>

namespace model {

QString shortDateText(const QDate& d)
{
    if (!d.isValid() || d == emptyDate)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day(), d.month(), d.year());
    return QString::fromLatin1(buf);
}

RowTextCache::RowTextCache(const ClassificationModel& model) : m_model(model)
{
    // The kinds are copied here once: a category added to the model later is not found by this
    // cache.
    for (const QString& k : model.categories)
        m_kinds.insert(k);
}

bool RowTextCache::isCategory(const QVariant& kind) const
{
    if (!kind.isValid() || kind.isNull())
        return false;
    return isCategory(kind.toString());
}

const QString& RowTextCache::typeName(int typeNum)
{
    auto it = m_typeNames.find(typeNum);
    if (it == m_typeNames.end())
        it = m_typeNames.insert(typeNum, getTypeName(m_model, typeNum));
    return *it;
}

int RowTextCache::colorNum(const QString& colorName)
{
    auto it = m_colorNums.find(colorName);
    if (it == m_colorNums.end())
        it = m_colorNums.insert(colorName, getColorNum(m_model, colorName));
    return *it;
}

const QString& RowTextCache::kindShown(const QString& kind)
{
    auto it = m_kindShown.find(kind);
    if (it == m_kindShown.end())
        it = m_kindShown.insert(kind, FormatKind(kind));
    return *it;
}

QString RowTextCache::sum(double amount)
{
    if (amount != 0)
        return FormatSum(amount);
    if (m_zeroSum.isNull())
        m_zeroSum = FormatSum(0);
    return m_zeroSum;
}

const QString& RowTextCache::dateText(const QDate& d)
{
    // Only the last date is remembered, which pays off when neighbouring rows share a date. The
    // returned reference is to that one text, so a call with another date changes it under the
    // caller.
    if (d != m_lastDate || m_lastDateText.isNull()) {
        m_lastDate = d;
        m_lastDateText = shortDateText(d);
        // A null text means that nothing is cached yet, so the null that shortDateText gives for
        // emptyDate is stored as an empty, non-null one; otherwise it would be worked out again on
        // each call.
        if (m_lastDateText.isNull())
            m_lastDateText = QLatin1String("");
    }
    return m_lastDateText;
}

MainRowCellArray mainRowCells(const lineRecord& line, AgorotSum balance,
                              const ClassificationModel& model, const MainRowContext& ctx)
{
    // This cache lives for one row only; a caller with many rows should pass its own.
    RowTextCache cache(model);
    return mainRowCells(line, balance, cache, ctx);
}

MainRowTextArray mainRowTexts(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                              const MainRowContext& ctx)
{
    MainRowTextArray texts;
    auto text = [&texts](int col) -> QString& { return texts[size_t(col - colMark)]; };
    text(colKind) = cache.kindShown(line.kind);
    text(colDate) = cache.dateText(line.Date);
    text(colConfirm) = line.confirm;
    text(colDetail) = line.detail;
    text(colIn) = cache.sum(line.In);
    text(colOut) = cache.sum(line.out);
    text(colType) = line.Type;
    // Must stay the same test as hasBalance in mainRowLook, so that mode 4 leaves both the text
    // and the look of the balance unset.
    if (ctx.progMode != 4)
        text(colBalance) = balance == 0 ? cache.sum(0) : FormatAgorotSum(balance);
    return texts;
}

MainRowCellArray mainRowLook(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                             const MainRowContext& ctx)
{
    const ClassificationModel& model = cache.model();
    MainRowCellArray cells;
    auto cell = [&cells](int col) -> GridCell& { return cells[size_t(col - colMark)]; };

    QColor someColor;
    // The order matters: the balancing line keeps its colour in every mode, and shading applies
    // only when progMode is not 0.
    if (line.id == ctx.balancingLineID)
        someColor = model::display::balancingLineColor;
    else if (ctx.progMode == 0)
        someColor = QColor(255, 255, 255);
    else
        someColor = model::display::mainRowColors[ctx.shade ? 1 : 0];

    cell(colMark).back = model::display::markColumnColor;
    cell(colKind).back =
        (line.relate == 99 || line.relate == -1) ? model::display::balanceColumnColor : someColor;

    const int colorIndex = cache.colorNum(line.Memo);
    const QColor lineFore =
        colorIndex >= 0 && colorIndex < model.colorValues.size() ? model.colorValues[colorIndex]
                                                                 : QColor(0, 0, 0);
    // Every colour but the last is bold: with 5 colours, indexes 0 to 3 are bold and 4 is plain.
    const bool lineBold = colorIndex < model.nColors() - 1;

    for (int col : {colDate, colConfirm, colDetail}) {
        cell(col).back = someColor;
        cell(col).fore = lineFore;
        cell(col).bold = lineBold;
    }

    auto amount = [&](int col, double value) {
        GridCell& c = cell(col);
        c.back = isNoNumberAmountCell(line, col) ? model::display::noNumberAmountColor : someColor;
        // A zero amount stays plain black even on a forecast line, so only the side that holds
        // money stands out.
        const bool tzefi = value != 0 && line.isTzefi;
        c.fore = tzefi ? model::display::tzefiForeColor : QColor(0, 0, 0);
        c.bold = tzefi;
    };
    amount(colIn, line.In);
    amount(colOut, line.out);

    cell(colType).back = someColor;

    const bool hasBalance = ctx.progMode != 4;
    if (hasBalance) {
        GridCell& b = cell(colBalance);
        b.back = model::display::bankRowColors[ctx.shade ? 1 : 0];
        const bool red = isBeyondCredit(balance, ctx.theCredit);
        b.fore = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
        b.bold = red;
    }

    // Comes after the other backgrounds because it overwrites them, the no-number mark included.
    // The balance cell keeps its own; in mode 4 the painting ends at colOut.
    if (ctx.isPainted) {
        // every cell from the kind to the second-to-last column of the grid
        const int last = (hasBalance ? colBalance : colOut + 1) - 1;
        for (int col = colKind; col <= last; ++col)
            cell(col).back = model::display::markColumnColor;
    }
    return cells;
}

MainRowCellArray mainRowCells(const lineRecord& line, AgorotSum balance, RowTextCache& cache,
                              const MainRowContext& ctx)
{
    MainRowCellArray cells = mainRowLook(line, balance, cache, ctx);
    MainRowTextArray texts = mainRowTexts(line, balance, cache, ctx);
    // Both arrays start at colMark, so the same index is the same column.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i].text = std::move(texts[i]);
    return cells;
}

} // namespace model
