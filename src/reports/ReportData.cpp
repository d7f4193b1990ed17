/*
 * Turns the file's tables into ordered lists with hash lookups beside them. makeReportKinds and
 * makeReportTypes work on plain lists and need no connection; readReportData queries the tables
 * and passes the rows to them. Lines are read apart from that, because they depend on a range:
 * readLineGroups leaves its sums unconverted and keeps zee with each group, while openingBalance
 * converts at once through factorOfZee.
 */
#include "reports/ReportData.h"

#include "model/DatePredicates.h"
#include "model/Formats.h"
#include "model/Money.h"
#include "model/Trace.h"
#include "platform/Connection.h"
#include "reports/ReportPeriod.h"

#include <QRegularExpression>

#include <algorithm>

namespace reports {

namespace {
const QRegularExpression& kindIdPattern()
{
    static const QRegularExpression re(QStringLiteral("^([+-])([0-9]+)$"));
    return re;
}

// Year-first text sorts in date order, which the comparisons in the SQL conditions rely on.
QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }
} // namespace

// Ids "+2", "-10", "-3", "+2", "x" give the rows -3, -10, +2 with nExpense 2: the repeat and the
// malformed id drop out, and sorting goes by number, since as text "-10" would come before "-3".
ReportKinds makeReportKinds(const QStringList& ids, const QStringList& descs)
{
    struct Entry {
        KindItem item;
        qint64 number;
    };
    QVector<Entry> entries;
    QHash<QString, bool> seen;
    for (int i = 0; i < ids.size(); ++i) {
        const auto m = kindIdPattern().match(ids[i]);
        bool ok = false;
        // Digits too many for 64 bits leave ok false, so such an id is dropped like a malformed
        // one.
        const qint64 number = m.hasMatch() ? m.captured(2).toLongLong(&ok) : 0;
        // Repeats are found by the id's text: "+5" and "+05" both stay, as separate rows in their
        // given order.
        if (!ok || seen.contains(ids[i]))
            continue;
        seen.insert(ids[i], true);
        // descs.value(i) gives an empty description when descs is the shorter list.
        entries.push_back({{ids[i], descs.value(i), m.captured(1) == QLatin1String("-")}, number});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.item.expense != b.item.expense)
            return a.item.expense;   // the expense kinds first
        return a.number < b.number;
    });
    ReportKinds k;
    for (const Entry& e : entries) {
        k.rowOfId.insert(e.item.id, int(k.rows.size()));
        if (e.item.expense)
            ++k.nExpense;
        k.rows.push_back(e.item);
    }
    return k;
}

ReportTypes makeReportTypes(QVector<TypeCategory> categories, QVector<typeRecord> types)
{
    // With the expense categories in front, the single index firstIncomeCategory is enough to tell
    // the two sides apart.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const TypeCategory& a, const TypeCategory& b) {
                         if (a.income != b.income)
                             return !a.income;
                         return a.name < b.name;
                     });
    ReportTypes r;
    r.categories = categories;
    // Without an income category the search ends at the end of the list, so the index equals the
    // number of categories.
    r.firstIncomeCategory = int(std::find_if(categories.begin(), categories.end(),
                                             [](const TypeCategory& c) { return c.income; })
                                - categories.begin());
    QHash<QString, int> categoryOfName;
    // Runs backwards because insert replaces an earlier entry: of two categories with the same
    // name, the one listed first keeps it, so an expense category wins over an income one.
    for (int c = int(categories.size()) - 1; c >= 0; --c)
        categoryOfName.insert(categories[c].name, c);
    QVector<std::pair<int, typeRecord>> placed;
    for (const typeRecord& t : types) {
        const auto it = categoryOfName.constFind(t.CategoryName);
        if (it != categoryOfName.constEnd())
            placed.push_back({it.value(), t});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.TypeName < b.second.TypeName;
    });
    for (const auto& [c, t] : placed) {
        // A repeated TypeNum still gets its own row, but the lookup keeps leading to the first. If
        // number 7 stands at positions 2 and 5, it maps to 2.
        if (!r.indexOfTypeNum.contains(t.TypeNum))
            r.indexOfTypeNum.insert(t.TypeNum, int(r.types.size()));
        r.types.push_back(t);
        r.types.back().isIncome = categories[c].income;
        r.categoryOfType.push_back(c);
    }
    return r;
}

double factorOfZee(const MergedFactors& factors, const QString& zee)
{
    if (!factors.merged)
        return 0;
    bool ok = false;
    const int index = zee.trimmed().toInt(&ok);
    // Text that is no number and an index without a factor both end up at constEnd, so one branch
    // handles the two cases.
    const auto it = ok ? factors.convOfIndex.constFind(index) : factors.convOfIndex.constEnd();
    if (it == factors.convOfIndex.constEnd()) {
        model::writeLog(QStringLiteral("factorOfZee"),
                          QStringLiteral("no source file for zee=") + zee + QStringLiteral(", factor 0"));
        return 0;
    }
    return it.value();
}

std::optional<std::pair<QDate, QDate>> lineDateSpan(platform::Connection& cn)
{
    // A plain min and max first; only a damaged date among them needs the slower checked read.
    for (const QString& where : {QString(), QStringLiteral(" WHERE isodate(date)")}) {
        // An aggregate without GROUP BY yields a row even for an empty table, so the validity of
        // the dates, not the presence of a row, decides whether there is a span.
        const auto row = cn.queryOne(QStringLiteral("SELECT min(date), max(date) FROM dunmar") + where);
        if (!row)
            return std::nullopt;
        const QDate first = platform::storedDate(row->value(0));
        const QDate last = platform::storedDate(row->value(1));
        if (first.isValid() && last.isValid())
            return std::make_pair(first, last);
    }
    return std::nullopt;
}

