#pragma once
// The two pages of the period report: sums by kinds and sums by types, in the report page
// format. Every name that comes from the file is escaped.
#include "reports/ReportPage.h"
#include "reports/ReportSums.h"

namespace reports {

struct ReportTitle {
    QString fileName;     // the file's short name
    QString periodWord;   // "יומי", "שבועי" or "חודשי"
};

// The period word of the title.
QString periodWord(PeriodKind kind);
// The period column headers: on the kind page "d" d/m/yy, "w" "מ-" and the week's first day
// (the report's first day for the first week), "m" month/year; the type page writes the days in
// the system's short date form.
QStringList periodHeaders(const ReportRange& range, bool typePage);

// Event styles of the two pages' links.
inline constexpr int kKindEventStyle = 3;
inline constexpr int kTypeEventStyle = 4;

// The rows of the kind page: the opening balance, the expense kinds, their total, the income
// kinds, their total, surplus/deficit and the accumulated balance.
QVector<PageRow> kindPageRows(const ReportData& data, const KindReport& report);
QString kindReportHtml(const ReportData& data, const KindReport& report, const ReportTitle& title,
                       int nameWidth);

// The rows of the type page: the opening balance, the expense categories (each its types and
// its total), the expense total, the income categories likewise, the income total,
// surplus/deficit and the accumulated balance. typeEventCodes gives each type's code in its links
// (the type's position in the main window's type list).
QVector<PageRow> typePageRows(const ReportData& data, const TypeReport& report,
                              const QVector<int>& typeEventCodes);
QString typeReportHtml(const ReportData& data, const TypeReport& report, const ReportTitle& title,
                       int nameWidth, const QVector<int>& typeEventCodes);

// Row numbers of the type page.
struct TypePageRows {
    QVector<int> typeRow, categoryRow;
    int expenseTotalRow = 0, incomeTotalRow = 0;
};
TypePageRows typePageRowNumbers(const ReportTypes& types);

// Width in pixels of a row name in the page's measuring font (Arial 10pt).
int textWidth(const QString& text);

} // namespace reports
