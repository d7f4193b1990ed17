/*
 * Builds the whole consolidation page as one HTML string from figures that are already computed,
 * converted and rounded. bankReportPageHtml first turns the shown figures into texts and column
 * width rules, then passes them to the same block routine for the screen and for each printed
 * group of columns. A block lays out header cells, dates and sums as separate tables, so these
 * agree only through shared width classes, equal row counts and the page's script. Clicks leave
 * the page through a hidden input that receives a message and a hidden button that the script then
 * clicks.
 */
#include "consolidation/BankReportPage.h"

#include "model/Trace.h"
#include "model/MainRowCells.h"
#include "reports/ReportEngine.h"
#include "reports/ReportPeriod.h"

#include <QStringList>
#include <QUrl>

#include <array>
#include <cmath>

namespace consolidation {

namespace {

// Escapes "&", "<", ">" and the double quote but not the apostrophe, so a text that passes through
// here may stand between tags or inside a double-quoted attribute, not inside a single-quoted one.
QString esc(const QString& text) { return text.toHtmlEscaped(); }

// The scrolling overflow rules sit under @media screen, so printed blocks are not cut to a scroll
// area. The 57px widths here are only defaults: the width classes have the same specificity and
// win because their style element comes later in the head.
const char* const kStyle = R"(<style>
  @media print { .HideOnPrint {display: none} }
  @media screen { .HideOnScreen {display: none} }
  body {font-family: arial; background: #2b3a55}
  .toptbl {margin: 0; font-family: arial}
  .bankhdrstbl, .bankdatestbl, .banksumstbl {table-layout: fixed}
  .bankdatestbl {border-collapse: collapse}
  @media screen { .allhdrstbl, .allsumstbl {width: max-content} }
  .bankhdrstbl, .banksumstbl {border-right-style: solid; border-color: black; border-width: 1px}
  .banknametd {height: 20px; text-align: center; font-size: 12pt; background-color: #eeeeee; overflow-wrap: anywhere}
  .groupname {display: inline-block; position: relative}
  .colnametd {padding: 3px; color: white; width: 57px; height: 20px; text-align: right; font-size: 8pt; background-color: #3a4f7a}
  .datetd {padding: 3px; width: 84px; height: 17px; font-size: 8pt; white-space: nowrap}
  .sumtd, .negsumtd, .nonnegsumtd {padding: 3px; width: 57px; height: 17px; font-size: 8pt; white-space: nowrap}
  .negsumtd {color: red}
  .nonnegsumtd {color: green}
  .sumlink {color: black} .sumneglink {color: red} .sumnonneglink {color: green}
  .sumlink:hover, .sumneglink:hover, .sumnonneglink:hover {background-color: yellow}
  .sumlink:active, .sumneglink:active, .sumnonneglink:active {background-color: orange}
  .conversionlink {font-size: 8pt}
  @media screen { .hdrtopdiv, .hdrinnerdiv {overflow: hidden} .sumsinnerdiv {overflow: scroll} .datesinnerdiv {width: 96px; overflow: scroll} }
  .datestopdiv {overflow: hidden; width: 96px}
</style>
)";

// Every block repeats the ids sums, dates and hdrs, so the script looks them up through inScreen,
// inside divscr only. hdrsSetTo keeps the header's scrollLeft as read back after setting it, since
// the browser may clamp the value. If the sums put the header at offset 120 and have moved on to
// 150 when the header's event arrives, the header still equals hdrsSetTo and the sums are not
// pulled back. Sums and dates set each other's scrollTop, which ends because setting an equal
// value raises no further scroll event.
const char* const kScript = R"(<script>
var alreadyLoadedOnce = 0;
function myMin(a, b) { return a < b ? a : b; }
function myMax(a, b) { return a > b ? a : b; }
function event_handler(that, i_type, i_date, i_bank, is_nonzero) {
  document.getElementById('theID').value = i_type + ' ' + i_date + ' ' + i_bank + ' ' + is_nonzero;
  document.getElementById('notifier').click();
}
function conversion_handler(i_bank) {
  document.getElementById('theID').value = 'cnv ' + i_bank;
  document.getElementById('notifier').click();
}
function inScreen(id) { return document.querySelector('#divscr #' + id); }
// The sums area takes the room that the view leaves beside the dates (it keeps its right edge,
// its left one comes to the body's margin), and no more than its table needs; the dates follow
// it. The header row, without scroll bars of its own, is as wide as the sums' figures show and
// scrolls with them.
function completeIt() {
  var sums = inScreen('sums'), dates = inScreen('dates'), hdrs = inScreen('hdrs');
  var tbl = inScreen('tblallsums');
  if (!sums || !dates || !hdrs || !tbl) return;
  var margin = parseFloat(getComputedStyle(document.body).marginLeft) || 0;
  var box = sums.getBoundingClientRect();
  var h = Math.floor(myMin(window.innerHeight - box.top - margin, tbl.offsetHeight + sums.offsetHeight - sums.clientHeight));
  sums.style.height = h + 'px'; dates.style.height = h + 'px'; dates.style.width = '112px';
  var w = Math.floor(myMin(box.right - margin, tbl.offsetWidth + sums.offsetWidth - sums.clientWidth));
  sums.style.width = w + 'px'; hdrs.style.width = sums.clientWidth + 'px';
  hdrs.scrollLeft = sums.scrollLeft; hdrsSetTo = hdrs.scrollLeft;
  moreSizing();
  centreGroupNames();
}
// Each heading of a group of columns (a file, the total) stands in the middle of the part of its
// columns that the header row shows, whole where that part is wide enough for it, and never
// beyond its columns: centred over all of them, it would be cut where they are scrolled out of
// view.
function centreGroupNames() {
  var hdrs = inScreen('hdrs');
  if (!hdrs) return;
  var view = hdrs.getBoundingClientRect();
  var viewLeft = view.left + hdrs.clientLeft, viewRight = viewLeft + hdrs.clientWidth;
  var names = document.querySelectorAll('#divscr .groupname');
  for (var i = 0; i < names.length; i++) {
    var name = names[i], cell = name.parentNode.getBoundingClientRect();
    name.style.left = '0px';
    var at = name.getBoundingClientRect();
    var left = myMax(cell.left, viewLeft), right = myMin(cell.right, viewRight);
    var shift = right > left ? (left + right - at.left - at.right) / 2 : 0;
    shift = myMax(myMin(shift, cell.right - at.right), cell.left - at.left);
    name.style.left = shift + 'px';
  }
}
function moreSizing() {
  var tops = document.querySelectorAll('#hdrstopdiv'), inner = document.querySelectorAll('#hdrs');
  for (var i = 0; i < tops.length && i < inner.length; i++) {
    tops[i].style.width = inner[i].clientWidth + 'px'; tops[i].style.height = inner[i].clientHeight + 'px';
  }
}
function handleResize() { completeIt(); }
function loadHandler() { alreadyLoadedOnce = 1; completeIt(); window.onresize = handleResize; }
var hdrsSetTo = null;   // where the sums last put the header row
function handle_sums_scroll() {
  var sums = inScreen('sums'), hdrs = inScreen('hdrs');
  hdrs.scrollLeft = sums.scrollLeft; hdrsSetTo = hdrs.scrollLeft; inScreen('dates').scrollTop = sums.scrollTop;
  centreGroupNames();
}
function handle_dates_scroll() { inScreen('sums').scrollTop = inScreen('dates').scrollTop; }
// The header row scrolled by anything but the sums (a search, the focus) takes the sums with it.
// Its scroll event that answers the sums' own move comes a frame later, when the sums may have
// moved on: it leaves them where they are.
function handle_hdrs_scroll() {
  var hdrs = inScreen('hdrs');
  if (hdrs.scrollLeft != hdrsSetTo) inScreen('sums').scrollLeft = hdrs.scrollLeft;
  centreGroupNames();
}
</script>
)";

// Zero counts as not negative. An excess that rounds to 0 from below arrives as -1 agora and so
// still gives "neg". The result is pasted into class names on both sides: "neg" makes negsumtd for
// the cell and sumneglink for the link, so the style sheet must hold both forms.
QString signClass(model::AgorotSum excess) { return excess < 0 ? QStringLiteral("neg") : QStringLiteral("nonneg"); }

// Makes a figure clickable: the click hands type, day index, file index and the nonzero flag to
// event_handler, which joins them with spaces in that order for the receiver.
QString link(const QString& cls, int type, int d, int k, int flag, const QString& text)
{
    // The class attribute is unquoted, so cls must be a single word. Chained arg calls rescan the
    // text already inserted, so no argument before the last may contain a percent sign followed by
    // a digit.
    return QStringLiteral("<a class=%1 href=\"javascript:event_handler(this,%2,%3,%4,%5)\">%6</a>")
        .arg(cls).arg(type).arg(d).arg(k).arg(flag).arg(text);
}

// The four figure columns of a page column: income, expense, balance, excess.
constexpr int kFigureColumns = 4;

// The figures of every page column (each file, then the total) as the page shows them, by
// figure column and day, and the width class that each figure column's cells carry, the heading
// too: one per figure column, wide enough for its widest figure, so that a heading stands over
// its figures whatever their size.
struct ShownFigures {
    // Column r.nFiles() is the total; the columns before it are the files in report order.
    QVector<std::array<QStringList, kFigureColumns>> text;   // [column][figure column][day]
    QString widthRules;                                      // the width classes' style rules

    static QString widthClass(int column, int figure)
    {
        // Unique as long as figure stays below kFigureColumns: column 2, figure 3 gives 2 * 4 + 3,
        // so "w11".
        return QStringLiteral("w%1").arg(column * kFigureColumns + figure);
    }
};

// The width of a figure as shown, in widths of the digit zero ("ch"): each digit one, each
// grouping mark, sign or point 0.65, more than any of them takes in the page's fonts.
double figureWidthInDigits(const QString& figure)
{
    double width = 0;
    // A text such as "1,234-" counts four digits and two marks: 4 + 2 * 0.65 = 5.3.
    for (const QChar ch : figure)
        width += ch.isDigit() ? 1.0 : 0.65;
    return width;
}

// Formats each figure once, so that the screen block and the printed blocks show the same texts
// and share one set of width classes.
ShownFigures shownFigures(const Consolidation& r)
{
    ShownFigures out;
    out.text.resize(r.nFiles() + 1);
    const ConsolidatedFigures& s = r.shown;   // each figure rounded once
    for (int c = 0; c <= r.nFiles(); ++c) {
        const bool file = c < r.nFiles();
        // The order income, expense, balance, excess fixes the figure indices 0 to 3 that the
        // header and day cells use for texts and width classes. The pointers lead into r.shown, so
        // nothing is copied.
        const std::array<const QVector<model::AgorotSum>*, kFigureColumns> source{
            file ? &s.income[c] : &s.dayTotalIncome, file ? &s.expense[c] : &s.dayTotalExpense,
            file ? &s.dayBalances[c] : &s.dayTotals, file ? &s.excess[c] : &s.dayTotalExcess};
        for (int j = 0; j < kFigureColumns; ++j) {
            double widest = 0;
            QStringList& texts = out.text[c][j];
            texts.reserve(r.nReportDays);
            for (int d = 0; d < r.nReportDays; ++d) {
                texts << reports::formatAmount((*source[j])[d], true);
                widest = std::max(widest, figureWidthInDigits(texts.back()));
            }
            // Rounded up to a tenth so the column is never narrower than the estimate: 4.65
            // becomes 4.7ch. Short figures, or a period without days, fall back to 57px. The unit
            // ch follows the cell's own font, so headings and figures come out equal only while
            // both are set in the same font size.
            out.widthRules += QStringLiteral("  .%1 {width: max(57px, %2ch)}\n")
                                  .arg(ShownFigures::widthClass(c, j), QString::number(std::ceil(widest * 10) / 10));
        }
    }
    return out;
}

// The header cell of one column (a file, or the total at column nFiles). The filler tstx, shown
// while the income and expense columns are hidden, stands over no figures and takes no room.
QString headerCell(const Consolidation& r, int col, bool shown)
{
    // With income and expense hidden only the balance and excess columns remain under the name,
    // hence a span of 2.
    const QString span = shown ? QStringLiteral("4") : QStringLiteral("2");
    QString name;
    if (col < r.nFiles()) {
        // graphColor is defined for indices 0 to 100, so a file's column index must stay below
        // kPaletteSize.
        const QString colour = model::colorToHTML(graphColor(col));
        // All values go in through one arg call, which replaces the markers in a single pass; a
        // file name containing "%5" is therefore kept as it is instead of being filled with the
        // conversion label.
        name = QStringLiteral("<td id=tst colspan=%1 class=banknametd><span class=groupname><b><font color=%2>%3</font></b><br>"
                              "<a class=conversionlink href=\"javascript:conversion_handler(%4)\">%5</a></span></td>")
                   .arg(span, colour, esc(model::getShortFileName(r.files[col].path)),
                        QString::number(col), esc(conversionLabel(r.files[col].factor)));
    } else {
        name = QStringLiteral("<td id=tst colspan=%1 class=banknametd><span class=groupname>סך הכל</span></td>").arg(span);
    }
    const auto w = [col](int figure) { return ShownFigures::widthClass(col, figure); };
    // The headings carry the same width classes as the day cells of this column, which are in
    // another table; without them the two would not line up.
    return QStringLiteral("<td><table class=bankhdrstbl cellspacing=0><col class=incExp><col class=incExp><col><col>"
                          "<tr style=\"height: 40px\">%1<td id=tstx colspan=2 style=\"%2width: 0; padding: 0\"></td></tr>"
                          "<tr><td class=\"colnametd incExp %3\">הכנסה</td><td class=\"colnametd incExp %4\">הוצאה</td>"
                          "<td id=bbb class=\"colnametd %5\">יתרה</td><td class=\"colnametd %6\">חריגה</td></tr></table></td>")
        .arg(name, shown ? QStringLiteral("display: none; ") : QString(), w(0), w(1), w(2), w(3));
}

// The day cells of one column.
QString sumsCell(const Consolidation& r, const ShownFigures& figures, int col)
{
    QString out = QStringLiteral("<td><table class=banksumstbl cellspacing=0>");
    const bool file = col < r.nFiles();
    const ConsolidatedFigures& shown = r.shown;
    const std::array<QStringList, kFigureColumns>& text = figures.text[col];
    const auto w = [col](int figure) { return ShownFigures::widthClass(col, figure); };
    for (int d = 0; d < r.nReportDays; ++d) {
        QString colour = dayRowColor(d);
        // resetDay is the day index plus one: a value of 3 colours the row with index 2, and 0 or
        // less matches no row. Only this file's column changes; the date column and the total keep
        // their stripes.
        if (file && r.files[col].resetDay >= 1 && d == r.files[col].resetDay - 1)
            colour = QString::fromLatin1(kResetDayColor);
        out += QStringLiteral("<tr style=\"page-break-inside: avoid\" bgcolor=%1>").arg(colour);
        if (file) {
            // Taken from the rounded figures. A small amount that rounds to 0 is kept there as a
            // single agora, so the nonzero tests below still see that the day had a movement.
            const model::AgorotSum in = shown.income[col][d], ex = shown.expense[col][d];
            const QString sign = signClass(shown.excess[col][d]);
            out += QStringLiteral("<td class=\"sumtd incExp %1\">").arg(w(0))
                   + link(QStringLiteral("sumlink"), 0, d, col, in != 0, text[0][d]) + QStringLiteral("</td>");
            out += QStringLiteral("<td class=\"sumtd incExp %1\">").arg(w(1))
                   + link(QStringLiteral("sumlink"), 1, d, col, ex != 0, text[1][d]) + QStringLiteral("</td>");
            // Balance and excess are links only on a day with income or expense in this file; on
            // other days they are plain text.
            const bool moved = in != 0 || ex != 0;
            // Both cells take their colour from the excess, so a negative balance is green as long
            // as the excess is not negative. Both links report type 2.
            for (int j : {2, 3}) {
                out += QStringLiteral("<td class=\"%1sumtd %2\">").arg(sign, w(j));
                out += moved ? link(QStringLiteral("sum") + sign + QStringLiteral("link"), 2, d, col, 1, text[j][d]) : text[j][d];
                out += QStringLiteral("</td>");
            }
        } else {
            // The total belongs to no single file, so its cells carry no links.
            const QString sign = signClass(shown.dayTotalExcess[d]);
            out += QStringLiteral("<td class=\"sumtd incExp %1\">%2</td><td class=\"sumtd incExp %3\">%4</td>")
                       .arg(w(0), text[0][d], w(1), text[1][d]);
            out += QStringLiteral("<td class=\"%1sumtd %2\">%3</td><td class=\"%1sumtd %4\">%5</td>")
                       .arg(sign, w(2), text[2][d], w(3), text[3][d]);
        }
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table></td>");
}

// One block: columns first .. last (inclusive).
QString block(const Consolidation& r, const ShownFigures& figures, int first, int last, bool shown)
{
    // last may be r.nFiles(), which brings in the total column. The ids written here recur in each
    // block of the page, so a script lookup by id alone would be ambiguous.
    QString out = QStringLiteral("<table class=toptbl cellspacing=0 cellpadding=0>");
    // A table-header-group is repeated by the browser at the top of each printed page that the
    // block runs over.
    out += QStringLiteral("<thead style=\"display: table-header-group\"><tr>"
                          "<td bgcolor=yellow><div id=hdrsdatetopdiv class=datetopdiv>"
                          "<table id=tblalldatehdrs class=alldatestbl bgcolor=orange><tr><td>"
                          "<table class=bankhdrstbl><tr style=\"height: 40px\"><td id=tstdate class=banknametd style=\"width: 68px\"></td></tr>"
                          "<tr><td class=colnametd style=\"width: 67px\">תאריך</td></tr></table>"
                          "</td></tr></table></div></td>");
    out += QStringLiteral("<td bgcolor=#eeeeee><span id=hdrstopdiv class=hdrtopdiv></span>"
                          "<div id=hdrs class=hdrinnerdiv onscroll=\"handle_hdrs_scroll()\">"
                          "<table id=tblallhdrs class=allhdrstbl cellspacing=0><tr>");
    // Must cover the same columns in the same order as the sums loop below, since header and sums
    // are separate tables.
    for (int c = first; c <= last; ++c)
        out += headerCell(r, c, shown);
    out += QStringLiteral("</tr></table></div></td></tr></thead>");
    out += QStringLiteral("<tr><td bgcolor=black valign=top><div id=topdivdates class=datestopdiv>"
                          "<div id=dates class=datesinnerdiv onscroll=\"handle_dates_scroll()\">"
                          "<table id=tblalldates class=alldatestbl><tr><td>"
                          "<table id=tblbankdates class=bankdatestbl cellspacing=0>");
    // One row per day, as in each sums table; the dates match their figures by row position alone,
    // so row count and row height must stay equal in both.
    for (int d = 0; d < r.nReportDays; ++d)
        out += QStringLiteral("<tr bgcolor=%1><td class=datetd>%2</td></tr>")
                   .arg(dayRowColor(d), esc(model::shortDateText(r.dayDate(d))));
    out += QStringLiteral("</table></td></tr></table></div></div></td>");
    out += QStringLiteral("<td bgcolor=purple valign=top><div class=sumstopdiv>"
                          "<div id=sums class=sumsinnerdiv onscroll=\"handle_sums_scroll()\">"
                          "<table id=tblallsums class=allsumstbl cellspacing=0><tr>");
    for (int c = first; c <= last; ++c)
        out += sumsCell(r, figures, c);
    out += QStringLiteral("</tr></table></div></div></td></tr></table>\n");
    return out;
}

// folder is a relative path: its every character but "/" goes into the address percent-encoded,
// so that a file name with "#", "%" or "?" still names the folder.
QString graphTable(bool hiddenOnScreen, const QString& folder)
{
    // The name is encoded as UTF-8 bytes: "a#b/c" becomes "a%23b/c".
    const QString address = QString::fromLatin1(QUrl::toPercentEncoding(folder, "/"));
    // The address may hold sequences such as "%23", which look like arg markers. Passing both
    // values in one call keeps them intact; chained calls could replace them.
    return QStringLiteral("<table id=tblGraphImages style=\"page-break-before: always%1\"><tr>"
                          "<td><img id=imgSep src=\"%2/separateGraphs.bmp\"></td>"
                          "<td><img id=imgTot src=\"%2/totalGraph.bmp\"></td></tr></table>\n")
        .arg(hiddenOnScreen ? QStringLiteral("; display: none") : QString(), esc(address));
}

} // namespace

// Goes by the day's index in the period, not by the calendar, so the first day has the even colour
// and the stripes run level across dates and sums.
QString dayRowColor(int day)
{
    return day % 2 == 0 ? QStringLiteral("#E9F8FF") : QStringLiteral("#E9E9E9");
}

QString incomeExpenseRule(bool shown)
{
    // An empty display value is invalid CSS and is ignored by the browser, which leaves the cells
    // at their normal display.
    return shown ? QStringLiteral(".incExp {display: }") : QStringLiteral(".incExp {display: none}");
}

// The order in the head matters: the general style comes first and the width rules after it, so
// that they override its fixed widths.
QString bankReportPageHtml(const Consolidation& r, const PageOptions& options)
{
    model::TracedProc p(QStringLiteral("writeBankReportPage"));
    const bool shown = options.showIncomeAndExpense;
    QString html;
    // Only an estimate to spare reallocations; a longer page still grows as needed. The factor 2
    // fits each column being written once for the screen and once for print. For 31 days and 4
    // files: 4096 + 31 * 5 * 2 * 420 = 134296 characters.
    html.reserve(4096 + r.nReportDays * (r.nFiles() + 1) * 2 * 420);
    html += QStringLiteral("<html>\n  \n\n<head>\n<meta charset=\"utf-8\" http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
    html += QStringLiteral("<style id=stl>") + incomeExpenseRule(shown) + QStringLiteral("</style>\n");
    const ShownFigures figures = shownFigures(r);
    html += QString::fromUtf8(kStyle) + QStringLiteral("<style id=widths>\n") + figures.widthRules
            + QStringLiteral("</style>\n") + QString::fromUtf8(kScript) + QStringLiteral("</head>\n");
    // Unless exported, the body itself does not scroll; the sums area does, sized by loadHandler.
    // The ids theID and notifier are the ones that the script's click handlers write to and click.
    html += QStringLiteral("<body dir=rtl onload=\"loadHandler()\" style=\"%1; margin: 2px\">\n"
                           "<input type=hidden id=theID><input type=button style=\"display: none\" id=notifier>\n")
                .arg(options.exported ? QStringLiteral("overflow-y: scroll") : QStringLiteral("overflow: hidden"));
    // The id divscr is what the script's lookups are limited to, so the screen block must stay
    // inside this element.
    html += QStringLiteral("<div class=HideOnPrint id=divscr style=\"margin: 0; padding: 0\">\n");
    html += block(r, figures, 0, r.nFiles(), shown);
    // On a page that is not exported the images are still in the document here, only not
    // displayed.
    html += graphTable(!options.exported, options.graphFolder);
    html += QStringLiteral("</div>\n<div class=HideOnScreen id=divprn>\n<u>\nדו\"ח איחוד בנקים - דונמר מזומנים<br>\n</u>\n");
    const int blocks = printBlockCount(r.nFiles(), options.filesPerBlock);
    for (int b = 0; b < blocks; ++b) {
        const int first = b * options.filesPerBlock;
        // The total takes a place in a block like any file. With 5 files and 4 per block the
        // columns are 0 to 5: the first block holds 0 to 3, the second ends at min(7, 5) = 5, the
        // total.
        const int last = std::min((b + 1) * options.filesPerBlock - 1, r.nFiles());
        html += block(r, figures, first, last, shown);
    }
    html += graphTable(false, options.graphFolder);
    html += QStringLiteral("</div>\n</body>\n</html>\n");
    return html;
}

} // namespace consolidation
