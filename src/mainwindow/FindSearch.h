#pragma once
// One step of the find over a grid's column: the text test with its numeric variants and the
// walk from the last row found, with the wrap-around question asked at most once per search.
// A match search skips rows marked "v" and never asks.
#include <QString>

#include <functional>

namespace mainwindow {

// "1,234.50-" gives "-1,234.50"; a text without a trailing sign is returned unchanged.
QString moveTrailingSign(const QString& text);

// Whether searchText occurs in cellText (letters by case); for a numeric cell (a trailing sign
// counts) also in the cell with its sign moved to the front, in the number with two decimals, a
// leading minus and no grouping, and in that with its sign moved. An empty text is in every cell.
bool cellTextMatches(const QString& cellText, const QString& searchText);

// The grid searched, as shown: rows 1 to rows - 1.
struct FindGridView {
    int rows = 0;
    std::function<QString(int row)> cell;         // the searched column's text
    std::function<bool(int row)> isCoordinated;   // the mark column, trimmed, is "v"
};

struct FindRequest {
    bool forward = true;
    bool isMatchSearch = false;
    int firstRow = 1;   // the first row searched (below the reset line when restricted)
    // The text searched; in a match search on the reference column only the cell's last
    // characters take part, as many as the text has.
    QString text;
    bool compareTails = false;
};

enum class FindOutcome { Hit, NotFound, Refused };

// Moves findRow one row in the direction, then walks until a row matches. At an end of the
// grid a plain find asks askWrap(atLastRow) once (findPosition remembers the question): true
// continues from the other end. On a hit findRow is the row found and findPosition is cleared.
FindOutcome findStep(const FindGridView& grid, const FindRequest& request, int& findRow,
                     bool& findPosition, const std::function<bool(bool atLastRow)>& askWrap);

} // namespace mainwindow
