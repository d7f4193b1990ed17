#include "coordination/MatchPage.h"

#include "model/DisplayConstants.h"
#include "model/GridSetup.h"
#include "platform/FlexGrid.h"

#include <algorithm>

namespace coordination {

namespace {

constexpr int kPlaceTwips = 630;
constexpr int kDecisionTwips = 1725;
constexpr int kMaxVisibleProposals = 9;
constexpr int kProposalsAtLoad = 100;

QString px(int twips)
{
    return QString::number(double(twips) / platform::twipsPerPixel);
}

// The page's columns, from 0, are the grid's from the kind on. The kind, the reference and the
// detail give way in a window narrower than their texts: cut to their column with "…" after their
// beginning, the whole text shown on hover (titleIfCut). Dates and figures are never cut.
bool cutsText(int col)
{
    const int gridCol = model::colKind + col;
    return gridCol == model::colKind || gridCol == model::colConfirm || gridCol == model::colDetail;
}

// Every cell is as wide as its column, borders and padding included (the detail's at least so), so
// that the table is no wider than the browser less the room of its scroll bar; the table's letters are of 8 points, so
// that a proposal's rows keep the 17 pixels that the browser's height gives each. A cut text's paragraph takes the
// direction of its first letter, so that a reference of digits keeps its first digits in sight.
// Cell n of a proposal's row (1-based) is the label, then the columns, then the pictures.
QString proposalCellsStyle(int columns)
{
    QStringList cut;
    for (int col = 0; col < columns; ++col)
        if (cutsText(col))
            for (const char* row : {".dunmarMaybeTR", ".bankMaybeTR"})
                cut << QStringLiteral("%1 > td:nth-child(%2)").arg(QLatin1String(row)).arg(col + 2);
    // (No space after the last proposal: the browser is as tall as the proposals it shows.)
    QString css = QStringLiteral("#tblProposals td { box-sizing: border-box; white-space: nowrap; }\n"
                                 "#tblProposals tr[id=\"trSpace\"]:last-child { display: none; }\n");
    if (!cut.isEmpty())
        css += cut.join(QStringLiteral(", "))
               + QStringLiteral(" { max-width: 0; overflow: hidden; text-overflow: ellipsis; "
                                "unicode-bidi: plaintext; text-align: right; }\n");
    return css;
}

QString htmlColor(const QColor& c)
{
    return c.name(QColor::HexRgb).toUpper();
}

QString cell(const QString& cls, const QString& text, const QString& extraStyle = {})
{
    QString style = extraStyle.isEmpty() ? QString() : QStringLiteral(" style=\"") + extraStyle
                                                           + QLatin1Char('"');
    return QStringLiteral("<td class=\"") + cls + QLatin1Char('"') + style + QLatin1Char('>')
           + text.toHtmlEscaped() + QStringLiteral("&nbsp;</td>");
}

// A text, HTML-escaped, as a string of the page's script: "..." with the characters that would end
// or bend the string written as escapes, so that neither the string nor the script can be ended
// by a text from the file or the bank.
void appendScriptString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default:
            if (ch.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(ch.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
}

// The page's scripts. Elements that each proposal repeats share an id and are addressed by the
// id and the proposal's number.
const char kScript[] = R"JS(
var acceptColor = '%1', rejectColor = '%2';
function el(id, i) { makeRows(i); return document.querySelectorAll('[id="' + id + '"]')[i - 1]; }
// The proposals after the first ones come as data (imagesUrl, lineCellCount, restFrom, rest, set
// at the end of the page): their rows are made, in order, when the user scrolls near them or a
// script needs them. Until then the page keeps their room, so that the scroll bar is true.
var restMade = 0, proposalHeight = 45;
function attr(name, value) { return ' ' + name + '="' + value + '"'; }
function cellHtml(cls, text, style) {
  return '<td' + attr('class', cls) + (style ? attr('style', style) : '') + '>' + text + '&nbsp;</td>';
}
function rowOpen(id, color, cls, style) {
  return '<tr' + attr('id', id) + attr('bgclr', color) + attr('class', cls) + attr('style', style) + '>';
}
// The rows of proposal i as the program writes the first ones.
function rowsHtml(i, p) {
  var color = p[0], carried = p[1], cells = p[2];
  var hidden = carried && !showAllRows() ? ' display: none;' : '';
  var img = function(id, file, handler, visible) {
    return '<img' + attr('id', id) + attr('src', imagesUrl + file) + attr('onclick', handler + '(' + i + ')')
           + (visible ? '' : attr('style', 'display: none')) + '>';
  };
  var h = rowOpen('trDunmar', color, 'dunmarMaybeTR', 'height: 17px; background-color: ' + color + ';' + hidden)
          + cellHtml('tdDunmar', 'דונמר', 'border-right: 1px solid black');
  for (var c = 0; c < lineCellCount; c++) h += cellHtml('tdDunmar', cells[c]);
  h += '<td' + attr('class', 'tdDunmar') + attr('rowspan', 2) + attr('style', 'border-bottom: 1px solid black')
       + '><div' + attr('id', 'divImgs') + '>'
       + img('imgAccept', 'accept.bmp', 'acceptClicked', !carried)
       + img('imgAcceptPressed', 'acceptPressed.bmp', 'acceptPressedClicked', carried)
       + img('imgReject', 'reject.bmp', 'rejectClicked', true)
       + img('imgRejectPressed', 'rejectPressed.bmp', 'rejectPressedClicked', false) + '</div></td></tr>\n';
  h += rowOpen('trBank', color, 'bankMaybeTR', 'background-color: ' + color + ';' + hidden)
       + cellHtml('tdBank', 'בנק', 'border-right: 1px solid black');
  for (c = lineCellCount; c < cells.length; c++) h += cellHtml('tdBank', cells[c]);
  return h + '</tr>\n<tr' + attr('id', 'trSpace') + attr('style', 'height: 11px') + '><td></td></tr>\n';
}
function keepRoom() {
  var t = document.getElementById('tblProposals');
  document.getElementById('divRest').style.height =
    (t.offsetTop + t.offsetHeight + (rest.length - restMade) * proposalHeight) + 'px';
}
// Makes the rows of every proposal up to upTo (1-based).
function makeRows(upTo) {
  if (typeof rest === 'undefined') return;
  var h = '';
  while (restMade < rest.length && restFrom + restMade <= upTo) {
    h += rowsHtml(restFrom + restMade, rest[restMade]);
    restMade++;
  }
  if (!h) return;
  var t = document.getElementById('tblProposals');
  t.tBodies[t.tBodies.length - 1].insertAdjacentHTML('beforeend', h);
  keepRoom();
}
function makeRowsInView() {
  var t = document.getElementById('tblProposals');
  var missing = window.scrollY + window.innerHeight - (t.offsetTop + t.offsetHeight);
  if (missing > -10 * proposalHeight)
    makeRows(restFrom + restMade + Math.ceil(missing / proposalHeight) + 20);
}
function startRest() {
  if (rest.length === 0) return;
  var t = document.getElementById('tblProposals');
  if (restFrom > 1) proposalHeight = (t.offsetHeight - t.rows[0].offsetHeight) / (restFrom - 1);
  keepRoom();
  window.addEventListener('scroll', makeRowsInView);
}
// A cell whose text is cut shows the whole text on hover.
function titleIfCut(e) {
  var td = e.target.closest ? e.target.closest('td') : null;
  if (!td) return;
  if (td.scrollWidth > td.clientWidth) td.title = td.textContent.replace(/\u00a0$/, '');
  else td.removeAttribute('title');
}
document.addEventListener('mouseover', titleIfCut);
function showAllRows() { return document.getElementById('chkShowAllRows').checked; }
function shrinkRow(rw) {
  var steps = [[0, '13px'], [50, '9px'], [100, '7px'], [150, '3px'], [200, '2px']];
  steps.forEach(function(s) { setTimeout(function() { rw.style.height = s[1]; }, s[0]); });
  setTimeout(function() { rw.style.display = 'none'; }, 250);
}
function toggleRow(rw, isAccept, isPressing) {
  if (isPressing) {
    rw.style.backgroundColor = isAccept ? acceptColor : rejectColor;
    if (!showAllRows()) {
      var d = rw.querySelector('[id="divImgs"]');
      if (d) d.style.display = 'none';
      shrinkRow(rw);
    }
  } else {
    rw.style.backgroundColor = rw.getAttribute('bgclr');
  }
}
function toggleMatch(iMatch, isAccept, isPressing) {
  toggleRow(el('trDunmar', iMatch), isAccept, isPressing);
  toggleRow(el('trBank', iMatch), isAccept, isPressing);
  if (!showAllRows()) el('trSpace', iMatch).style.display = isPressing ? 'none' : '';
}
function show(id, i, visible) { el(id, i).style.display = visible ? '' : 'none'; }
function report(iMatch, decision) {
  document.getElementById('theID').value = iMatch + ' ' + decision;
  document.getElementById('notifier').click();
}
function acceptClicked(iMatch) {
  show('imgAccept', iMatch, false); show('imgAcceptPressed', iMatch, true);
  show('imgReject', iMatch, true); show('imgRejectPressed', iMatch, false);
  toggleMatch(iMatch, true, true);
  report(iMatch, 'accepted');
}
function acceptPressedClicked(iMatch) {
  show('imgAccept', iMatch, true); show('imgAcceptPressed', iMatch, false);
  toggleMatch(iMatch, true, false);
  report(iMatch, 'open');
}
function rejectClicked(iMatch) {
  show('imgAccept', iMatch, true); show('imgAcceptPressed', iMatch, false);
  show('imgReject', iMatch, false); show('imgRejectPressed', iMatch, true);
  toggleMatch(iMatch, false, true);
  report(iMatch, 'rejected');
}
function rejectPressedClicked(iMatch) {
  show('imgReject', iMatch, true); show('imgRejectPressed', iMatch, false);
  toggleMatch(iMatch, false, false);
  report(iMatch, 'open');
}
function showDecided(on, decided) {
  var h = on ? '17px' : '0px', d = on ? '' : 'none';
  decided.forEach(function(i) {
    var r = el('trDunmar', i); r.style.height = h; r.style.display = d;
    el('divImgs', i).style.display = d;
    var b = el('trBank', i); b.style.height = h; b.style.display = d;
    el('trSpace', i).style.display = d;
  });
  document.getElementById('chkShowAllRows').checked = on;
}
)JS";

// The page draws nothing but its background (not even a scroll bar) until its pictures are loaded
// and ready to draw: then its rows, their ✓ and ✗ and the title's arrows come in the same frame.
// Drawn as it loads, a page's first frames hold its rows without their pictures, and a window
// that pictures its page then (or a desktop that shows such a frame late) shows empty boxes where
// the decisions are. A picture that does not load delays nothing.
const char kShowWhenPicturesReady[] = R"JS(window.addEventListener('load', function() {
  Promise.all(Array.prototype.map.call(document.images, function(i) {
    return i.decode().catch(function() {});
  })).then(function() {
    document.documentElement.style.overflow = '';
    document.body.style.visibility = '';
  });
});
)JS";

} // namespace

