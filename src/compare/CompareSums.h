#pragma once
// What the comparison compares by, and the sums of both slotLines: the kind list and the type list
// taken from the two files (with the warnings when they differ), and per kind and per type the
// sum in each slot (a table of items × 2 slot columns), with the initial selection and the
// totals of the shown rows.
#include "compare/CompareCells.h"
#include "compare/CompareSlot.h"
#include "reports/ReportSums.h"

#include <array>
#include <optional>

namespace compare {

struct KindChoice {
    reports::ReportKinds kinds;
    QString warning;   // empty when both files have the same kinds
};
// Both files' kinds: the same list, or (different counts) the larger list, or (same count,
// different entries) slot 0's list, each with its warning. sameFile: slot 1 holds slot 0's file.
KindChoice chooseKinds(const reports::ReportKinds& slot0, const reports::ReportKinds& slot1, bool sameFile);

// Both files' types when their categories and types are the same (by name, number, category
// and side); nothing when they differ.
std::optional<reports::ReportTypes> chooseTypes(const reports::ReportTypes& slot0,
                                                const reports::ReportTypes& slot1, bool sameFile);
inline const QString kKindsDifferLarger = QStringLiteral(
    "הסיווגים בשני הקבצים אינם זהים, ולכן תבוצע השוואה לפי רשימת הסיווגים הגדולה יותר");
inline const QString kKindsDifferFirst = QStringLiteral(
    "הסיווגים בשני הקבצים אינם זהים, ולכן תבוצע השוואה לפי רשימת הסיווגים הראשונה");
inline const QString kTypesDiffer = QStringLiteral("הסוגים בשני הקבצים אינם זהים, ולכן לא תבוצע השוואה לפי סוגים");

// The lines of one slot's period, with the factors of its own file.
struct SlotLines {
    reports::ReportRange range;
    QVector<reports::LineGroup> lines;
    reports::MergedFactors factors;
};

// Per kind, its sum in each slot (expense kinds as positive amounts). Lines of a kind that the
// list lacks count in the unclassified row of their side; their kinds are listed once in
// unknownKinds.
reports::KindReport compareKinds(const reports::ReportKinds& kinds, const std::array<SlotLines, kSlots>& slotLines,
                                 QStringList* unknownKinds = nullptr);
// Per type, its sum in each slot (expense types as positive amounts). The balances move as the
// kind page's: by kindMovements, its balanceMovements.
reports::TypeReport compareTypes(const reports::ReportTypes& types, const std::array<SlotLines, kSlots>& slotLines,
                                 const QVector<model::AgorotSum>& kindMovements);

// The totals of the shown rows again (after the selection changed).
void recalcKindTotals(reports::KindReport& report, const reports::ReportKinds& kinds);
void recalcTypeTotals(reports::TypeReport& report, const reports::ReportTypes& types);

} // namespace compare
