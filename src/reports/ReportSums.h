#pragma once
// The sums of a period report: per item row (kind or type) and period, the initial selection
// (an item is shown when its total over the range is not 0) and the totals over the shown items
// (categories, the two sides, surplus/deficit and the balances).
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"

#include <QVector>

namespace reports {

// A table of amounts in agorot by item and period.
struct PeriodTable {
    int nItems = 0;
    int nPeriods = 0;
    QVector<qint64> values;

    PeriodTable() = default;
    PeriodTable(int items, int periods) : nItems(items), nPeriods(periods), values(items * periods, 0) {}
    qint64& at(int item, int p) { return values[item * nPeriods + p]; }
    qint64 at(int item, int p) const { return values[item * nPeriods + p]; }
    qint64 rowTotal(int item) const;
};

// What the shown items add up to, in agorot.
struct ReportTotals {
    QVector<qint64> incomeSums, expenseSums, netSums;   // per period, of the shown items
    QVector<qint64> movements;                          // per period, income − expense of every line
    QVector<qint64> balances;                           // 0 … nPeriods: before each period, then the end
    qint64 incomeTotal = 0, expenseTotal = 0, netTotal = 0;
    PeriodTable categorySums;                           // type report only
    QVector<qint64> categoryTotals;
};

// Sums the shown items per period; item i counts on the income side when isIncome[i]. With
// categoryOfItem (one entry per item) the category sums are filled as well. The balances move by
// lineMovements (income − expense of every line of each period): hiding a row changes what is
// shown, not what the account holds, and a line that no row shows (without a type) still moves
// the balance.
ReportTotals calcTotals(const PeriodTable& sums, const QVector<bool>& shown,
                        const QVector<bool>& isIncome, qint64 openingBalance,
                        const QVector<qint64>& lineMovements,
                        const QVector<int>& categoryOfItem = {}, int nCategories = 0);

// Per period, income − expense of every line of the range, each converted by its file's factor.
QVector<qint64> lineMovements(const QVector<LineGroup>& lines, const ReportRange& range,
                              const MergedFactors& factors);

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
    QVector<qint64> lineMovements;   // per period, what the balance moves by
    QVector<qint64> itemTotals;
    QVector<bool> shown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

struct TypeReport {
    ReportRange range;
    PeriodTable sums;
    QVector<qint64> lineMovements;   // per period, what the balance moves by
    QVector<qint64> itemTotals;
    QVector<bool> shown;
    QVector<bool> categoryShown;
    bool expensesShown = true, incomesShown = true;
    ReportTotals totals;
};

// A report over sums already made (items × columns): the totals of each item, the initial
// selection and the totals of the shown items; the balances move by lineMovements.
KindReport kindReportFromSums(const ReportKinds& kinds, const PeriodTable& sums, qint64 openingBalance,
                              const QVector<qint64>& lineMovements);
TypeReport typeReportFromSums(const ReportTypes& types, const PeriodTable& sums, qint64 openingBalance,
                              const QVector<qint64>& lineMovements);

KindReport buildKindReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, qint64 openingBalance,
                           QStringList* unknownKinds = nullptr);
TypeReport buildTypeReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, qint64 openingBalance);

} // namespace reports
