/*
 * Settles the common list of kinds or types for the two files and builds the reports that set
 * their sums side by side. chooseKinds and chooseTypes pick the list; compareKinds and
 * compareTypes then sum each slot with its own range and factors, reduce it to one column and mark
 * the rows that moved. compareKinds comes before compareTypes, which takes the kind report's
 * balance movements. After a change of selection only the recalc functions are needed, as they
 * work from the sums kept in the report.
 */
#include "compare/CompareSums.h"

#include "model/Formats.h"
#include "model/Trace.h"

#include <functional>

namespace compare {

namespace {

// Compares place by place, so the same kinds in another order count as different. Only the id and
// the description are compared.
bool sameKinds(const reports::ReportKinds& a, const reports::ReportKinds& b)
{
    if (a.rows.size() != b.rows.size())
        return false;
    for (int k = 0; k < a.rows.size(); ++k) {
        if (a.rows[k].id != b.rows[k].id || a.rows[k].desc != b.rows[k].desc)
            return false;
    }
    return true;
}

reports::PeriodTable slotColumns(const std::array<SlotLines, kSlots>& slotLines, int nItems,
                                 const std::function<reports::PeriodTable(const SlotLines&)>& sumsOf)
{
    // Each slot's table has one column per period of its own range, and the two ranges may differ
    // in length. Adding up the row leaves one column per slot: months of 100, 50 and 0 in slot 0
    // become 150 in column 0. The tables from sumsOf must have at least nItems rows.
    reports::PeriodTable table(nItems, kSlots);
    for (int s = 0; s < kSlots; ++s) {
        const reports::PeriodTable sums = sumsOf(slotLines[s]);
        for (int i = 0; i < nItems; ++i)
            table.at(i, s) = sums.rowTotal(i);
    }
    return table;
}

// One flag per kind in list order, so the flags can be read by the same index as the sums and the
// shown rows.
QVector<bool> incomeFlags(const reports::ReportKinds& kinds)
{
    QVector<bool> isIncome;
    for (const reports::KindItem& k : kinds.rows)
        isIncome.push_back(!k.expense);
    return isIncome;
}

QVector<bool> incomeFlags(const reports::ReportTypes& types)
{
    QVector<bool> isIncome;
    for (const typeRecord& t : types.types)
        isIncome.push_back(t.isIncome);
    return isIncome;
}

// A row is shown when either slot moved (+100 in one and −100 in the other is movement too); a
// side or a category is shown when one of its rows is.
QVector<bool> movedRows(const reports::PeriodTable& sums)
{
    QVector<bool> shown(sums.nItems);
    for (int i = 0; i < sums.nItems; ++i)
        shown[i] = sums.at(i, 0) != 0 || sums.at(i, 1) != 0;
    return shown;
}

// False when nothing is shown, so a side without any movement starts with its box unticked.
bool anyShown(const QVector<bool>& shown, const QVector<bool>& isIncome, bool income)
{
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] && isIncome[i] == income)
            return true;
    }
    return false;
}

// The lines of a kind that the list lacks count in the unclassified row of their side ("-0" for an
// expense kind, "+0" otherwise), so that the page adds up to the file; their kinds are listed
// once in unknownKinds. Without that row in the list they stay as they are and count nowhere.
QVector<reports::LineGroup> foldUnknownKinds(const reports::ReportKinds& kinds, QVector<reports::LineGroup> lines,
                                             QStringList* unknownKinds)
{
    // The lines came in by value, so changing their kind here leaves the slot's own lines as they
    // were read.
    for (reports::LineGroup& g : lines) {
        if (kinds.rowOfId.contains(g.kind))
            continue;
        const QString unclassified = g.kind.startsWith(QLatin1Char('-')) ? QStringLiteral("-0") : QStringLiteral("+0");
        // The list also serves as the memory of what was logged: with the same list passed for
        // both slots, a kind missing from both is logged once. Without a list nothing is logged,
        // but the lines are still moved.
        if (unknownKinds && !unknownKinds->contains(g.kind)) {
            unknownKinds->append(g.kind);
            model::writeLog(QStringLiteral("createKindReport"),
                              QStringLiteral("kind not in the list, counted as ") + unclassified + QStringLiteral(": ")
                                  + g.kind);
        }
        if (kinds.rowOfId.contains(unclassified))
            g.kind = unclassified;
    }
    return lines;
}

} // namespace