QString matchPageHtml(const MatchPageContent& c)
{
    const QString accept = htmlColor(model::display::matchPageGreen);
    const QString reject = htmlColor(model::display::matchPageRed);
    QString h;
    // the first proposals as rows, the rest as data
    h.reserve(4096 + int(std::min<qsizetype>(c.proposals.size(), kProposalsAtLoad)) * 1500
              + int(c.proposals.size()) * 200);
    h += QStringLiteral(
        "<html dir=\"rtl\" style=\"overflow: hidden\">\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
        "file:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<style>\n"
        ".tdDunmar { border-top: 1px solid black; border-left: 1px solid black; }\n"
        ".tdBank { border-bottom: 1px solid black; border-top: 1px solid black; "
        "border-left: 1px solid black; }\n");
    h += proposalCellsStyle(int(c.headers.size()));
    h += QStringLiteral("</style>\n<script>");
    h += QString::fromUtf8(kScript).arg(accept, reject);
    h += QStringLiteral("</script>\n</head>\n"
                        "<body dir=\"rtl\" style=\"background-color: #FFF9BD; margin: 0; "
                        "visibility: hidden\">\n"
                        "<input type=\"radio\" id=\"chkShowAllRows\" style=\"display: none\"");
    if (c.showAll)
        h += QStringLiteral(" checked");
    h += QStringLiteral(">\n<input type=\"hidden\" id=\"theID\" value=\"\">\n"
                        "<button id=\"notifier\" style=\"display: none\"></button>\n");
    const QString arrows = QStringLiteral("<td style=\"width: 99px\"><img src=\"")
                           + c.imagesUrl.toHtmlEscaped()
                           + QStringLiteral("dunmar_arrows_black_99X55.jpg\"></td>");
    h += QStringLiteral("<table style=\"position: fixed; top: 0; width: 100%; height: 55px; "
                        "background-color: black\" cellspacing=\"0\"><tr>")
         + arrows
         + QStringLiteral("<td align=\"center\" style=\"color: white; font-family: Tahoma; "
                          "font-size: 9pt\">מוצגות השורות להן מצאה תוכנת הדונמר התאמה אל מול "
                          "השורות בבנק. ככל שצבע הרקע כהה יותר איכות ההתאמה טובה יותר.<br><br>"
                          "יש לקבל או לדחות כל הצעת התאמה.</td>")
         + arrows + QStringLiteral("</tr></table>\n");

    // The table as wide as its columns, or as the page where the window is wider (maximised): the
    // detail column, whose width is left open, takes the room beyond them.
    int tableTwips = kPlaceTwips + kDecisionTwips;
    for (int col = 0; col < c.headers.size(); ++col)
        tableTwips += c.columnTwips.value(col);
    h += QStringLiteral("<table id=\"tblProposals\" style=\"position: absolute; top: 56px; "
                        "width: 100%; min-width: ") + px(tableTwips)
         + QStringLiteral("px; font-family: 'MS Sans Serif'; font-size: 8pt\" cellspacing=\"0\">\n"
                          "<tr id=\"headerTR\" class=\"dunmarheaderTR\" style=\"height: 17px; "
                          "color: white; background-color: #7777c0\">");
    h += cell(QStringLiteral("tdBank"), QStringLiteral("מיקום"),
              QStringLiteral("width: ") + px(kPlaceTwips)
                  + QStringLiteral("px; border-right: 1px solid black"));
    for (int col = 0; col < c.headers.size(); ++col)
        h += cell(QStringLiteral("tdBank"), c.headers[col],
                  model::colKind + col == model::colDetail
                      ? QString()
                      : QStringLiteral("width: ") + px(c.columnTwips.value(col)) + QStringLiteral("px"));
    h += QStringLiteral("<td class=\"tdBank\" style=\"width: ") + px(kDecisionTwips)
         + QStringLiteral("px\"></td></tr>\n");

    // The first proposals stand in the page; the rest are its data, made into rows as the user
    // scrolls to them or the page's script needs them.
    QString qualityColors[5];
    for (int q = 0; q < 5; ++q)
        qualityColors[q] = htmlColor(model::display::matchPageColors[q]);
    // proposal i (from 1): a carried-over one is accepted, a found one coloured by its quality
    const auto colorOf = [&](int i) -> const QString& {
        return i > c.k ? accept : qualityColors[std::clamp(c.proposals[i - 1].quality, 0, 4)];
    };
    const int written = int(std::min<qsizetype>(c.proposals.size(), kProposalsAtLoad));
    for (int i = 1; i <= written; ++i) {
        const bool carried = i > c.k;
        const QString& color = colorOf(i);
        const QString hidden = carried && !c.showAll ? QStringLiteral(" display: none;")
                                                     : QString();
        const QString n = QString::number(i);
        h += QStringLiteral("<tr id=\"trDunmar\" bgclr=\"") + color
             + QStringLiteral("\" class=\"dunmarMaybeTR\" style=\"height: 17px; "
                              "background-color: ")
             + color + QLatin1Char(';') + hidden + QStringLiteral("\">");
        h += cell(QStringLiteral("tdDunmar"), QStringLiteral("דונמר"),
                  QStringLiteral("border-right: 1px solid black"));
        for (const QString& text : c.lineCells.value(i - 1))
            h += cell(QStringLiteral("tdDunmar"), text);
        auto img = [&](const char* id, const char* file, const char* handler, bool visible) {
            return QStringLiteral("<img id=\"") + QLatin1String(id) + QStringLiteral("\" src=\"")
                   + c.imagesUrl.toHtmlEscaped() + QLatin1String(file)
                   + QStringLiteral("\" onclick=\"") + QLatin1String(handler) + QLatin1Char('(')
                   + n + QStringLiteral(")\"")
                   + (visible ? QString() : QStringLiteral(" style=\"display: none\""))
                   + QLatin1Char('>');
        };
        h += QStringLiteral("<td class=\"tdDunmar\" rowspan=\"2\" style=\"border-bottom: 1px "
                            "solid black\"><div id=\"divImgs\">")
             + img("imgAccept", "accept.bmp", "acceptClicked", !carried)
             + img("imgAcceptPressed", "acceptPressed.bmp", "acceptPressedClicked", carried)
             + img("imgReject", "reject.bmp", "rejectClicked", true)
             + img("imgRejectPressed", "rejectPressed.bmp", "rejectPressedClicked", false)
             + QStringLiteral("</div></td></tr>\n");
        h += QStringLiteral("<tr id=\"trBank\" bgclr=\"") + color
             + QStringLiteral("\" class=\"bankMaybeTR\" style=\"background-color: ") + color
             + QLatin1Char(';') + hidden + QStringLiteral("\">");
        h += cell(QStringLiteral("tdBank"), QStringLiteral("בנק"),
                  QStringLiteral("border-right: 1px solid black"));
        for (const QString& text : c.bankCells.value(i - 1))
            h += cell(QStringLiteral("tdBank"), text);
        h += QStringLiteral("</tr>\n<tr id=\"trSpace\" style=\"height: 11px\"><td></td></tr>\n");
    }
    h += QStringLiteral("</table>\n<div id=\"divRest\" style=\"position: absolute; top: 0; width: 1px\"></div>\n");
    // The rest as data: per proposal its colour, whether it was carried over, and the escaped
    // texts of the line's and the bank row's cells. Escaped texts hold no '<', so the data
    // cannot end the script.
    h += QStringLiteral("<script>\nvar imagesUrl = ");
    appendScriptString(h, c.imagesUrl);
    h += QStringLiteral(";\nvar lineCellCount = ") + QString::number(c.lineCells.value(0).size())
         + QStringLiteral(";\nvar restFrom = ") + QString::number(written + 1)
         + QStringLiteral(";\nvar rest = [");
    for (int i = written + 1; i <= c.proposals.size(); ++i) {
        const bool carried = i > c.k;
        if (i > written + 1)
            h += QLatin1Char(',');
        h += QStringLiteral("[\"");
        h += colorOf(i);
        h += carried ? QStringLiteral("\",true,[") : QStringLiteral("\",false,[");
        bool first = true;
        for (const QStringList* texts : {&c.lineCells[i - 1], &c.bankCells[i - 1]})
            for (const QString& text : *texts) {
                if (!first)
                    h += QLatin1Char(',');
                first = false;
                appendScriptString(h, text);
            }
        h += QStringLiteral("]]");
    }
    h += QStringLiteral("];\nstartRest();\n") + QLatin1String(kShowWhenPicturesReady)
         + QStringLiteral("</script>\n");
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

std::optional<std::pair<int, MatchDecision>> parseMatchPageEvent(const QString& value, int count)
{
    const QStringList parts = value.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return std::nullopt;
    bool ok = false;
    const int i = parts[0].toInt(&ok);
    if (!ok || i < 1 || i > count)
        return std::nullopt;
    if (parts[1] == QLatin1String("accepted"))
        return std::pair{i, MatchDecision::Accepted};
    if (parts[1] == QLatin1String("rejected"))
        return std::pair{i, MatchDecision::Rejected};
    if (parts[1] == QLatin1String("open"))
        return std::pair{i, MatchDecision::Open};
    return std::nullopt;
}

QString showDecidedScript(bool showAll, const QVector<int>& decided)
{
    QStringList numbers;
    for (int i : decided)
        numbers << QString::number(i);
    return QStringLiteral("showDecided(") + (showAll ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(", [") + numbers.join(QLatin1Char(',')) + QStringLiteral("]);");
}

MatchBrowserSize matchBrowserSize(const QVector<int>& columnTwips, int proposals)
{
    int width = kPlaceTwips + kDecisionTwips + 325;
    for (int w : columnTwips)
        width += w;
    const int visible = std::min(proposals, kMaxVisibleProposals);
    return {width, platform::twipsPerPixel * (72 + 45 * visible)};
}

} // namespace coordination
