#pragma once
// Before a drill-down or a period report the merged database gets what a copy reading it needs:
// one `mergedBanks` row per included file (its report index, short name and factor), the kinds
// of the first file with the most kinds, and the types of the first file when every file has
// the same type categories and types (else none).
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace consolidation {

// One file's kind list in the kind order: (id, category).
using KindList = QVector<QPair<QString, QString>>;

struct KindChoice {
    int chosen = 0;              // the first file with the most kinds
    bool countsDiffer = false;
    bool namesDiffer = false;    // same counts, a row that differs (only looked at when no
                                 // larger list came after)
};
KindChoice chooseKindList(const QVector<KindList>& lists);

// One file's type categories ("InOut DESC, CategoryName") and types (with their categories, in
// the report type order: TypeNum, fixString(TypeName), CategoryName, income).
struct TypeSet {
    QStringList categories;
    QStringList types;   // each type's four fields joined by a tab
};
bool typesIdentical(const QVector<TypeSet>& sets);

inline const char* const kKindsLargestWarning =
    "הסיווגים בקבצים אינם זהים, ולכן יבוצע סיכום לפי רשימת הסיווגים הגדולה ביותר";
inline const char* const kKindsFirstWarning =
    "הסיווגים בקבצים אינם זהים, ולכן יבוצע סיכום לפי רשימת הסיווגים הראשונה";
inline const char* const kTypesWarning = "הסוגים בקבצים אינם זהים, ולכן לא יוצג סיכום לפי סוגים";

// Rewrites mergedBanks, category, Types and TypesCategories of the merged database from the
// included files (opened read-only). Returns the warnings the choices give, in order (the
// caller shows them or not).
QStringList updateMergedBanksData(const QString& mergedDbPath, const QStringList& includedPaths,
                                  const QVector<double>& factors);

} // namespace consolidation
