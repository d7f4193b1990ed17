#pragma once
// Column widths of the cash-flow grid and the bank grid, in twips.
//
// mainColumnWidths(): the widths the layout gives msfgMain by screen width and mode; the detail
// column takes what the grid has left, never less than minDetailColWidth.
// balanceUserColumnResize(): what timerColWidth does every 300 ms: a column the user dragged gives
// or takes its difference through the detail column (the reference column when the detail column
// itself was dragged), the mark column snaps back, and the widths are copied to the bank grid.
// Widths that code set (a load making the grid's columns, a layout) are taken as they are.
// Both work over plain data or a tiny get/set interface, so no widget is needed to test them.
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

class QFont;
struct lineRecord;

namespace platform {
class FlexGrid;
}

namespace mainwindow {

inline constexpr int minDetailColWidth = 2700;
inline constexpr int savedColWidthsCount = 21;   // savedColWidths(0 .. 20)
inline constexpr int narrowestColWidth = 15;     // a width of 15 hides a column in practice

// The column index globals: FixedCols plus 0 to 8.
struct ColumnIndexes {
    int fixedCols = 1;
    int colMark() const { return fixedCols + 0; }
    int colKind() const { return fixedCols + 1; }
    int colDate() const { return fixedCols + 2; }
    int colConfirm() const { return fixedCols + 3; }
    int colDetail() const { return fixedCols + 4; }
    int colIn() const { return fixedCols + 5; }
    int colOut() const { return fixedCols + 6; }
    int colType() const { return fixedCols + 7; }
    int colBalance() const { return fixedCols + 8; }
    int colCount() const { return fixedCols + 9; }
};

inline constexpr int narrowestDetailColWidth = 1200;

// The figures that stand in the amount columns, and the widths (twips) they need there: each
// column's widest, and that of an ordinary file's widest (a figure of seven whole digits).
struct ColumnFigures {
    QStringList in, out, balance;
};
struct FigureWidths {
    int in = 0, out = 0, balance = 0;
    int ordinary = 0;
};

struct MainColumnsInput {
    int screenWidth = 0;          // twips
    int progMode = 2;
    bool isMergedFile = false;
    int gridWidth = 0;            // msfgMain.Width, twips
    bool vertScrollBarIsVisible = false;
    ColumnIndexes idx;
    QVector<int> currentWidths;   // the grid's widths now (the fixed columns keep theirs)
    // The widths, twips, that a bold date and the widest figure of each amount column take in
    // the grid's font with the cell's margins (boldFigureWidths): the date column and the amount
    // columns are never narrower. Where the amount columns are wider than an ordinary file's,
    // the detail column gives way below its least width by as much, down to
    // narrowestDetailColWidth, so that every figure stays in sight.
    int boldDateWidth = 0;
    FigureWidths figureWidths;
};

// The widest figures the lines grid shows in its amount columns, as the grid writes them: the
// largest income, the largest expense and the running balance farthest from zero, each with a
// minus (as wide as its negative). The first `count` lines are read.
ColumnFigures widestLineFigures(const QVector<lineRecord>& lines, int count);

// The longest text of a grid's column that reads as a number; empty when none does.
QString longestColumnFigure(const platform::FlexGrid& grid, int column);

// The widths, twips, that the widest figure of each column takes in the bold face of the grid's
// font with a cell's margins and grid line; never less than that of an ordinary file's widest.
FigureWidths boldFigureWidths(const QFont& gridFont, const ColumnFigures& figures);

// Every column's width after the layout (size = max(current size, idx.colCount())).
QVector<int> mainColumnWidths(const MainColumnsInput& in);

// The widths of the snapshot savedColWidths: the first 21 columns.
QVector<int> snapshotColWidths(const QVector<int>& widths);

// Get/set access to one grid's column widths.
struct GridColumnAccess {
    std::function<int()> cols;
    std::function<int(int)> colWidth;
    std::function<void(int, int)> setColWidth;
};

// One tick of timerColWidth. draggedCols holds the columns whose border the user dragged since
// their last tick; only the first of them whose width differs from savedColWidths is balanced
// (and leaves the set, as do dragged columns that kept their width). Any other column whose
// width differs goes into savedColWidths unbalanced. Returns true when a dragged column was
// handled (then the bank grid received the widths, unless progMode is 6 or no bank access is
// given). savedColWidths is grown to 21 elements when shorter.
bool balanceUserColumnResize(const GridColumnAccess& mainGrid, const GridColumnAccess* bankGrid,
                             QVector<int>& savedColWidths, QSet<int>& draggedCols,
                             const ColumnIndexes& idx, int progMode);

// Access to a FlexGrid's columns (the grid must outlive the access).
GridColumnAccess columnAccess(platform::FlexGrid* grid);

// Copies every column width of the main grid to the bank grid (columns both grids have).
void copyColumnWidths(const GridColumnAccess& from, const GridColumnAccess& to);

} // namespace mainwindow
