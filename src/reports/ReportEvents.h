#pragma once
// The texts that the report and list pages hand back through `theID`, checked before use: a page
// is shown in a browser, so what comes back is treated as input.
#include <QSet>
#include <QString>

#include <optional>

namespace reports {

// "style code period flag" from a report page's period cell.
struct ReportEvent {
    int style = 0;
    QString code;
    int period = 0;
    bool nonZero = false;
};
// Accepts only the page's own style, a code among knownCodes, 0 <= period < nPeriods and a flag
// of 0 or 1.
std::optional<ReportEvent> parseReportEvent(const QString& text, int expectedStyle,
                                            const QSet<QString>& knownCodes, int nPeriods);

// A click in a selection list: "kex"/"kin"/"knd" + r, or "tex"/"tin"/"ctg" + i/"typ" + j.
struct ListEvent {
    enum class Kind { Expenses, Incomes, Item, Category } kind = Kind::Expenses;
    int index = -1;
};
// typeList selects the type list's codes; nItems (kinds or types) and nCategories bound the
// indexes.
std::optional<ListEvent> parseListEvent(const QString& text, bool typeList, int nItems, int nCategories);

} // namespace reports
