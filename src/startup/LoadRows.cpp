/*
 * Gives the grid two functions that work out its rows from the loaded lines on demand: one writes
 * a row's texts, colours and bold, the other only returns the texts of a range of columns. Both
 * take their texts from the same ShownLineTexts, so a row reads the same whether it has been made
 * or not. The lines are looked up through a pointer at each call, so the grid state must outlive
 * both functions.
 */
#include "startup/LoadRows.h"

#include "model/MainGridState.h"
#include "platform/FlexGrid.h"

#include <memory>

namespace startup::detail {

namespace {
// The texts of a line's row as the grid shows them: the row maker writes them, and a reader of
// rows not made yet gets them without making the row.
struct ShownLineTexts {
    // Shared, so the copies held by the two functions fill and use one cache.
    std::shared_ptr<model::RowTextCache> cache;
    model::MainRowContext ctx;
    std::shared_ptr<const StoredAmountTextsById> stored;

    model::MainRowTextArray operator()(const lineRecord& L) const
    {
        model::MainRowTextArray texts = mainRowTexts(L, L.balance, *cache, ctx);
        // Such an amount was loaded as 0, so its stored text replaces that figure. A null text
        // leaves the other amount as it is.
        if (const auto it = stored->constFind(L.id); it != stored->cend()) {
            if (!it->in.isNull())
                texts[size_t(model::colIn - model::colMark)] = it->in;
            if (!it->out.isNull())
                texts[size_t(model::colOut - model::colMark)] = it->out;
        }
        return texts;
    }
};

platform::FlexRowMaker rowMaker(const MainGridState* grid, model::MainRowContext ctx, int fixedBack,
                                ShownLineTexts lineTexts)
{
    // Mutable because shade and isPainted are set in the function's own ctx for each row.
    return [grid, ctx, fixedBack, lineTexts](platform::FlexGridModel& m, int r) mutable {
        // Grid row 1 shows lines[0].
        const int i = r - 1;
        // Both bounds are needed: while a file is being read, nLines can be larger than the array.
        if (i >= grid->nLines || i >= grid->lines.size())
            return;
        const lineRecord& L = grid->lines[i];
        m.setBackColor(r, 0, fixedBack);
        m.setBold(r, 0, true);
        ctx.shade = i < grid->alternatingIndexes.size() ? grid->alternatingIndexes[i] : 0;
        ctx.isPainted = L.isPainted;
        const model::MainRowCellArray cells = mainRowLook(L, L.balance, *lineTexts.cache, ctx);
        const model::MainRowTextArray texts = lineTexts(L);
        const int lastCol = std::min<int>(m.cols() - 1, model::colMark + int(cells.size()) - 1);
        for (int c = model::colMark; c <= lastCol; ++c) {
            const model::GridCell& cell = cells[size_t(c - model::colMark)];
            // The mark column gets its colours and weight here but no text, and rowTexts likewise
            // gives it an empty one.
            if (c != model::colMark)
                m.setText(r, c, texts[size_t(c - model::colMark)]);
            m.setBackColor(r, c, cell.back.isValid() ? platform::fromQColor(cell.back) : 0);
            m.setForeColor(r, c, cell.fore.isValid() ? platform::fromQColor(cell.fore) : 0);
            m.setBold(r, c, cell.bold);
        }
    };
}

platform::FlexRowTexts rowTexts(const MainGridState* grid, ShownLineTexts lineTexts)
{
    return [grid, lineTexts](int r, int firstCol, int lastCol) {
        const int i = r - 1;
        const bool hasLine = i < grid->nLines && i < grid->lines.size();
        // A row without a line still gives one empty text per column asked for: columns 2 to 4
        // give three.
        const model::MainRowTextArray texts = hasLine ? lineTexts(grid->lines[i]) : model::MainRowTextArray{};
        QStringList shown;
        shown.reserve(std::max(0, lastCol - firstCol + 1));
        for (int c = firstCol; c <= lastCol; ++c)
            shown << (c > model::colMark && c <= model::colBalance ? texts[size_t(c - model::colMark)] : QString());
        return shown;
    };
}
} // namespace

MainRows mainRows(const MainGridState& g, model::MainRowContext ctx, int fixedBack,
                  const StoredAmountTextsById& storedTexts)
{
    // The stored texts are copied into shared ownership, so the caller's table need not live on.
    const ShownLineTexts lineTexts{std::make_shared<model::RowTextCache>(g.classification), ctx,
                                   std::make_shared<const StoredAmountTextsById>(storedTexts)};
    return {rowMaker(&g, ctx, fixedBack, lineTexts), rowTexts(&g, lineTexts)};
}

} // namespace startup::detail
