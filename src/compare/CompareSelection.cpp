/*
 * Turns a click on a list box into a new selection, and the selection into JavaScript for the list
 * page and the report page. The ticks read from the list page go through ticksFromScript into
 * applyKindClick or applyTypeClick, which change the report's shown flags in place and end by
 * computing the totals again. ticksOf and the rows-shown functions then turn the report back into
 * box states and row flags, which the script builders embed as JSON. Boxes are matched by position
 * in the list, so the list page must keep the order of the kinds, types and categories.
 */
#include "compare/CompareSelection.h"

#include "compare/CompareSums.h"
#include "model/Trace.h"

#include <QJsonArray>
#include <functional>
#include <QJsonDocument>
#include <QJsonObject>

namespace compare {

namespace {

QJsonArray boolArray(const QVector<bool>& values)
{
    QJsonArray a;
    for (bool v : values)
        a.append(v);
    return a;
}

// A result that is not a list converts to an empty one, so later lookups by index read false.
QVector<bool> boolsOf(const QVariant& list)
{
    QVector<bool> out;
    for (const QVariant& v : list.toList())
        out << v.toBool();
    return out;
}

// False for an empty list and for a side without items. The test gets the index, not the flag, so
// the same loop serves kinds, types and categories.
bool anyOnSide(const QVector<bool>& shown, const std::function<bool(int)>& onSide)
{
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] && onSide(i))
            return true;
    }
    return false;
}

} // namespace

ListTicks ticksOf(const reports::KindReport& report)
{
    // The category ticks stay empty because the kind list has no category boxes.
    return {report.shown, {}, report.expensesShown, report.incomesShown};
}

ListTicks ticksOf(const reports::TypeReport& report)
{
    return {report.shown, report.categoryShown, report.expensesShown, report.incomesShown};
}

void applyKindClick(reports::KindReport& report, const reports::ReportKinds& kinds,
                    const reports::ListEvent& event, const ListTicks& ticks)
{
    model::TracedProc p(QStringLiteral("listEventHandler"));
    using Kind = reports::ListEvent::Kind;
    const auto isExpense = [&kinds](int k) { return kinds.rows[k].expense; };
    if (event.kind == Kind::Item) {
        // An index outside the list leaves both the selection and the totals as they were.
        if (event.index < 0 || event.index >= report.shown.size())
            return;
        // Only the clicked item is taken from the ticks; value() gives false when the page
        // returned fewer boxes than the report has rows. The side box is then worked out from the
        // report's own flags: with two expense kinds, one shown and one hidden, hiding the shown
        // one turns the expenses box off too.
        report.shown[event.index] = ticks.items.value(event.index);
        if (isExpense(event.index))
            report.expensesShown = anyOnSide(report.shown, isExpense);
        else
            report.incomesShown = anyOnSide(report.shown, [&](int k) { return !isExpense(k); });
    } else if (event.kind == Kind::Expenses || event.kind == Kind::Incomes) {
        const bool expense = event.kind == Kind::Expenses;
        const bool on = expense ? ticks.expenses : ticks.incomes;
        (expense ? report.expensesShown : report.incomesShown) = on;
        // A side box overwrites the flag of each kind on its side, so an earlier partial choice
        // there is lost; the other side keeps its flags.
        for (int k = 0; k < report.shown.size(); ++k) {
            if (isExpense(k) == expense)
                report.shown[k] = on;
        }
    }
    recalcKindTotals(report, kinds);
}