KindChoice chooseKinds(const reports::ReportKinds& slot0, const reports::ReportKinds& slot1, bool sameFile)
{
    model::TracedProc p(QStringLiteral("createKindList"));
    // For the same file the lists are not compared at all, and there is no warning.
    if (sameFile || sameKinds(slot0, slot1))
        return {slot0, {}};
    // With 12 kinds in slot 0 and 15 in slot 1, the list of slot 1 is used whole; the lists are
    // not merged. Lines whose kind the chosen list lacks are dealt with later, in compareKinds.
    if (slot0.rows.size() != slot1.rows.size())
        return {slot1.rows.size() > slot0.rows.size() ? slot1 : slot0, kKindsDifferLarger};
    return {slot0, kKindsDifferFirst};
}

std::optional<reports::ReportTypes> chooseTypes(const reports::ReportTypes& slot0,
                                                const reports::ReportTypes& slot1, bool sameFile)
{
    model::TracedProc p(QStringLiteral("createTypeList"));
    if (sameFile)
        return slot0;
    // Equal counts must be settled first, because the loops below index both files' lists with one
    // counter.
    if (slot0.categories.size() != slot1.categories.size() || slot0.types.size() != slot1.types.size())
        return std::nullopt;
    for (int c = 0; c < slot0.categories.size(); ++c) {
        if (slot0.categories[c].name != slot1.categories[c].name
            || slot0.categories[c].income != slot1.categories[c].income)
            return std::nullopt;
    }
    // Types are compared place by place, since the sums of both slots are later read by position
    // in slot 0's list. The same types in another order therefore count as different.
    for (int t = 0; t < slot0.types.size(); ++t) {
        const typeRecord& a = slot0.types[t];
        const typeRecord& b = slot1.types[t];
        if (a.TypeNum != b.TypeNum || !model::sameName(a.TypeName, b.TypeName) || a.CategoryName != b.CategoryName
            || a.isIncome != b.isIncome)
            return std::nullopt;
    }
    return slot0;
}

reports::KindReport compareKinds(const reports::ReportKinds& kinds, const std::array<SlotLines, kSlots>& slotLines,
                                 QStringList* unknownKinds)
{
    model::TracedProc p(QStringLiteral("createKindReport"));
    // Unknown kinds are folded before summing, separately for each slot, and both slots add to the
    // same unknownKinds list.
    const auto table = slotColumns(slotLines, int(kinds.rows.size()), [&](const SlotLines& s) {
        return reports::kindSums(kinds, foldUnknownKinds(kinds, s.lines, unknownKinds), s.range, s.factors);
    });
    reports::KindReport r = reports::kindReportFromSums(kinds, table, 0);
    // The selection must be set before the totals are computed, because they count only the shown
    // rows. The side flags below also read it.
    r.shown = movedRows(r.sums);
    recalcKindTotals(r, kinds);
    r.expensesShown = anyShown(r.shown, incomeFlags(kinds), false);
    r.incomesShown = anyShown(r.shown, incomeFlags(kinds), true);
    return r;
}

reports::TypeReport compareTypes(const reports::ReportTypes& types, const std::array<SlotLines, kSlots>& slotLines,
                                 const QVector<model::AgorotSum>& kindMovements)
{
    model::TracedProc p(QStringLiteral("createTypeReport"));
    const auto table = slotColumns(slotLines, int(types.types.size()), [&](const SlotLines& s) {
        return reports::typeSums(types, s.lines, s.range, s.factors);
    });
    reports::TypeReport r = reports::typeReportFromSums(types, table, 0, kindMovements);
    r.shown = movedRows(r.sums);
    recalcTypeTotals(r, types);
    // fill also sets the size, so there is one flag per category before the loop writes to them by
    // index. A category none of whose types moved stays hidden.
    r.categoryShown.fill(false, types.categories.size());
    for (int t = 0; t < r.shown.size(); ++t) {
        if (r.shown[t])
            r.categoryShown[types.categoryOfType[t]] = true;
    }
    // The sides are taken from the types' own income flags, not from the categories set above.
    r.expensesShown = anyShown(r.shown, incomeFlags(types), false);
    r.incomesShown = anyShown(r.shown, incomeFlags(types), true);
    return r;
}

void recalcKindTotals(reports::KindReport& report, const reports::ReportKinds& kinds)
{
    model::TracedProc p(QStringLiteral("calcKindTotals"));
    // Uses the sums already in the report, so a click on a box needs no new reading of the files.
    // The balance movements are passed apart from the shown rows.
    report.totals = reports::calcTotals(report.sums, report.shown, incomeFlags(kinds), 0, report.balanceMovements);
}

void recalcTypeTotals(reports::TypeReport& report, const reports::ReportTypes& types)
{
    model::TracedProc p(QStringLiteral("calcTypeTotals"));
    // The category of each type and the number of categories are passed as well, so that the
    // totals include one for each category; the kind report has none.
    report.totals = reports::calcTotals(report.sums, report.shown, incomeFlags(types), 0, report.balanceMovements,
                                        types.categoryOfType,
                                        int(types.categories.size()));
}

} // namespace compare
