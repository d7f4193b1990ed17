/*
 * Turns the sums of a period report into page rows and hands them, with a title and column
 * headers, to reportPageHtml. A row is a name cell, a total cell and one cell per period, so the
 * headers and the cells both follow range.nPeriods. The single-row builders share a PageContext;
 * kindPageRows lays its rows down in order, while typePageRows first gets row numbers from
 * typePageRowNumbers and then fills the slots. Rows that are switched off are still built and
 * marked hidden, which keeps row numbers the same whatever is selected; pageRowsUpdateScript
 * compares rows by number.
 */
#include "reports/ReportPages.h"

#include "reports/ReportEngine.h"
#include "model/MainRowCells.h"
#include "model/Formats.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace reports {

namespace {

// These names go into the HTML as they stand, so they must hold no markup characters; names from
// the file go through fileNameCell or the page title instead.
const QString kOpeningName = QStringLiteral("יתרה התחלתית");
const QString kExpenseTotalName = QStringLiteral("סך הכל הוצאות");
const QString kIncomeTotalName = QStringLiteral("סך הכל הכנסות");
const QString kNetName = QStringLiteral("עודף/גרעון");
const QString kBalanceName = QStringLiteral("יתרה מצטברת");

QString amount(model::AgorotSum agorot) { return formatAmount(agorot, true); }

// What the row builders of one page share. range and totals are references into the report, so a
// context must not outlive it.
struct PageContext {
    const ReportRange& range;
    const ReportTotals& totals;
    model::AgorotSum credit;
    QString nameTd;        // "kindtd" / "typetd"
    QString sideExpense;   // side total classes
    QString sideIncome;
};

// Shows the balance that a period starts from, balances[p], where the closing balance row shows
// balances[p + 1]. With 3 periods this row reads entries 0 to 2 and the closing row entries 1 to
// 3, so totals.balances needs nPeriods + 1 entries, and the closing figure of one period is the
// opening figure of the next.
PageRow openingRow(const PageContext& c)
{
    PageRow row;
    row.nameCell = QStringLiteral("<td class=%1 style=\"border-bottom-style: solid; border-color: black; "
                                  "border-width: 1;\">%2</td>")
                       .arg(c.nameTd, kOpeningName);
    // The total column holds a date here, not a sum: the day before the range. A range from 1
    // January 2024 shows 31 December 2023.
    row.cells << QStringLiteral("<td class=sumtd style=\"border-color: black; border-bottom-style: solid; "
                                "border-left-style: solid; border-right-style: solid; border-width: 1;\">")
                     + QStringLiteral("<nobr>") + pageText(model::ltrText(model::shortDateText(c.range.from.addDays(-1))))
                     + QStringLiteral("</nobr></td>");
    for (int p = 0; p < c.range.nPeriods; ++p)
        row.cells << QStringLiteral("<td style=\"border-color: black; border-bottom-style: solid; border-width: 1;\" "
                                    "class=%1>%2</td>")
                         .arg(balanceClass(c.totals.balances[p], c.credit), amount(c.totals.balances[p]));
    return row;
}

PageRow sideRow(const PageContext& c, bool income, bool hidden)
{
    const QString cls = income ? c.sideIncome : c.sideExpense;
    const QVector<model::AgorotSum>& sums = income ? c.totals.incomeSums : c.totals.expenseSums;
    PageRow row;
    row.hidden = hidden;
    row.nameCell = QStringLiteral("<td class=%1><nobr>%2</nobr></td>")
                       .arg(cls, income ? kIncomeTotalName : kExpenseTotalName);
    // kTotalColumnStyle stands right after the class and right before the amount, so it has to
    // bring its own leading blank and the bracket that closes the tag.
    row.cells << QStringLiteral("<td class=") + cls + kTotalColumnStyle
                     + amount(income ? c.totals.incomeTotal : c.totals.expenseTotal) + QStringLiteral("</td>");
    for (int p = 0; p < c.range.nPeriods; ++p)
        row.cells << QStringLiteral("<td class=%1>%2</td>").arg(cls, amount(sums[p]));
    return row;
}

// Appends at the end, so it must run after the other rows are in place. Neither row is ever
// hidden.
void appendClosingRows(QVector<PageRow>& rows, const PageContext& c)
{
    PageRow net;
    net.nameCell = QStringLiteral("<td class=%1>%2</td>").arg(c.nameTd, kNetName);
    net.cells << QStringLiteral("<td class=") + deficitClass(c.totals.netTotal) + kTotalColumnStyle
                     + amount(c.totals.netTotal) + QStringLiteral("</td>");
    PageRow balance;
    balance.nameCell = QStringLiteral("<td class=%1>%2</td>").arg(c.nameTd, kBalanceName);
    // A running balance has no sum over the periods, so the total column stays blank in this row;
    // the cell still takes a class, from the net total.
    balance.cells << QStringLiteral("<td class=") + balanceClass(c.totals.netTotal, c.credit) + kTotalColumnStyle
                         + QStringLiteral("&nbsp;</td>");
    for (int p = 0; p < c.range.nPeriods; ++p) {
        net.cells << QStringLiteral("<td class=%1>%2</td>")
                         .arg(deficitClass(c.totals.netSums[p]), amount(c.totals.netSums[p]));
        const model::AgorotSum b = c.totals.balances[p + 1];
        balance.cells << QStringLiteral("<td class=%1>%2</td>").arg(balanceClass(b, c.credit), amount(b));
    }
    rows << net << balance;
}

// item is the row's index in sums, while code is what its links report. On the type page the two
// can differ.
PageRow itemRow(const PageContext& c, const QString& name, bool hidden, model::AgorotSum total,
                const PeriodTable& sums, int item, int style, const QString& code)
{
    PageRow row;
    row.hidden = hidden;
    row.nameCell = fileNameCell(QStringLiteral("id=xx class=") + c.nameTd, name);
    row.cells << QStringLiteral("<td class=sumtd") + kTotalColumnStyle + amount(total) + QStringLiteral("</td>");
    for (int p = 0; p < c.range.nPeriods; ++p) {
        const model::AgorotSum v = sums.at(item, p);
        row.cells << linkCell(style, code, p, v != 0, amount(v));
    }
    return row;
}

} // namespace

