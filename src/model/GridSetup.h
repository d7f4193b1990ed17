#pragma once
// What both grids of the main window share: the column indexes, the headings, the row height,
// the clipping of row numbers and the placement of the red line under the reset line.
// Plain arithmetic; the widgets are set up from it by the loader and the layout.
#include <QString>

namespace model {

constexpr int FixedCols = 1;
constexpr int colMark = FixedCols + 0;
constexpr int colKind = FixedCols + 1;
constexpr int colDate = FixedCols + 2;
constexpr int colConfirm = FixedCols + 3;
constexpr int colDetail = FixedCols + 4;
constexpr int colIn = FixedCols + 5;
constexpr int colOut = FixedCols + 6;
constexpr int colType = FixedCols + 7;
constexpr int colBalance = FixedCols + 8;
constexpr int colKindCopy = colKind;   // the columns a search may run in
constexpr int colTypeCopy = colType;
inline constexpr int dailySummaryCols[9] = {0, 0, 1, 2, 3, 4, 5, 6, 7};

constexpr int rowHeightTwips = 270;    // a data row; 0 hides it
constexpr int col0WidthTwips = 200;
constexpr int col0Alignment = 2;       // left, bottom
constexpr int redLineHeightTwips = 35;

// The cash-flow grid has no balance column in a second copy (mode 4).
int mainGridCols(qint32 progMode);

// The heading of a column of the cash-flow grid; the balance heading is left out in mode 4.
QString mainHeading(int col, qint32 progMode);

// A row number forced into the data rows 1 .. rows-1 (0 for a grid with no data row).
int clipRow(int row, int rows);

// Where the red line goes over a grid (all in twips, relative to the window).
struct RedLineGeometry {
    int left = 0;
    int width = 0;
    int top = 0;
    bool visible = false;
};

struct GridMetrics {
    int left = 0, top = 0, width = 0, height = 0;   // the grid
    int rows = 0;                                   // Rows
    int row1Height = 0;                             // RowHeight(1)
    int rowPos = 0;                                 // RowPos of the row above the line
    int rowHeight = 0;                              // RowHeight of that row
    bool rowIsVisible = false;                      // RowIsVisible of that row
};

// The vertical scroll bar counts as shown when the grid is lower than all its rows + 45.
bool vertScrollBarIsVisible(const GridMetrics& g);
// The line across the grid on the lower edge of the row; hidden when the row is not visible
// or the line would fall at or below the grid's lower edge.
RedLineGeometry redLineGeometry(const GridMetrics& g);

} // namespace model