// In a monthly read a group's date can lie before range.from: lines from 17 March on are grouped
// as "2024-03" and dated 2024-03-01. Code that assigns groups to periods must allow for that.
QVector<LineGroup> readLineGroups(platform::Connection& cn, const ReportRange& range)
{
    const bool monthly = range.kind == PeriodKind::Month;
    // Only the grouping uses the month text; the WHERE clause compares whole days. Compared as
    // text, "2024-03" is less than "2024-03-17", so a range starting in mid-month would lose its
    // first month.
    const QString day = monthly ? QStringLiteral("substr(date,1,7)") : QString(model::lineDay);
    // Each line's agorot are summed, as the grids add them.
    const QString sql = QStringLiteral("SELECT %1 AS d, kind, TypeNum, zee, agorotsum(agorot(\"in\")), agorotsum(agorot(out)) "
                                       "FROM dunmar WHERE %2>=? AND %2<=? "
                                       "GROUP BY d, kind, TypeNum, zee")
                            .arg(day, model::lineDay);
    QVector<LineGroup> groups;
    cn.forEach(sql, {isoDate(range.from), isoDate(range.to)}, [&](const platform::Row& r) {
        LineGroup g;
        const QString d = r.at(0).toString();
        g.date = platform::storedDate(monthly ? d + QStringLiteral("-01") : d);
        if (!g.date.isValid())
            return true;   // a damaged date counts nowhere
        g.kind = r.at(1).toString();
        // A null or non-numeric TypeNum leaves typeNum empty, so it can't be confused with a type
        // numbered 0.
        if (!r.at(2).isNull()) {
            bool ok = false;
            const int t = r.at(2).toInt(&ok);
            if (ok)
                g.typeNum = t;
        }
        g.zee = r.at(3).toString();
        g.in = model::AgorotSum::fromSql(r.at(4));
        g.out = model::AgorotSum::fromSql(r.at(5));
        groups.push_back(g);
        return true;
    });
    return groups;
}

// Stops before `from`, where readLineGroups starts, so no line counts in both. Grouping by zee
// lets one factor convert a source file's whole sum.
model::AgorotSum openingBalance(platform::Connection& cn, const QDate& from, const MergedFactors& factors)
{
    model::AgorotSum balance;
    cn.forEach(QStringLiteral("SELECT zee, agorotsum(agorot(\"in\")), agorotsum(agorot(out)) FROM dunmar WHERE %1<? GROUP BY zee")
                   .arg(model::lineDay),
               {isoDate(from)}, [&](const platform::Row& r) {
                   const model::ConversionFactor factor(factorOfZee(factors, r.at(0).toString()));
                   balance += factor.agorot(model::AgorotSum::fromSql(r.at(1)) - model::AgorotSum::fromSql(r.at(2)));
                   return true;
               });
    return balance;
}

ReportData readReportData(platform::Connection& cn, bool merged)
{
    ReportData data;
    QStringList ids, descs;
    for (const auto& r : cn.query(QStringLiteral("SELECT id, category FROM category"))) {
        ids << r.text(QStringLiteral("id"));
        descs << r.text(QStringLiteral("category"));
    }
    data.kinds = makeReportKinds(ids, descs);

    QVector<TypeCategory> categories;
    for (const auto& r : cn.query(QStringLiteral("SELECT CategoryName, InOut FROM TypesCategories")))
        categories.push_back({r.text(QStringLiteral("CategoryName")), r.integer(QStringLiteral("InOut")) == 1});
    QVector<typeRecord> types;
    // The join already drops types whose CategoryNum has no category; makeReportTypes then matches
    // the rest by category name.
    for (const auto& r : cn.query(QStringLiteral(
             "SELECT TypeNum, TypeName, CategoryName FROM Types, TypesCategories "
             "WHERE Types.CategoryNum=TypesCategories.CategoryNum"))) {
        typeRecord t;
        t.TypeNum = qint16(r.integer(QStringLiteral("TypeNum")));
        t.TypeName = r.text(QStringLiteral("TypeName"));
        t.CategoryName = r.text(QStringLiteral("CategoryName"));
        types.push_back(t);
    }
    data.types = makeReportTypes(categories, types);

    data.factors.merged = merged;
    // When merged is set but the table is absent, the map stays empty and factorOfZee answers 0
    // for each source file, with a trace line each time.
    if (merged && cn.tableExists(QStringLiteral("mergedBanks"))) {
        for (const auto& r : cn.query(QStringLiteral("SELECT \"index\", conv FROM mergedBanks")))
            data.factors.convOfIndex.insert(int(r.integer(QStringLiteral("index"))),
                                            r.number(QStringLiteral("conv")));
    }
    data.credit = readCredit(cn);
    return data;
}

// Gives the limit without reading the kinds and types. A result of 0 can mean no Defaults row or a
// stored limit of 0.
qint64 readCredit(platform::Connection& cn)
{
    const auto defaults = cn.queryOne(QStringLiteral("SELECT Credit FROM Defaults"));
    return defaults ? model::toAgorot(defaults->number(QStringLiteral("Credit"))) : 0;
}

} // namespace reports
