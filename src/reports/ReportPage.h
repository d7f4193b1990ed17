#pragma once
// The HTML page of a period report (by kinds or by types; the comparison report writes the same
// format): a screen part with a frozen header row and names column over scrolling sums, and a
// print part of pages of eleven columns. Every table of a page has the same rows; every column
// table has the id `tblperiodsums`, so the document holds 2 × (columns) of them, the screen
// part's first.
#include <QString>
#include <QStringList>
#include <QVector>

namespace reports {

// Columns per print page.
inline constexpr int kPrintColumns = 11;

struct PageRow {
    bool hidden = false;      // the row starts hidden
    QString nameCell;         // the names table's cell, one line of HTML
    QVector<QString> cells;   // one cell line per column: the total column, then each period
};

struct PageLayout {
    bool typePage = false;
    QString title;            // plain text; escaped by the writer
    QStringList periodHeaders;   // plain text, one per period column
    int nameWidth = 0;        // widest row name in pixels
    QString zoom = QStringLiteral("1.1");
    // For a page whose columns are not periods: the header cell of each column, one line of
    // HTML each (escaped by the caller), in place of the total column and the period headers.
    QStringList columnHeaderCells;
    // Plain text lines under the title, each after a line break; escaped by the writer.
    QStringList subtitleLines;
    // Style rules written after the page's own.
    QString extraStyle;
};

// The number of print pages for nPeriods period columns and the total column.
int printPageCount(int nPeriods);

// The whole page, UTF-8 text once encoded.
QString reportPageHtml(const PageLayout& layout, const QVector<PageRow>& rows);

// text as page HTML: escaped, and each left-to-right isolate of it (U+2066 ... U+2069, as
// model::ltrText and dateRangeText make) written as a <bdi dir=ltr> element that no line breaks
// inside. The browser keeps such an element's characters in order on the screen and on paper
// alike; the bare marks it draws right on the screen but reversed on paper (a date 29/02/2024
// printed as 4202/20/92).
QString pageText(const QString& text);

// The names cell of a row named from the file: `attributes` (its class, its id) and the name on
// one line, whole in the cell's title, which the screen shows under the pointer where the name is
// cut (the page's cut_names). A name with a Hebrew letter reads from the right as the page does;
// one of Latin letters or digits alone reads from the left, so that where it is cut its
// beginning still shows.
QString fileNameCell(const QString& attributes, const QString& name);

// The opening tag of a row: "<tr>" or, for a hidden row, with display:none.
QString rowOpenTag(bool hidden);

// A link cell of a period column: a click reports "style code period flag". The code is put in
// the link only when it is a sign followed by digits (a kind id) or digits (a type number);
// otherwise the cell shows its amount without a link. cellAttributes (with a leading blank) are
// added to the cell's tag.
QString linkCell(int style, const QString& code, int period, bool nonZero, const QString& amountText,
                 const QString& cellAttributes = {});

// The border style text of the total column's cells.
extern const QString kTotalColumnStyle;

} // namespace reports
