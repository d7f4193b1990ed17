#pragma once
// The selection lists beside the comparison pages: what a click on a box changes (the rows shown,
// the side and category boxes that follow the boxes below them, the totals), and the scripts that
// read and set the boxes of a list page and show the chosen rows and totals on a report page.
#include "compare/ComparePages.h"
#include "reports/ReportEvents.h"

namespace compare {

// The boxes of a list page: one per kind or type (in list order), one per category (type list),
// the two side boxes.
struct ListTicks {
    QVector<bool> items;
    QVector<bool> categories;
    bool expenses = true;
    bool incomes = true;
};
ListTicks ticksOf(const reports::KindReport& report);
ListTicks ticksOf(const reports::TypeReport& report);

// A click on a box of the kind list, with the boxes as they are after the click: an item box
// shows or hides its row (its side box follows the side's items); a side box ticks or unticks
// every item of its side. The totals of the shown rows are computed again.
void applyKindClick(reports::KindReport& report, const reports::ReportKinds& kinds,
                    const reports::ListEvent& event, const ListTicks& ticks);
// The same on the type list, where a category box also ticks or unticks its types, and the
// category and side boxes follow the types below them.
void applyTypeClick(reports::TypeReport& report, const reports::ReportTypes& types,
                    const reports::ListEvent& event, const ListTicks& ticks);

// Whether each row of a page is shown.
QVector<bool> kindRowsShown(const reports::ReportKinds& kinds, const reports::KindReport& report);
QVector<bool> typeRowsShown(const reports::ReportTypes& types, const reports::TypeReport& report);

// Scripts for the pages. readTicksScript gives an object {items, categories, expenses, incomes}.
QString readTicksScript();
ListTicks ticksFromScript(const QVariant& result);
QString setTicksScript(const ListTicks& ticks);
// Shows or hides every row of the page's tables (names and sums, screen and print).
QString rowDisplayScript(const QVector<bool>& rowsShown);
// Rewrites the cells in every `tblperiodsums` table of their column.
QString cellUpdatesScript(const QVector<CellUpdate>& updates);

} // namespace compare