QString periodWord(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Day:
        return QStringLiteral("יומי");
    case PeriodKind::Week:
        return QStringLiteral("שבועי");
    case PeriodKind::Month:
        return QStringLiteral("חודשי");
    }
    return {};
}

QStringList periodHeaders(const ReportRange& range, bool typePage)
{
    const auto day = [typePage](const QDate& d) {
        return model::ltrText(typePage ? model::shortDateText(d) : shortFormatDate(d));
    };
    QStringList headers;
    // Months are counted from the first of the starting month: a range from 15/11/2023 gives
    // 11/2023, 12/2023, 1/2024.
    const QDate firstMonth(range.from.year(), range.from.month(), 1);
    for (int p = 0; p < range.nPeriods; ++p) {
        switch (range.kind) {
        case PeriodKind::Day:
            headers << day(range.from.addDays(p));
            break;
        case PeriodKind::Week:
            // A range may start in midweek, so the first header can't come from firstSunday. From
            // Wednesday 3 January 2024, firstSunday is 31 December 2023 and the headers show 3, 7
            // and 14 January.
            headers << QStringLiteral("מ-") + day(p == 0 ? range.from : range.firstSunday.addDays(7 * p));
            break;
        case PeriodKind::Month: {
            const QDate m = firstMonth.addMonths(p);
            headers << QStringLiteral("%1/%2").arg(m.month()).arg(m.year());
            break;
        }
        }
    }
    return headers;
}

// The expense kinds must come first in the list, as nExpense serves as the index of the first
// income kind. With 5 kinds and nExpense 3, row 0 is the opening balance, 1 to 3 the expenses, 4
// their total, 5 and 6 the incomes, 7 their total, 8 and 9 the closing rows.
QVector<PageRow> kindPageRows(const ReportData& data, const KindReport& report)
{
    const PageContext c{report.range, report.totals, data.credit, QStringLiteral("kindtd"),
                        QStringLiteral("totalkindexpensestd"), QStringLiteral("totalkindincomestd")};
    QVector<PageRow> rows;
    rows << openingRow(c);
    const auto& kinds = data.kinds.rows;
    for (int k = 0; k < kinds.size(); ++k) {
        if (k == data.kinds.nExpense)
            rows << sideRow(c, false, !report.expensesShown);
        rows << itemRow(c, kinds[k].desc, !report.shown[k], report.itemTotals[k], report.sums, k,
                        kKindEventStyle, kinds[k].id);
    }
    // Without income kinds the loop ends before it reaches index nExpense, so the expense total is
    // added here. This also covers an empty list of kinds.
    if (data.kinds.nExpense == kinds.size())
        rows << sideRow(c, false, !report.expensesShown);
    rows << sideRow(c, true, !report.incomesShown);
    appendClosingRows(rows, c);
    return rows;
}

