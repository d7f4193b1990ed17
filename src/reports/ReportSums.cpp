/*
 * Turns line groups into a table of agorot per item and period, chooses which items are shown at
 * first, and adds up what is shown. The two build functions lead the way: kindSums or typeSums
 * fills the PeriodTable, the matching FromSums function takes row totals and the initial selection
 * from it, and calcTotals derives sides, categories and balances. A kind report is built before
 * its type report, because the type report's balances move by the kind report's balanceMovements.
 * Throughout, row i of a table, shown[i] and isIncome[i] mean the same item, so their order must
 * stay the same.
 */
#include "reports/ReportSums.h"

#include "model/Trace.h"

namespace reports {

namespace {
// The conversion of the last factor asked for: a merged file's line groups come file by file.
struct ReportFactorMemo {
    // The start values are a matching pair, factor 0 with the conversion of 0, so a first call
    // with 0 is answered correctly without a rebuild.
    double factor = 0;
    model::ConversionFactor conversion{0};
    const model::ConversionFactor& of(double f)
    {
        if (f != factor) {
            factor = f;
            conversion = model::ConversionFactor(f);
        }
        return conversion;
    }
};
} // namespace

model::AgorotSum PeriodTable::rowTotal(int item) const
{
    model::AgorotSum total = 0;
    for (int p = 0; p < nPeriods; ++p)
        total += at(item, p);
    return total;
}

// Needs an isIncome entry, and with categories a categoryOfItem entry, for each row of sums, as
// both are indexed directly. A shown list that is too short only hides the items past its end.
ReportTotals calcTotals(const PeriodTable& sums, const QVector<bool>& shown,
                        const QVector<bool>& isIncome, model::AgorotSum openingBalance,
                        const QVector<model::AgorotSum>& balanceMovements,
                        const QVector<int>& categoryOfItem, int nCategories)
{
    const int n = sums.nPeriods;
    ReportTotals t;
    t.incomeSums.fill(0, n);
    t.expenseSums.fill(0, n);
    t.netSums.fill(0, n);
    // Cut or extended to n columns, so that the balance step below can index each period whatever
    // length came in.
    t.movements = balanceMovements;
    t.movements.resize(n);
    // One entry more than there are periods, because each balance is made from the one before it.
    // An opening balance of 1000 with movements 200 and -50 gives 1000, 1200, 1150.
    t.balances.fill(0, n + 1);
    t.balances[0] = openingBalance;
    const bool byCategory = !categoryOfItem.isEmpty();
    if (byCategory) {
        t.categorySums = PeriodTable(nCategories, n);
        t.categoryTotals.fill(0, nCategories);
    }
    for (int p = 0; p < n; ++p) {
        for (int i = 0; i < sums.nItems; ++i) {
            const model::AgorotSum v = sums.at(i, p);
            if (!shown.value(i))
                continue;
            if (byCategory) {
                t.categorySums.at(categoryOfItem[i], p) += v;
                t.categoryTotals[categoryOfItem[i]] += v;
            }
            (isIncome[i] ? t.incomeSums[p] : t.expenseSums[p]) += v;
        }
        // Runs once per period, after the item loop has completed that period's two side sums.
        t.incomeTotal += t.incomeSums[p];
        t.expenseTotal += t.expenseSums[p];
        t.netSums[p] = t.incomeSums[p] - t.expenseSums[p];
        t.balances[p + 1] = t.balances[p] + t.movements[p];
    }
    t.netTotal = t.incomeTotal - t.expenseTotal;
    return t;
}

// Takes no selection, unlike calcTotals. An income row of 300 and an expense row of 120 in a
// period move it by 180, even if either row is hidden.
QVector<model::AgorotSum> itemMovements(const PeriodTable& sums, const QVector<bool>& isIncome)
{
    QVector<model::AgorotSum> movements(sums.nPeriods, 0);
    for (int i = 0; i < sums.nItems; ++i) {
        for (int p = 0; p < sums.nPeriods; ++p)
            movements[p] += isIncome[i] ? sums.at(i, p) : -sums.at(i, p);
    }
    return movements;
}

PeriodTable kindSums(const ReportKinds& kinds, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors, QStringList* unknownKinds)
{
    PeriodTable sums(int(kinds.rows.size()), range.nPeriods);
    ReportFactorMemo memo;
    for (const LineGroup& g : lines) {
        // A line dated outside the range gets an index below 0 or past the last period, and must
        // be dropped before it is used as a column.
        const int p = periodIndex(range, g.date);
        if (p < 0 || p >= range.nPeriods)
            continue;
        const auto it = kinds.rowOfId.constFind(g.kind);
        if (it == kinds.rowOfId.constEnd()) {
            // The kind is logged when it first enters the list, so many lines of one kind give one
            // log entry. With no list passed, the lines are skipped without a log.
            if (unknownKinds && !unknownKinds->contains(g.kind)) {
                unknownKinds->append(g.kind);
                model::writeLog(QStringLiteral("kindSums"), QStringLiteral("unknown kind skipped: ") + g.kind);
            }
            continue;
        }
        const int k = it.value();
        // The difference is converted, not the two amounts separately. On an expense row the sign
        // is then turned: in 0 and out 50 give -50 and are added as 50, while money coming back
        // lowers the row.
        const model::AgorotSum amount = memo.of(factorOfZee(factors, g.zee)).agorot(g.in - g.out);
        sums.at(k, p) += kinds.rows[k].expense ? -amount : amount;
    }
    return sums;
}

PeriodTable typeSums(const ReportTypes& types, const QVector<LineGroup>& lines, const ReportRange& range,
                     const MergedFactors& factors)
{
    PeriodTable sums(int(types.types.size()), range.nPeriods);
    ReportFactorMemo memo;
    for (const LineGroup& g : lines) {
        if (!g.typeNum)
            continue;
        const int p = periodIndex(range, g.date);
        if (p < 0 || p >= range.nPeriods)
            continue;
        const auto it = types.indexOfTypeNum.constFind(*g.typeNum);
        if (it == types.indexOfTypeNum.constEnd())
            continue;
        const int t = it.value();
        const model::AgorotSum amount = memo.of(factorOfZee(factors, g.zee)).agorot(g.in - g.out);
        // The sign rule of kindSums written from the income side: out 50 on an expense type adds
        // 50, and on an income type takes 50 away.
        sums.at(t, p) += types.types[t].isIncome ? amount : -amount;
    }
    return sums;
}

// Only the total over the whole range counts: an item with 100 in one period and -100 in another
// starts hidden, although its periods are not empty.
QVector<bool> initialSelection(const PeriodTable& sums)
{
    QVector<bool> shown(sums.nItems);
    for (int i = 0; i < sums.nItems; ++i)
        shown[i] = sums.rowTotal(i) != 0;
    return shown;
}

namespace {
QVector<model::AgorotSum> totalsOf(const PeriodTable& sums)
{
    QVector<model::AgorotSum> totals(sums.nItems);
    for (int i = 0; i < sums.nItems; ++i)
        totals[i] = sums.rowTotal(i);
    return totals;
}
} // namespace

KindReport kindReportFromSums(const ReportKinds& kinds, const PeriodTable& sums, model::AgorotSum openingBalance)
{
    KindReport r;
    r.sums = sums;
    r.itemTotals = totalsOf(r.sums);
    r.shown = initialSelection(r.sums);
    // Filled in row order, since calcTotals and itemMovements look an item's side up by its row
    // number.
    QVector<bool> isIncome;
    for (const KindItem& k : kinds.rows)
        isIncome.push_back(!k.expense);
    // Taken from all the rows before any selection matters, and kept in the report so that later
    // totals over another selection can use the same movements.
    r.balanceMovements = itemMovements(r.sums, isIncome);
    r.totals = calcTotals(r.sums, r.shown, isIncome, openingBalance, r.balanceMovements);
    r.incomesShown = r.totals.incomeTotal != 0;
    r.expensesShown = r.totals.expenseTotal != 0;
    return r;
}

TypeReport typeReportFromSums(const ReportTypes& types, const PeriodTable& sums, model::AgorotSum openingBalance,
                              const QVector<model::AgorotSum>& kindMovements)
{
    TypeReport r;
    r.sums = sums;
    r.balanceMovements = kindMovements;
    r.itemTotals = totalsOf(r.sums);
    r.shown = initialSelection(r.sums);
    QVector<bool> isIncome;
    for (const typeRecord& t : types.types)
        isIncome.push_back(t.isIncome);
    // Passing categoryOfType is what makes calcTotals fill the category sums; the kind report
    // leaves it out and has none.
    r.totals = calcTotals(r.sums, r.shown, isIncome, openingBalance, r.balanceMovements, types.categoryOfType,
                          int(types.categories.size()));
    for (model::AgorotSum total : r.totals.categoryTotals)
        r.categoryShown.push_back(total != 0);
    r.incomesShown = r.totals.incomeTotal != 0;
    r.expensesShown = r.totals.expenseTotal != 0;
    return r;
}

KindReport buildKindReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, model::AgorotSum openingBalance, QStringList* unknownKinds)
{
    KindReport r = kindReportFromSums(data.kinds, kindSums(data.kinds, lines, range, data.factors, unknownKinds),
                                      openingBalance);
    // The FromSums functions work on any table of items by columns and know no dates, so the range
    // is set here.
    r.range = range;
    return r;
}

TypeReport buildTypeReport(const ReportData& data, const QVector<LineGroup>& lines,
                           const ReportRange& range, model::AgorotSum openingBalance,
                           const QVector<model::AgorotSum>& kindMovements)
{
    TypeReport r = typeReportFromSums(data.types, typeSums(data.types, lines, range, data.factors),
                                      openingBalance, kindMovements);
    r.range = range;
    return r;
}

} // namespace reports
