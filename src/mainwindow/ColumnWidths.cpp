#include "mainwindow/ColumnWidths.h"

#include "platform/FlexGrid.h"

#include <algorithm>

namespace mainwindow {

QVector<int> mainColumnWidths(const MainColumnsInput& in)
{
    const ColumnIndexes& c = in.idx;
    QVector<int> w = in.currentWidths;
    // The columns the grid has (a second copy's grid has no balance column); without the
    // grid's widths, all of them.
    const int gridCols = w.isEmpty() ? c.colCount() : int(w.size());
    if (w.size() < c.colCount())
        w.resize(c.colCount());
    const bool narrowScreen = in.screenWidth == 12000;   // exactly 800 pixels

    w[c.colMark()] = in.progMode == 0 ? 165 : 15;
    w[c.colKind()] = 500;
    w[c.colDate()] = std::max(1120, in.boldDateWidth);
    w[c.colConfirm()] = narrowScreen ? 1050 : 1350;
    w[c.colIn()] = std::max(1350, in.boldAmountWidth);
    w[c.colOut()] = std::max(1350, in.boldAmountWidth);
    w[c.colType()] = in.isMergedFile ? 15 : (narrowScreen ? 1500 : 1900);
    w[c.colBalance()] = in.progMode == 3 ? 15 : std::max(1350, in.boldAmountWidth);

    // The detail column takes the rest, worked out in 16-bit whole numbers as every width here is:
    // a grid wider than that range counts as the widest the range holds.
    int rest = in.gridWidth - 80 - (in.vertScrollBarIsVisible ? 270 : 0);
    rest = std::clamp(rest, -32768, 32767);
    for (int i = 0; i < gridCols; ++i) {
        if (i != c.colDetail())
            rest -= w[i];
    }
    w[c.colDetail()] = std::max(rest, minDetailColWidth);
    return w;
}

QVector<int> snapshotColWidths(const QVector<int>& widths)
{
    QVector<int> saved(savedColWidthsCount, 0);
    for (int i = 0; i < widths.size() && i < savedColWidthsCount; ++i)
        saved[i] = widths[i];
    return saved;
}

GridColumnAccess columnAccess(platform::FlexGrid* grid)
{
    return GridColumnAccess{[grid] { return grid->cols(); },
                            [grid](int c) { return grid->colWidth(c); },
                            [grid](int c, int w) { grid->setColWidth(c, w); }};
}

void copyColumnWidths(const GridColumnAccess& from, const GridColumnAccess& to)
{
    const int n = std::min(from.cols(), to.cols());
    for (int j = 0; j < n; ++j)
        to.setColWidth(j, from.colWidth(j));
}

bool balanceUserColumnResize(const GridColumnAccess& mainGrid, const GridColumnAccess* bankGrid,
                             QVector<int>& savedColWidths, QSet<int>& draggedCols,
                             const ColumnIndexes& idx, int progMode)
{
    if (savedColWidths.size() < savedColWidthsCount)
        savedColWidths.resize(savedColWidthsCount);
    const int n = std::min(mainGrid.cols(), savedColWidthsCount);
    int changed = -1;
    for (int i = 0; i < n; ++i) {
        if (mainGrid.colWidth(i) == savedColWidths[i]) {
            draggedCols.remove(i);
        } else if (!draggedCols.contains(i)) {
            savedColWidths[i] = mainGrid.colWidth(i);
        } else if (changed < 0) {
            changed = i;
            draggedCols.remove(i);
        }
    }
    if (changed < 0)
        return false;

    if (changed == idx.colMark()) {
        mainGrid.setColWidth(changed, savedColWidths[changed]);
    } else {
        int diff = mainGrid.colWidth(changed) - savedColWidths[changed];
        const int target = changed == idx.colDetail() ? idx.colConfirm() : idx.colDetail();
        const int targetWidth = mainGrid.colWidth(target);
        if (targetWidth - diff < narrowestColWidth) {
            diff = targetWidth - narrowestColWidth;
            mainGrid.setColWidth(changed, savedColWidths[changed] + diff);
        }
        mainGrid.setColWidth(target, targetWidth - diff);
        savedColWidths[changed] = mainGrid.colWidth(changed);
        if (target < savedColWidthsCount)
            savedColWidths[target] = mainGrid.colWidth(target);
    }

    if (progMode != 6 && bankGrid)
        copyColumnWidths(mainGrid, *bankGrid);
    return true;
}

} // namespace mainwindow