// Row 0 is left to the opening balance. With categoryOfType {0, 0, 1} and firstIncomeCategory 1,
// the types get rows 1, 2 and 5, the categories 3 and 6, the expense total 4 and the income total
// 7.
TypePageRows typePageRowNumbers(const ReportTypes& types)
{
    TypePageRows r;
    r.typeRow.fill(0, types.types.size());
    r.categoryRow.fill(0, types.categories.size());
    int row = 1;
    int t = 0;
    const int nCategories = int(types.categories.size());
    // With no expense categories the test in the loop would look for category -1 and not match, so
    // the expense total takes row 1, ahead of the income categories.
    if (types.firstIncomeCategory == 0)
        r.expenseTotalRow = row++;
    for (int cat = 0; cat < nCategories; ++cat) {
        // t moves only forward, so the types must be sorted by category, in the order of the
        // categories.
        while (t < types.types.size() && types.categoryOfType[t] == cat)
            r.typeRow[t++] = row++;
        r.categoryRow[cat] = row++;
        if (cat == types.firstIncomeCategory - 1)
            r.expenseTotalRow = row++;
    }
    r.incomeTotalRow = row;
    return r;
}

QVector<PageRow> typePageRows(const ReportData& data, const TypeReport& report,
                              const QVector<int>& typeEventCodes)
{
    const PageContext c{report.range, report.totals, data.credit, QStringLiteral("typetd"),
                        QStringLiteral("totaltypeexpensestd"), QStringLiteral("totaltypeincomestd")};
    const ReportTypes& types = data.types;
    const TypePageRows numbers = typePageRowNumbers(types);
    // Slots for rows 0 to incomeTotalRow, filled by number in whatever order suits. The two
    // closing rows are appended after them.
    QVector<PageRow> rows(numbers.incomeTotalRow + 1);
    rows[0] = openingRow(c);
    // shown, itemTotals and sums are indexed like types.types. A type past the end of
    // typeEventCodes gets the code 999.
    for (int t = 0; t < types.types.size(); ++t)
        rows[numbers.typeRow[t]] =
            itemRow(c, types.types[t].TypeName, !report.shown[t], report.itemTotals[t], report.sums, t,
                    kTypeEventStyle, QString::number(typeEventCodes.value(t, 999)));
    for (int cat = 0; cat < types.categories.size(); ++cat) {
        const QString cls = cat < types.firstIncomeCategory ? QStringLiteral("totalexpensetypecategorytd")
                                                            : QStringLiteral("totalincometypecategorytd");
        PageRow& row = rows[numbers.categoryRow[cat]];
        row.hidden = !report.categoryShown[cat];
        const QString& category = types.categories[cat].name;
        row.nameCell = fileNameCell(QStringLiteral("class=") + cls, QStringLiteral("סך הכל ") + category);
        row.cells << QStringLiteral("<td class=") + cls + kTotalColumnStyle + QStringLiteral("<nobr>")
                         + amount(report.totals.categoryTotals[cat]) + QStringLiteral("</nobr></td>");
        for (int p = 0; p < c.range.nPeriods; ++p)
            row.cells << QStringLiteral("<td class=%1><nobr>%2</nobr></td>")
                             .arg(cls, amount(report.totals.categorySums.at(cat, p)));
    }
    rows[numbers.expenseTotalRow] = sideRow(c, false, !report.expensesShown);
    rows[numbers.incomeTotalRow] = sideRow(c, true, !report.incomesShown);
    appendClosingRows(rows, c);
    return rows;
}

namespace {
// Gives plain text, since the page writer escapes the title. The period word is taken from title
// as it is, so the caller must choose it to match range.kind.
QString titleText(const ReportTitle& title, const ReportRange& range, const QString& by)
{
    return title.fileName + QStringLiteral(" - סיכום ") + title.periodWord + by
           + model::dateRangeText(model::shortDateText(range.from), model::shortDateText(range.to));
}
} // namespace

QString kindReportHtml(const ReportData& data, const KindReport& report, const ReportTitle& title,
                       int nameWidth)
{
    PageLayout layout;
    layout.title = titleText(title, report.range, QStringLiteral(" לפי סיווגים ל: "));
    layout.periodHeaders = periodHeaders(report.range, false);
    layout.nameWidth = nameWidth;
    return reportPageHtml(layout, kindPageRows(data, report));
}

QString typeReportHtml(const ReportData& data, const TypeReport& report, const ReportTitle& title,
                       int nameWidth, const QVector<int>& typeEventCodes)
{
    PageLayout layout;
    layout.typePage = true;
    layout.title = titleText(title, report.range, QStringLiteral(" לפי סוגים ל: "));
    layout.periodHeaders = periodHeaders(report.range, true);
    layout.nameWidth = nameWidth;
    return reportPageHtml(layout, typePageRows(data, report, typeEventCodes));
}

int textWidth(const QString& text)
{
    // The cast also gives null when there is no application object at all. A name of 12 characters
    // is then taken as 84 pixels wide.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return int(text.size()) * 7;   // no fonts without a GUI application: an estimate
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    return QFontMetrics(font).horizontalAdvance(text);
}

} // namespace reports
