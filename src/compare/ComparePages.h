#pragma once
// The two comparison pages (by kinds and by types) in the report page format: a names column
// and four value columns (slot 0, slot 1, "הפרש", "אחוז"), each a `tblperiodsums` table with
// the same rows, once for the screen and once for print. Also the cells that the selection
// lists rewrite in place when the shown rows change. Every name from a file is escaped.
#include "compare/CompareCells.h"
#include "reports/ReportPage.h"
#include "reports/ReportPages.h"
#include "reports/ReportSums.h"

#include <array>

namespace compare {

// Event styles of the pages' links ("style code slot flag").
inline constexpr int kKindStyle = reports::kKindEventStyle;
inline constexpr int kTypeStyle = reports::kTypeEventStyle;

// The slot columns' headers ("תקופה א", "תקופה ב").
QString slotCaption(int slot);

// What the pages show of each slot besides the sums.
struct PageSlots {
    std::array<QString, kSlots> fileNames;   // short names
    std::array<QString, kSlots> fromTexts, toTexts;
    std::array<model::AgorotSum, kSlots> openings{}, credits{};   // agorot
};

// Row numbers of the kind page: opening 0, the expense kinds, their total, the income kinds,
// their total, surplus/deficit, the accumulated balance.
struct KindRows {
    QVector<int> itemRow;   // per kind row of the list
    int expenseTotalRow = 0, incomeTotalRow = 0, surplusRow = 0, balanceRow = 0;
};
KindRows kindRowNumbers(const reports::ReportKinds& kinds);

// Row numbers of the type page (the period report's type page order), with the two last rows.
struct TypeRows : reports::TypePageRows {
    int surplusRow = 0, balanceRow = 0;
};
TypeRows typeRowNumbers(const reports::ReportTypes& types);

QVector<reports::PageRow> kindCompareRows(const reports::ReportKinds& kinds, const reports::KindReport& report,
                                          const PageSlots& pageSlots);
// typeCodes: each type's code in its links (its place in the main window's type list, 999 when
// the main window does not know it).
QVector<reports::PageRow> typeCompareRows(const reports::ReportTypes& types, const reports::TypeReport& report,
                                          const PageSlots& pageSlots, const QVector<int>& typeCodes);

QString kindCompareHtml(const reports::ReportKinds& kinds, const reports::KindReport& report,
                        const PageSlots& pageSlots);
QString typeCompareHtml(const reports::ReportTypes& types, const reports::TypeReport& report,
                        const PageSlots& pageSlots, const QVector<int>& typeCodes);

// One cell of every `tblperiodsums` table of a column (screen and print): its row, its text
// and, when not empty, its class.
struct CellUpdate {
    int column = 0;   // 0, 1 the pageSlots, 2 the difference, 3 the percent
    int row = 0;
    QString text;
    QString cls;
};
// The totals that depend on the shown rows: side totals, surplus, opening and accumulated
// balances (and on the type page the category totals).
QVector<CellUpdate> kindTotalCells(const reports::ReportKinds& kinds, const reports::KindReport& report,
                                   const PageSlots& pageSlots);
QVector<CellUpdate> typeTotalCells(const reports::ReportTypes& types, const reports::TypeReport& report,
                                   const PageSlots& pageSlots);

} // namespace compare
