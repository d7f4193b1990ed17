#pragma once
// What a period report reads of a cash-flow file, as plain data: the kinds and the types in the
// order of the report's rows, the conversion factors of a merged file, and the lines grouped by
// kind, type, source file and date. The engine works on these; readReportData fills them from
// an open file.
#include "model/AgorotSum.h"
#include "model/TypeRecord.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace platform {
class Connection;
}

namespace reports {

enum class PeriodKind;
struct ReportRange;

// One kind row. The rows run through the expense kinds ("-N") and then the income kinds ("+N"),
// each side by number: the display order of the report and of its selection list.
struct KindItem {
    QString id;      // stored form, sign first
    QString desc;
    bool expense = false;
};

struct ReportKinds {
    QVector<KindItem> rows;
    int nExpense = 0;                // rows 0 … nExpense - 1 are the expense kinds
    QHash<QString, int> rowOfId;     // kind id -> row
};
// Builds the rows from the kind ids and descriptions; an id that is not a sign followed by a
// number, or a repeated id, is left out.
ReportKinds makeReportKinds(const QStringList& ids, const QStringList& descs);

struct TypeCategory {
    QString name;
    bool income = false;   // TypesCategories.InOut = 1
};

// Categories: the expense categories, then the income ones, each by name. Types: grouped by
// category in that order, by name within a category.
struct ReportTypes {
    QVector<TypeCategory> categories;
    int firstIncomeCategory = 0;     // categories before it are expense categories
    QVector<typeRecord> types;
    QVector<int> categoryOfType;     // index in categories, per type
    QHash<int, int> indexOfTypeNum;  // TypeNum -> the first type with it
};
// Builds the report's type lists; a type whose category is not among the categories is left out.
ReportTypes makeReportTypes(QVector<TypeCategory> categories, QVector<typeRecord> types);

// The conversion factors of a merged file, by the index of the source file that `zee` holds.
struct MergedFactors {
    bool merged = false;
    QHash<int, double> convOfIndex;
};
// A line's factor: 0 (unchanged) in a plain file; in a merged file the factor of the source file
// that `zee` names, and 0 with a trace line when `zee` is not a whole number or names no file.
double factorOfZee(const MergedFactors& factors, const QString& zee);

// The lines of one kind, type and source file on one date (the first day of the month in a
// monthly read); their income and expense in agorot.
struct LineGroup {
    QDate date;
    QString kind;
    std::optional<int> typeNum;
    QString zee;
    model::AgorotSum in;
    model::AgorotSum out;
};

struct ReportData {
    ReportKinds kinds;
    ReportTypes types;
    MergedFactors factors;
    qint64 credit = 0;   // agorot
};

// The first and last date of the file's lines; nothing when it has no dated line.
std::optional<std::pair<QDate, QDate>> lineDateSpan(platform::Connection& cn);
// The lines dated from range.from to range.to, grouped (by month for a monthly range).
QVector<LineGroup> readLineGroups(platform::Connection& cn, const ReportRange& range);
// in − out of every line dated before `from`, each source file's sum converted by its factor;
// in agorot.
model::AgorotSum openingBalance(platform::Connection& cn, const QDate& from, const MergedFactors& factors);
// The kinds, the types with their categories, the merged factors and the credit limit.
ReportData readReportData(platform::Connection& cn, bool merged);
// The file's credit limit in agorot; 0 when it has none.
qint64 readCredit(platform::Connection& cn);

} // namespace reports
