#pragma once
// What a click in a selection list does to a report: the shown flags of the items, their side
// boxes and (on the type list) their category boxes, kept consistent (a side or category box is
// ticked exactly when some item under it is shown), and the totals computed once over the shown
// items. The window keeps these flags as its mirror of the pages; the scripts below bring a
// loaded list page and report page into line with them in one batch.
#include "reports/ReportEvents.h"
#include "reports/ReportPage.h"
#include "reports/ReportSums.h"

namespace reports {

// Applies the click to the report (the box that was clicked changed its state) and recomputes
// the totals from the shown items.
void applyKindListEvent(const ReportData& data, KindReport& report, const ListEvent& event, model::AgorotSum openingBalance);
void applyTypeListEvent(const ReportData& data, TypeReport& report, const ListEvent& event, model::AgorotSum openingBalance);

// The totals over the shown items, as a fresh build computes them.
void recalcKindTotals(const ReportData& data, KindReport& report, model::AgorotSum openingBalance);
void recalcTypeTotals(const ReportData& data, TypeReport& report, model::AgorotSum openingBalance);

// Scripts that tick the list page's boxes as the report's flags say.
QString kindListBoxesScript(const KindReport& report);
QString typeListBoxesScript(const TypeReport& report);

// A script that turns a loaded report page showing `before` into one showing `after` (same rows
// and columns): each row whose visibility changed is shown or hidden in every table of the
// screen and print parts, each changed cell is rewritten.
QString pageRowsUpdateScript(const QVector<PageRow>& before, const QVector<PageRow>& after, bool typePage);

} // namespace reports
