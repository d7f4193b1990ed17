/*
 * Builds the whole HTML text of a report page: its styles, its scripts, and the same rows laid out
 * twice, once as a scrolling part for the screen and once as print pages of at most kPrintColumns
 * columns. reportPageHtml drives it, taking the rules and scripts as text and letting writeTitle
 * and writePart append to one Lines object. The scripts find their elements by the ids writePart
 * writes, and the rules by its classes, so a name changed in one place must change in the others.
 * Cells arrive as finished HTML and are copied in unchanged.
 */
#include "reports/ReportPage.h"

#include "platform/FittedText.h"

#include <QRegularExpression>

#include <algorithm>

namespace reports {

// Begins with a blank and ends with the ">" of the tag, so it goes straight after an opening such
// as "<td class=x" and completes it. linkCell adds that ">" itself, so the cellAttributes given to
// it must not end with one.
const QString kTotalColumnStyle = QStringLiteral(
    " style=\"border-left-style: solid; border-right-style: solid; border-width: 1; "
    "border-left-color: black; border-right-color: black;\">");

namespace {

// Gathers the page in one string. Each << ends its piece with CRLF, which HTML reads as blank
// space, so text that must have no blank inside it has to be written as one piece. The operator
// returns the object itself so that writes can be chained.
class Lines {
public:
    Lines& operator<<(const QString& line)
    {
        m_text += line;
        m_text += QLatin1String("\r\n");
        return *this;
    }
    QString text() const { return m_text; }
    void reserve(qsizetype n) { m_text.reserve(n); }

private:
    QString m_text;
};

// Fills the page's own names into the rules: %1 becomes "type" or "kind", so ".%1stopdiv" gives
// ".typestopdiv", %2 becomes the class of a name cell and %3 its width. arg takes a % followed by
// a digit as a place to fill and leaves "100%;" alone, so a new rule must not put a digit right
// after a literal %.
QString styleRules(const PageLayout& l)
{
    const QString names = l.typePage ? QStringLiteral("types") : QStringLiteral("kinds");
    const QString nameTd = l.typePage ? QStringLiteral("typetd") : QStringLiteral("kindtd");
    // A nameWidth of 120 gives name cells of 130px, while fittingScripts starts its measuring of
    // the column from 132, so the two sums should be changed together.
    const QString w = QString::number(l.nameWidth + 10);
    // Three variables let the scripts steer the layout: fit_names sets --names-room on divscr, and
    // fit_print sets --print-type and --print-names on divprn. Until then the second value in each
    // var() holds, such as 8pt for the printed type. The frames need !important on paper because
    // handle_load writes pixel widths and heights into their style attributes, which would
    // otherwise win over the style sheet and clip the printed table to its size on the screen.
    QString css = QStringLiteral(R"(
  @media screen {body {background-color: #ccccff;}}

  @media print {.HideOnPrint {display : none;}}
  @media screen {.HideOnScreen {display : none;}}

  .toptbl {page-break-after: always;}

  .hdrdatetopdiv {overflow: hidden;}
  .hdrdateinnerdiv {width: 999px; overflow: scroll;}
  .alldatehdrstbl {}
  .periodkindhdrstbl {table-layout:fixed; }

  @media screen {.hdrtopdiv {overflow: hidden;}}
  @media screen {.hdrinnerdiv {overflow: scroll;}}
  .allhdrstbl {}
  .periodhdrstbl {table-layout:fixed;}
  @media screen {.periodhdrstbl, .periodsumstbl {width: max-content;}}
  .periodsumstbl td, .period%1stbl td {white-space: nowrap;}
  .periodnametd {white-space: nowrap; box-sizing: border-box; padding: 0 3px;}
  .periodnametd {width: 67px; height: 20px; font-weight: bold; font-family: arial; font-size: 8pt;}
  .colnametd {width: 67px; height: 20px; font-family: arial; font-size: 8pt;}

  .%1stopdiv {overflow: hidden;}
  @media screen {.%1sinnerdiv {overflow: scroll;}}
  .all%1stbl {}
  .period%1stbl {table-layout:fixed;}
  .%2 {width: %3px; height: 17px; font-family: arial; font-size: 8pt;}

  .tdall%1s {vertical-align: top;}

  /* On the screen a name wider than the room fit_names gives the names column (--names-room)
     is cut after its beginning (cut_names); its cell's title holds it whole. */
  @media screen {
    #divscr .period%1stbl {width: var(--names-room, auto);}
    #divscr .period%1stbl td {max-width: var(--names-room, none); overflow: hidden; text-align: right;}
    #divscr .%2 {width: var(--names-room, %3px);}
  }

  .sumstopdiv {}
  @media screen {.sumsinnerdiv {overflow: scroll;}}
  .allsumstbl {}
  .periodsumstbl {table-layout:fixed;}
  .sumtd {width: 67px; height: 17px; font-family: arial; font-size: 8pt;}

  @media print {
    .toptbl {width: 100%;}
    .toptbl > thead > tr > td:last-child, .toptbl > tbody > tr > td:last-child {width: 100%;}
    .hdrdatetopdiv, .hdrtopdiv, .%1stopdiv {width: auto !important; height: auto !important;}
    .hdrdateinnerdiv {width: auto; overflow: visible;}
    .allhdrstbl, .allsumstbl {width: 100%; table-layout: fixed;}
    .periodhdrstbl, .periodsumstbl {width: 100%;}
    .periodhdrstbl td, .periodsumstbl td {box-sizing: border-box; width: auto; padding: 0 0.3em;}
    /* the type and the names' width that fit_print gives the printed table */
    .toptbl td {font-size: var(--print-type, 8pt);}
    .period%1stbl td {white-space: nowrap; width: var(--print-names, %3px); padding: 0 0.3em;}
  }
)")
                      .arg(l.typePage ? QStringLiteral("type") : QStringLiteral("kind"), nameTd, w);
    // Makes the two rules of a totals class, with %1 the class, %2 the background and %3 the text
    // colour. Browsers commonly leave backgrounds off paper, so the print rule repeats the
    // background colour as lines above and below the cell, and the row can still be told apart.
    const auto side = [](const QString& cls, const QString& colour, const QString& text) {
        return QStringLiteral("  .%1 {color: %3; background-color: %2; width: 67px; height: 17px; "
                              "font-family: arial; font-size: 8pt;}\r\n"
                              "  @media print {.%1 {border-top-width: 1; border-bottom-width: 1; "
                              "border-color: %2; border-top-style: solid; border-bottom-style: solid;}}\r\n")
            .arg(cls, colour, text);
    };
    if (l.typePage) {
        css += side(QStringLiteral("totalexpensetypecategorytd"), QStringLiteral("#ffa1a1"), QStringLiteral("black"));
        css += side(QStringLiteral("totalincometypecategorytd"), QStringLiteral("#a0ffa0"), QStringLiteral("black"));
    }
    const QString sidePrefix = l.typePage ? QStringLiteral("totaltype") : QStringLiteral("totalkind");
    css += side(sidePrefix + QStringLiteral("expensestd"), QStringLiteral("red"), QStringLiteral("white"));
    css += side(sidePrefix + QStringLiteral("incomestd"), QStringLiteral("green"), QStringLiteral("white"));
    // The first five names are the texts that balanceClass and deficitClass return. A name changed
    // here and not there leaves those cells without their size and colour.
    css += QStringLiteral(R"(
  .nonnegbalancetd {width: 67px; height: 17px; font-family: arial; font-size: 8pt; color: green;}
  .negbalancetd {width: 67px; height: 17px; font-family: arial; font-size: 8pt;}
  .overnegbalancetd {width: 67px; height: 17px; font-family: arial; font-size: 8pt; color: red}

  .nonnegdeficittd {width: 67px; height: 17px; font-family: arial; font-size: 8pt; color: blue}
  .negdeficittd {width: 67px; height: 17px; font-family: arial; font-size: 8pt; color: red}

  .sumlink {color: black; text-decoration: none}
  .sumlink:hover {background-color: yellow; text-decoration: underline}
  .sumlink:active {background-color: orange; text-decoration: none}
)");
    Q_UNUSED(names);
    return css;
}

// The page's cutting of the names from the file (fileNameCell) to the room of the names column.
QString nameCuttingScripts(const PageLayout& l)
{
    // The search runs over stops, the places between two visible characters, and lo ends as the
    // number of stops that fit. With stops 1 to 5 where 3 fits and 4 does not, lo is 3 and
    // stops[2] keeps three characters; lo of 0 leaves the "…" alone. Blanks are dropped before the
    // data-ltr lookup, so the lookup uses the length really shown. Script strings and QString both
    // count in UTF-16 units, which is why the ranges fileNameCell writes fit here. wholeName keeps
    // the full text, so a later cut starts from it.
    return QStringLiteral(R"(
// The names from the file as written, each whole: as the page measures them.
function whole_names()
{
  var table = all('%1')[0];
  if (!table) return;
  table.querySelectorAll('td[data-ltr]').forEach(function (td) {
      if (td.wholeName !== undefined && td.textContent !== td.wholeName)
          td.textContent = td.wholeName;
  });
}

// What a cell of `room` pixels shows of a name from the file: the name where it fits; else the
// longest beginning that fits, cut between two characters as they are seen and without the blanks
// at its end, then "…". The "…" reads on the way the name would have gone on at the cut, from
// the left where the cell's data-ltr says so (the ranges "from-to" of the lengths kept after
// which it does) and from the right elsewhere; invisible marks around it hold it there. The
// widths are those of the cell's type; what still does not fit, as the cell lays it out, loses
// a character more.
function cut_names(table, room)
{
  var context = (cut_names.canvas = cut_names.canvas || document.createElement('canvas')).getContext('2d');
  var graphemes = new Intl.Segmenter(undefined, {granularity: 'grapheme'});
  var shownAt = function (whole, ltr, kept) {
      while (kept > 0 && /\s/.test(whole[kept - 1])) kept--;
      var fromLeft = ltr.split(' ').some(function (r) {
          var ends = r.split('-');
          return kept >= +ends[0] && kept < +ends[1];
      });
      var mark = fromLeft ? '\u200e' : '\u200f';
      return whole.slice(0, kept) + mark + '\u2026' + mark;
  };
  var cut = [];
  table.querySelectorAll('td[data-ltr]').forEach(function (td) {
      if (td.wholeName === undefined) td.wholeName = td.textContent;
      var whole = td.wholeName, style = getComputedStyle(td);
      context.font = [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(' ');
      var inside = room - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - 1;
      if (context.measureText(whole).width <= inside) {
          if (td.textContent !== whole) td.textContent = whole;
          return;
      }
      var stops = [];
      for (var s of graphemes.segment(whole)) if (s.index > 0) stops.push(s.index);
      var ltr = td.getAttribute('data-ltr'), lo = 0, hi = stops.length;
      while (lo < hi) {
          var mid = (lo + hi) >> 1;
          if (context.measureText(shownAt(whole, ltr, stops[mid])).width <= inside) lo = mid + 1; else hi = mid;
      }
      td.textContent = shownAt(whole, ltr, lo > 0 ? stops[lo - 1] : 0);
      cut.push({td: td, whole: whole, ltr: ltr, stops: stops, at: lo});
  });
  cut.forEach(function (c) {
      while (c.at > 0 && c.td.scrollWidth > c.td.clientWidth) {
          c.at--;
          c.td.textContent = shownAt(c.whole, c.ltr, c.at > 0 ? c.stops[c.at - 1] : 0);
      }
  });
}
)")
        .arg(l.typePage ? QStringLiteral("tblperiodtypes") : QStringLiteral("tblperiodkinds"));
}

// The page's fitting of its columns to their figures on the screen and on paper, and of the
// names column to the room the figures leave it.
QString fittingScripts(const PageLayout& l)
{
    // The ids repeat in every print page, so all(...)[0] and the first entries of tblperiodsums
    // belong to the screen only because divscr stands first. fit_print divides what is left of the
    // page by its width in type units: zoom 1, names of 12em and 5 columns of 6em give 95 / 42, so
    // 2.2619vw. It counts the columns of the first print page, which has the most. In fit_names a
    // pageWidth of 1000, figures of 200 and a bar of 17 give min(500, 742), so 500: names needing
    // 620 are cut, names needing 400 are not.
    return QStringLiteral(R"(// On screen each column's header table and sums table are as wide as the wider of the two, so
// that a header stands over its sums and no header runs into the next. Each fitting lays out the
// whole page twice, so it is done once until a change of the sums clears columnsFitted.
var columnsFitted = 0;
function fit_columns()
{
  if (columnsFitted) return;
  columnsFitted = 1;
  var hdrs = document.getElementById('divscr').querySelectorAll('.periodhdrstbl');
  var sums = all('tblperiodsums');
  var n = Math.min(hdrs.length, sums.length);
  var i;
  for (i = 0; i < n; i++) {
      hdrs[i].style.width = '';
      sums[i].style.width = '';
  }
  var widths = [];
  for (i = 0; i < n; i++)
      widths.push(Math.ceil(Math.max(hdrs[i].getBoundingClientRect().width, sums[i].getBoundingClientRect().width)));
  for (i = 0; i < n; i++) {
      hdrs[i].style.width = widths[i] + 'px';
      sums[i].style.width = widths[i] + 'px';
  }
}

// On paper the columns of a print page share equally what the names leave of the page's width,
// however wide their figures: the printed table's type is made as small as it takes for the
// widest figure or header of any column, and the widest name, to fit, and never larger than the
// screen's. Everything the printed table holds is sized in the type's own units, and the type in
// the paper's (vw), so it fits whatever the width of the paper. The widths are measured on the
// screen's part, in units of its type: a column takes its widest table and its cells' padding, the
// names their widest text and padding, and the table's zoom enlarges them all; 5% of the page is
// left to the body's margins and the table's borders.
function fit_print()
{
  var prn = document.getElementById('divprn');
  var scr = document.getElementById('divscr');
  var cell = scr.querySelector('.periodsumstbl td');
  if (!prn || !cell) return;
  var probe = document.createElement('span');
  probe.style.cssText = 'display: inline-block; width: 10em; padding: 0; border: 0';
  cell.appendChild(probe);
  var em = probe.getBoundingClientRect().width / 10;
  cell.removeChild(probe);
  if (!(em > 0)) return;
  var widest = 0;
  scr.querySelectorAll('.periodhdrstbl, .periodsumstbl').forEach(function (t) {
      widest = Math.max(widest, t.getBoundingClientRect().width);
  });
  var range = document.createRange();
  var names = 0;
  all('%1')[0].querySelectorAll('td').forEach(function (td) {
      range.selectNodeContents(td);
      names = Math.max(names, range.getBoundingClientRect().width);
  });
  var namesEm = names / em + 1.2;
  var columnEm = widest / em + 1;
  var columns = prn.querySelector('[id="tblallsums"]').rows[0].cells.length;
  var zoom = parseFloat(getComputedStyle(prn.querySelector('.toptbl')).zoom) || 1;
  var vw = 95 / (zoom * (namesEm + columns * columnEm));
  prn.style.setProperty('--print-names', namesEm.toFixed(2) + 'em');
  prn.style.setProperty('--print-type', 'min(8pt, ' + vw.toFixed(4) + 'vw)');
}

// The page's width on the screen, in the page's pixels: set by the window that shows the page,
// 0 while it is not known.
var pageWidth = 0;

// On the screen the names column leaves the figures room: it is at most half the page's width,
// and never so wide that the total column and the first period's column are out of sight beside
// it; but the names the page itself writes (the opening balance, the sides' totals, the surplus
// and the balance: cells without a title) always stand whole. A name from the file wider than
// that is cut after its beginning, and its cell's title shows it whole under the pointer.
function fit_names()
{
  var scr = document.getElementById('divscr');
  var table = all('%1')[0];
  var sums = all('tblperiodsums');
  var area = all('sums')[0];
  if (!scr || !table || !area || !(pageWidth > 0)) return;
  // The widths the names take whole, measured as they are laid out now, cut or not; the column
  // is never narrower than the width the page gives it.
  var range = document.createRange();
  var natural = %2, fixedNames = 0;
  table.querySelectorAll('td').forEach(function (td) {
      range.selectNodeContents(td);
      var whole = Math.ceil(range.getBoundingClientRect().width) + 6;
      natural = Math.max(natural, whole);
      if (!td.hasAttribute('title'))
          fixedNames = Math.max(fixedNames, whole);
  });
  var figures = 0;
  for (var i = 0; i < Math.min(2, sums.length); i++)
      figures += sums[i].getBoundingClientRect().width;
  var bar = area.offsetWidth - area.clientWidth;
  var room = Math.floor(Math.min(pageWidth / 2, pageWidth - figures - 2 * bar - 24));
  room = Math.max(fixedNames, room);
  // Set only when it changes: a change lays the whole page out again.
  var wanted = room < natural ? room + 'px' : '';
  if (scr.style.getPropertyValue('--names-room') !== wanted) {
      if (wanted)
          scr.style.setProperty('--names-room', wanted);
      else
          scr.style.removeProperty('--names-room');
  }
  if (wanted)
      cut_names(table, room);
}
)")
        .arg(l.typePage ? QStringLiteral("tblperiodtypes") : QStringLiteral("tblperiodkinds"))
        .arg(l.nameWidth + 12)
        + nameCuttingScripts(l);
}

// The page's scripts: the link handler, the load handler that sizes the frozen areas, and the
// scroll handlers that keep the header row and the names column aligned with the sums.
QString scripts(const PageLayout& l)
{
    // Must equal the id writePart forms from "topdiv" and its plural name, since handle_load sizes
    // the names' frame through it.
    const QString topdiv = l.typePage ? QStringLiteral("topdivtypes") : QStringLiteral("topdivkinds");
    // handle_load does nothing until the load event, then works in a fixed order: whole_names puts
    // cut names back so that they are measured in full, the columns and the print type are fitted,
    // fit_names settles the names column, and the frames take their sizes from the result. The
    // scroll handlers set each other's areas, but setting a position that already holds raises no
    // new event, so they come to rest. The one arg call fills its three places in a single pass,
    // so the inserted scripts are not searched for places again.
    return QStringLiteral(R"(<script>
var alreadyLoadedOnce=0;
function event_handler(that,i_style,i_kind_or_type,i_Month,is_nonzero)
{
    document.getElementById('theID').value=i_style + ' ' + i_kind_or_type + ' ' + i_Month + ' ' + is_nonzero;
    document.getElementById('notifier').click();
}

function all(id)
{
    return document.querySelectorAll('[id="' + id + '"]');
}

function loadHandler()
{
      alreadyLoadedOnce = 1;
      handle_load();
}

%3
function handle_load()
{
  if (alreadyLoadedOnce == 0) return;
  whole_names();
  if (!columnsFitted) {
      fit_columns();
      fit_print();
  }
  fit_names();
  // The names column is as wide as its table: the corner above it clips its wide inner block.
  var namesWidth = all('%2')[0].offsetWidth;
  all('hdrsdatetopdiv').forEach(function (x) { x.style.width = namesWidth + 'px'; });
  var hdrs = all('hdrs')[0];
  var names = all('kinds_or_types')[0];
  all('hdrstopdiv').forEach(function (x) {
      x.style.width = hdrs.clientWidth + 'px';
      x.style.height = hdrs.clientHeight + 'px';
  });
  // The names' own scroll bar stands beside their table, outside the frame that shows them, so
  // the frame hides it and every call sizes both the same way.
  var bar = names.offsetWidth - names.clientWidth;
  names.style.width = (namesWidth + bar) + 'px';
  var top = all('%1')[0];
  top.style.width = names.clientWidth + 'px';
  top.style.height = names.clientHeight + 'px';
  var corner = all('tblalldatehdrs')[0];
  corner.style.width = names.clientWidth + 'px';
  corner.style.height = all('tblallhdrs')[0].offsetHeight + 'px';
  all('hdrsdatetopdiv').forEach(function (x) {
      x.style.width = corner.clientWidth + 'px';
      x.style.height = corner.clientHeight + 'px';
  });
}

function screenPart(id)
{
  return document.getElementById('divscr').querySelector('[id="' + id + '"]');
}

function handle_sums_scroll()
{
  screenPart('hdrs').scrollLeft = screenPart('sums').scrollLeft;
  screenPart('kinds_or_types').scrollTop = screenPart('sums').scrollTop;
}

function handle_kinds_or_types_scroll()
{
  screenPart('sums').scrollTop = screenPart('kinds_or_types').scrollTop;
}

function handle_hdrs_scroll()
{
  screenPart('sums').scrollLeft = screenPart('hdrs').scrollLeft;
}
</script>
)")
        .arg(topdiv, l.typePage ? QStringLiteral("tblalltypes") : QStringLiteral("tblallkinds"), fittingScripts(l));
}

// Called once for the screen and once for each print page, so its ids repeat in the page. The
// title and its lines are plain text that pageText escapes; a "<" in them shows as a character.
void writeTitle(Lines& out, const PageLayout& l)
{
    out << QStringLiteral("<table id=tblTitle style=\"width: 100%; height: 30px; margin-bottom: 30px\">")
        << QStringLiteral("<tr>")
        << QStringLiteral("<td id=tdTitle align=center style=\"font-family: arial; font-size: 12pt\">")
        << pageText(l.title);
    for (const QString& line : l.subtitleLines)
        out << QStringLiteral("<br>") + pageText(line);
    out << QStringLiteral("</td>") << QStringLiteral("</tr>")
        << QStringLiteral("</table>");
}

// Writes one table for columns firstCol to lastCol, both included: the corner and the header row,
// then the names column beside the sums. Each column is a small table of its own, so nothing but
// equal rows keeps a name level with its sums. The names table and every sums table must therefore
// write the same rows in the same order, hidden ones included, with cells of the same height.
void writePart(Lines& out, const PageLayout& l, const QVector<PageRow>& rows, int firstCol, int lastCol,
               bool screen)
{
    // The screen draws grid lines between all cells of the sums and between the rows of the names;
    // the print pages get no rules attribute.
    const QString S = screen ? QStringLiteral("rules=all") : QString();
    const QString R = screen ? QStringLiteral("rules=rows") : QString();
    const QString names = l.typePage ? QStringLiteral("types") : QStringLiteral("kinds");
    const QString kindOrType = l.typePage ? QStringLiteral("type") : QStringLiteral("kind");
    // fit_print reads this zoom back from the first print table and divides the type by it, so an
    // enlarged table still fits the paper. The table-header-group display makes browsers repeat
    // the header row when a table runs over several sheets, and the toptbl class ends each table
    // with a page break.
    out << QStringLiteral("<table id=toptbl class=toptbl cellspacing=0 cellpadding=0 style=\"zoom: %1\">").arg(l.zoom)
        << QStringLiteral("    <thead style='display: table-header-group; color: white;'>")
        << QStringLiteral("        <td style=\"background-color: blue;\">")
        << QStringLiteral("            <div id=hdrsdatetopdiv class=hdrdatetopdiv style=\"border-color: #fff; "
                          "border-top-style: ridge; border-right-style: ridge; background-color: blue;\">")
        << QStringLiteral("                <div class=hdrdateinnerdiv>")
        << QStringLiteral("                    <table id=tblalldatehdrs class=alldatehdrstbl cellspacing=0 cellpadding=0>")
        << QStringLiteral("                        <tr>") << QStringLiteral("                            <td>")
        << QStringLiteral("                                <table %1 class=periodkindhdrstbl>").arg(S)
        << QStringLiteral("                                    <tr>")
        << QStringLiteral("                                        <td class=colnametd></td>")
        << QStringLiteral("                                    </tr>")
        << QStringLiteral("                                </table>") << QStringLiteral("                            </td>")
        << QStringLiteral("                        </tr>") << QStringLiteral("                    </table>")
        << QStringLiteral("                </div>") << QStringLiteral("            </div>") << QStringLiteral("        </td>");
    out << QStringLiteral("        <td>")
        << QStringLiteral("            <div id=hdrstopdiv class=hdrtopdiv>")
        << QStringLiteral("                <div id=hdrs onscroll=handle_hdrs_scroll() class=hdrinnerdiv>")
        << QStringLiteral("<table id=tblallhdrs class=allhdrstbl cellspacing=0 cellpadding=0 style=\"border-color: "
                          "#fff; border-left-style: ridge; border-top-style: ridge; background-color: blue;\">")
        << QStringLiteral("<tr>");
    // Column 0 is the total and column c is period c - 1, hence the shifted index into
    // periodHeaders. Where columnHeaderCells is given, its entries replace both kinds of header.
    // Such an entry must hold the opening td tag and its content but no closing tag, because the
    // line after the choice writes "</td>" for all three cases.
    for (int c = firstCol; c <= lastCol; ++c) {
        out << QStringLiteral("<td>") << QStringLiteral("<table cellspacing=0 %1 cellpadding=0 class=periodhdrstbl>").arg(S)
            << QStringLiteral("<tr height=22px>");
        if (!l.columnHeaderCells.isEmpty())
            out << l.columnHeaderCells.value(c);
        else if (c == 0)
            out << QStringLiteral("<td class=periodnametd style=\"color: white; border-left-style: solid; "
                                  "border-right-style: solid; border-width: 1; border-color: black;\">")
                << QStringLiteral("סך הכל");
        else
            out << QStringLiteral("<td class=periodnametd style=\"color: white\">")
                << pageText(l.periodHeaders.value(c - 1));
        out << QStringLiteral("</td>") << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("</td>");
    }
    out << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("                </div>")
        << QStringLiteral("            </div>") << QStringLiteral("        </td>") << QStringLiteral("    </thead>");
    // the names column
    out << QStringLiteral("    <tr>") << QStringLiteral("        <td class=tdall%1>").arg(names)
        << QStringLiteral("            <div id=topdiv%1 class=%2stopdiv>").arg(names, kindOrType)
        << QStringLiteral("                <div id=kinds_or_types onscroll=handle_kinds_or_types_scroll() class=%1sinnerdiv>").arg(kindOrType)
        << QStringLiteral("                    <table bgcolor=white id=tblall%1 class=all%2stbl cellspacing=0 cellpadding=0>").arg(names, kindOrType)
        << QStringLiteral("                        <tr>") << QStringLiteral("                            <td>") << QStringLiteral(" ")
        << QStringLiteral("<table cellspacing=0 id=tblperiod%1 %2 class=period%3stbl style=\"border-color: #fff; "
                          "border-right-style: ridge; border-bottom-style: ridge;\">")
               .arg(names, R, kindOrType);
    // nameCell has to bring its own td, as the text from fileNameCell does; only the row around it
    // is written here.
    for (const PageRow& row : rows)
        out << rowOpenTag(row.hidden) << row.nameCell << QStringLiteral("</tr>");
    out << QStringLiteral("</table>") << QStringLiteral("                            </td>")
        << QStringLiteral("                        </tr>") << QStringLiteral("                    </table>")
        << QStringLiteral("                </div>") << QStringLiteral("            </div>") << QStringLiteral("        </td>");
    // the sums
    out << QStringLiteral("        <td>") << QStringLiteral("            <div class=sumstopdiv>")
        << QStringLiteral("                <div id=sums onscroll=handle_sums_scroll() class=sumsinnerdiv>")
        << QStringLiteral(" ")
        << QStringLiteral("<table bgcolor=white id=tblallsums class=allsumstbl cellspacing=0 cellpadding=0 "
                          "style=\"border-color: #fff; border-left-style: ridge; border-bottom-style: ridge;\">")
        << QStringLiteral("<tr>");
    for (int c = firstCol; c <= lastCol; ++c) {
        out << QStringLiteral("<td>") << QStringLiteral("<table cellspacing=0 id=tblperiodsums %1 class=periodsumstbl>").arg(S);
        // Each row needs a cell for every column. value(c) past the end gives an empty string, and
        // a row without a cell has no height of its own, so the rows below it would move up
        // against their names.
        for (const PageRow& row : rows)
            out << rowOpenTag(row.hidden) << row.cells.value(c) << QStringLiteral("</tr>");
        out << QStringLiteral("</table>") << QStringLiteral("</td>");
    }
    out << QStringLiteral("</tr>") << QStringLiteral("</table>") << QStringLiteral("                </div>")
        << QStringLiteral("            </div>") << QStringLiteral("        </td>") << QStringLiteral("    </tr>")
        << QStringLiteral("</table>");
}

} // namespace

// Adds the total column to the periods and rounds up. Were kPrintColumns 7, 13 periods would make
// 14 columns and 2 pages, and 14 periods 15 columns and 3 pages. No periods still give one page,
// which reportPageHtml relies on.
int printPageCount(int nPeriods) { return (nPeriods + 1 + kPrintColumns - 1) / kPrintColumns; }

// Escapes plain text for the page and turns the invisible marks U+2066 and U+2069 into the opening
// and closing tag of a left-to-right run that does not wrap. The marks have to come in pairs,
// since each is replaced by itself without any count of those still open.
QString pageText(const QString& text)
{
    QString html;
    html.reserve(text.size() + 32);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QChar(0x2066) && c != QChar(0x2069))
            continue;
        // Only the stretch between two marks is escaped, so that the tags put in place of the
        // marks stay tags.
        html += text.mid(start, i - start).toHtmlEscaped();
        html += c == QChar(0x2066) ? QStringLiteral("<bdi dir=ltr style=\"white-space: nowrap\">") : QStringLiteral("</bdi>");
        start = i + 1;
    }
    // Takes what follows the last mark, which is the whole text when there is none.
    html += text.mid(start).toHtmlEscaped();
    return html;
}

// Makes the cell of a name that comes from the file. Its attributes serve the scripts: data-ltr
// marks the cells whole_names and cut_names work on, and title tells fit_names that the name may
// be cut. A cell without a title counts as one of the page's own names and stays whole.
QString fileNameCell(const QString& attributes, const QString& name)
{
    const QString line = platform::oneLine(name);
    // One right-to-left letter is enough to lay the cell out from the right, as the page's body
    // already does. A name without any, even one of digits alone, gets dir=ltr.
    const bool rtl = std::any_of(line.begin(), line.end(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    const Qt::LayoutDirection paragraph = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    // The lengths kept after which the "…" of a cut reads from the left, as ranges "from-to".
    QStringList fromLeft;
    qsizetype from = -1;
    // kept runs one step past the length so that a range still open at the end is closed. If all
    // lengths 0 to 5 of a five-character name read from the left, the range opens at 0 and is
    // written at 6 as "0-6". The upper end is thus not part of the range, which is how shownAt in
    // the scripts compares it.
    for (qsizetype kept = 0; kept <= line.size() + 1; ++kept) {
        const bool ltr = kept <= line.size() && !platform::cutReadsRightToLeft(line, kept, paragraph);
        if (ltr && from < 0)
            from = kept;
        if (!ltr && from >= 0) {
            fromLeft << QStringLiteral("%1-%2").arg(from).arg(kept);
            from = -1;
        }
    }
    // All five texts go in with one arg call, so a name that itself holds "%1" is left as it is.
    // The title keeps the name as given, while the cell shows its one-line form, from which the
    // data-ltr lengths were counted. An empty data-ltr matches no length, and the "…" then reads
    // from the right.
    return QStringLiteral("<td %1%2 title=\"%3\" data-ltr=\"%4\">%5</td>")
        .arg(attributes, rtl ? QString() : QStringLiteral(" dir=ltr"), name.toHtmlEscaped(),
             fromLeft.join(QLatin1Char(' ')), line.toHtmlEscaped());
}

// A hidden row stays in the page and is only not displayed. The names and the sums both open their
// rows here, so a row goes out of sight in all the tables together.
QString rowOpenTag(bool hidden)
{
    return hidden ? QStringLiteral("<tr Style=\"display:none\">") : QStringLiteral("<tr>");
}

// The code ends up inside a quoted string in a script link, so only an optional sign and digits
// make a link; any other code gives a plain cell. Style 1, code "205", period 3 and a nonzero sum
// call event_handler(this,1,'205',3,1), which sends back "1 205 3 1", the form parseReportEvent
// reads. amountText is inserted as HTML.
QString linkCell(int style, const QString& code, int period, bool nonZero, const QString& amountText,
                 const QString& cellAttributes)
{
    static const QRegularExpression safeCode(QStringLiteral("^[+-]?[0-9]+$"));
    // cellAttributes follows the class name directly, so it must be empty or begin with a blank.
    const QString open = QStringLiteral("<td class=sumtd") + cellAttributes + QLatin1Char('>');
    if (!safeCode.match(code).hasMatch())
        return open + amountText + QStringLiteral("</td>");
    // The amount is filled in last, so a "%" and digit in it are not taken for a place to fill.
    // The closing td tag may be left out in HTML, where the end of the row closes the cell.
    return open
           + QStringLiteral("<a class=sumlink href=\"javascript:event_handler(this,%1,'%2',%3,%4)\">%5</a>")
                 .arg(style)
                 .arg(code)
                 .arg(period)
                 .arg(nonZero ? 1 : 0)
                 .arg(amountText);
}

QString reportPageHtml(const PageLayout& l, const QVector<PageRow>& rows)
{
    // Ready-made header cells already include every column, the total too, while periodHeaders
    // lists the periods alone and needs one more. Either way there is at least one column.
    const int nColumns = l.columnHeaderCells.isEmpty() ? int(l.periodHeaders.size()) + 1
                                                       : int(l.columnHeaderCells.size());
    Lines out;
    // A guess that saves repeated growing of the string: every cell is written twice, at about 80
    // characters, plus the fixed text. 40 rows of 13 columns reserve 103200 characters. A longer
    // page still grows as needed.
    out.reserve(qsizetype(rows.size()) * nColumns * 2 * 80 + 20000);
    // extraStyle comes after the common rules so that it wins where both set the same thing with
    // equal weight. The scripts stand in the head, before the elements they use, which is why the
    // work waits for onload. theID and notifier carry a click out of the page: event_handler fills
    // the first and presses the second.
    out << QStringLiteral("<html>") << QString() << QStringLiteral("<head>")
        << QStringLiteral("<meta charset=\"utf-8\" http-equiv=Content-Type content=\"text/html; charset=utf-8\">")
        << QStringLiteral("<style>") << styleRules(l) + l.extraStyle << QStringLiteral("</style>") << scripts(l)
        << QStringLiteral("</head>")
        << QStringLiteral("<body dir=rtl onload=loadHandler() style='overflow: hidden;'>")
        << QStringLiteral("<input type=hidden id=theID><input type=button style='display: none' id=notifier>");
    // The type page's titles stand before each part switch, the kind page's after it.
    if (l.typePage)
        writeTitle(out, l);
    // The screen part has to come before the print part, as the scripts take the first element of
    // a repeated id for the screen's. On the type page the title written just before lies outside
    // both parts, so it is seen on the screen and on paper.
    out << QStringLiteral("<div class=HideOnPrint id=divscr>");
    if (!l.typePage)
        writeTitle(out, l);
    writePart(out, l, rows, 0, nColumns - 1, true);
    // printPageCount adds the total column itself, so it is given the number of columns without
    // it.
    const int pages = printPageCount(nColumns - 1);
    for (int k = 0; k < pages; ++k) {
        if (l.typePage)
            writeTitle(out, l);
        // The first round closes the screen part and opens the print part. There is at least one
        // page, so this happens exactly once, and the closing div after the loop always has its
        // partner.
        if (k == 0)
            out << QStringLiteral("</div>") << QStringLiteral("<div class=HideOnScreen id=divprn align=center>");
        if (!l.typePage)
            writeTitle(out, l);
        // With 15 columns and a kPrintColumns of 7 the pages would hold columns 0 to 6, 7 to 13
        // and 14 alone; the min stops the last page at the last column. The total, column 0, is
        // printed on the first page only.
        writePart(out, l, rows, k * kPrintColumns, std::min(k * kPrintColumns + kPrintColumns - 1, nColumns - 1),
                  false);
    }
    out << QStringLiteral("</div>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return out.text();
}

} // namespace reports