void applyTypeClick(reports::TypeReport& report, const reports::ReportTypes& types,
                    const reports::ListEvent& event, const ListTicks& ticks)
{
    model::TracedProc p(QStringLiteral("listEventHandler"));
    using Kind = reports::ListEvent::Kind;
    const int nTypes = int(report.shown.size());
    const int nCategories = int(types.categories.size());
    // Categories are ordered with the expense ones first, so the position alone tells the side:
    // with firstIncomeCategory 4, categories 0 to 3 are expenses and 4 onwards income.
    const auto incomeCategory = [&types](int c) { return c >= types.firstIncomeCategory; };
    // Works out a side box from the category flags, so those must be up to date before it is
    // called.
    const auto setSide = [&](bool income) {
        (income ? report.incomesShown : report.expensesShown) =
            anyOnSide(report.categoryShown, [&](int c) { return incomeCategory(c) == income; });
    };
    // Sets a category together with the types under it, so that a category box and its types
    // cannot disagree after a click on the box.
    const auto setCategory = [&](int c, bool on) {
        report.categoryShown[c] = on;
        for (int t = 0; t < nTypes; ++t) {
            if (types.categoryOfType[t] == c)
                report.shown[t] = on;
        }
    };
    // Gives each category a flag before any is written by index; flags added here start as false.
    report.categoryShown.resize(nCategories);
    if (event.kind == Kind::Item) {
        if (event.index < 0 || event.index >= nTypes)
            return;
        const int c = types.categoryOfType[event.index];
        report.shown[event.index] = ticks.items.value(event.index);
        // The category box stays on while at least one of its types is shown: with three types,
        // hiding two leaves it on and hiding the third turns it off.
        report.categoryShown[c] = anyOnSide(report.shown, [&](int t) { return types.categoryOfType[t] == c; });
        const bool income = types.types[event.index].isIncome;
        (income ? report.incomesShown : report.expensesShown) =
            anyOnSide(report.shown, [&](int t) { return types.types[t].isIncome == income; });
    } else if (event.kind == Kind::Category) {
        if (event.index < 0 || event.index >= nCategories)
            return;
        setCategory(event.index, ticks.categories.value(event.index));
        // The other types of the side need no look here, because setCategory has just brought the
        // category flag into line with its types.
        setSide(incomeCategory(event.index));
    } else {
        const bool income = event.kind == Kind::Incomes;
        const bool on = income ? ticks.incomes : ticks.expenses;
        for (int c = 0; c < nCategories; ++c) {
            if (incomeCategory(c) == income)
                setCategory(c, on);
        }
        (income ? report.incomesShown : report.expensesShown) = on;
    }
    recalcTypeTotals(report, types);
}

QVector<bool> kindRowsShown(const reports::ReportKinds& kinds, const reports::KindReport& report)
{
    const KindRows rows = kindRowNumbers(kinds);
    // The balance is the page's last row, so its number plus one is the row count. Rows start as
    // shown, and those not set below, such as the opening, surplus and balance rows, stay visible
    // whatever is selected.
    QVector<bool> shown(rows.balanceRow + 1, true);
    for (int k = 0; k < rows.itemRow.size(); ++k)
        shown[rows.itemRow[k]] = report.shown.value(k);
    shown[rows.expenseTotalRow] = report.expensesShown;
    shown[rows.incomeTotalRow] = report.incomesShown;
    return shown;
}

QVector<bool> typeRowsShown(const reports::ReportTypes& types, const reports::TypeReport& report)
{
    const TypeRows rows = typeRowNumbers(types);
    QVector<bool> shown(rows.balanceRow + 1, true);
    for (int t = 0; t < rows.typeRow.size(); ++t)
        shown[rows.typeRow[t]] = report.shown.value(t);
    // A category's total row is hidden along with its last shown type, since the flag follows the
    // types.
    for (int c = 0; c < rows.categoryRow.size(); ++c)
        shown[rows.categoryRow[c]] = report.categoryShown.value(c);
    shown[rows.expenseTotalRow] = report.expensesShown;
    shown[rows.incomeTotalRow] = report.incomesShown;
    return shown;
}

QString readTicksScript()
{
    // The item boxes share one id, so they are collected with an attribute selector;
    // getElementById would return only the first. Category boxes are sorted by the number after
    // the eight letters of "chkCateg", because their place in the result is taken as the category
    // index: chkCateg2 must come before chkCateg10, whatever their order on the page. A missing
    // side box reads as unticked.
    return QStringLiteral(
        "(function(){"
        "function all(id){return Array.prototype.slice.call(document.querySelectorAll('[id=\"'+id+'\"]'));}"
        "function one(id){var e=document.getElementById(id);return e?e.checked:false;}"
        "var cats=Array.prototype.slice.call(document.querySelectorAll('input[id^=\"chkCateg\"]'));"
        "cats.sort(function(a,b){return parseInt(a.id.substring(8))-parseInt(b.id.substring(8));});"
        "return {items:all('chkKind').concat(all('chkType')).map(function(e){return e.checked;}),"
        "categories:cats.map(function(e){return e.checked;}),"
        "expenses:one('chkExpenses'),incomes:one('chkIncomes')};})()");
}

