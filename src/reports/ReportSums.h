#pragma once
// The sums of a period report: per item row (kind or type) and period, the initial selection
// (an item is shown when its total over the range is not 0) and the totals over the shown items
// (categories, the two sides, surplus/deficit and the balances).
#include "model/AgorotSum.h"
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"

#include <QVector>

namespace reports {

// A table of amounts in agorot by item and period; a sum that passes 64 bits is kept whole (or
// beyond, past 128), never wrapped.
struct PeriodTable {
    int nItems = 0;
    int nPeriods = 0;
    QVector<model::AgorotSum> values;

    PeriodTable() = default;
    PeriodTable(int items, int periods) : nItems(items), nPeriods(periods), values(items * periods, 0) {}
    model::AgorotSum& at(int item, int p) { return values[item * nPeriods + p]; }
    model::AgorotSum at(int item, int p) const { return values[item * nPeriods + p]; }
    model::AgorotSum rowTotal(int item) const;
};

// What the shown items add up to, in agorot.
struct ReportTotals {
    QVector<model::AgorotSum> incomeSums, expenseSums, netSums;   // per period, of the shown items
    QVector<model::AgorotSum> movements;                          // per period, what the balance moves by
    QVector<model::AgorotSum> balances;                           // 0 … nPeriods: before each period, then the end
    model::AgorotSum incomeTotal = 0, expenseTotal = 0, netTotal = 0;
    PeriodTable categorySums;                           // type report only
    QVector<model::AgorotSum> categoryTotals;
};

// Sums the shown items per period; item i counts on the income side when isIncome[i]. With
// categoryOfItem (one entry per item) the category sums are filled as well. The balances move by
// balanceMovements, per period the kind page's income − expense of every kind row, shown or
// hidden: hiding a row changes what is shown, not what the account holds, and the type page's
// balances are the kind page's (a line without a type moves them too).
ReportTotals calcTotals(const PeriodTable& sums, const QVector<bool>& shown,
                        const QVector<bool>& isIncome, model::AgorotSum openingBalance,
                        const QVector<model::AgorotSum>& balanceMovements,
                        const QVector<int>& categoryOfItem = {}, int nCategories = 0);

// Per period, income − expense of every item, shown or hidden; item i counts on the income side
// when isIncome[i].
QVector<model::AgorotSum> itemMovements(const PeriodTable& sums, const QVector<bool>& isIncome);

// The sums by kind row and period: in − out of each line, negated on the expense side, converted
// by the line's factor in a merged file. Lines of a kind that the file lacks are skipped; their
// kinds are listed once in unknownKinds.
PeriodTable kindSums(const ReportKinds& kinds, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors, QStringList* unknownKinds = nullptr);
// The sums by type and period, the amount negated for a type of an expense category. Lines
// without a type, or of a type that the report's types lack, count nowhere.
PeriodTable typeSums(const ReportTypes& types, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors);

// The initial selection: an item is shown when its total is not 0.
QVector<bool> initialSelection(const PeriodTable& sums);

struct KindReport {
    ReportRange range;
    PeriodTable sums;
    QVector<model::AgorotSum> balanceMovements;   // per period, what the balance moves by
    QVector<model::AgorotSum> itemTotals;
    QVector<bool> shown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

struct TypeReport {
    ReportRange range;
    PeriodTable sums;
    QVector<model::AgorotSum> balanceMovements;   // per period, what the balance moves by
    QVector<model::AgorotSum> itemTotals;
    QVector<bool> shown;
    QVector<bool> categoryShown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

// A report over sums already made (items × columns): the totals of each item, the initial
// selection and the totals of the shown items. The kind report's balances move by its kind
// rows; the type report's by kindMovements, the kind report's balanceMovements.
KindReport kindReportFromSums(const ReportKinds& kinds, const PeriodTable& sums, model::AgorotSum openingBalance);
TypeReport typeReportFromSums(const ReportTypes& types, const PeriodTable& sums, model::AgorotSum openingBalance,
                              const QVector<model::AgorotSum>& kindMovements);

KindReport buildKindReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, model::AgorotSum openingBalance,
                           QStringList* unknownKinds = nullptr);
TypeReport buildTypeReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, model::AgorotSum openingBalance,
                           const QVector<model::AgorotSum>& kindMovements);

} // namespace reports
