/*
 * Decides whether a cell matches a searched text and walks a column row by row until one does.
 * findStep() changes the caller's findRow and findPosition in place, so successive calls continue
 * one search; it reaches the grid and the user only through callbacks.
 */
#include "mainwindow/FindSearch.h"

#include "model/Formats.h"

namespace mainwindow {

QString moveTrailingSign(const QString& text)
{
    if (text.endsWith(QLatin1Char('+')) || text.endsWith(QLatin1Char('-')))
        return text.right(1) + text.left(text.size() - 1);
    return text;
}

bool cellTextMatches(const QString& cellText, const QString& searchText)
{
    // An apostrophe finds the backtick that older versions stored in its place, and back.
    if (model::apostropheKey(cellText).contains(model::apostropheKey(searchText), Qt::CaseSensitive))
        return true;
    // A trailing sign counts as numeric: the sign is read in front.
    QString signFirst = moveTrailingSign(cellText.trimmed());
    // "100+" has become "+100" by now; the plus is dropped so that "100" is converted.
    if (signFirst.startsWith(QLatin1Char('+')))
        signFirst.remove(0, 1);
    bool numeric = false;
    const double value = model::sumFromText(signFirst, &numeric);
    if (!numeric)
        return false;
    // "1,234.50-" gives "-1234.50" here, so a search for "1234.5" finds it although the grouped
    // text does not contain it.
    const QString plain = QString::number(value, 'f', 2);
    for (const QString& variant : {moveTrailingSign(cellText), plain, moveTrailingSign(plain)})
        if (variant.contains(searchText, Qt::CaseSensitive))
            return true;
    return false;
}

FindOutcome findStep(const FindGridView& grid, const FindRequest& request, int& findRow,
                     bool& findPosition, const std::function<bool(bool atLastRow)>& askWrap)
{
    const int lastRow = grid.rows - 1;
    // Stepping first keeps a repeated search from finding the same row again.
    findRow += request.forward ? 1 : -1;
    if (request.forward && findRow < request.firstRow)
        findRow = request.firstRow;
    for (;;) {
        if (request.forward && findRow > lastRow) {
            findRow = lastRow;
            if (request.isMatchSearch || findPosition)
                return FindOutcome::NotFound;
            // Set before asking, so reaching an end a second time returns NotFound and the loop
            // ends even when no row matches.
            findPosition = true;
            if (!askWrap || !askWrap(true))
                return FindOutcome::Refused;
            findRow = request.firstRow;
        } else if (!request.forward && findRow < request.firstRow) {
            if (request.isMatchSearch || findPosition) {
                findRow = request.firstRow;
                return FindOutcome::NotFound;
            }
            findPosition = true;
            if (!askWrap || !askWrap(false))
                return FindOutcome::Refused;
            findRow = lastRow;
        }
        // The range test is needed after a wrap too: in a grid with only a heading row lastRow is
        // 0, and no cell may be read.
        if (findRow >= 1 && findRow <= lastRow
            && !(request.isMatchSearch && grid.isCoordinated && grid.isCoordinated(findRow))) {
            QString cell = grid.cell(findRow);
            // For the text "3456" a cell "00123456" is cut to "3456", so differing leading digits
            // do not matter.
            if (request.compareTails)
                cell = cell.right(request.text.size());
            if (cellTextMatches(cell, request.text)) {
                findPosition = false;
                return FindOutcome::Hit;
            }
        }
        findRow += request.forward ? 1 : -1;
    }
}

} // namespace mainwindow
