/*
 * Computes the cell a navigation key leads to from the position and the grid's shape alone,
 * without moving anything. Tab gets a target at each position, while the arrows get one only at
 * the row ends; an empty result means no special move.
 */
#include "maingrid/NavigationKeys.h"

#include "model/GridSetup.h"
#include "platform/FlexGrid.h"

namespace maingrid {

namespace {


// Tab and Shift+Tab, the same in both grids.
std::optional<CellPos> tabMove(int shift, CellPos at, const GridShape& g)
{
    // Column cols - 2 is the last stop. With 10 columns and 1 fixed, Tab in column 8 goes to
    // column 2 of the next row; on the last row it steps back to column 7.
    if (shift == 0) {
        if (at.col < g.cols - 2)
            return CellPos{at.row, at.col + 1};
        if (at.row < g.rows - 1)
            return CellPos{at.row + 1, g.fixedCols + 1};
        return CellPos{at.row, at.col - 1};
    }
    if (at.col > g.fixedCols)
        return CellPos{at.row, at.col - 1};
    if (at.row > g.fixedRows)
        return CellPos{at.row - 1, g.cols - 2};
    return CellPos{at.row, at.col + 1};
}

struct ArrowBounds {
    int firstCol;      // Right acts at or before it
    int wrapUpCol;     // ... and wraps to this column of the row above
    int lastCol;       // Left acts at or after it
    int wrapDownCol;   // ... and wraps to this column of the row below
};

// Right leads to lower columns and the row above, Left to higher columns and the row below. At the
// first or last row the move turns back one column instead.
std::optional<CellPos> arrowMove(int keyCode, CellPos at, const GridShape& g, const ArrowBounds& b)
{
    if (keyCode == platform::flexkey::Right && at.col <= b.firstCol) {
        if (at.row > g.fixedRows)
            return CellPos{at.row - 1, b.wrapUpCol};
        return CellPos{at.row, at.col + 1};
    }
    if (keyCode == platform::flexkey::Left && at.col >= b.lastCol) {
        if (at.row < g.rows - 1)
            return CellPos{at.row + 1, b.wrapDownCol};
        return CellPos{at.row, at.col - 1};
    }
    return std::nullopt;
}

} // namespace

std::optional<CellPos> mainGridKeyMove(int keyCode, int shift, CellPos at, const GridShape& g)
{
    if (keyCode == platform::flexkey::Tab)
        return tabMove(shift, at, g);
    return arrowMove(keyCode, at, g, {g.fixedCols, model::colType, g.cols - 1, g.fixedCols + 1});
}

std::optional<CellPos> bankGridKeyMove(int keyCode, int shift, CellPos at, const GridShape& g,
                                       bool dailySummaryLayout)
{
    if (keyCode == platform::flexkey::Tab)
        return tabMove(shift, at, g);
    if (dailySummaryLayout)
        return arrowMove(keyCode, at, g,
                         {model::dailySummaryCols[1], model::dailySummaryCols[8] - 1, model::dailySummaryCols[8],
                          model::dailySummaryCols[1] + 1});
    return arrowMove(keyCode, at, g, {g.fixedCols, model::colType, g.cols - 1, g.fixedCols + 1});
}

// Rows below are tried first, even if a shown row above is nearer: heights 20, 20, 0, 0, 20 with
// current 2 give 4. Row 0 is not a result of the search, and current is returned when no row is
// shown.
int nearestShownRow(const QVector<int>& heights, int current)
{
    const int rows = int(heights.size());
    if (current < 0 || current >= rows || heights[current] > 0)
        return current;
    for (int r = current + 1; r < rows; ++r)
        if (heights[r] >= 1)
            return r;
    for (int r = current - 1; r >= 1; --r)
        if (heights[r] >= 1)
            return r;
    return current;
}

} // namespace maingrid
