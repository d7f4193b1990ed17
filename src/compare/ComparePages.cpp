/*
 * Builds the kind page and the type page as HTML table rows, and the lists of cell updates that
 * refresh their totals in place. Updates address cells by row number, so the row builders must put
 * rows exactly where kindRowNumbers and typeRowNumbers say. Rows that are not ticked are marked
 * hidden instead of left out, which keeps those numbers fixed while ticks change. Both paths
 * format through the same amount, percent and class helpers.
 */
#include "compare/ComparePages.h"

#include "model/Money.h"
#include "model/Trace.h"
#include "model/Formats.h"
#include "reports/ReportEngine.h"

namespace compare {

namespace {

constexpr int kDiffColumn = kSlots;
constexpr int kPercentColumn = kSlots + 1;

// Keeps the minus sign in front of the number within right-to-left text.
const QString kLtr = QStringLiteral("direction: ltr; text-align: right;");
const QString kSideBorders = QStringLiteral("border-left-style: solid; border-right-style: solid; "
                                            "border-width: 1; border-color: black;");
const QString kBottomBorder = QStringLiteral("border-bottom-style: solid; border-color: black; border-width: 1;");

// content goes in as raw HTML, so a caller with plain text must escape it first. The three texts
// are filled in one pass, so a "%1" inside a name is not taken for a place mark, as it would be
// with chained arg calls.
QString cell(const QString& cls, const QString& style, const QString& content)
{
    return QStringLiteral("<td class=%1 style=\"%2\">%3</td>").arg(cls, style, content);
}

QString slotColour(int slot)
{
    return slot == 0 ? QStringLiteral("#FFFF80") : QStringLiteral("#C1C1FF");
}

// The context of one page: its name cell class, side total classes and slots.
struct Page {
    // A reference: the caller's PageSlots must outlive the Page. The row builders below keep their
    // Page local.
    const PageSlots& pageSlots;
    QString nameTd;
    QString expenseTotalTd, incomeTotalTd;
};

reports::PageRow openingRow(const Page& pg)
{
    reports::PageRow row;
    row.nameCell = cell(pg.nameTd, kBottomBorder, QStringLiteral("יתרה התחלתית"));
    // The balance class depends on the slot's own credit as well as on the amount, so the same
    // opening can be classed differently in the two columns.
    for (int s = 0; s < kSlots; ++s)
        row.cells << cell(reports::balanceClass(pg.pageSlots.openings[s], pg.pageSlots.credits[s]), kLtr + kBottomBorder,
                          amountText(pg.pageSlots.openings[s], true));
    // An opening balance has no difference or percent here; the blank cells keep the row at four
    // cells like the others.
    row.cells << cell(QStringLiteral("sumtd"), kSideBorders + kBottomBorder, QStringLiteral("&nbsp;"))
              << cell(QStringLiteral("sumtd"), kBottomBorder, QStringLiteral("&nbsp;"));
    return row;
}

// A row of three amounts (per slot), their difference and percent, all of one class.
QVector<QString> totalCells(const QString& cls, model::AgorotSum s0, model::AgorotSum s1)
{
    const QString style = kLtr;
    // The order of the cells is the column order that addUpdate numbers from 0: slot 0, slot 1,
    // difference, percent. percentText takes slot 1 first, because slot 0 is the base.
    return {cell(cls, style, QStringLiteral("<nobr>") + amountText(s0, true) + QStringLiteral("</nobr>")),
            cell(cls, style, QStringLiteral("<nobr>") + amountText(s1, true) + QStringLiteral("</nobr>")),
            cell(cls, style + kSideBorders, QStringLiteral("<nobr>") + amountText(s1 - s0, true) + QStringLiteral("</nobr>")),
            cell(cls, style, percentText(s1, s0))};
}

// Builds the total row of one side. The caller decides about hidden, since the side's shown flag
// lies in the report and not in its totals.
reports::PageRow sideRow(const Page& pg, const reports::ReportTotals& totals, bool income, bool hidden)
{
    const QString cls = income ? pg.incomeTotalTd : pg.expenseTotalTd;
    const QVector<model::AgorotSum>& sums = income ? totals.incomeSums : totals.expenseSums;
    reports::PageRow row;
    row.hidden = hidden;
    row.nameCell = QStringLiteral("<td class=%1><nobr>%2</nobr></td>")
                       .arg(cls, income ? QStringLiteral("סך הכל הכנסות") : QStringLiteral("סך הכל הוצאות"));
    row.cells = totalCells(cls, sums[0], sums[1]);
    return row;
}

void appendClosingRows(QVector<reports::PageRow>& rows, const Page& pg, const reports::ReportTotals& totals)
{
    reports::PageRow net;
    net.nameCell = cell(pg.nameTd, {}, QStringLiteral("עודף/גרעון"));
    reports::PageRow balance;
    balance.nameCell = cell(pg.nameTd, {}, QStringLiteral("יתרה מצטברת"));
    for (int s = 0; s < kSlots; ++s) {
        net.cells << cell(reports::deficitClass(totals.netSums[s]), kLtr, amountText(totals.netSums[s], true));
        // The accumulated balance adds movements, a separate figure from the netSums shown in the
        // row above: an opening of 100000 agorot with movements of -25000 gives 75000, shown as
        // "750". addSideAndBalanceUpdates computes it the same way, and the two must stay alike.
        const model::AgorotSum b = pg.pageSlots.openings[s] + totals.movements[s];
        balance.cells << cell(reports::balanceClass(b, pg.pageSlots.credits[s]), kLtr, amountText(b, true));
    }
    const model::AgorotSum d = totals.netSums[1] - totals.netSums[0];
    // The sign is turned because a larger surplus is better: d = 5000 asks for the class of -5000,
    // which is "posdifftd".
    net.cells << cell(diffClass(-d), kLtr + kSideBorders, amountText(d, true))
              << cell(QStringLiteral("nonnegdeficittd"), {}, QStringLiteral("&nbsp;"));
    balance.cells << cell(QStringLiteral("nonnegbalancetd"), kSideBorders, QStringLiteral("&nbsp;"))
                  << cell(QStringLiteral("nonnegbalancetd"), {}, QStringLiteral("&nbsp;"));
    // Surplus first, then balance, as surplusRow and balanceRow count them.
    rows << net << balance;
}

reports::PageRow itemRow(const Page& pg, const QString& name, bool hidden, bool income, const reports::PeriodTable& sums,
                         int item, int style, const QString& code)
{
    reports::PageRow row;
    row.hidden = hidden;
    // Names are plain text, so "<" or "&" in one must not reach the page as markup.
    row.nameCell = cell(pg.nameTd, {}, name.toHtmlEscaped());
    const model::AgorotSum s0 = sums.at(item, 0);
    const model::AgorotSum s1 = sums.at(item, 1);
    for (int s = 0; s < kSlots; ++s) {
        const model::AgorotSum v = sums.at(item, s);
        // Whether the cell has an amount is decided on the exact agorot, not on the text: a sum of
        // 40 agorot reads "0" but still counts as an amount.
        row.cells << reports::linkCell(style, code, s, v != 0, amountText(v, true),
                                       QStringLiteral(" bgcolor=%1 style=\"%2\"").arg(slotColour(s), kLtr));
    }
    // An expense going from 20000 to 15000 has the difference -5000: class "posdifftd", text
    // "-50", percent "-25%". The same fall in an income row gets "negdifftd".
    const QString cls = movementClass(s1 - s0, income);
    row.cells << cell(cls, kSideBorders, amountText(s1 - s0, true)) << cell(cls, {}, percentText(s1, s0));
    return row;
}

reports::PageLayout layoutOf(const PageSlots& pageSlots, const QString& title, bool typePage)
{
    reports::PageLayout l;
    l.typePage = typePage;
    l.title = title;
    // One line per slot: caption, file name and period.
    for (int s = 0; s < kSlots; ++s)
        l.subtitleLines << slotCaption(s) + QStringLiteral(": ") + pageSlots.fileNames[s] + QLatin1Char(' ')
                               + model::dateRangeText(pageSlots.fromTexts[s], pageSlots.toTexts[s]);
    // Header cells in the column order of the rows: the two slots, then difference and percent. A
    // new column needs a cell here and in each row builder.
    for (int s = 0; s < kSlots; ++s)
        l.columnHeaderCells << QStringLiteral("<td class=periodnametd style=\"color: white\">%1</td>").arg(slotCaption(s));
    l.columnHeaderCells << QStringLiteral("<td class=periodnametd style=\"color: white; %1\">הפרש</td>").arg(kSideBorders)
                        << QStringLiteral("<td class=periodnametd style=\"color: white\">אחוז</td>");
    l.nameWidth = typePage ? 147 : 137;
    // The nodifftd, negdifftd and posdifftd rules must bear the very names that diffClass returns,
    // or the cells lose their colours.
    l.extraStyle = QStringLiteral(R"(
  .difftd {color: black; width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
  .percenttd {direction: ltr; text-align: right; color: black; width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
  .nodifftd {direction: ltr; text-align: right; width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
  .negdifftd {direction: ltr; text-align: right; background-color: #ffbbbb; width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
  .posdifftd {direction: ltr; text-align: right; background-color: #bbffbb; width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
)");
    return l;
}

// Turns one row's texts into updates, with the array index as the column. A null text means "leave
// this cell alone", which is how the surplus row keeps its blank percent cell; a text that is
// empty but not null would still be written.
void addUpdate(QVector<CellUpdate>& out, int row, const std::array<QString, kSlots + 2>& texts,
               const std::array<QString, kSlots + 2>& classes)
{
    for (int c = 0; c < kSlots + 2; ++c) {
        if (!texts[c].isNull())
            out.push_back({c, row, texts[c], classes[c]});
    }
}

void addTotalUpdate(QVector<CellUpdate>& out, int row, model::AgorotSum s0, model::AgorotSum s1)
{
    // No classes are passed, because a total row's class depends on its side or category and not
    // on the amounts.
    addUpdate(out, row, {amountText(s0, true), amountText(s1, true), amountText(s1 - s0, true), percentText(s1, s0)},
              {});
}

// The rows every page ends with: the side totals, surplus, opening and accumulated balances.
void addSideAndBalanceUpdates(QVector<CellUpdate>& out, const reports::ReportTotals& t, const PageSlots& pageSlots,
                              int expenseRow, int incomeRow, int surplusRow, int balanceRow)
{
    addTotalUpdate(out, expenseRow, t.expenseSums[0], t.expenseSums[1]);
    addTotalUpdate(out, incomeRow, t.incomeSums[0], t.incomeSums[1]);
    const model::AgorotSum d = t.netSums[1] - t.netSums[0];
    // Has to agree with appendClosingRows, down to the turned sign for the difference's class.
    addUpdate(out, surplusRow, {amountText(t.netSums[0], true), amountText(t.netSums[1], true), amountText(d, true), {}},
              {reports::deficitClass(t.netSums[0]), reports::deficitClass(t.netSums[1]), diffClass(-d), {}});
    for (int s = 0; s < kSlots; ++s) {
        const model::AgorotSum b = pageSlots.openings[s] + t.movements[s];
        // Row 0 is the opening balance on both pages. Just the slot columns are updated in the two
        // balance rows, as their other cells are blank.
        out.push_back({s, 0, amountText(pageSlots.openings[s], true),
                       reports::balanceClass(pageSlots.openings[s], pageSlots.credits[s])});
        out.push_back({s, balanceRow, amountText(b, true), reports::balanceClass(b, pageSlots.credits[s])});
    }
}

} // namespace

QString slotCaption(int slot)
{
    return slot == 0 ? QStringLiteral("תקופה א") : QStringLiteral("תקופה ב");
}

// Row 0 is the opening balance and the expense total stands between the two sides, so income kinds
// lie one row lower. With 5 kinds, 3 of them expenses: items in rows 1, 2, 3, 5 and 6, expense
// total 4, income total 7, surplus 8, balance 9.
KindRows kindRowNumbers(const reports::ReportKinds& kinds)
{
    KindRows r;
    const int n = int(kinds.rows.size());
    for (int k = 0; k < n; ++k)
        r.itemRow << (k < kinds.nExpense ? k + 1 : k + 2);
    r.expenseTotalRow = kinds.nExpense + 1;
    r.incomeTotalRow = n + 2;
    r.surplusRow = n + 3;
    r.balanceRow = n + 4;
    return r;
}

TypeRows typeRowNumbers(const reports::ReportTypes& types)
{
    TypeRows r;
    // Assigns the inherited part alone; the two rows that TypeRows adds follow from the income
    // total.
    static_cast<reports::TypePageRows&>(r) = reports::typePageRowNumbers(types);
    r.surplusRow = r.incomeTotalRow + 1;
    r.balanceRow = r.incomeTotalRow + 2;
    return r;
}

// Appends the rows in page order, which must give the numbers of kindRowNumbers. This relies on
// the expense kinds coming first in kinds.rows, nExpense of them.
QVector<reports::PageRow> kindCompareRows(const reports::ReportKinds& kinds, const reports::KindReport& report,
                                          const PageSlots& pageSlots)
{
    const Page pg{pageSlots, QStringLiteral("kindtd"), QStringLiteral("totalkindexpensestd"),
                  QStringLiteral("totalkindincomestd")};
    QVector<reports::PageRow> rows;
    rows << openingRow(pg);
    for (int k = 0; k < kinds.rows.size(); ++k) {
        // Reached at the first income kind, so the expense total closes its side. With no expense
        // kinds that is k = 0, right after the opening row.
        if (k == kinds.nExpense)
            rows << sideRow(pg, report.totals, false, !report.expensesShown);
        const reports::KindItem& item = kinds.rows[k];
        rows << itemRow(pg, item.desc, !report.shown[k], !item.expense, report.sums, k, kKindStyle, item.id);
    }
    // Without income kinds the loop ends before k reaches nExpense, so the expense total is added
    // here. One of the two places applies, not both.
    if (kinds.nExpense == kinds.rows.size())
        rows << sideRow(pg, report.totals, false, !report.expensesShown);
    rows << sideRow(pg, report.totals, true, !report.incomesShown);
    appendClosingRows(rows, pg, report.totals);
    return rows;
}

// Unlike the kind page, rows are put at their computed numbers, because category totals stand
// among the type rows.
QVector<reports::PageRow> typeCompareRows(const reports::ReportTypes& types, const reports::TypeReport& report,
                                          const PageSlots& pageSlots, const QVector<int>& typeCodes)
{
    const Page pg{pageSlots, QStringLiteral("typetd"), QStringLiteral("totaltypeexpensestd"),
                  QStringLiteral("totaltypeincomestd")};
    const TypeRows numbers = typeRowNumbers(types);
    // Sized to end with the income total, so that the two closing rows appended below land on
    // surplusRow and balanceRow. Adding a row before them would shift both.
    QVector<reports::PageRow> rows(numbers.incomeTotalRow + 1);
    rows[0] = openingRow(pg);
    for (int t = 0; t < types.types.size(); ++t) {
        const typeRecord& type = types.types[t];
        // A type without an entry in typeCodes gets the code 999.
        rows[numbers.typeRow[t]] = itemRow(pg, type.TypeName, !report.shown[t], type.isIncome, report.sums, t,
                                           kTypeStyle, QString::number(typeCodes.value(t, 999)));
    }
    for (int c = 0; c < types.categories.size(); ++c) {
        // Categories are ordered by side: those before firstIncomeCategory are expenses.
        const QString cls = c < types.firstIncomeCategory ? QStringLiteral("totalexpensetypecategorytd")
                                                          : QStringLiteral("totalincometypecategorytd");
        reports::PageRow& row = rows[numbers.categoryRow[c]];
        // A category without a flag counts as not shown, so its row is hidden.
        row.hidden = !report.categoryShown.value(c);
        row.nameCell = QStringLiteral("<td class=%1><nobr>סך הכל %2</nobr></td>")
                           .arg(cls, types.categories[c].name.toHtmlEscaped());
        row.cells = totalCells(cls, report.totals.categorySums.at(c, 0), report.totals.categorySums.at(c, 1));
    }
    // Both side totals are written even when their side is not shown; they are then marked hidden,
    // so their row numbers stay valid for updates.
    rows[numbers.expenseTotalRow] = sideRow(pg, report.totals, false, !report.expensesShown);
    rows[numbers.incomeTotalRow] = sideRow(pg, report.totals, true, !report.incomesShown);
    appendClosingRows(rows, pg, report.totals);
    return rows;
}

QString kindCompareHtml(const reports::ReportKinds& kinds, const reports::KindReport& report,
                        const PageSlots& pageSlots)
{
    model::TracedProc p(QStringLiteral("createKindReport"));
    // The flag must fit the rows passed along: false for kinds, true for types. It also sets the
    // width of the name column in layoutOf.
    return reports::reportPageHtml(layoutOf(pageSlots, QStringLiteral("השוואה לפי סיווגים"), false),
                                   kindCompareRows(kinds, report, pageSlots));
}

QString typeCompareHtml(const reports::ReportTypes& types, const reports::TypeReport& report,
                        const PageSlots& pageSlots, const QVector<int>& typeCodes)
{
    model::TracedProc p(QStringLiteral("createTypeReport"));
    return reports::reportPageHtml(layoutOf(pageSlots, QStringLiteral("השוואה לפי סוגים"), true),
                                   typeCompareRows(types, report, pageSlots, typeCodes));
}

// Lists new texts for the side totals, surplus and balances. Item rows are not in the list, so a
// change in an item's own amounts needs the page built again.
QVector<CellUpdate> kindTotalCells(const reports::ReportKinds& kinds, const reports::KindReport& report,
                                   const PageSlots& pageSlots)
{
    model::TracedProc p(QStringLiteral("updateKindDisplayedTotals"));
    const KindRows rows = kindRowNumbers(kinds);
    QVector<CellUpdate> out;
    addSideAndBalanceUpdates(out, report.totals, pageSlots, rows.expenseTotalRow, rows.incomeTotalRow, rows.surplusRow,
                             rows.balanceRow);
    return out;
}

// Does the same for the type page, whose category totals come first in the list. kinds or types
// must be the ones the page was built from, or the row numbers point at other rows.
QVector<CellUpdate> typeTotalCells(const reports::ReportTypes& types, const reports::TypeReport& report,
                                   const PageSlots& pageSlots)
{
    model::TracedProc p(QStringLiteral("updateTypeDisplayedTotals"));
    const TypeRows rows = typeRowNumbers(types);
    QVector<CellUpdate> out;
    // Hidden categories are included too, so their cells are up to date when the row is shown
    // again.
    for (int c = 0; c < types.categories.size(); ++c)
        addTotalUpdate(out, rows.categoryRow[c], report.totals.categorySums.at(c, 0),
                       report.totals.categorySums.at(c, 1));
    addSideAndBalanceUpdates(out, report.totals, pageSlots, rows.expenseTotalRow, rows.incomeTotalRow, rows.surplusRow,
                             rows.balanceRow);
    return out;
}

} // namespace compare
