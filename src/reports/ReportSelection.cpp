/*
 * Applies a click in the report's list to the report and writes the scripts that bring the open
 * windows in line. An event changes the shown flags of items, categories and sides, and then the
 * totals are calculated anew from the unchanged sums. The box scripts copy the flags to the
 * checkboxes, and pageRowsUpdateScript patches the page from two row lists, so the rows from
 * before the event must be kept or built before it is applied.
 */
#include "reports/ReportSelection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace reports {

namespace {

// False for an empty list or a group without members. `belongs` is asked just about shown entries.
bool anyShown(const QVector<bool>& shown, const std::function<bool(int)>& belongs)
{
    for (int i = 0; i < shown.size(); ++i)
        if (shown[i] && belongs(i))
            return true;
    return false;
}

QString jsonText(const QJsonArray& a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

} // namespace

// isIncome must run parallel to report.shown and the rows of report.sums, so it is built in the
// order of data.kinds.rows. Kinds store the expense side, hence the negation.
void recalcKindTotals(const ReportData& data, KindReport& report, model::AgorotSum openingBalance)
{
    QVector<bool> isIncome;
    for (const KindItem& k : data.kinds.rows)
        isIncome.push_back(!k.expense);
    report.totals = calcTotals(report.sums, report.shown, isIncome, openingBalance, report.balanceMovements);
}

// Also passes the category of each type and the number of categories, which the kind report has no
// use for.
void recalcTypeTotals(const ReportData& data, TypeReport& report, model::AgorotSum openingBalance)
{
    QVector<bool> isIncome;
    for (const typeRecord& t : data.types.types)
        isIncome.push_back(t.isIncome);
    report.totals = calcTotals(report.sums, report.shown, isIncome, openingBalance, report.balanceMovements,
                               data.types.categoryOfType,
                               int(data.types.categories.size()));
}

// A side counts as shown while at least one of its kinds is. With kinds 0 and 1 as the expenses
// and both shown, hiding 0 leaves expensesShown true and hiding 1 clears it. An index out of range
// or a category event returns early, with flags and totals untouched.
void applyKindListEvent(const ReportData& data, KindReport& report, const ListEvent& event, model::AgorotSum openingBalance)
{
    const auto& rows = data.kinds.rows;
    const auto onSide = [&rows](bool expense) { return [&rows, expense](int k) { return rows[k].expense == expense; }; };
    switch (event.kind) {
    case ListEvent::Kind::Item: {
        if (event.index < 0 || event.index >= report.shown.size())
            return;
        report.shown[event.index] = !report.shown[event.index];
        const bool expense = rows[event.index].expense;
        (expense ? report.expensesShown : report.incomesShown) = anyShown(report.shown, onSide(expense));
        break;
    }
    case ListEvent::Kind::Expenses:
    case ListEvent::Kind::Incomes: {
        const bool expense = event.kind == ListEvent::Kind::Expenses;
        // A reference, so the flip changes the report itself. The kinds then take the side's new
        // value instead of flipping one by one: a partly shown side whose flag is set is hidden
        // whole by the first click and shown whole by the next.
        bool& side = expense ? report.expensesShown : report.incomesShown;
        side = !side;
        for (int k = 0; k < rows.size(); ++k)
            if (rows[k].expense == expense)
                report.shown[k] = side;
        break;
    }
    case ListEvent::Kind::Category:
        return;
    }
    recalcKindTotals(data, report, openingBalance);
}

// Keeps three levels of flags in step: types, categories and sides. A change is carried down to
// the types below it and up to the flags above it, and the totals are recalculated once at the
// end, when report.shown is final.
void applyTypeListEvent(const ReportData& data, TypeReport& report, const ListEvent& event, model::AgorotSum openingBalance)
{
    const ReportTypes& types = data.types;
    const int nCategories = int(types.categories.size());
    // Relies on the categories being ordered with the expenses first.
    const auto categoryIncome = [&types](int c) { return c >= types.firstIncomeCategory; };
    // Sets a category and its types, but not the side's flag; the caller has to see to that.
    const auto setCategory = [&](int c, bool shown) {
        report.categoryShown[c] = shown;
        for (int t = 0; t < types.types.size(); ++t)
            if (types.categoryOfType[t] == c)
                report.shown[t] = shown;
    };
    // Reads the category flags, so it must run after setCategory.
    const auto sideFromCategories = [&](bool income) {
        (income ? report.incomesShown : report.expensesShown) =
            anyShown(report.categoryShown, [&](int c) { return categoryIncome(c) == income; });
    };
    switch (event.kind) {
    case ListEvent::Kind::Item: {
        const int j = event.index;
        if (j < 0 || j >= report.shown.size())
            return;
        report.shown[j] = !report.shown[j];
        const bool income = types.types[j].isIncome;
        (income ? report.incomesShown : report.expensesShown) =
            anyShown(report.shown, [&](int t) { return types.types[t].isIncome == income; });
        // The category stays ticked while one of its types is shown. Hiding the last one clears
        // it, and showing one again sets it.
        const int c = types.categoryOfType[j];
        report.categoryShown[c] = anyShown(report.shown, [&](int t) { return types.categoryOfType[t] == c; });
        break;
    }
    case ListEvent::Kind::Category: {
        const int c = event.index;
        if (c < 0 || c >= nCategories)
            return;
        setCategory(c, !report.categoryShown[c]);
        sideFromCategories(categoryIncome(c));
        break;
    }
    case ListEvent::Kind::Expenses:
    case ListEvent::Kind::Incomes: {
        const bool income = event.kind == ListEvent::Kind::Incomes;
        bool& side = income ? report.incomesShown : report.expensesShown;
        side = !side;
        // The side's flag is already set, so the new value only has to go down, through the
        // categories to their types.
        for (int c = 0; c < nCategories; ++c)
            if (categoryIncome(c) == income)
                setCategory(c, side);
        break;
    }
    }
    recalcTypeTotals(data, report, openingBalance);
}

// Boxes are matched by position: the box with index i among those with the id chkKind takes
// report.shown[i], so the list must show the kinds in the report's order. Boxes beyond the array
// keep their state. Setting `checked` from a script raises no change event, so this does not come
// back as a new click.
QString kindListBoxesScript(const KindReport& report)
{
    QJsonArray items;
    for (bool s : report.shown)
        items.append(s);
    // Several boxes share one id, and getElementById would give just the first; the attribute
    // selector finds them all.
    return QStringLiteral("(function(){var q=function(id){return document.querySelectorAll('[id=\"'+id+'\"]');};"
                          "var k=%1;q('chkKind').forEach(function(b,i){if(i<k.length)b.checked=k[i];});"
                          "q('chkExpenses').forEach(function(b){b.checked=%2;});"
                          "q('chkIncomes').forEach(function(b){b.checked=%3;});})();")
        .arg(jsonText(items), report.expensesShown ? QStringLiteral("true") : QStringLiteral("false"),
             report.incomesShown ? QStringLiteral("true") : QStringLiteral("false"));
}

// Type boxes are matched by position like the kind boxes, but a category's box is found by its
// number in the id: category 2 sets chkCateg2.
QString typeListBoxesScript(const TypeReport& report)
{
    QJsonArray items, categories;
    for (bool s : report.shown)
        items.append(s);
    for (bool s : report.categoryShown)
        categories.append(s);
    return QStringLiteral("(function(){var q=function(id){return document.querySelectorAll('[id=\"'+id+'\"]');};"
                          "var t=%1,c=%2;q('chkType').forEach(function(b,i){if(i<t.length)b.checked=t[i];});"
                          "c.forEach(function(v,i){q('chkCateg'+i).forEach(function(b){b.checked=v;});});"
                          "q('chkExpenses').forEach(function(b){b.checked=%3;});"
                          "q('chkIncomes').forEach(function(b){b.checked=%4;});})();")
        .arg(jsonText(items), jsonText(categories),
             report.expensesShown ? QStringLiteral("true") : QStringLiteral("false"),
             report.incomesShown ? QStringLiteral("true") : QStringLiteral("false"));
}

// Compares the lists row by row and writes only what differs, or an empty string when nothing
// does. Both lists must come from the same report, so that a row number means the same row in
// each; names are not compared. The changes go into the script with the last arg call, because
// their HTML may hold a percent sign and digits that a later call would take for a placeholder.
QString pageRowsUpdateScript(const QVector<PageRow>& before, const QVector<PageRow>& after, bool typePage)
{
    // [row, hidden or null, [[column, html], ...]]
    QJsonArray changes;
    const int nRows = int(std::min(before.size(), after.size()));
    for (int r = 0; r < nRows; ++r) {
        QJsonArray cells;
        const int nCells = int(std::min(before[r].cells.size(), after[r].cells.size()));
        for (int c = 0; c < nCells; ++c)
            if (before[r].cells[c] != after[r].cells[c])
                cells.append(QJsonArray{c, after[r].cells[c]});
        const bool visibility = before[r].hidden != after[r].hidden;
        if (!visibility && cells.isEmpty())
            continue;
        // Null leaves the row's visibility alone, while false shows the row. A row 4 that only
        // appears gives [4, false, []]; one with a new figure in column 3 gives [4, null, [[3,
        // html]]].
        changes.append(QJsonArray{r, visibility ? QJsonValue(after[r].hidden) : QJsonValue(), cells});
    }
    if (changes.isEmpty())
        return {};
    // The step from a column's table in one part of the page to its table in the other, so it
    // counts the total column too. With 13 columns, a change in column 2 goes to tables 2 and 15.
    // A step of 0 would keep the script's loop from ending, but the rows built for these pages
    // have at least the total cell.
    const int nColumns = after.isEmpty() ? 0 : int(after.first().cells.size());
    // The figures now shown may be wider or narrower: the columns on the screen and the printed
    // type are fitted to them again.
    return QStringLiteral(
               "(function(){var q=function(id){return document.querySelectorAll('[id=\"'+id+'\"]');};"
               "var sums=q('tblperiodsums'),names=q('%1'),n=%2,ch=%3;"
               "ch.forEach(function(x){var r=x[0];"
               "if(x[1]!==null){var d=x[1]?'none':'';"
               "sums.forEach(function(t){if(t.rows[r])t.rows[r].style.display=d;});"
               "names.forEach(function(t){if(t.rows[r])t.rows[r].style.display=d;});}"
               "x[2].forEach(function(c){for(var i=c[0];i<sums.length;i+=n)if(sums[i].rows[r])sums[i].rows[r].innerHTML=c[1];});"
               "});if(typeof columnsFitted!=='undefined')columnsFitted=0;"
               "if(typeof handle_load==='function')handle_load();})();")
        .arg(typePage ? QStringLiteral("tblperiodtypes") : QStringLiteral("tblperiodkinds"))
        .arg(nColumns)
        .arg(jsonText(changes));
}

} // namespace reports
