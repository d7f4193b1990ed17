#pragma once
// The sums of a period report: per item row (kind or type) and period, the initial selection
// (an item is shown when its total over the range is not 0) and the totals over the shown items
// (categories, the two sides, surplus/deficit and the balances).
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"

#include <QVector>

namespace reports {

// A table of amounts by item and period.
struct PeriodTable {
    int nItems = 0;
    int nPeriods = 0;
    QVector<double> values;

    PeriodTable() = default;
    PeriodTable(int items, int periods) : nItems(items), nPeriods(periods), values(items * periods, 0.0) {}
    double& at(int item, int p) { return values[item * nPeriods + p]; }
    double at(int item, int p) const { return values[item * nPeriods + p]; }
    double rowTotal(int item) const;
};

// What the shown items add up to.
struct ReportTotals {
    QVector<double> incomeSums, expenseSums, netSums;   // per period, of the shown items
    QVector<double> movements;                          // per period, income − expense of every item
    QVector<double> balances;                           // 0 … nPeriods: before each period, then the end
    double incomeTotal = 0, expenseTotal = 0, netTotal = 0;
    PeriodTable categorySums;                           // type report only
    QVector<double> categoryTotals;
};

// Sums the shown items per period; item i counts on the income side when isIncome[i]. With
// categoryOfItem (one entry per item) the category sums are filled as well. The balances move by
// every item, shown or hidden: hiding a row changes what is shown, not what the account holds.
ReportTotals calcTotals(const PeriodTable& sums, const QVector<bool>& shown,
                        const QVector<bool>& isIncome, double openingBalance,
                        const QVector<int>& categoryOfItem = {}, int nCategories = 0);

// The sums by kind row and period: in − out of each line, negated on the expense side, converted
// by the line's factor in a merged file. Lines of a kind that the file lacks are skipped; their
// kinds are listed once in unknownKinds.
PeriodTable kindSums(const ReportKinds& kinds, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors, QStringList* unknownKinds = nullptr);
// The sums by type and period, the amount negated for a type of an expense category. Lines
// without a type, or of a type that the report's types lack, count nowhere.
PeriodTable typeSums(const ReportTypes& types, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors);

// The initial selection: an item is shown when its total is not 0 in whole agorot.
QVector<bool> initialSelection(const PeriodTable& sums);

struct KindReport {
    ReportRange range;
    PeriodTable sums;
    QVector<double> itemTotals;
    QVector<bool> shown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

struct TypeReport {
    ReportRange range;
    PeriodTable sums;
    QVector<double> itemTotals;
    QVector<bool> shown;
    QVector<bool> categoryShown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

// A report over sums already made (items × columns): the totals of each item, the initial
// selection and the totals of the shown items.
KindReport kindReportFromSums(const ReportKinds& kinds, const PeriodTable& sums, double openingBalance);
TypeReport typeReportFromSums(const ReportTypes& types, const PeriodTable& sums, double openingBalance);

KindReport buildKindReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, double openingBalance,
                           QStringList* unknownKinds = nullptr);
TypeReport buildTypeReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, double openingBalance);

} // namespace reports
