#pragma once
// Where the grids' own navigation keys move the current cell: Tab and Shift+Tab walk the cells
// of a row and carry on across the row ends; Right at the first column and Left at the last
// one (the grids read right to left) wrap to the row above or below. Every other key is left
// to the grid. Plain arithmetic over the grid's shape, without the widget.
#include <QVector>

#include <optional>

namespace maingrid {

struct CellPos {
    int row = 0;
    int col = 0;
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct GridShape {
    int rows = 0;
    int cols = 0;
    int fixedRows = 1;
    int fixedCols = 1;
};

// The cell that a key moves the cash-flow grid to; nothing when the grid handles the key.
// keyCode and shift as the grid's KeyDown passes them.
std::optional<CellPos> mainGridKeyMove(int keyCode, int shift, CellPos at, const GridShape& g);

// The same for the bank grid. In the daily-summary layout the arrows wrap at the columns of
// the daily summary; Tab follows the rules of the cash-flow grid in both layouts.
std::optional<CellPos> bankGridKeyMove(int keyCode, int shift, CellPos at, const GridShape& g,
                                       bool dailySummaryLayout);

// The row to go to when the current row is hidden (height 0): the first shown row below it,
// else the first shown row above it (down to row 1); the current row when it is shown or when
// no data row is shown. heights[r] is the height of row r in twips (index 0 the fixed row).
int nearestShownRow(const QVector<int>& heights, int current);

} // namespace maingrid