ListTicks ticksFromScript(const QVariant& result)
{
    // A result that is not an object gives an empty map, so the lists come out empty and both side
    // flags false, not the true that ListTicks starts with.
    const QVariantMap m = result.toMap();
    ListTicks t;
    t.items = boolsOf(m.value(QStringLiteral("items")));
    t.categories = boolsOf(m.value(QStringLiteral("categories")));
    t.expenses = m.value(QStringLiteral("expenses")).toBool();
    t.incomes = m.value(QStringLiteral("incomes")).toBool();
    return t;
}

QString setTicksScript(const ListTicks& ticks)
{
    QJsonObject o;
    o.insert(QStringLiteral("items"), boolArray(ticks.items));
    o.insert(QStringLiteral("categories"), boolArray(ticks.categories));
    o.insert(QStringLiteral("expenses"), ticks.expenses);
    o.insert(QStringLiteral("incomes"), ticks.incomes);
    // Items are set by their order on the page and categories by the number in their id; boxes or
    // ticks without a counterpart are skipped. Setting checked from a script raises no change
    // event, so this does not come back as another click.
    return QStringLiteral(
               "(function(t){"
               "var items=document.querySelectorAll('[id=\"chkKind\"],[id=\"chkType\"]');"
               "for(var i=0;i<items.length&&i<t.items.length;i++)items[i].checked=t.items[i];"
               "for(var c=0;c<t.categories.length;c++){var e=document.getElementById('chkCateg'+c);if(e)e.checked=t.categories[c];}"
               "var x=document.getElementById('chkExpenses');if(x)x.checked=t.expenses;"
               "var y=document.getElementById('chkIncomes');if(y)y.checked=t.incomes;"
               "return true;})(%1)")
        .arg(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

QString rowDisplayScript(const QVector<bool>& rowsShown)
{
    // The names tables and the sums tables have the same rows, so one list of flags serves them
    // all by row number. An empty display value gives the row back its normal table layout, where
    // "block" would break the columns.
    return QStringLiteral(
               "(function(s){"
               "var t=document.querySelectorAll('[id=\"tblperiodsums\"],[id=\"tblperiodkinds\"],[id=\"tblperiodtypes\"]');"
               "for(var i=0;i<t.length;i++)for(var r=0;r<s.length&&r<t[i].rows.length;r++)"
               "t[i].rows[r].style.display=s[r]?'':'none';"
               "return true;})(%1)")
        .arg(QString::fromUtf8(QJsonDocument(boolArray(rowsShown)).toJson(QJsonDocument::Compact)));
}

QString cellUpdatesScript(const QVector<CellUpdate>& updates)
{
    QJsonArray a;
    for (const CellUpdate& u : updates)
        a.append(QJsonArray{u.column, u.row, u.text, u.cls});
    // Tables follow each other in column order, four for the screen and then four for print, so
    // table i holds column i modulo 4: tables 1 and 5 both get the updates of column 1. The first
    // arg turns "%%1" into "%4", and the second fills the lowest marker left, which is %2. The
    // JSON must go in last, or a percent sign with a digit in a cell's text could be taken for a
    // marker. innerText shows the text as it is, so it must not be HTML-escaped beforehand.
    return QStringLiteral(
               "(function(u){"
               "var t=document.querySelectorAll('[id=\"tblperiodsums\"]');"
               "for(var i=0;i<t.length;i++)for(var j=0;j<u.length;j++){"
               "if(u[j][0]!==i%%1||u[j][1]>=t[i].rows.length)continue;"
               "var c=t[i].rows[u[j][1]].cells[0];c.innerText=u[j][2];if(u[j][3])c.className=u[j][3];}"
               "if(typeof columnsFitted!=='undefined')columnsFitted=0;"
               "return true;})(%2)")
        .arg(kSlots + 2)
        .arg(QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)));
}

} // namespace compare
