/*
 * Writes the check box pages that stand beside a report, one for kinds and one for types. Both
 * functions walk the display order once, expense side first, and put each side's own box above its
 * rows. Every box is written ticked and reports a click as a short text made of a prefix and, for
 * rows, a number; the window reads that text and later sets the boxes by script. Row numbers are
 * positions in the ReportKinds or ReportTypes passed in, so page and report must come from the
 * same data.
 */
#include "reports/SelectionLists.h"

#include "reports/ReportPages.h"

#include "platform/FittedText.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

namespace reports {

namespace {

// The page's side of the click path: event_handler puts the text into the hidden field first and
// then clicks the hidden button, so whoever listens to the button finds the text already there.
QString listHead()
{
    return QStringLiteral(
        "<html>\r\n<head>\r\n<meta charset=\"utf-8\" http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n"
        "<script>\r\n"
        "function event_handler(s)\r\n"
        "{\r\n"
        "    document.getElementById('theID').value=s;\r\n"
        "    document.getElementById('notifier').click();\r\n"
        "}\r\n"
        "</script>\r\n"
        "</head>\r\n"
        "\r\n"
        "<body dir=rtl bgcolor=#ccccff>\r\n"
        "<input type=hidden id=theID><input type=button style='display: none' id=notifier>\r\n"
        "<table align=center cellspacing=0 cellpadding=0 width=171px style=\"margin: 0; padding: 0; border-style: ridge; \">\r\n");
}

// oneLine: the cell's text does not wrap (a kind's name, cut to its line by listedName).
QString cellStart(const QString& colour, bool oneLine = false)
{
    // The optional nowrap rule starts with its own semicolon because it is appended inside the
    // style attribute, right after the padding.
    return QStringLiteral("<td style=\"font-size: 12; font-family: arial; background-color: %1; padding-left:7%2\">")
        .arg(colour, oneLine ? QStringLiteral("; white-space: nowrap") : QString());
}

// The click texts are the prefix with "in" or "ex": "kin" and "kex" on the kinds' list, "tin" and
// "tex" on the types' list. The first letter matters, as the window sends texts starting with k to
// the kind report.
QString sideListRow(bool income, const QString& prefix)
{
    return QStringLiteral("<tr>") + cellStart(income ? QStringLiteral("#0f0") : QStringLiteral("#f00"))
           + QStringLiteral("<input onclick=event_handler('%1%2') id=%3 type=checkbox checked>%4</input></td></tr>\r\n")
                 .arg(prefix, income ? QStringLiteral("in") : QStringLiteral("ex"),
                      income ? QStringLiteral("chkIncomes") : QStringLiteral("chkExpenses"),
                      income ? QStringLiteral("הכנסות") : QStringLiteral("הוצאות"));
}

// A name as a list's line shows it: on one line, and where it is wider than the room beside its
// check box, its beginning with "…" (the whole name shows on hover). Without a GUI application
// there are no fonts to measure with: the name is left whole.
QString listedName(const QString& name)
{
    // The list's 171 px less the padding, the indent and the check box leave 125 px; the page's
    // face may be some px wider than the one measured here.
    constexpr int roomPx = 108;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return name.toHtmlEscaped();
    // Must stay the face and size that cellStart writes into the cell, or names are cut at the
    // wrong width.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    const QString line = platform::oneLine(name);
    const QString shown = platform::fittedText(line, QFontMetrics(font), roomPx, Qt::RightToLeft);
    if (shown == line)
        return line.toHtmlEscaped();
    // Escaping comes after the cut; escaping first could split an entity such as &amp; in the
    // middle.
    return QStringLiteral("<span title=\"%1\">%2</span>").arg(name.toHtmlEscaped(), shown.toHtmlEscaped());
}

const QString kIndent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");
const QString kTail = QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");

} // namespace

QString kindListHtml(const ReportKinds& kinds, int* nameWidth)
{
    QString html = listHead() + sideListRow(false, QStringLiteral("k"));
    int width = 0;
    for (int r = 0; r < kinds.rows.size(); ++r) {
        // Relies on the expense kinds standing first. With 3 expense kinds among 5 rows, the
        // incomes box comes before row 3, and the rows send knd0 to knd4 without a gap.
        if (r == kinds.nExpense)
            html += sideListRow(true, QStringLiteral("k"));
        const KindItem& k = kinds.rows[r];
        // Measures the whole description, not the shortened text that the list shows.
        width = std::max(width, textWidth(k.desc));
        // All rows share the id chkKind, so the number in the click text is what tells them apart.
        // The name is filled in last, so that a percent sign with a digit in it is not taken for a
        // placeholder.
        html += QStringLiteral("<tr>") + cellStart(k.expense ? QStringLiteral("#ffcece") : QStringLiteral("#d0ffd0"), true)
                + kIndent
                + QStringLiteral("<input id=chkKind type=checkbox checked onclick=event_handler('knd%1')>%2</input></td></tr>\r\n")
                      .arg(r)
                      .arg(listedName(k.desc));
    }
    // Without income kinds the loop never reaches row nExpense, so the incomes box is added here;
    // an empty list (0 = 0) gets both side boxes this way too.
    if (kinds.nExpense == kinds.rows.size())
        html += sideListRow(true, QStringLiteral("k"));
    if (nameWidth)
        *nameWidth = width;
    return html + kTail;
}

QString typeListHtml(const ReportTypes& types, bool testMode, int* nameWidth)
{
    QString html = listHead() + sideListRow(false, QStringLiteral("t"));
    int width = 0;
    // Runs on across categories and is not reset, which needs the types sorted by category. With
    // categoryOfType 0, 0, 1, category 0 takes typ0 and typ1 and category 1 takes typ2.
    int j = 0;
    for (int i = 0; i < types.categories.size(); ++i) {
        if (i == types.firstIncomeCategory)
            html += sideListRow(true, QStringLiteral("t"));
        const bool expense = i < types.firstIncomeCategory;
        const QString& name = types.categories[i].name;
        width = std::max(width, textWidth(QStringLiteral("סך הכל ") + name));
        html += QStringLiteral("<tr>") + cellStart(expense ? QStringLiteral("#ffa1a1") : QStringLiteral("#a0ffa0"))
                + kIndent
                + QStringLiteral("<input id=chkCateg%1 type=checkbox checked onclick=event_handler('ctg%1')>%2</input></td></tr>\r\n")
                      .arg(i)
                      .arg(testMode ? QStringLiteral("cn%1").arg(i) : name.toHtmlEscaped());
        for (; j < types.types.size() && types.categoryOfType[j] == i; ++j) {
            const QString& typeName = types.types[j].TypeName;
            width = std::max(width, textWidth(typeName));
            // The row's id is that of its category, shared by all the types under it, while the
            // click text carries the type's own position.
            html += QStringLiteral("<tr id=ctg%1>").arg(i)
                    + cellStart(expense ? QStringLiteral("#ffcece") : QStringLiteral("#d0ffd0")) + kIndent + kIndent
                    + QStringLiteral("<input id=chkType type=checkbox checked onclick=event_handler('typ%1')>%2</input></td></tr>\r\n")
                          .arg(j)
                          .arg(testMode ? QStringLiteral("tn%1").arg(j) : typeName.toHtmlEscaped());
        }
    }
    // Covers a list without income categories, where the loop never meets firstIncomeCategory.
    if (types.firstIncomeCategory >= types.categories.size())
        html += sideListRow(true, QStringLiteral("t"));
    if (nameWidth)
        *nameWidth = width;
    return html + kTail;
}

} // namespace reports
