/*
 * Works out the grid's column widths from the figures they must show, and keeps the total steady
 * when the user drags a column. The widest figures are collected as texts, measured in bold and
 * passed on to mainColumnWidths, which gives the detail column whatever the others leave. After
 * that, balanceUserColumnResize compares the grid with the saved widths and takes a dragged
 * column's change out of a neighbour. Widths are in units of 15 to the pixel, so the saved widths
 * must follow the grid for the next comparison to be right.
 */
#include "mainwindow/ColumnWidths.h"

#include "model/AmountText.h"
#include "model/Formats.h"
#include "model/LineRecord.h"
#include "platform/FlexGrid.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace mainwindow {

// Keeps the largest absolute value of each column and formats it as a negative, so that room for
// the sign is included: amounts of 50 and 1200 are measured as -1200. A count above the number of
// lines is cut to it.
ColumnFigures widestLineFigures(const QVector<lineRecord>& lines, int count)
{
    double in = 0, out = 0;
    model::AgorotSum::Wide balance = 0;
    bool beyond = false;
    const int n = std::min(count, int(lines.size()));
    for (int i = 0; i < n; ++i) {
        const lineRecord& L = lines[i];
        in = std::max(in, std::fabs(L.In));
        out = std::max(out, std::fabs(L.out));
        // A balance beyond the range has no number to compare, so it stays out of the maximum and
        // adds its own text at the end.
        if (L.balance.isBeyond())
            beyond = true;
        else
            balance = std::max(balance, L.balance.wide() < 0 ? -L.balance.wide() : L.balance.wide());
    }
    ColumnFigures figures{{model::FormatSum(-in)},
                          {model::FormatSum(-out)},
                          {model::FormatAgorotSum(model::AgorotSum::ofWide(-balance))}};
    if (beyond)
        figures.balance << model::FormatAgorotSum(model::AgorotSum::beyond());
    return figures;
}

QString longestColumnFigure(const platform::FlexGrid& grid, int column)
{
    QString longest;
    if (column < 0 || column >= grid.cols())
        return longest;
    for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
        const QString t = grid.textMatrix(r, column);
        // Length is counted in characters, not pixels; of equally long figures the first is kept,
        // and text that does not read as a number is skipped.
        if (t.size() > longest.size() && model::readNumberText(t))
            longest = t;
    }
    return longest;
}

FigureWidths boldFigureWidths(const QFont& gridFont, const ColumnFigures& figures)
{
    QFont bold = gridFont;
    bold.setBold(true);
    const QFontMetrics m(bold);
    const int margins = 4 + 2;   // the cell's text margins and its grid line
    const int ordinary = m.horizontalAdvance(QStringLiteral("0,000,000.00-"));
    const auto widest = [&](const QStringList& texts) {
        int w = ordinary;
        for (const QString& t : texts)
            w = std::max(w, m.horizontalAdvance(t));
        // Pixels become width units here: a text of 80 pixels gives (80 + 6) * 15 = 1290.
        return (w + margins) * 15;
    };
    // The last value is the width without any unusually long figure; mainColumnWidths measures
    // growth against it.
    return {widest(figures.in), widest(figures.out), widest(figures.balance), (ordinary + margins) * 15};
}

QVector<int> mainColumnWidths(const MainColumnsInput& in)
{
    const ColumnIndexes& c = in.idx;
    QVector<int> w = in.currentWidths;
    // The columns the grid has (a second copy's grid has no balance column); without the
    // grid's widths, all of them.
    const int gridCols = w.isEmpty() ? c.colCount() : int(w.size());
    // The vector is padded so that every index below is valid; gridCols keeps the real count, so a
    // column the grid lacks takes no space from the detail column.
    if (w.size() < c.colCount())
        w.resize(c.colCount());
    const bool narrowScreen = in.screenWidth == 12000;   // exactly 800 pixels

    // A width of 15 is a single pixel, which is how this column, the type and the balance are
    // folded away.
    w[c.colMark()] = in.progMode == 0 ? 165 : 15;
    w[c.colKind()] = 500;
    w[c.colDate()] = std::max(1120, in.boldDateWidth);
    w[c.colConfirm()] = narrowScreen ? 1050 : 1350;
    const FigureWidths& f = in.figureWidths;
    w[c.colIn()] = std::max(1350, f.in);
    w[c.colOut()] = std::max(1350, f.out);
    w[c.colType()] = in.isMergedFile ? 15 : (narrowScreen ? 1500 : 1900);
    w[c.colBalance()] = in.progMode == 3 ? 15 : std::max(1350, f.balance);
    // What the amount columns take beyond an ordinary file's width.
    const int ordinary = std::max(1350, f.ordinary);
    int figuresGrowth = 0;
    for (int col : {c.colIn(), c.colOut(), c.colBalance()})
        if (col < gridCols)
            figuresGrowth += std::max(0, w[col] - ordinary);

    // The detail column takes the rest, worked out in 16-bit whole numbers as every width here is:
    // a grid wider than that range counts as the widest the range holds.
    int rest = in.gridWidth - 80 - (in.vertScrollBarIsVisible ? 270 : 0);
    rest = std::clamp(rest, -32768, 32767);
    for (int i = 0; i < gridCols; ++i) {
        if (i != c.colDetail())
            rest -= w[i];
    }
    // Growth of the amount columns may eat into the detail column's usual minimum, but not below
    // the narrowest width. The total can therefore exceed the grid's width.
    w[c.colDetail()] = std::max(rest, std::max(narrowestDetailColWidth, minDetailColWidth - figuresGrowth));
    return w;
}

QVector<int> snapshotColWidths(const QVector<int>& widths)
{
    // The result has a fixed length: missing columns are saved as 0 and extra ones are left out.
    QVector<int> saved(savedColWidthsCount, 0);
    for (int i = 0; i < widths.size() && i < savedColWidthsCount; ++i)
        saved[i] = widths[i];
    return saved;
}

GridColumnAccess columnAccess(platform::FlexGrid* grid)
{
    // The callbacks hold the bare pointer, so the grid must outlive the result.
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
        // The caller marks the columns the user dragged. A difference in an unmarked column was
        // not a drag and just becomes the new saved width. Only the first dragged column with a
        // new width is balanced in this call; a later one stays marked.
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
        // The mark column cannot be resized: its saved width is put back.
        mainGrid.setColWidth(changed, savedColWidths[changed]);
    } else {
        int diff = mainGrid.colWidth(changed) - savedColWidths[changed];
        // The detail column pays for a change elsewhere, and the confirm column pays for a change
        // of the detail column. Dragging 1350 to 1650 takes a detail column of 3000 down to 2700.
        const int target = changed == idx.colDetail() ? idx.colConfirm() : idx.colDetail();
        const int targetWidth = mainGrid.colWidth(target);
        if (targetWidth - diff < narrowestColWidth) {
            // The target can give no more than this, so the dragged column is pulled back to match
            // and the target ends exactly at the narrowest width.
            diff = targetWidth - narrowestColWidth;
            mainGrid.setColWidth(changed, savedColWidths[changed] + diff);
        }
        mainGrid.setColWidth(target, targetWidth - diff);
        // Both widths are read back from the grid; a stale saved width would give a wrong
        // difference at the next drag.
        savedColWidths[changed] = mainGrid.colWidth(changed);
        if (target < savedColWidthsCount)
            savedColWidths[target] = mainGrid.colWidth(target);
    }

    if (progMode != 6 && bankGrid)
        copyColumnWidths(mainGrid, *bankGrid);
    return true;
}

} // namespace mainwindow
